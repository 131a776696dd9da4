// The benchmarks' shared set-up: a door on the real platform waiting at a
// prompt for a caller on a socket pair or loopback TCP.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "door/open_port.h"
#include "session/session.h"
#include "term/local_writer.h"

namespace ostlin::bench {

// How long the caller stays silent: OSTLIN_BENCH_WAIT_SECONDS, 10 by default.
inline int waitSeconds() {
    const char* setting = std::getenv("OSTLIN_BENCH_WAIT_SECONDS");
    return setting != nullptr ? std::max(1, std::atoi(setting)) : 10;
}

// A socket pair whose first end OSTLIN_COM1 hands the door; false when none
// could be made.
inline bool makeCallerLine(int pair[2]) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return false;
    setenv("OSTLIN_COM1", ("fd:" + std::to_string(pair[0])).c_str(), 1);
    return true;
}

// Connected loopback TCP sockets, each sending at once: first the server's
// (the door's), then the caller's.
inline std::pair<int, int> loopbackPair() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int caller = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int server = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    const int yes = 1;
    ::setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return {server, caller};
}

// Opens COM1 and leaves the session as start-up does before a prompt.
inline void readyAtPrompt(Session& s) {
    int irq = 0;
    s.platform.serial().open(1, irq, 8, 0, 38400, 0, false);
    s.ctx.commPort = 1;
    s.ctx.channelOpened = 1;
    s.ctx.ansi = 1;
    s.ctx.minutesLeft = 60;
    s.ctx.doorName = "Ostlin's Court";
    s.ctx.doorVersion = "v2.0";
    initLocalScreen(s);
}

// A remote session as start-up leaves it, COM1 on the inherited descriptor
// `doorFd` and opened as start-up opens it (a TCP socket speaks telnet).
inline void openRemoteSession(Session& s, int doorFd) {
    setenv("OSTLIN_COM1", ("fd:" + std::to_string(doorFd)).c_str(), 1);
    s.ctx.doorName = "Ostlin's Court";
    s.ctx.doorVersion = "v2.0";
    s.ctx.statusName = "Benchmark";
    s.ctx.minutesLeft = 600;
    s.ctx.commPort = 1;
    s.ctx.baud = 38400;
    s.ctx.ansi = true;
    initLocalScreen(s);
    openPort(s);
}

}  // namespace ostlin::bench
