// The exclusive lock on a lock file: flock, released by closing the file, so
// a process that dies while holding it frees it at once.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dos_files.h"
#include "platform/monotonic_clock.h"

namespace ostlin {

namespace {

// Takes flock's exclusive lock on `fd`, waiting for another process to let
// it go: as long as it takes, or at most patienceMs (0: not at all). Returns
// 0, or the errno that refused it (EWOULDBLOCK: still held by another).
int lockExclusively(int fd, int patienceMs) {
    const long long giveUpAt = monotonicMs() + patienceMs;
    const int operation = patienceMs < 0 ? LOCK_EX : LOCK_EX | LOCK_NB;
    while (::flock(fd, operation) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK && monotonicMs() < giveUpAt) {
            constexpr timespec kRetryEvery{0, 10'000'000};
            nanosleep(&kRetryEvery, nullptr);
            continue;
        }
        return error;
    }
    return 0;
}

}  // namespace

ExclusiveFileLock::ExclusiveFileLock(const std::string& posixPath, int patienceMs) {
    fd_ = ::open(posixPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw DosError(dosErrorFromErrno(errno));
    if (const int error = lockExclusively(fd_, patienceMs); error != 0) {
        ::close(fd_);
        // Held by another process: refused, as DOS refuses a file in use.
        throw DosError(error == EWOULDBLOCK ? 70 : dosErrorFromErrno(error));
    }
}

ExclusiveFileLock::~ExclusiveFileLock() { ::close(fd_); }

}  // namespace ostlin
