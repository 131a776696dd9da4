// The court's dice on the platform's random source.
#include "court/court_dice.h"

#include <cmath>

namespace ostlin {

void reseedFromTimeOfDay(Session& s) {
    const ClockReading now = s.platform.clock().now();
    s.platform.random().reseed(static_cast<std::uint32_t>(now.hour * 3600 + now.minute * 60 + now.second));
}

std::int32_t drawWhole(Session& s, int span, int offset) {
    return static_cast<std::int32_t>(std::floor(s.platform.random().next() * span + offset));
}

std::int32_t drawChance(Session& s) { return drawWhole(s, 100, 1); }

}  // namespace ostlin
