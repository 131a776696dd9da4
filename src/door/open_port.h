// Opening the caller's line at start-up, and the probe that finds out whether
// the caller's terminal answers ANSI.
#pragma once

#include "door/terminal_profile.h"
#include "session/session.h"

namespace ostlin {

// Opens the drop file's port and from then on watches its carrier; a port
// that cannot be opened ends the session.
void openPort(Session& s);

// The ANSI probe of the start-up (remote sessions only), which also chooses
// the caller's terminal profile from the setting and what the line and the
// terminal's answer tell.
void probeAnsi(Session& s, ProfileSetting setting);

}  // namespace ostlin
