// The door's sleeping state from /proc, and prompts read up to it.
#include "support/key_wait.h"

#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/caller_line.h"
#include "support/child_process.h"

namespace ostlin::test {

// The state letter of /proc/<pid>/stat stands after the command name's ")".
// A door held by a tracer in a system call is in state t, not S.
bool asleep(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

bool waitUntilAsleep(pid_t pid, int timeoutMs) {
    const long long deadline = monotonicMs() + timeoutMs;
    while (!asleep(pid)) {
        if (monotonicMs() >= deadline) return false;
        ::usleep(1000);
    }
    return true;
}

bool readPrompt(int fd, pid_t door, std::string_view prompt, std::string& got, int timeoutMs) {
    if (readUntilAt(fd, prompt, got, got.size(), timeoutMs) == std::string::npos) return false;
    waitUntilAsleep(door);
    // Everything the door sent before it went to sleep is on the line now.
    got += readUntilQuiet(fd, 0);
    return true;
}

}  // namespace ostlin::test
