// The built programs as child processes: run to their end with the output
// collected, or started with descriptors of the test's choosing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace ostlin::test {

class TestHost;

// `environment` entries are NAME=VALUE, added to the test's own environment.
RunResult runBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                    const std::vector<std::string>& environment = {}, int timeoutSeconds = 60);

// The built ostlin with a headless console (OSTLIN_CONSOLE=none unless the
// environment names another). The command line is split at blanks into
// arguments, as a host would pass it.
RunResult runOstlin(const std::string& commandLine, const std::string& cwd,
                    const std::vector<std::string>& environment = {}, int timeoutSeconds = 60);
// `wrapper`, when given, is a program with its arguments that runs ostlin
// (strace, say): ostlin's path and arguments follow them. Without one, the
// words of OSTLIN_TEST_DOOR_WRAPPER are the wrapper when it is set: one that
// leaves the door the test's own child (strace -D), so that the test sees
// the door's pid, state and signals as without it.
ChildProcess startOstlin(const std::string& commandLine, const std::string& cwd,
                         const std::vector<std::string>& environment = {},
                         const std::vector<std::pair<int, int>>& fds = {},
                         const std::vector<std::string>& wrapper = {});
// The door on the host's command line, in its module directory.
ChildProcess startDoor(const TestHost& host, const std::vector<std::string>& environment = {},
                       const std::vector<std::pair<int, int>>& fds = {});

// The built ostlin-host.
RunResult runOstlinHost(const std::vector<std::string>& args, const std::string& cwd = "/tmp");

// A copy of a built program in a directory every user may enter, for a test
// that runs it as another user: the build tree may lie in a checkout that
// only its owner can enter (a 0700 home or mktemp -d).
class ProgramCopy {
public:
    explicit ProgramCopy(const std::string& program);
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
};

}  // namespace ostlin::test
