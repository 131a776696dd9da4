// The court's once-a-day state: the four flags and the gem shop's stock, kept
// per player in OSTLIN.DAT as 100-byte records stamped with the date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ostlin {

struct CourtDayState {
    std::int16_t flirtedToday = 0;
    std::int16_t chantedToday = 0;
    std::int16_t playedToday = 0;
    std::int16_t screamedToday = 0;
    std::int16_t gemsInStock = 0;

    bool operator==(const CourtDayState&) const = default;
};

inline constexpr std::size_t kDayRecordLength = 100;
inline constexpr std::string_view kDayFile = "OSTLIN.DAT";
// The game word: the court's marker in each day record it writes.
inline constexpr std::string_view kGameWord = "Ostlin";

// The date as the day record stores it: MM-DD-YYYY.
std::string dayDateText(const ClockReading& date);

// The 100 bytes of a day record.
std::string encodeDayRecord(const CourtDayState& day, std::int16_t recordNumber, std::string_view gameWord,
                            std::string_view dateText);
// The state a stored record holds for `dateText`: none (a fresh day) unless
// the record is whole, carries the marker and bears that date.
std::optional<CourtDayState> decodeDayRecord(std::string_view bytes, std::string_view gameWord,
                                             std::string_view dateText);

// A stored record whatever its date, as the sysop's tools read it: none
// unless it is whole and carries the marker.
struct StoredDay {
    std::string dateText;  // blanks when the record holds no day
    CourtDayState state;
};
std::optional<StoredDay> readStoredDay(std::string_view bytes, std::string_view gameWord);
// The record with its date blanked: still marked, but of no day, so the next
// visit begins a fresh day.
std::string undatedDayRecord(std::string bytes);

}  // namespace ostlin
