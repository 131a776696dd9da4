// The stall limit in real time, as a sysop's machine meets it: the built door
// with its default limit, a telnet caller on listen: who reads the title and
// then stops reading at the inn's long board while keys keep coming. Reports
// the seconds from the caller's last read to the door's carrier-lost exit
// (the rule: 120 s, plus at most a second between looks at the line).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/host_fixture.h"
#include "support/key_wait.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using namespace ostlin::test;

void BM_CallerWhoStopsReading(benchmark::State& state) {
    for (auto _ : state) {
        TestHost host(kThorne);
        host.ageHostFiles();
        std::string board;
        for (int i = 0; i < 15; ++i) board += std::string(20'000, 'a' + i) + "\r\n";
        writeFile(host.courtFile("TALK.DAT"), board);
        const int port = freeLoopbackPort();
        ChildProcess door = startDoor(host, {"OSTLIN_COM1=listen:127.0.0.1:" + std::to_string(port)}, {});
        const int caller = connectLoopback(port);
        std::string got;
        if (caller < 0 || !answerProbe(caller, got)) {
            state.SkipWithError("the door did not answer");
            return;
        }
        readPrompt(caller, door.pid(), "What is your wish, ", got);
        for (const char* key : {"E", "I"}) {
            writeBytes(caller, key);
            readPrompt(caller, door.pid(), "What is your wish, ", got);
        }
        writeBytes(caller, "C");
        const auto stopped = std::chrono::steady_clock::now();
        const RunResult run = door.wait(300, [&] {
            ::send(caller, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
        ::close(caller);
        const std::string log = pathExists(host.paths().errorLog) ? readFile(host.paths().errorLog) : "";
        state.SetIterationTime(seconds);
        state.counters["seconds_to_carrier_lost"] = seconds;
        state.counters["carrier_lost"] = log.find("Carrier Lost!!") != std::string::npos ? 1 : 0;
        state.counters["written_back"] = run.exited && host.playerWrittenBack() && host.dropFileWrittenBack() ? 1 : 0;
    }
}
BENCHMARK(BM_CallerWhoStopsReading)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
