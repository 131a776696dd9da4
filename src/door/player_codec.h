// PLAYER.DAT's format: 236-byte records without a header, each the player's
// name as the key field (21 bytes) and the rest of the player as the data
// field (215 bytes), taken apart and put together field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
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

// Record `number` (from 1) of an open PLAYER.DAT, the one reading of a record
// for the door and the tools: none when the file, its records counted as
// above, holds no such record. Throws DosError when the file cannot be read
// (63 for a number below 1).
std::optional<PlayerRecord> readPlayerRecord(DosFile& file, int number);

}  // namespace ostlin
