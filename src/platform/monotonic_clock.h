// Real elapsed time for the platform's own deadlines and rates.
#pragma once

#include <cstdint>

namespace ostlin {

// Milliseconds from a fixed start; setting the wall clock or daylight saving
// never moves it.
std::int64_t monotonicMs();

}  // namespace ostlin
