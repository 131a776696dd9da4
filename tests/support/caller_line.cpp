// Reads and writes on the caller's end, and loopback ports.
#include "support/caller_line.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/child_process.h"

namespace ostlin::test {

std::size_t readUntilAt(int fd, std::string_view needle, std::string& got, std::size_t from, int timeoutMs) {
    const long long deadline = monotonicMs() + timeoutMs;
    char buffer[4096];
    for (;;) {
        const std::size_t at = got.find(needle, from);
        if (at != std::string::npos) return at;
        const long long left = deadline - monotonicMs();
        if (left <= 0) return std::string::npos;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return std::string::npos;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

bool readUntil(int fd, std::string_view needle, std::string& got, int timeoutMs) {
    return readUntilAt(fd, needle, got, 0, timeoutMs) != std::string::npos;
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

namespace {

int tcpCallerSocket(TcpCaller caller, int type) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd >= 0 && caller == TcpCaller::Internet) {
        const int mss = 1460, receiveBuffer = 4096;
        ::setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &mss, sizeof mss);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    return fd;
}

}  // namespace

bool loopbackTcpPair(int fds[2], TcpCaller caller) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool listening = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(listener, 1) == 0 &&
                           ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    fds[1] = listening ? tcpCallerSocket(caller, SOCK_STREAM | SOCK_CLOEXEC) : -1;
    const bool connected = fds[1] >= 0 && ::connect(fds[1], reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    fds[0] = connected ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(listener);
    return fds[0] >= 0;
}

void callerSocketPair(CallerSocket kind, int fds[2]) {
    const bool paired = kind == CallerSocket::Tcp ? loopbackTcpPair(fds)
                                                  : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0;
    if (!paired) throw std::runtime_error("no socket pair for the caller");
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
    const long long deadline = monotonicMs() + timeoutMs;
    while (monotonicMs() < deadline) {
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

int connectLoopback(int port, int timeoutMs, TcpCaller caller) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const long long deadline = monotonicMs() + timeoutMs;
    while (monotonicMs() < deadline) {
        const int fd = tcpCallerSocket(caller, SOCK_STREAM);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        ::usleep(20'000);
    }
    return -1;
}

}  // namespace ostlin::test
