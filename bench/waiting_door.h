// A door on the real platform waiting at a prompt for a caller on a socket
// pair, as the key-wait benchmarks measure it.
#pragma once

#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <string>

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

}  // namespace ostlin::bench
