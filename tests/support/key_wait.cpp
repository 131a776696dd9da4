// The door's sleeping state from /proc, and prompts read up to it.
#include "support/key_wait.h"

#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "support/caller_line.h"
#include "support/child_process.h"

namespace ostlin::test {

namespace {

std::string procText(pid_t pid, const std::string& name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

// The state letter of /proc/<pid>/stat stands after the command name's ")".
// A door held by a tracer in a system call is in state t, not S.
bool asleep(pid_t pid) {
    const std::string text = procText(pid, "stat");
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

std::vector<pid_t> doorProcesses(pid_t holder) {
    std::vector<pid_t> doors;
    std::vector<pid_t> looking{holder};
    for (std::size_t next = 0; next < looking.size(); ++next) {
        const pid_t pid = looking[next];
        if (procText(pid, "comm") == "ostlin\n") {
            doors.push_back(pid);
            continue;
        }
        std::istringstream children(procText(pid, "task/" + std::to_string(pid) + "/children"));
        for (pid_t child = 0; children >> child;) looking.push_back(child);
    }
    return doors;
}

pid_t doorProcess(pid_t holder) {
    const std::vector<pid_t> doors = doorProcesses(holder);
    return doors.empty() ? holder : doors.front();
}

bool readPrompt(int fd, pid_t door, std::string_view prompt, std::string& got, int timeoutMs) {
    if (readUntilAt(fd, prompt, got, got.size(), timeoutMs) == std::string::npos) return false;
    waitUntilAsleep(door);
    // Everything the door sent before it went to sleep is on the line now.
    got += readUntilQuiet(fd, 0);
    return true;
}

}  // namespace ostlin::test
