// The one way tests start a second process: a built program (or a function
// of this test binary) in a process group of its own, with the descriptors
// the test hands it and nothing else, waited for with a timeout and killed
// when the test is done with it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/monotonic_clock.h"

namespace ostlin::test {

struct RunResult {
    bool exited = false;    // ended by itself (not by a signal or the timeout)
    int exitStatus = -1;    // valid when exited
    bool timedOut = false;  // killed after the timeout
    std::string output;     // stdout and stderr together, where collected
};

struct ChildSpec {
    std::string program;
    std::vector<std::string> args;  // after the program's own name
    std::string cwd;
    std::vector<std::string> environment;  // NAME=VALUE, added to the test's own
    // Descriptors of the test -> descriptors of the child. Unmapped 0, 1 and
    // 2 go to /dev/null; every other descriptor is closed, so that a caller's
    // end left open in the child cannot hide the caller's hangup.
    std::vector<std::pair<int, int>> fds;
};

class ChildProcess {
public:
    explicit ChildProcess(const ChildSpec& launch);
    // Runs `body` in a forked copy of this process, which exits with its result.
    explicit ChildProcess(const std::function<int()>& body);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;

    // Waits for the child to end, calling `meanwhile` (if any) between looks;
    // kills it after the timeout.
    RunResult wait(int timeoutSeconds = 60, const std::function<void()>& meanwhile = {});
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace ostlin::test
