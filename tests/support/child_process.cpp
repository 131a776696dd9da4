// Forking, descriptor hand-over and reaping for the tests' child processes.
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace ostlin::test {

namespace {

// In the child: the mapped descriptors in place, everything else closed.
void handOver(const std::vector<std::pair<int, int>>& fds) {
    const int devNull = ::open("/dev/null", O_RDWR);
    // Copies above any target first, so one mapping cannot overwrite the
    // source of another; dup2 also clears close-on-exec on the target.
    std::vector<std::pair<int, int>> moved;
    for (const auto& [from, to] : fds) moved.emplace_back(::fcntl(from, F_DUPFD, 100), to);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(devNull, fd);
    for (const auto& [from, to] : moved) ::dup2(from, to);
    for (int fd = 3; fd < 1024; ++fd) {
        bool given = false;
        for (const auto& entry : moved) given = given || entry.second == fd;
        if (!given) ::close(fd);
    }
}

}  // namespace

ChildProcess::ChildProcess(const ChildSpec& launch) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ != 0) return;
    // Its own process group, so a test can see that nothing is left of it.
    ::setpgid(0, 0);
    handOver(launch.fds);
    if (!launch.cwd.empty() && ::chdir(launch.cwd.c_str()) != 0) ::_exit(126);
    for (const std::string& entry : launch.environment) ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launch.program.c_str()));
    for (const std::string& a : launch.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(launch.program.c_str(), argv.data());
    ::_exit(127);
}

ChildProcess::ChildProcess(const std::function<int()>& body) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) ::_exit(body());
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), reaped_(other.reaped_) {
    other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

RunResult ChildProcess::wait(int timeoutSeconds, const std::function<void()>& meanwhile) {
    RunResult result;
    const long long deadline = monotonicMs() + timeoutSeconds * 1000LL;
    int status = 0;
    for (;;) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
        if (monotonicMs() > deadline) {
            result.timedOut = true;
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        if (meanwhile) {
            meanwhile();
        } else {
            ::usleep(10'000);
        }
    }
    reaped_ = true;
    if (!result.timedOut && WIFEXITED(status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

}  // namespace ostlin::test
