// The lock-holding child process.
#include "support/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/node_lock.h"

namespace ostlin::test {

LockHolder::LockHolder(const std::string& path, int holdMs, Kind kind) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    child_.emplace([&] {
        ::close(ready[0]);
        NodeLock node;
        if (kind == Kind::Node) {
            if (node.take(path) != 0) return 1;
        } else {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        }
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) return 1;
        if (holdMs < 0) {
            for (;;) ::pause();
        }
        timespec rest{holdMs / 1000, (holdMs % 1000) * 1'000'000L};
        while (::nanosleep(&rest, &rest) != 0) {
        }
        return 0;
    });
    ::close(ready[1]);
    char byte = 0;
    const ssize_t n = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    if (n != 1) throw std::runtime_error("lock holder failed to take the lock");
}

}  // namespace ostlin::test
