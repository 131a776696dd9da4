// Every change the court makes to the player's figures: each kept between its
// floor and the largest value its field in the player file can hold.
#pragma once

#include <cstdint>

#include "session/player_record.h"

namespace ostlin {

// Any value other than these two leaves the field unchanged.
enum class AdjustMode : std::int16_t { Subtract = 0, Add = 1 };

void adjustCharm(PlayerRecord& p, AdjustMode mode, std::int16_t amount);
void adjustDefense(PlayerRecord& p, AdjustMode mode, std::int16_t amount);
void adjustGems(PlayerRecord& p, AdjustMode mode, std::int16_t amount);
void adjustGold(PlayerRecord& p, AdjustMode mode, std::int32_t amount);
// The maximum hit points, with the current hit points carried along.
void adjustMaxHitPoints(PlayerRecord& p, AdjustMode mode, std::int16_t amount);
void adjustStrength(PlayerRecord& p, AdjustMode mode, std::int16_t amount);
void adjustExperience(PlayerRecord& p, AdjustMode mode, std::int32_t amount);

// The current hit points: raised at most to the maximum, lowered at most to 0.
void raiseHitPoints(PlayerRecord& p, std::int16_t amount);
void lowerHitPoints(PlayerRecord& p, std::int16_t amount);

}  // namespace ostlin
