// PLAYER.DAT: the keyed-record file operation and the player's record.
#pragma once

#include <string>
#include <string_view>

#include "session/player_record.h"
#include "session/session.h"

namespace ostlin {

// Operation 2 (update) or 4 (read); on return `operation` holds the status
// (30 done, 32 record number out of range, 34 file not found).
void keyedRecordOperation(Session& s, int& operation, int& recordNumber, int keyLength, int dataLength,
                          std::string& key, std::string& data, std::string_view path);

// The key field (21 bytes) and data field (215 bytes) of a record.
std::string encodePlayerKey(const PlayerRecord& player);
std::string encodePlayerData(const PlayerRecord& player);
// Takes a record apart; throws DosError(5) on an empty key text.
PlayerRecord decodePlayer(std::string_view key, std::string_view data);

void loadPlayer(Session& s);
void savePlayer(Session& s);

}  // namespace ostlin
