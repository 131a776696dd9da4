// The kernel's own termios2 (asm/termbits.h) cannot share a file with the C
// library's termios.h: this file holds the little that needs it.
#include "platform/line_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ostlin {

bool setArbitraryLineRate(int fd, std::int32_t rate) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return false;
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(rate);
    settings.c_ospeed = static_cast<speed_t>(rate);
    return ::ioctl(fd, TCSETS2, &settings) == 0;
}

std::int64_t lineRate(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return -1;
    return settings.c_ospeed;
}

}  // namespace ostlin
