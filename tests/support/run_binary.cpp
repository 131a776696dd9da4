// The built programs as children, their output read through a pipe.
#include "support/run_binary.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "support/host_fixture.h"

namespace ostlin::test {

namespace {

ChildSpec ostlinSpec(const std::string& commandLine, const std::string& cwd,
                     const std::vector<std::string>& environment) {
    ChildSpec launch{OSTLIN_BINARY, {}, cwd, {"OSTLIN_CONSOLE=none"}, {}};
    std::istringstream words(commandLine);
    for (std::string word; words >> word;) launch.args.push_back(word);
    launch.environment.insert(launch.environment.end(), environment.begin(), environment.end());
    return launch;
}

// Runs the child to its end, its stdout and stderr collected.
RunResult collect(ChildSpec launch, int timeoutSeconds) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    launch.fds = {{out[1], 1}, {out[1], 2}};
    ChildProcess child(launch);
    ::close(out[1]);
    const long long deadline = monotonicMs() + timeoutSeconds * 1000LL;
    std::string output;
    char buffer[4096];
    for (long long left; (left = deadline - monotonicMs()) > 0;) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const long long left = deadline - monotonicMs();
    RunResult result = child.wait(left > 0 ? static_cast<int>((left + 999) / 1000) : 0);
    result.output = std::move(output);
    return result;
}

// OSTLIN_TEST_DOOR_WRAPPER, split at blanks: the wrapper a whole test run
// puts around every door it starts.
std::vector<std::string> runWrapper() {
    const char* setting = std::getenv("OSTLIN_TEST_DOOR_WRAPPER");
    std::vector<std::string> words;
    std::istringstream in(setting != nullptr ? setting : "");
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

RunResult runBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                    const std::vector<std::string>& environment, int timeoutSeconds) {
    return collect({binary, args, cwd, environment, {}}, timeoutSeconds);
}

RunResult runOstlin(const std::string& commandLine, const std::string& cwd,
                    const std::vector<std::string>& environment, int timeoutSeconds) {
    return collect(ostlinSpec(commandLine, cwd, environment), timeoutSeconds);
}

ChildProcess startOstlin(const std::string& commandLine, const std::string& cwd,
                         const std::vector<std::string>& environment, const std::vector<std::pair<int, int>>& fds,
                         const std::vector<std::string>& given) {
    ChildSpec launch = ostlinSpec(commandLine, cwd, environment);
    launch.fds = fds;
    const std::vector<std::string> wrapper = given.empty() ? runWrapper() : given;
    if (!wrapper.empty()) {
        launch.args.insert(launch.args.begin(), launch.program);
        launch.args.insert(launch.args.begin(), wrapper.begin() + 1, wrapper.end());
        launch.program = wrapper.front();
    }
    return ChildProcess(launch);
}

ChildProcess startDoor(const TestHost& host, const std::vector<std::string>& environment,
                       const std::vector<std::pair<int, int>>& fds) {
    std::vector<std::string> settings = driveEnvironment(host.paths());
    settings.insert(settings.end(), environment.begin(), environment.end());
    return startOstlin(host.commandLine(), host.paths().courtDir, settings, fds);
}

RunResult runOstlinHost(const std::vector<std::string>& args, const std::string& cwd) {
    return runBinary(OSTLIN_HOST_BINARY, args, cwd);
}

ProgramCopy::ProgramCopy(const std::string& program)
    : path_(dir_ / std::filesystem::path(program).filename().string()) {
    std::filesystem::copy_file(program, path_);
    if (::chmod(dir_.path().c_str(), 0755) != 0 || ::chmod(path_.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot open " + path_ + " to every user");
    }
}

}  // namespace ostlin::test
