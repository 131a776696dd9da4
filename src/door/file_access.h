// Shared file access and the two ways a session dies: the run-time error
// report (retry or "Program error #") and the fatal path failSession.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

#include "session/session.h"
#include "platform/dos_files.h"
#include "platform/file_lock.h"

namespace ostlin {

// The error log, and the file that marks the error-log directory as its
// place (its content is never read).
inline constexpr std::string_view kErrorLogFile = "ZIVIRU.ERR";
inline constexpr std::string_view kErrorLogMarker = "ZIVIRU1.DAT";

bool fileExists(Session& s, std::string_view path);

// What the run-time error report decided for an error.
enum class ErrorVerdict {
    Retry,  // a refused access within the limit: noted, waited for, to be tried again
    Fatal,  // anything else: the caller ends the session with failOnError
};

// The run-time error report for error number e. For a retried error (53,
// 70, 75) within the limit it waits a second, counts the try and shows the
// notice on row 25; it shows nothing for a fatal one.
ErrorVerdict runtimeErrorReport(Session& s, int e);

// Ends the session for error e that the report found fatal: the banner to
// both screens on a line of its own, then "File access error #e" after the
// retries or "Program error #e, Terminating...".
[[noreturn]] void failOnError(Session& s, int e);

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

// Appends one line, dated, to ZIVIRU.ERR; a log that cannot be written
// drops the line.
void appendToErrorLog(Session& s, std::string_view message);

// Notes in the error log a file renamed into place whose directory could not
// be flushed to the disk (error e): the rename may not outlast a crash.
void logUnflushedRename(Session& s, std::string_view path, int e);

[[noreturn]] void failSession(Session& s, std::string_view message, SaveCode code);

// The carrier-lost handler: ends the session with "Carrier Lost!!,
// Terminating..." and writes the player back. Does nothing once the session
// has begun to end.
void carrierLost(Session& s);
// Acts on a lost carrier or a stop signal now, in a local session too
// (once start-up has finished).
void checkLine(Session& s);

}  // namespace ostlin
