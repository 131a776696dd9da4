// The remote caller of the built door: a socketpair, /proc for the door's
// sleeping state, and poll() with generous timeouts.
#include "court/door_caller.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ostlin::test {

namespace {

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1'000'000;
}

}  // namespace

DoorCaller::DoorCaller(const std::string& courtDir, const std::string& commandLine,
                       const std::vector<std::string>& environment) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) throw std::runtime_error("socketpair failed");
    std::vector<std::string> args{OSTLIN_BINARY};
    std::istringstream words(commandLine);
    for (std::string word; words >> word;) args.push_back(word);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int devNull = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(devNull, fd);
        // The copy on 3 must survive the exec (dup2 of 3 onto itself keeps
        // the close-on-exec flag, so clear it then).
        if (fds[0] == 3) {
            ::fcntl(3, F_SETFD, 0);
        } else {
            ::dup2(fds[0], 3);
        }
        if (::chdir(courtDir.c_str()) != 0) ::_exit(126);
        ::setenv("OSTLIN_CONSOLE", "none", 1);
        ::setenv("OSTLIN_COM1", "fd:3", 1);
        for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(OSTLIN_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    fd_ = fds[1];
}

DoorCaller::~DoorCaller() {
    if (fd_ >= 0) ::close(fd_);
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool DoorCaller::expect(std::string_view text, int timeoutMs) {
    const long long deadline = nowMs() + timeoutMs;
    char buffer[4096];
    for (;;) {
        const std::size_t at = received_.find(text, mark_);
        if (at != std::string::npos) {
            lastStretch_ = received_.substr(mark_, at + text.size() - mark_);
            mark_ = at + text.size();
            return true;
        }
        const long long left = deadline - nowMs();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        received_.append(buffer, static_cast<std::size_t>(n));
    }
}

// The state letter of /proc/<pid>/stat, after the command name's ")".
bool DoorCaller::sleeping() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

void DoorCaller::send(std::string_view bytes) {
    const long long deadline = nowMs() + 30'000;
    while (!sleeping() && nowMs() < deadline) ::usleep(1000);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool DoorCaller::answer(std::string_view text, std::string_view key) {
    if (!expect(text)) return false;
    send(key);
    return true;
}

bool DoorCaller::exitedCleanly(int timeoutSeconds) {
    const long long deadline = nowMs() + timeoutSeconds * 1000LL;
    int status = 0;
    for (;;) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
        if (nowMs() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            reaped_ = true;
            return false;
        }
        // Keep reading, so the door never blocks on a full line.
        pollfd p{fd_, POLLIN, 0};
        char buffer[4096];
        const ssize_t n = ::poll(&p, 1, 10) > 0 ? ::read(fd_, buffer, sizeof buffer) : 0;
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
        } else {
            ::usleep(10'000);
        }
    }
    reaped_ = true;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ostlin::test
