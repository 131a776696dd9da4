// Where an ostlin-host command finds the files of the DIR it is given.
#pragma once

#include <string>

#include "platform/dos_files.h"

namespace ostlin::host {

// The module directory a command works on: DIR, or DIR/court when only that
// holds a ZIVIRU.DAT; as an absolute path.
std::string moduleDirOf(const std::string& dir);

// The path of `name` in `dir` or in its `sub` directory, as the sample host
// lays them out; "" when neither holds it.
std::string findIn(const DosFileSystem& fs, const std::string& name, const std::string& sub);

}  // namespace ostlin::host
