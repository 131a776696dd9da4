// Opening the caller's line at start-up, and the probe that finds out whether
// the caller's terminal answers ANSI.
#pragma once

#include "session/session.h"

namespace ostlin {

// Opens the drop file's port and installs the carrier-lost handler; a port
// that cannot be opened ends the session.
void openPort(Session& s);

// The ANSI probe of the start-up (remote sessions only).
void probeAnsi(Session& s);

}  // namespace ostlin
