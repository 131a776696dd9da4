// PLAYER.DAT's format: 236-byte records without a header, each the player's
// name as the key field (21 bytes) and the rest of the player as the data
// field (215 bytes), taken apart and put together field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/player_record.h"

namespace ostlin {

inline constexpr std::string_view kPlayerFile = "PLAYER.DAT";
inline constexpr std::size_t kPlayerKeyLength = 21;
inline constexpr std::size_t kPlayerDataLength = 215;
inline constexpr std::size_t kPlayerRecordLength = kPlayerKeyLength + kPlayerDataLength;

// The record's 236 bytes.
std::string encodePlayer(const PlayerRecord& player);
// Takes a record apart; bytes missing at its end read as zeros. Throws
// DosError(5) on an empty record (no key text to take the name from).
PlayerRecord decodePlayer(std::string_view record);

// The records a file of `length` bytes holds: the quotient rounded to the
// nearest whole number, halves to even, so a last partial record of 118
// bytes or more counts.
std::int64_t playerRecordCount(std::int64_t length);

}  // namespace ostlin
