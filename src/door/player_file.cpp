// PLAYER.DAT: the keyed-record file operation, the 236-byte record taken
// apart and put together, and the player's load and save.
#include "door/player_file.h"

#include <cmath>

#include "session/basic_text.h"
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
    void field(std::int16_t v) { integer(static_cast<std::uint16_t>(v), 2); }
    void field(std::int32_t v) { integer(static_cast<std::uint32_t>(v), 4); }
    void field(std::uint8_t v) { bytes_ += static_cast<char>(v); }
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
    void field(std::int16_t& v) { v = static_cast<std::int16_t>(integer(2)); }
    void field(std::int32_t& v) { v = static_cast<std::int32_t>(integer(4)); }
    void field(std::uint8_t& v) { v = next(); }
    // The length byte's characters, at most the field's width, blank-padded.
    void text(std::string& v, std::size_t width) {
        const std::size_t length = std::min<std::size_t>(next(), width);
        std::string chars;
        for (std::size_t i = 0; i < width; ++i) chars += static_cast<char>(next());
        v = fitField(chars.substr(0, length), width);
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

// The data field's layout in record order: the one list that both writing
// and reading follow.
template <typename Record, typename Codec>
void dataFields(Record& p, Codec& c) {
    c.text(p.longName, 50);
    c.field(p.hitPoints);
    c.field(p.hostInt74);
    c.field(p.hostInt76);
    c.field(p.maxHitPoints);
    c.field(p.weaponNumber);
    c.text(p.weaponName, 20);
    c.field(p.hostInt103);
    c.field(p.forestFights);
    c.field(p.playerFights);
    c.field(p.gold);
    c.field(p.bank);
    c.field(p.defense);
    c.field(p.strength);
    c.field(p.charm);
    c.field(p.hostInt123);
    c.field(p.hostInt125);
    c.field(p.level);
    c.field(p.hostInt129);
    c.text(p.armorName, 20);
    c.field(p.armorNumber);
    c.field(p.hostByte154);
    c.field(p.hostByte155);
    c.field(p.gems);
    c.field(p.experience);
    c.field(p.sex);
    c.field(p.hostByte163);
    c.field(p.hostInt164);
    c.field(p.hostInt166);
    c.field(p.hostInt168);
    c.field(p.hostByte170);
    c.field(p.hostInt171);
    c.text(p.hostText173, 5);
    c.field(p.hostByte179);
    c.field(p.horse);
    c.text(p.hostText182, 25);
    c.field(p.hostInt208);
    c.field(p.children);
    c.field(p.hostInt212);
    c.field(p.hostByte214);
    c.field(p.hostByte215);
    for (auto& b : p.hostBytes216) c.field(b);
    c.field(p.hostByte220);
    c.field(p.hostInt221);
    c.field(p.hostLong223);
    c.field(p.hostInt227);
    c.field(p.hostInt229);
    c.field(p.hostByte231);
    c.field(p.hostByte232);
    c.field(p.hostByte233);
    c.field(p.hostByte234);
    c.field(p.hostByte235);
}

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
    dataFields(p, w);
    return w.bytes();
}

PlayerRecord decodePlayer(std::string_view key, std::string_view data) {
    if (key.empty()) throw DosError(5);
    PlayerRecord p;
    RecordReader k(key);
    k.text(p.name, 20);
    RecordReader r(data);
    dataFields(p, r);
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
