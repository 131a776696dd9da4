// The node lock as an fcntl write lock over the whole lock file. The file is
// opened once per process and stays open until the lock goes: closing any
// descriptor of it would drop the process's lock.
#include "platform/node_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ostlin {

namespace {

constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

// A lock file counts only when it is a regular file of this user's; it is
// kept closed to everyone else.
int checkOwnFile(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return EPERM;
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) return errno;
    return 0;
}

}  // namespace

NodeLock::~NodeLock() {
    if (fd_ >= 0) ::close(fd_);
}

NodeLock::NodeLock(NodeLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

NodeLock& NodeLock::operator=(NodeLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int NodeLock::take(const std::string& posixPath) {
    if (fd_ >= 0) return EBUSY;
    const int fd = ::open(posixPath.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0600);
    if (fd < 0) return errno;
    if (const int error = checkOwnFile(fd); error != 0) {
        ::close(fd);
        return error;
    }
    struct flock lock = wholeFile(F_WRLCK);
    while (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
        return error == EACCES ? EAGAIN : error;
    }
    fd_ = fd;
    return 0;
}

void NodeLock::keepAcrossExec() {
    if (fd_ >= 0) ::fcntl(fd_, F_SETFD, 0);
}

std::optional<bool> nodeLockHeld(const std::string& posixPath, int& error) {
    const int fd = ::open(posixPath.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0) {
        error = errno;
        if (error == ENOENT) return false;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISREG(st.st_mode) ? errno : EPERM;
        ::close(fd);
        return std::nullopt;
    }
    struct flock lock = wholeFile(F_WRLCK);
    const bool asked = ::fcntl(fd, F_GETLK, &lock) == 0;
    error = asked ? 0 : errno;
    // Closing drops any lock of this process's own on the file; a tool that
    // asks holds none.
    ::close(fd);
    if (!asked) return std::nullopt;
    return lock.l_type != F_UNLCK;
}

}  // namespace ostlin
