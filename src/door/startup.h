// The start-up sequence and the command line.
#pragma once

#include <string_view>

#include "session/session.h"

namespace ostlin {

// `commandLine` is the program's arguments joined by blanks.
void startSession(Session& s, std::string_view commandLine);

}  // namespace ostlin
