// ZIVIRU.DAT: the host directory and the error-log directory.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace ostlin {

inline constexpr std::string_view kKitConfigFile = "ZIVIRU.DAT";
inline constexpr std::size_t kKitDirWidth = 31;

// The two directory fields, 31 characters each.
struct KitDirectories {
    std::string hostDir;  // line 1: the host game's directory
    std::string kitDir;   // line 2: the error log's directory
};
// Reads lines 1 and 2 of an open ZIVIRU.DAT as the door does; throws
// DosError(62) when the file ends before them.
KitDirectories readKitDirectories(DosFile& file);

// The door's start-up read of the configuration at `path`: the directories
// into the context, or the session ends when the file or the host's
// PLAYER.DAT is missing.
void readKitConfig(Session& s, std::string_view path);

// The directory a line of ZIVIRU.DAT names, before any cut: a line that does
// not end in a backslash is trimmed, upper-cased and given one; one that does
// is kept as written.
std::string kitDirectoryText(std::string_view line);
// The line as its 31-character field holds it: cut to the width, then read
// by the rule above and cut again.
std::string kitDirectoryField(std::string_view line);

}  // namespace ostlin
