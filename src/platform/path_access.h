// What the current user may do with a path, for the sysop's install check.
#pragma once

#include <string>

namespace ostlin {

struct PathAccess {
    bool exists = false;
    bool directory = false;
    // What it is when it is not a regular file ("a FIFO", "a directory",
    // "a character device", ...); "" for a regular file.
    std::string notRegular;
    // By the effective user and group, as an open would be judged.
    bool readable = false;
    bool writable = false;
};

PathAccess pathAccess(const std::string& posixPath);

}  // namespace ostlin
