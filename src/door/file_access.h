// Shared file access: files tested and opened in shared mode, a refused
// access retried once a second through the run-time error report.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

#include "session/session.h"
#include "door/session_failure.h"
#include "platform/dos_files.h"
#include "platform/file_lock.h"

namespace ostlin {

bool fileExists(Session& s, std::string_view path);

// Runs `attempt` until it completes, each DosError going to the report: a
// retried error runs it again, a fatal one is rethrown for the caller to
// end the session (or, inside the exit's write-back, to put back what was
// written first). The retry count starts afresh once it completes.
template <typename Attempt>
auto retryRefused(Session& s, Attempt&& attempt) {
    for (;;) {
        try {
            if constexpr (std::is_void_v<decltype(attempt())>) {
                attempt();
                s.ctx.fileRetries = 0;
                return;
            } else {
                auto result = attempt();
                s.ctx.fileRetries = 0;
                return result;
            }
        } catch (const DosError& error) {
            if (runtimeErrorReport(s, error.number()) == ErrorVerdict::Fatal) throw;
        }
    }
}

// Opens in shared mode, retrying a refused open once a second (six retries);
// a file that stays refused ends the session.
void openShared(Session& s, std::string_view path, DosFile& channel, int mode, int recordLength = 128);
// Takes the exclusive lock on a lock file; a lock another process holds is
// waited for like a refused open.
void lockShared(Session& s, std::string_view path, std::optional<ExclusiveFileLock>& lock);

// Runs one step that may be left out: a retried error skips it (false), any
// other error ends the session. Only for steps whose absence is harmless.
template <typename Step>
bool fileStep(Session& s, Step&& step) {
    try {
        step();
        return true;
    } catch (const DosError& error) {
        if (runtimeErrorReport(s, error.number()) == ErrorVerdict::Fatal) failOnError(s, error.number());
        return false;
    }
}

// Removes a temporary file of the door's own; one that cannot be removed is
// left (the next write over it starts it afresh).
void discardFile(Session& s, std::string_view path);

}  // namespace ostlin
