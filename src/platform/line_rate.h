// Any line rate on a serial device, also one outside the table of standard
// rates (14400, 28800, 33600), through Linux's arbitrary-rate settings.
#pragma once

#include <cstdint>

namespace ostlin {

// Sets both directions of the terminal line `fd` to `rate` bits per second,
// leaving every other setting as it is. False with errno set when refused.
bool setArbitraryLineRate(int fd, std::int32_t rate);

// The output rate the line `fd` is set to, or -1.
std::int64_t lineRate(int fd);

}  // namespace ostlin
