// The benchmarks' shared set-up: a door on the real platform waiting at a
// prompt for a caller on a socket pair or loopback TCP.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "door/open_port.h"
#include "session/session.h"
#include "support/caller_line.h"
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
    int fds[2] = {-1, -1};
    test::loopbackTcpPair(fds);
    const int yes = 1;
    for (int fd : fds) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return {fds[0], fds[1]};
}

// Opens COM1 and leaves the session as start-up does before a prompt.
inline void readyAtPrompt(Session& s) {
    int irq = 0;
    s.platform.serial().open(1, irq, 8, 0, 38400, 0, false);
    s.ctx.commPort = 1;
    s.ctx.channelOpened = true;
    s.ctx.ansi = true;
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
