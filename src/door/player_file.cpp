// PLAYER.DAT: the keyed-record file operation, the 236-byte record taken
// apart and put together, and the player's load and save.
#include "door/player_file.h"

#include <cmath>

#include "door/basic_text.h"
#include "door/file_access.h"

namespace ostlin {

namespace {

constexpr int kKeyLength = 21;
constexpr int kDataLength = 215;
constexpr int kDone = 30;
constexpr int kOutOfRange = 32;
constexpr int kNotFound = 34;

// Appends fields in record order.
class RecordWriter {
public:
    void int16(std::int16_t v) { integer(static_cast<std::uint16_t>(v), 2); }
    void int32(std::int32_t v) { integer(static_cast<std::uint32_t>(v), 4); }
    void byte(std::uint8_t v) { bytes_ += static_cast<char>(v); }
    void text(const std::string& v, std::size_t width) {
        const std::string kept = rtrim(fitField(v, width));
        bytes_ += static_cast<char>(kept.size());
        bytes_ += fitField(kept, width);
    }
    const std::string& bytes() const { return bytes_; }

private:
    void integer(std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string bytes_;
};

// Reads fields in record order.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
    std::int16_t int16() { return static_cast<std::int16_t>(integer(2)); }
    std::int32_t int32() { return static_cast<std::int32_t>(integer(4)); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next()); }
    std::string text(std::size_t width) {
        const std::size_t length = std::min<std::size_t>(byte(), width);
        std::string chars;
        for (std::size_t i = 0; i < width; ++i) chars += static_cast<char>(next());
        return fitField(chars.substr(0, length), width);
    }

private:
    std::uint8_t next() { return pos_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[pos_++]) : 0; }
    std::uint32_t integer(int width) {
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(next()) << (8 * i);
        return v;
    }
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

void keyedRecordOperation(Session& s, int& operation, int& recordNumber, int keyLength, int dataLength,
                          std::string& key, std::string& data, std::string_view path) {
    if (operation == 4) {
        int exists = 0;
        fileExists(s, path, exists);
        if (exists != 1) {
            operation = kNotFound;
            return;
        }
    }
    const int recordLength = keyLength + dataLength;
    DosFile file;
    openShared(s, path, file, DosFile::kRecords, recordLength);
    if (operation == 2) {
        file.writeRecord(recordNumber, fitField(key, static_cast<std::size_t>(keyLength)) +
                                           fitField(data, static_cast<std::size_t>(dataLength)));
        // The host must find the record on the disk once the program ends.
        file.flushToDisk();
        operation = kDone;
    } else if (operation == 4) {
        const double records = std::nearbyint(static_cast<double>(file.length()) / recordLength);
        if (recordNumber > records) {
            operation = kOutOfRange;
            return;
        }
        std::string record;
        file.readRecord(recordNumber, record);
        key = record.substr(0, static_cast<std::size_t>(keyLength));
        data = record.substr(static_cast<std::size_t>(keyLength));
        operation = kDone;
    }
    file.close();
}

std::string encodePlayerKey(const PlayerRecord& p) {
    RecordWriter w;
    w.text(p.name, 20);
    return w.bytes();
}

std::string encodePlayerData(const PlayerRecord& p) {
    RecordWriter w;
    w.text(p.longName, 50);
    w.int16(p.hitPoints);
    w.int16(p.hostInt74);
    w.int16(p.hostInt76);
    w.int16(p.maxHitPoints);
    w.int16(p.weaponNumber);
    w.text(p.weaponName, 20);
    w.int16(p.hostInt103);
    w.int16(p.forestFights);
    w.int16(p.playerFights);
    w.int32(p.gold);
    w.int32(p.bank);
    w.int16(p.defense);
    w.int16(p.strength);
    w.int16(p.charm);
    w.int16(p.hostInt123);
    w.int16(p.hostInt125);
    w.int16(p.level);
    w.int16(p.hostInt129);
    w.text(p.armorName, 20);
    w.int16(p.armorNumber);
    w.byte(p.hostByte154);
    w.byte(p.hostByte155);
    w.int16(p.gems);
    w.int32(p.experience);
    w.byte(p.sex);
    w.byte(p.hostByte163);
    w.int16(p.hostInt164);
    w.int16(p.hostInt166);
    w.int16(p.hostInt168);
    w.byte(p.hostByte170);
    w.int16(p.hostInt171);
    w.text(p.hostText173, 5);
    w.byte(p.hostByte179);
    w.int16(p.horse);
    w.text(p.hostText182, 25);
    w.int16(p.hostInt208);
    w.int16(p.children);
    w.int16(p.hostInt212);
    w.byte(p.hostByte214);
    w.byte(p.hostByte215);
    for (std::uint8_t b : p.hostBytes216) w.byte(b);
    w.byte(p.hostByte220);
    w.int16(p.hostInt221);
    w.int32(p.hostLong223);
    w.int16(p.hostInt227);
    w.int16(p.hostInt229);
    w.byte(p.hostByte231);
    w.byte(p.hostByte232);
    w.byte(p.hostByte233);
    w.byte(p.hostByte234);
    w.byte(p.hostByte235);
    return w.bytes();
}

PlayerRecord decodePlayer(std::string_view key, std::string_view data) {
    if (key.empty()) throw DosError(5);
    PlayerRecord p;
    RecordReader k(key);
    p.name = k.text(20);
    RecordReader r(data);
    p.longName = r.text(50);
    p.hitPoints = r.int16();
    p.hostInt74 = r.int16();
    p.hostInt76 = r.int16();
    p.maxHitPoints = r.int16();
    p.weaponNumber = r.int16();
    p.weaponName = r.text(20);
    p.hostInt103 = r.int16();
    p.forestFights = r.int16();
    p.playerFights = r.int16();
    p.gold = r.int32();
    p.bank = r.int32();
    p.defense = r.int16();
    p.strength = r.int16();
    p.charm = r.int16();
    p.hostInt123 = r.int16();
    p.hostInt125 = r.int16();
    p.level = r.int16();
    p.hostInt129 = r.int16();
    p.armorName = r.text(20);
    p.armorNumber = r.int16();
    p.hostByte154 = r.byte();
    p.hostByte155 = r.byte();
    p.gems = r.int16();
    p.experience = r.int32();
    p.sex = r.byte();
    p.hostByte163 = r.byte();
    p.hostInt164 = r.int16();
    p.hostInt166 = r.int16();
    p.hostInt168 = r.int16();
    p.hostByte170 = r.byte();
    p.hostInt171 = r.int16();
    p.hostText173 = r.text(5);
    p.hostByte179 = r.byte();
    p.horse = r.int16();
    p.hostText182 = r.text(25);
    p.hostInt208 = r.int16();
    p.children = r.int16();
    p.hostInt212 = r.int16();
    p.hostByte214 = r.byte();
    p.hostByte215 = r.byte();
    for (std::uint8_t& b : p.hostBytes216) b = r.byte();
    p.hostByte220 = r.byte();
    p.hostInt221 = r.int16();
    p.hostLong223 = r.int32();
    p.hostInt227 = r.int16();
    p.hostInt229 = r.int16();
    p.hostByte231 = r.byte();
    p.hostByte232 = r.byte();
    p.hostByte233 = r.byte();
    p.hostByte234 = r.byte();
    p.hostByte235 = r.byte();
    return p;
}

void loadPlayer(Session& s) {
    int operation = 4;
    int recordNumber = s.ctx.playerRecordNumber;
    std::string key;
    std::string data;
    fileStep(s, [&] {
        keyedRecordOperation(s, operation, recordNumber, kKeyLength, kDataLength, key, data,
                             rtrim(s.ctx.playerFilePath));
        s.player = decodePlayer(key, data);
    });
}

void savePlayer(Session& s) {
    int operation = 2;
    int recordNumber = s.ctx.playerRecordNumber;
    std::string key = encodePlayerKey(s.player);
    std::string data = encodePlayerData(s.player);
    fileStep(s, [&] {
        keyedRecordOperation(s, operation, recordNumber, kKeyLength, kDataLength, key, data,
                             rtrim(s.ctx.playerFilePath));
    });
}

}  // namespace ostlin
