// The program's entry: names the door, starts the session and runs the court.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/platform.h"

namespace ostlin {

inline constexpr std::string_view kDoorName = "Ostlin's Court";
inline constexpr std::string_view kDoorVersion = "v2.0";

// Runs one whole session on the platform. Returns the fatal message of a
// start-up that did not finish, "" otherwise; the program's exit status is
// always 0.
std::string runProgram(Platform& platform, DosFileSystem fileSystem, std::string_view commandLine);

}  // namespace ostlin
