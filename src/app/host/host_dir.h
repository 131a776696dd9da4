// What DIR means to every ostlin-host command but init, by one rule:
// the module directory (the one holding ZIVIRU.DAT); or the root of a
// sample host, whose court/ holds it; or a LORD directory, standing for the
// module directories beside it whose ZIVIRU.DAT names it on line 1. The
// LORD directory is always the one the module directory's ZIVIRU.DAT names,
// read as the door reads it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostlin::host {

// The module directories DIR stands for, as absolute paths: one, or for a
// LORD directory every module directory beside it that names it; none
// when DIR is neither.
std::vector<std::string> moduleDirsFor(const std::string& dir);

// The one module directory DIR stands for; none, after saying why on
// stderr, when it stands for none or for several.
std::optional<std::string> moduleDirFor(const std::string& dir);
// The same for the `dirs` that moduleDirsFor(dir) found.
std::optional<std::string> onlyModuleDir(const std::string& dir, const std::vector<std::string>& dirs);

// The LORD directory that line 1 of the module directory's ZIVIRU.DAT
// names (drive letters through OSTLIN_DRIVE_<L>, names matched regardless
// of case), as a POSIX path; none when ZIVIRU.DAT cannot be read.
std::optional<std::string> lordDirOf(const std::string& moduleDir);

}  // namespace ostlin::host
