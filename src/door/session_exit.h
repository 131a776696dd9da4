// The session exit and the return to the host.
#pragma once

#include "session/session.h"

namespace ostlin {

// SaveCode::WriteBack writes the player record and the drop file back.
// Throws SessionEnded; the program's exit status is always 0.
[[noreturn]] void endSession(Session& s, SaveCode code);

}  // namespace ostlin
