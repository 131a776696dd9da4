// What the caller's terminal is sent: the door's bytes as its profile needs
// them (the PC's code page 437 as UTF-8, the cursor sent home after each
// clear), escape sequences untouched.
#pragma once

#include <string>
#include <string_view>

#include "session/terminal_state.h"
#include "term/terminal_profiles.h"

namespace ostlin {

// Whether the profile's terminal needs anything but the door's own bytes.
bool changesOutput(const TerminalProfile& profile);

// The bytes the profile's terminal needs to show `bytes` as the PC's screen
// shows them. The state carries an escape sequence over from one call to
// the next, so a sequence split between two texts stays whole.
std::string forTerminal(const TerminalProfile& profile, TerminalOutputState& state, std::string_view bytes);

}  // namespace ostlin
