// The program's entry: names the door, starts the session and runs the court.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/platform.h"

namespace ostlin {

inline constexpr std::string_view kDoorName = "Ostlin's Court";
inline constexpr std::string_view kDoorVersion = "v2.0";

// How a run ended for the program: the fatal message of a start-up that did
// not finish ("" otherwise), and the exit status: 0, or kNodeInUseExitStatus
// when the node was in use.
struct ProgramEnd {
    std::string startFailure;
    int exitStatus = 0;
};

// Runs one whole session on the platform.
ProgramEnd runProgram(Platform& platform, DosFileSystem fileSystem, std::string_view commandLine);

}  // namespace ostlin
