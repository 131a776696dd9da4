// How a session ended, recorded where each way out happens, and what the
// session log's line needs besides: when it began and where the module lives.
#pragma once

#include <string>

#include "platform/platform.h"

namespace ostlin {

enum class SessionEnding { Unknown, Quit, SysopReturn, SysopHangUp, CarrierLost, TimeExpired, KeyboardTimeOut, Error };

struct SessionOutcome {
    // The module directory as a POSIX path, once its ZIVIRU.DAT has been
    // found; until then no session log is written.
    std::string moduleDirPath;
    SessionEnding ending = SessionEnding::Unknown;
    std::string errorMessage;  // for SessionEnding::Error
    bool logged = false;
};

}  // namespace ostlin
