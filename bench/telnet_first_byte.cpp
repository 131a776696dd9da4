// The caller's first byte of the door's own (the ANSI probe) on a TCP socket
// handed over as fd:, in milliseconds from the door's start (its start-up
// pause included), for the callers a BBS hands over: a fresh telnet client
// that answers the opening and names its terminal, one the BBS negotiated
// with before (it answers only the timing mark), a silent one (it answers
// nothing: the wait's cap), and the same socket taken raw (no negotiation
// at all, the cost before the wait existed). `after_opening_ms` is the time
// from the opening's arrival to the probe.
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/host_fixture.h"
#include "support/run_binary.h"
#include "support/telnet_bytes.h"

namespace {

using namespace ostlin::test;
using Clock = std::chrono::steady_clock;

enum class Caller { Fresh, NegotiatedBefore, Silent, Raw };

// Plays the caller's part of the opening, noting when it came; false when
// the door never sent it.
bool negotiate(int fd, Caller caller, Clock::time_point& openingAt) {
    std::string got;
    if (caller == Caller::Raw) return true;
    if (!readUntil(fd, kDoorOpening, got, 10'000)) return false;
    openingAt = Clock::now();
    if (caller == Caller::Silent) return true;
    if (caller == Caller::NegotiatedBefore) {
        writeBytes(fd, kClientAgreedBefore);
        return true;
    }
    writeBytes(fd, kClientAgrees);
    if (!readUntil(fd, kAskTerminalType, got, 10'000)) return false;
    writeBytes(fd, terminalTypeIs("ANSI"));
    return true;
}

void BM_FirstByte(benchmark::State& state) {
    const auto caller = static_cast<Caller>(state.range(0));
    double afterOpeningMs = 0;
    for (auto _ : state) {
        TestHost host(kThorne);
        int fds[2];
        if (!loopbackTcpPair(fds)) {
            state.SkipWithError("no loopback connection");
            return;
        }
        const std::string setting = std::string("OSTLIN_COM1=fd:3") + (caller == Caller::Raw ? ",raw" : "");
        const auto started = Clock::now();
        ChildProcess door = startDoor(host, {setting}, {{fds[0], 3}});
        ::close(fds[0]);
        std::string got;
        auto openingAt = started;
        const bool probed = negotiate(fds[1], caller, openingAt) && readUntil(fds[1], kAnsiProbe, got, 10'000);
        const auto probedAt = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(probedAt - started).count();
        ::close(fds[1]);  // the caller hangs up; the door ends as for a lost carrier
        door.wait(30);
        if (!probed) {
            state.SkipWithError("the probe never came");
            return;
        }
        state.SetIterationTime(ms / 1000);
        if (caller != Caller::Raw) afterOpeningMs += std::chrono::duration<double, std::milli>(probedAt - openingAt).count();
    }
    if (caller != Caller::Raw) state.counters["after_opening_ms"] = afterOpeningMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstByte)
    ->ArgName("caller")
    ->Arg(static_cast<int>(Caller::Fresh))
    ->Arg(static_cast<int>(Caller::NegotiatedBefore))
    ->Arg(static_cast<int>(Caller::Silent))
    ->Arg(static_cast<int>(Caller::Raw))
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
