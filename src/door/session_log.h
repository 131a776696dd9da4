// The session log OSTLIN.LOG in the module directory: one line per session,
// appended at the exit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/session.h"

namespace ostlin {

inline constexpr std::string_view kSessionLogFile = "OSTLIN.LOG";

// One line of the log. Fields are separated by tabs, the line ends in LF:
// date and time of the end (YYYY-MM-DD HH:MM:SS), node, player name, whole
// minutes used, how it ended, for an error its message, and last the
// caller's terminal profile ("bbs", "modern", or "local" for the console).
// Lines written before the profile was logged end without it.
struct SessionLogEntry {
    std::string ended;
    std::string node;
    std::string player;
    std::string minutes;
    std::string ending;
    std::string message;  // "" unless the session ended by an error
    std::string terminal;  // "" on a line from before the field

    bool operator==(const SessionLogEntry&) const = default;
};

// The line, LF included; control bytes in the name or message become '?',
// so neither can split it.
std::string formatSessionLogLine(const SessionLogEntry& entry);
// A line (without its LF) taken apart; none when it has fewer than the five
// fields every line has.
std::optional<SessionLogEntry> parseSessionLogLine(std::string_view line);

// The line for a session that ends at `ended`.
std::string sessionLogLine(const Session& s, const ClockReading& ended);

// The word a log line uses for an ending.
std::string_view endingWord(SessionEnding ending);

// Appends the session's line in one O_APPEND write, once, and only to a
// regular file (never through a symlink, never waiting on a FIFO); a log
// that cannot be written drops the line and never reaches the session, and
// one that is not a file or cannot be opened is named in the error log.
void appendSessionLog(Session& s);

}  // namespace ostlin
