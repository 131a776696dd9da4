// The session exit and the return to the host: every way out of a session
// is raised where it is decided and ends the session at the top of the run.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "door/write_back.h"
#include "session/session.h"

namespace ostlin {

// A way out that is not a failure: the court's quit, the operator's F3 and
// F4. SaveCode::WriteBack writes the player record and the drop file back,
// with `alsoWrite` (the court's day record at a normal quit) as one unit.
// Deliberately not a std::exception, so no handler of ordinary errors
// swallows it.
struct SessionExit {
    SaveCode code = SaveCode::Discard;
    std::vector<RecordWrite> alsoWrite;
};

// Runs `step`, and when a way out of the session is raised inside it (a
// SessionExit, a SessionFailure, a lost line) ends the session here, once:
// for a failure its log line and message, then write-back or discard, the
// session log's line, the host's directory, the line and the local screen
// released. A write-back that fails is reported as a failure of its own and
// the session ends discarded. Returns the code the session ended with, or
// none when `step` returned. Every ending here leaves the program's exit
// status 0; a NodeInUse, raised before the session began, passes through.
std::optional<SaveCode> runSession(Session& s, const std::function<void()>& step);

}  // namespace ostlin
