// The one rule for outside text put on a line of a log, a message or the
// sysop's screen: every control byte shown as '?'.
#pragma once

#include <string>
#include <string_view>

namespace ostlin {

// `text` with its control bytes (0x00-0x1F and DEL, 0x7F) as '?', so it
// stays on one line and moves no cursor. The bytes 0x80-0xFF are kept: they
// are code page 437 letters, which each screen shows its own way.
std::string printable(std::string_view text);

}  // namespace ostlin
