// The session exit and the return to the host.
#pragma once

#include "session/session.h"

namespace ostlin {

// Code 1 writes the player record and the drop file back. Throws
// SessionEnded; the program's exit status is always 0.
[[noreturn]] void endSession(Session& s, int code);

}  // namespace ostlin
