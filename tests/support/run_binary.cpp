// Child processes for tests that drive the built programs.
#include "support/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace ostlin::test {

namespace {

long long monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1'000'000;
}

}  // namespace

RunResult runBinary(const std::string& binary, const std::vector<std::string>& args, const std::string& cwd,
                    const std::vector<std::string>& environment, int timeoutSeconds) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, 0);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    RunResult result;
    const long long deadline = monotonicMs() + timeoutSeconds * 1000LL;
    char buffer[4096];
    for (;;) {
        const long long left = deadline - monotonicMs();
        if (left <= 0) {
            result.timedOut = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!result.timedOut && WIFEXITED(status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

RunResult runOstlin(const std::string& commandLine, const std::string& cwd, std::vector<std::string> environment,
                    int timeoutSeconds) {
    std::vector<std::string> args;
    std::istringstream words(commandLine);
    for (std::string word; words >> word;) args.push_back(word);
    environment.push_back("OSTLIN_CONSOLE=none");
    return runBinary(OSTLIN_BINARY, args, cwd, environment, timeoutSeconds);
}

RunResult runOstlinHost(const std::vector<std::string>& args, const std::string& cwd) {
    return runBinary(OSTLIN_HOST_BINARY, args, cwd);
}

}  // namespace ostlin::test
