// The exclusive lock on a lock file: flock, released by closing the file, so
// a process that dies while holding it frees it at once.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_files.h"

namespace ostlin {

ExclusiveFileLock::ExclusiveFileLock(const std::string& posixPath) {
    fd_ = ::open(posixPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw DosError(dosErrorFromErrno(errno));
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd_);
        throw DosError(dosErrorFromErrno(error));
    }
}

ExclusiveFileLock::~ExclusiveFileLock() { ::close(fd_); }

}  // namespace ostlin
