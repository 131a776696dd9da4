// Sessions on the simulated platform for the terminal tests: a bare session
// (a remote caller on an open simulated line, or a local one) with the writer
// initialised, and a session started on a sample host in a temporary
// directory, for the paths that end the session and write the player back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "session/session.h"
#include "door/session_exit.h"
#include "door/startup.h"
#include "support/ansi_probe.h"
#include "support/host_fixture.h"
#include "support/simulated_platform.h"
#include "support/temp_dir.h"
#include "term/local_writer.h"

namespace ostlin::test {

// A bare session's caller: remote on COM1, opened on the simulated line, or
// local; then the writer set up.
inline void setUpBareSession(Session& s, SimPlatform& platform, bool ansi, bool remote) {
    s.ctx.ansi = ansi ? 1 : 0;
    if (remote) {
        int irq = 0;
        platform.serial().open(1, irq, 8, 0, 2400, 0, false);
        s.ctx.commPort = 1;
        s.ctx.channelOpened = true;
    } else {
        s.ctx.local = true;
    }
    initLocalScreen(s);
}

struct SimSession {
    // Without a directory of its own, the session's files (an error log, say)
    // go to a temporary one.
    explicit SimSession(bool ansi = true, bool remote = true, ClockReading start = {}, std::string dir = {})
        : platform(start), s(platform, DosFileSystem(dir.empty() ? home.path() : dir)) {
        setUpBareSession(s, platform, ansi, remote);
    }
    // The caller's bytes so far, and forget them.
    std::string takeSent() {
        std::string bytes;
        bytes.swap(platform.simSerial().sent);
        return bytes;
    }
    const Cell& cell(int row, int column) { return platform.video().at(row, column); }
    std::string row(int r) { return platform.video().rowText(r); }

    TempDir home;
    SimPlatform platform;
    Session s;
};

// A session started on a sample host. A remote caller answers the start-up's
// ANSI probe at once.
struct HostSession {
    explicit HostSession(SampleHostOptions options = {}, ClockReading start = {2026, 5, 4, 10, 0, 0, 0})
        : host(options), paths(host.paths()), platform(start), s(platform, DosFileSystem(paths.courtDir)) {
        if (const auto eq = paths.driveSetting.find('='); eq != std::string::npos) {
            setenv(paths.driveSetting.substr(0, eq).c_str(), paths.driveSetting.substr(eq + 1).c_str(), 1);
        }
        s.ctx.doorName = "Ostlin's Court";
        s.ctx.doorVersion = "v2.0";
        if (options.port != 0) platform.callerBytes(kProbeAnswer);
        started = run([&] { startSession(s, paths.commandLine); });
        platform.simSerial().sent.clear();
    }
    // Runs a step of the session; false when the session ended in it.
    template <typename Step>
    bool run(Step&& step) {
        if (const std::optional<SaveCode> code = runSession(s, step)) {
            endCode = code;
            return false;
        }
        return true;
    }
    std::string dropFile() const { return readFile(paths.dropFile); }
    std::string errorLog() const { return readFile(paths.errorLog); }

    TestHost host;
    const SampleHostPaths& paths;
    SimPlatform platform;
    Session s;
    bool started = false;
    std::optional<SaveCode> endCode;
};

}  // namespace ostlin::test
