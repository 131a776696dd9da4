// A session on the simulated platform for the terminal tests: a remote caller
// on an open simulated line (or a local session), the writer initialised.
#pragma once

#include <string>

#include "door/session.h"
#include "platform/simulated_platform.h"
#include "term/local_writer.h"

namespace ostlin::test {

struct SimSession {
    explicit SimSession(bool ansi = true, bool remote = true, ClockReading start = {}) : platform(start) {
        s.ctx.ansi = ansi ? 1 : 0;
        if (remote) {
            int irq = 0;
            platform.serial().open(1, irq, 8, 0, 2400, 0, false);
            s.ctx.commPort = 1;
            s.ctx.channelOpened = 1;
        } else {
            s.ctx.local = 1;
        }
        initLocalScreen(s);
    }
    // The caller's bytes so far, and forget them.
    std::string takeSent() {
        std::string bytes;
        bytes.swap(platform.simSerial().sent);
        return bytes;
    }
    const Cell& cell(int row, int column) { return platform.video().at(row, column); }
    std::string row(int r) { return platform.video().rowText(r); }

    SimPlatform platform;
    Session s{platform};
};

}  // namespace ostlin::test
