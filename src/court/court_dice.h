// The court's dice: the generator reseeded from the time of day, and whole
// numbers drawn from it.
#pragma once

#include <cstdint>

#include "session/session.h"

namespace ostlin {

// Reseeds the platform's generator from the seconds since midnight.
void reseedFromTimeOfDay(Session& s);
// floor(r * span + offset) for the next uniform r in [0, 1).
std::int32_t drawWhole(Session& s, int span, int offset);
// A chance from 1 to 100.
std::int32_t drawChance(Session& s);

}  // namespace ostlin
