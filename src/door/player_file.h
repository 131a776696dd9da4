// The player's record in PLAYER.DAT, read once at start (the saving exit's
// write-back writes it back).
#pragma once

#include <string_view>

#include "session/player_record.h"
#include "session/session.h"

namespace ostlin {

// Record `number` (from 1) of the player file at `path`, opened shared.
// Throws DosError(5) when the file is missing or holds no such record.
PlayerRecord readPlayer(Session& s, std::string_view path, int number);

void loadPlayer(Session& s);

}  // namespace ostlin
