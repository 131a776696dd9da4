// The player's record in PLAYER.DAT: read once at start, written back once
// at a saving exit, each in one open, access and close.
#pragma once

#include <string_view>

#include "session/player_record.h"
#include "session/session.h"

namespace ostlin {

// Record `number` (from 1) of the player file at `path`, opened shared.
// Throws DosError(5) when the file is missing or holds no such record.
PlayerRecord readPlayer(Session& s, std::string_view path, int number);
// Writes `player` as record `number`, growing the file when the record lies
// beyond its end, and flushes it to the disk.
void writePlayer(Session& s, std::string_view path, int number, const PlayerRecord& player);

void loadPlayer(Session& s);
void savePlayer(Session& s);

}  // namespace ostlin
