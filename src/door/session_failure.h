// The two ways a session dies: the run-time error report (retry, or
// "Program error #") and the fatal path, which raises a SessionFailure for
// the top of the run to end the session with.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace ostlin {

// A fatal error: logged in ZIVIRU.ERR and shown on the local screen, then
// the session ends with `code`. With `banner`, "Program ERROR, please notify
// the SysOp ..." goes to both screens first. Deliberately not a
// std::exception, so no handler of ordinary errors swallows it.
struct SessionFailure {
    std::string message;
    SaveCode code = SaveCode::Discard;
    bool banner = false;
};

// What the run-time error report decided for an error.
enum class ErrorVerdict {
    Retry,  // a refused access within the limit: noted, waited for, to be tried again
    Fatal,  // anything else: the caller ends the session with failOnError
};

// The run-time error report for error number e. For a retried error (53,
// 70, 75) within the limit it waits a second, counts the try and shows the
// notice on row 25; it shows nothing for a fatal one.
ErrorVerdict runtimeErrorReport(Session& s, int e);

// The failure for error e that the report found fatal: "File access error
// #e" after the retries, "Program error #e, Terminating..." otherwise, with
// the banner.
SessionFailure runtimeFailure(const Session& s, int e);

// Ends the session for error e that the report found fatal (it throws
// runtimeFailure(s, e) to the top of the run).
[[noreturn]] void failOnError(Session& s, int e);
// Ends the session with `message` logged and shown and with `code` (it
// throws the SessionFailure to the top of the run).
[[noreturn]] void failSession(Session& s, std::string_view message, SaveCode code);

}  // namespace ostlin
