// Path access by stat and faccessat with the effective ids.
#include "platform/path_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostlin {

PathAccess pathAccess(const std::string& posixPath) {
    PathAccess access;
    struct stat info {};
    if (::stat(posixPath.c_str(), &info) != 0) return access;
    access.exists = true;
    access.directory = S_ISDIR(info.st_mode);
    access.notRegular = S_ISREG(info.st_mode)    ? ""
                        : S_ISDIR(info.st_mode)  ? "a directory"
                        : S_ISFIFO(info.st_mode) ? "a FIFO"
                        : S_ISCHR(info.st_mode)  ? "a character device"
                        : S_ISBLK(info.st_mode)  ? "a block device"
                        : S_ISSOCK(info.st_mode) ? "a socket"
                                                 : "a special file";
    access.readable = ::faccessat(AT_FDCWD, posixPath.c_str(), R_OK, AT_EACCESS) == 0;
    access.writable = ::faccessat(AT_FDCWD, posixPath.c_str(), W_OK, AT_EACCESS) == 0;
    return access;
}

}  // namespace ostlin
