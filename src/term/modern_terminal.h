// Output for a modern terminal: the PC's code page 437 as UTF-8, escape
// sequences untouched, and the cursor sent home after each clear.
#pragma once

#include <string>
#include <string_view>

#include "session/terminal_state.h"

namespace ostlin {

// The bytes a modern terminal needs to show `bytes` as the PC's screen
// shows them. The state carries an escape sequence over from one call to
// the next, so a sequence split between two texts stays whole.
std::string forModernTerminal(ModernOutputState& state, std::string_view bytes);

}  // namespace ostlin
