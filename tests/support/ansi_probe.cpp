// The terminal's answer to the ANSI probe on a real line.
#include "support/ansi_probe.h"

#include "support/caller_line.h"

namespace ostlin::test {

bool answerProbe(int fd, std::string& got, int answerFd) {
    if (!readUntil(fd, kAnsiProbe, got)) return false;
    writeBytes(answerFd >= 0 ? answerFd : fd, kProbeAnswer);
    return true;
}

}  // namespace ostlin::test
