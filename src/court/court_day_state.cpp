// OSTLIN.DAT's records: one of 100 bytes per player, stamped with the date.
#include "court/court_day_state.h"

#include <cstdio>


namespace ostlin {

namespace {

constexpr std::size_t kMarkerOffset = 10;
constexpr std::size_t kMarkerLength = 6;
constexpr std::size_t kDateOffset = 16;
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kStockOffset = 26;
constexpr std::size_t kFilledLength = 28;

void putInt16(std::string& bytes, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes += static_cast<char>(bits & 0xFF);
    bytes += static_cast<char>(bits >> 8);
}

std::int16_t int16At(std::string_view bytes, std::size_t offset) {
    const auto low = static_cast<std::uint8_t>(bytes[offset]);
    const auto high = static_cast<std::uint8_t>(bytes[offset + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

}  // namespace

std::string dayDateText(const ClockReading& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month % 100, date.day % 100, date.year % 10000);
    return text;
}

std::string encodeDayRecord(const CourtDayState& day, std::int16_t recordNumber, std::string_view gameWord,
                            std::string_view dateText) {
    std::string bytes;
    putInt16(bytes, recordNumber);
    putInt16(bytes, day.chantedToday);
    putInt16(bytes, day.flirtedToday);
    putInt16(bytes, day.playedToday);
    putInt16(bytes, day.screamedToday);
    bytes += std::string(gameWord.substr(0, kMarkerLength));
    bytes.resize(kDateOffset, ' ');
    bytes += std::string(dateText.substr(0, kDateLength));
    bytes.resize(kStockOffset, ' ');
    putInt16(bytes, day.gemsInStock);
    bytes.resize(kDayRecordLength, ' ');
    return bytes;
}

std::optional<StoredDay> readStoredDay(std::string_view bytes, std::string_view gameWord) {
    // A record cut short by the end of the file holds no stock to trust.
    if (bytes.size() < kFilledLength) return std::nullopt;
    if (bytes.substr(kMarkerOffset, kMarkerLength) != gameWord) return std::nullopt;
    StoredDay stored;
    stored.dateText = std::string(bytes.substr(kDateOffset, kDateLength));
    stored.state.chantedToday = int16At(bytes, 2);
    stored.state.flirtedToday = int16At(bytes, 4);
    stored.state.playedToday = int16At(bytes, 6);
    stored.state.screamedToday = int16At(bytes, 8);
    stored.state.gemsInStock = int16At(bytes, kStockOffset);
    return stored;
}

std::optional<CourtDayState> decodeDayRecord(std::string_view bytes, std::string_view gameWord,
                                             std::string_view dateText) {
    const std::optional<StoredDay> stored = readStoredDay(bytes, gameWord);
    if (!stored || stored->dateText != dateText) return std::nullopt;
    return stored->state;
}

std::string undatedDayRecord(std::string bytes) {
    if (bytes.size() >= kDateOffset + kDateLength) bytes.replace(kDateOffset, kDateLength, kDateLength, ' ');
    return bytes;
}

}  // namespace ostlin
