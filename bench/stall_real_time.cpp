// The stall limit in real time, as a sysop's machine meets it: the built door
// with its default limit and a telnet caller on listen: at the inn's long
// board.
//
// A caller who reads the title and then stops reading while keys keep
// coming: the seconds from the caller's last read to the door's carrier-lost
// exit (the rule: 120 s, and behind the closed TCP window up to 120 s more
// for what the caller's system took unread, plus at most a second between
// looks at the line).
//
// A caller across the internet (segments of 1460 bytes, a 4 KB receive
// buffer) who reads at 300 baud, 30 bytes a second, for 200 s, then takes
// the rest and quits: whether it got to the quit, and what it read slowly.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/host_fixture.h"
#include "support/key_wait.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using namespace ostlin::test;

// The door on listen: for a host whose inn has a long board, and its caller
// at that board.
struct CallerAtTheBoard {
    TestHost host{kThorne};
    std::optional<ChildProcess> door;
    int caller = -1;  // -1 when the door did not answer

    explicit CallerAtTheBoard(TcpCaller socket) {
        host.ageHostFiles();
        std::string board;
        for (int i = 0; i < 15; ++i) board += std::string(20'000, 'a' + i) + "\r\n";
        writeFile(host.courtFile("TALK.DAT"), board);
        const int port = freeLoopbackPort();
        door.emplace(startDoor(host, {"OSTLIN_COM1=listen:127.0.0.1:" + std::to_string(port)}, {}));
        const int fd = connectLoopback(port, 20'000, socket);
        std::string got;
        if (fd < 0 || !answerProbe(fd, got)) return;
        readPrompt(fd, door->pid(), "What is your wish, ", got);
        for (const char* key : {"E", "I"}) {
            writeBytes(fd, key);
            readPrompt(fd, door->pid(), "What is your wish, ", got);
        }
        writeBytes(fd, "C");
        caller = fd;
    }
    ~CallerAtTheBoard() {
        if (caller >= 0) ::close(caller);
    }
};

void BM_CallerWhoStopsReading(benchmark::State& state) {
    for (auto _ : state) {
        CallerAtTheBoard at(TcpCaller::Loopback);
        if (at.caller < 0) {
            state.SkipWithError("the door did not answer");
            return;
        }
        const auto stopped = std::chrono::steady_clock::now();
        const RunResult run = at.door->wait(300, [&] {
            ::send(at.caller, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
        const TestHost& host = at.host;
        const std::string log = pathExists(host.paths().errorLog) ? readFile(host.paths().errorLog) : "";
        state.SetIterationTime(seconds);
        state.counters["seconds_to_carrier_lost"] = seconds;
        state.counters["carrier_lost"] = log.find("Carrier Lost!!") != std::string::npos ? 1 : 0;
        state.counters["written_back"] = run.exited && host.playerWrittenBack() && host.dropFileWrittenBack() ? 1 : 0;
    }
}
BENCHMARK(BM_CallerWhoStopsReading)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_SlowInternetCaller(benchmark::State& state) {
    constexpr int kSlowSeconds = 200;
    for (auto _ : state) {
        CallerAtTheBoard at(TcpCaller::Internet);
        if (at.caller < 0) {
            state.SkipWithError("the door did not answer");
            return;
        }
        const int caller = at.caller;
        const auto started = std::chrono::steady_clock::now();
        std::size_t slowBytes = 0;
        while (std::chrono::steady_clock::now() - started < std::chrono::seconds(kSlowSeconds)) {
            char buffer[30];
            const ssize_t n = ::recv(caller, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) break;
            if (n > 0) slowBytes += static_cast<std::size_t>(n);
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        const double slowSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::string rest;
        bool quit = true;
        for (const auto& [prompt, key] : {std::pair{"ontinue", "C"}, {"What is your wish, ", "Q"}, {"What is your wish, ", "Q"}}) {
            quit = quit && readPrompt(caller, at.door->pid(), prompt, rest, 60'000);
            writeBytes(caller, key);
        }
        quit = quit && readToEnd(caller).find("Returning to LORD...") != std::string::npos;
        const RunResult run = at.door->wait(60);
        state.SetIterationTime(slowSeconds);
        state.counters["read_slowly_bytes"] = static_cast<double>(slowBytes);
        state.counters["quit_normally"] = quit && run.exited && !pathExists(at.host.paths().errorLog) ? 1 : 0;
        state.counters["written_back"] = at.host.playerWrittenBack() ? 1 : 0;
    }
}
BENCHMARK(BM_SlowInternetCaller)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
