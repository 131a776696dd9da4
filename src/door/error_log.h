// The error log ZIVIRU.ERR: one dated line per fatal event or problem the
// sysop should see, in the error-log directory when it is marked as such.
#pragma once

#include <string_view>

#include "session/session.h"

namespace ostlin {

// The error log, and the file that marks the error-log directory as its
// place (its content is never read).
inline constexpr std::string_view kErrorLogFile = "ZIVIRU.ERR";
inline constexpr std::string_view kErrorLogMarker = "ZIVIRU1.DAT";

// Appends one line, dated, to ZIVIRU.ERR; a log that cannot be written
// drops the line.
void appendToErrorLog(Session& s, std::string_view message);

// Notes in the error log a file renamed into place whose directory could not
// be flushed to the disk (error e): the rename may not outlast a crash.
void logUnflushedRename(Session& s, std::string_view path, int e);

}  // namespace ostlin
