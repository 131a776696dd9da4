// The error log: a line dated as month-day-year and time, then the message.
#include "door/error_log.h"

#include <cstdio>
#include <string>

#include "door/file_access.h"
#include "session/basic_text.h"

namespace ostlin {

namespace {

std::string logTimestamp(Session& s) {
    const ClockReading t = s.platform.clock().now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d-%02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

}  // namespace

void appendToErrorLog(Session& s, std::string_view message) {
    const std::string kitDir = rtrim(s.ctx.kitDir);
    const std::string logPath = fileExists(s, kitDir + std::string(kErrorLogMarker))
                                    ? kitDir + std::string(kErrorLogFile)
                                    : std::string(kErrorLogFile);
    try {
        DosFile log;
        retryRefused(s, [&] { log.open(s.dos, logPath, DosFile::kTextAppend); });
        log.writeLine(logTimestamp(s) + std::string(message));
        log.close();
    } catch (const DosError&) {
        // The line is dropped; whatever logged it goes on.
    }
}

void logUnflushedRename(Session& s, std::string_view path, int e) {
    appendToErrorLog(s, std::string(path) + " renamed, but its directory not flushed to disk, error #" + trimStr(e));
}

}  // namespace ostlin
