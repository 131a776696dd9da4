// Runs a built program as a child process in a chosen directory, with a
// generous timeout, and reports how it ended.
#pragma once

#include <string>
#include <vector>

namespace ostlin::test {

struct RunResult {
    bool exited = false;    // ended by itself (not by a signal or the timeout)
    int exitStatus = -1;    // valid when exited
    bool timedOut = false;  // killed after the timeout
    std::string output;     // stdout and stderr together
};

// `environment` entries are NAME=VALUE, added to the test's own environment.
RunResult runBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                    const std::vector<std::string>& environment = {}, int timeoutSeconds = 60);

// The built ostlin with a headless console (OSTLIN_CONSOLE=none). The command
// line is split at blanks into arguments, as a host would pass it.
RunResult runOstlin(const std::string& commandLine, const std::string& cwd,
                    std::vector<std::string> environment = {}, int timeoutSeconds = 60);

// The built ostlin-host.
RunResult runOstlinHost(const std::vector<std::string>& args, const std::string& cwd = "/tmp");

}  // namespace ostlin::test
