// O_NOFOLLOW refuses a symlink, O_NONBLOCK keeps a FIFO or a device from
// holding the open, and the file's type is checked on the open descriptor,
// so what is written to is what was checked.
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ostlin {

AppendResult appendToRegularFile(const std::string& posixPath, std::string_view bytes) {
    const int fd =
        ::open(posixPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // A symlink, a directory, or a FIFO with no reader.
        return errno == ELOOP || errno == EISDIR || errno == ENXIO ? AppendResult::NotRegular : AppendResult::NotOpened;
    }
    struct stat st {};
    AppendResult result = AppendResult::NotRegular;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ssize_t n;
        do {
            n = ::write(fd, bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        result = n == static_cast<ssize_t>(bytes.size()) ? AppendResult::Written : AppendResult::Failed;
    }
    ::close(fd);
    return result;
}

}  // namespace ostlin
