// ZIVIRU.DAT: the host directory and the error-log directory.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace ostlin {

void readKitConfig(Session& s, std::string_view path);

inline constexpr std::size_t kKitDirWidth = 31;
// A directory line of ZIVIRU.DAT as its 31-character field holds it: a line
// that does not end in a backslash is trimmed, upper-cased and given one
// (cut to the width); one that does is kept exactly as written.
std::string kitDirectoryField(std::string_view line);

}  // namespace ostlin
