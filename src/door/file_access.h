// Shared file access and the two ways a session dies: the run-time error
// report (retry or "Program error #") and the fatal path failSession.
#pragma once

#include <optional>
#include <string_view>

#include "session/session.h"
#include "platform/dos_files.h"
#include "platform/file_lock.h"

namespace ostlin {

// The error log, and the file that marks the error-log directory as its
// place (its content is never read).
inline constexpr std::string_view kErrorLogFile = "ZIVIRU.ERR";
inline constexpr std::string_view kErrorLogMarker = "ZIVIRU1.DAT";

void fileExists(Session& s, std::string_view path, int& result);
// Opens in shared mode, retrying a refused open once a second (six retries).
void openShared(Session& s, std::string_view path, DosFile& channel, int mode, int recordLength = 128);
// Takes the exclusive lock on a lock file; a lock another process holds is
// waited for like a refused open.
void lockShared(Session& s, std::string_view path, std::optional<ExclusiveFileLock>& lock);

// The run-time error report for error number e. Returns only after a retried
// error (53, 70, 75) has been noted; otherwise ends the session.
void runtimeErrorReport(Session& s, int e);

// Runs one file step; a DosError it raises goes to the run-time error report,
// and a retried error skips the step.
template <typename Step>
void fileStep(Session& s, Step&& step) {
    try {
        step();
    } catch (const DosError& error) {
        runtimeErrorReport(s, error.number());
    }
}

[[noreturn]] void failSession(Session& s, std::string_view message, SaveCode code);

// The carrier-lost handler: ends the session with "Carrier Lost!!,
// Terminating..." and writes the player back. Does nothing while the session
// is already failing or exiting.
void carrierLost(Session& s);
// Acts on a lost carrier or a stop signal now, in a local session too
// (once start-up has finished).
void checkLine(Session& s);

}  // namespace ostlin
