// The player record's stored form: little-endian integers, texts as a length
// byte and their blank-padded width, in the order of forEachPlayerField.
#include "door/player_codec.h"

#include <algorithm>
#include <array>

#include "platform/dos_files.h"
#include "session/basic_text.h"

namespace ostlin {

namespace {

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
    std::string take() { return std::move(bytes_); }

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
    // The four bytes read as one little-endian word and taken apart again.
    void operator()(const char*, std::array<std::uint8_t, 4>& v) {
        const std::uint32_t bytes = integer(4);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(bytes >> (8 * i));
    }
    // The length byte's characters, at most the field's width, blank-padded.
    void operator()(const char*, std::string& v, std::size_t width) {
        const std::size_t length = std::min<std::size_t>(next(), width);
        v.assign(width, ' ');
        for (std::size_t i = 0; i < width; ++i) {
            const char c = static_cast<char>(next());
            if (i < length) v[i] = c;
        }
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

std::string encodePlayer(const PlayerRecord& player) {
    RecordWriter w;
    forEachPlayerField(player, w);
    return w.take();
}

PlayerRecord decodePlayer(std::string_view record) {
    if (record.empty()) throw DosError(5);
    PlayerRecord p;
    RecordReader r(record);
    forEachPlayerField(p, r);
    return p;
}

std::int64_t playerRecordCount(std::int64_t length) {
    return static_cast<std::int64_t>(
        roundHalfEven(static_cast<double>(length) / static_cast<double>(kPlayerRecordLength)));
}

std::optional<PlayerRecord> readPlayerRecord(DosFile& file, int number) {
    std::string bytes;
    if (number > playerRecordCount(file.length()) || !file.readRecord(number, bytes)) return std::nullopt;
    return decodePlayer(bytes);
}

}  // namespace ostlin
