// What the ostlin-host commands print for the sysop.
#pragma once

#include <string>

#include "platform/dos_files.h"

namespace ostlin::host {

// "ostlin-host: " and the reason on stderr; returns the exit status 1.
int refuse(const std::string& why);

std::string dosErrorText(const DosError& e);

}  // namespace ostlin::host
