// The session exit and the return to the host.
#pragma once

#include <span>

#include "door/write_back.h"
#include "session/session.h"

namespace ostlin {

// SaveCode::WriteBack writes the player record and the drop file back, with
// `alsoWrite` (the court's day record at a normal quit) as one unit.
// Throws SessionEnded; the program's exit status is always 0.
[[noreturn]] void endSession(Session& s, SaveCode code, std::span<const RecordWrite> alsoWrite = {});

}  // namespace ostlin
