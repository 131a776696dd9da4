// PLAYER.DAT: the keyed-record file operation, the 236-byte record taken
// apart and put together, and the player's load and save.
#include "door/player_file.h"

#include <algorithm>
#include <array>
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
    void operator()(const char*, std::int16_t v) { integer(static_cast<std::uint16_t>(v), 2); }
    void operator()(const char*, std::int32_t v) { integer(static_cast<std::uint32_t>(v), 4); }
    void operator()(const char*, std::uint8_t v) { bytes_ += static_cast<char>(v); }
    void operator()(const char*, const std::array<std::uint8_t, 4>& v) {
        for (std::uint8_t b : v) bytes_ += static_cast<char>(b);
    }
    void operator()(const char*, const std::string& v, std::size_t width) {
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

// Reads fields in record order; bytes past the end read as 0.
class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}
    void operator()(const char*, std::int16_t& v) { v = static_cast<std::int16_t>(integer(2)); }
    void operator()(const char*, std::int32_t& v) { v = static_cast<std::int32_t>(integer(4)); }
    void operator()(const char*, std::uint8_t& v) { v = next(); }
    void operator()(const char*, std::array<std::uint8_t, 4>& v) {
        for (std::uint8_t& b : v) b = next();
    }
    // The length byte's characters, at most the field's width, blank-padded.
    void operator()(const char*, std::string& v, std::size_t width) {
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

// The whole record: the key field, then the data field.
std::string encodePlayer(const PlayerRecord& p) {
    RecordWriter w;
    forEachPlayerField(p, w);
    return w.bytes();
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

std::string encodePlayerKey(const PlayerRecord& p) { return encodePlayer(p).substr(0, kKeyLength); }

std::string encodePlayerData(const PlayerRecord& p) { return encodePlayer(p).substr(kKeyLength); }

PlayerRecord decodePlayer(std::string_view key, std::string_view data) {
    if (key.empty()) throw DosError(5);
    // The key field is read alone: a short one reads as zeros, a long one's
    // surplus is not data.
    std::string record(key.substr(0, kKeyLength));
    record.resize(kKeyLength, '\0');
    record += data;
    PlayerRecord p;
    RecordReader r(record);
    forEachPlayerField(p, r);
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
