// The program's entry: names the door, starts the session and runs the court.
#pragma once

#include <string_view>

#include "platform/dos_files.h"
#include "platform/platform.h"

namespace ostlin {

// Runs one whole session on the platform; returns the exit status (always 0).
int runProgram(Platform& platform, DosFileSystem fileSystem, std::string_view commandLine);

}  // namespace ostlin
