// Sample hosts with a remote drop file and the door as a child process.
#include "term/remote_door.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/run_binary.h"

namespace ostlin::test {

namespace {

constexpr time_t kOldTime = 946684800;  // 2000-01-01

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1'000'000;
}

bool newerThanOld(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_mtime != kOldTime;
}

}  // namespace

RemoteHost::RemoteHost(const std::string& rate, bool fossil) {
    const RunResult init = runOstlinHost({"init", dir.path()});
    if (!init.exited || init.exitStatus != 0) throw std::runtime_error("ostlin-host init failed: " + init.output);
    // Line 9 is the COM port, 10 the rate, 12 the FOSSIL line.
    std::string text = readFile(dropFile());
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    if (lines.size() < 12) throw std::runtime_error("unexpected drop file");
    lines[8] = "1";
    lines[9] = rate;
    lines[11] = fossil ? "FOSSIL" : "UART";
    text.clear();
    for (const std::string& line : lines) text += line + "\r\n";
    writeFile(dropFile(), text);
}

void RemoteHost::ageHostFiles() const {
    const utimbuf old{kOldTime, kOldTime};
    ::utime(playerFile().c_str(), &old);
    ::utime(dropFile().c_str(), &old);
}

bool RemoteHost::playerWrittenBack() const { return newerThanOld(playerFile()); }
bool RemoteHost::dropFileWrittenBack() const { return newerThanOld(dropFile()); }

DoorProcess::DoorProcess(const RemoteHost& host, const std::vector<std::string>& environment,
                         const std::vector<std::pair<int, int>>& fds) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ != 0) return;
    // The child: its own process group, so a test can see that nothing is
    // left of it.
    ::setpgid(0, 0);
    const int devNull = ::open("/dev/null", O_RDWR);
    std::vector<std::pair<int, int>> moved;
    for (const auto& [from, to] : fds) moved.emplace_back(::fcntl(from, F_DUPFD, 100), to);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(devNull, fd);
    for (const auto& [from, to] : moved) {
        ::dup2(from, to);
        ::close(from);
    }
    // The door holds only what it was given: a caller's end left open here
    // would hide the caller's hangup.
    for (int fd = 3; fd < 1024; ++fd) {
        bool given = false;
        for (const auto& entry : moved) given = given || entry.second == fd;
        if (!given) ::close(fd);
    }
    if (::chdir(host.courtDir().c_str()) != 0) ::_exit(126);
    ::setenv("OSTLIN_CONSOLE", "none", 1);
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<std::string> args{OSTLIN_BINARY, "/CP" + host.courtDir(), "/N1"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(OSTLIN_BINARY, argv.data());
    ::_exit(127);
}

DoorProcess::~DoorProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

DoorRun DoorProcess::wait(int timeoutSeconds) {
    DoorRun run;
    const long long deadline = nowMs() + timeoutSeconds * 1000LL;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (nowMs() > deadline) {
            run.timedOut = true;
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        ::usleep(10'000);
    }
    reaped_ = true;
    if (!run.timedOut && WIFEXITED(status)) {
        run.exited = true;
        run.exitStatus = WEXITSTATUS(status);
    }
    return run;
}

bool readUntil(int fd, std::string_view needle, std::string& got, int timeoutMs) {
    const long long deadline = nowMs() + timeoutMs;
    char buffer[4096];
    while (got.find(needle) == std::string::npos) {
        const long long left = deadline - nowMs();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

std::string readUntilQuiet(int fd, int quietMs) {
    std::string got;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quietMs) <= 0) return got;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return got;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string readToEnd(int fd, int timeoutMs) {
    std::string got;
    readUntil(fd, std::string_view("\0never\0", 7), got, timeoutMs);
    return got;
}

void writeBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) throw std::runtime_error("write to the door failed");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool waitUntilListening(int port, int timeoutMs) {
    char hexPort[8];
    std::snprintf(hexPort, sizeof hexPort, "%04X", port);
    const long long deadline = nowMs() + timeoutMs;
    while (nowMs() < deadline) {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (local.ends_with(std::string(":") + hexPort) && state == "0A") return true;
        }
        ::usleep(20'000);
    }
    return false;
}

int connectLoopback(int port, int timeoutMs) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const long long deadline = nowMs() + timeoutMs;
    while (nowMs() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        ::usleep(20'000);
    }
    return -1;
}

}  // namespace ostlin::test
