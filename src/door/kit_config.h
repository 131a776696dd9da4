// ZIVIRU.DAT: the host directory and the error-log directory.
#pragma once

#include <string_view>

#include "session/session.h"

namespace ostlin {

void readKitConfig(Session& s, std::string_view path);

}  // namespace ostlin
