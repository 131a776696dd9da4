// The session log OSTLIN.LOG in the module directory: one line per session,
// appended at the exit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/session.h"

namespace ostlin {

inline constexpr std::string_view kSessionLogFile = "OSTLIN.LOG";

// The line for a session that ends at `ended`, LF included. Fields are
// separated by tabs: date and time of the end (YYYY-MM-DD HH:MM:SS), node,
// player name, whole minutes used, how it ended, and for an error its
// message. Control bytes in the name or message become '?'.
std::string sessionLogLine(const Session& s, const ClockReading& ended);

// The word a log line uses for an ending.
std::string_view endingWord(SessionEnding ending);

// Appends the session's line in one O_APPEND write, once; a failure drops
// the line and never reaches the session.
void appendSessionLog(Session& s);

}  // namespace ostlin
