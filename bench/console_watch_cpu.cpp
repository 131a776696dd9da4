// CPU time and wake-ups of a session waiting at a prompt for a caller's key:
// with its console not served at all, served with nobody watching, and with
// a watcher attached that reads everything. The caller is a real descriptor (a socket pair),
// the watcher a real connection to the door's socket.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "door/key_input.h"
#include "platform/local_console.h"
#include "platform/posix_platform.h"
#include "platform/serial_driver.h"
#include "session/session.h"
#include "support/temp_dir.h"
#include "waiting_door.h"
#include "watch/console_address.h"
#include "watch/console_client.h"
#include "watch/served_console.h"

namespace {

using namespace ostlin;

struct ThreadUsage {
    double cpuSeconds;
    long wakeUps;  // voluntary context switches: each sleep that ended
};

ThreadUsage threadUsage() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

void waitAtPrompt(benchmark::State& state) {
    const bool served = state.range(0) >= 1;
    const bool watched = state.range(0) == 2;
    for (auto _ : state) {
        ostlin::test::TempDir moduleDir;
        int pair[2];
        if (!bench::makeCallerLine(pair)) {
            state.SkipWithError("socketpair failed");
            return;
        }
        auto console = std::make_unique<ServedConsole>(std::make_unique<HeadlessConsole>());
        ServedConsole& servedConsole = *console;
        PosixPlatform platform(std::move(console), makeSerialDriver());
        servedConsole.attachTo(platform);
        Session s(platform);
        bench::readyAtPrompt(s);
        if (served) platform.publishSession(SessionFacts{moduleDir.path(), 1, "Bench", 60, "now", "fd"});

        const int seconds = bench::waitSeconds();
        std::atomic<long> watcherBytes = 0;
        std::thread watcher([&] {
            if (!watched) return;
            ConsoleConnection connection;
            std::string why;
            if (connection.connect(consoleSocketPath(moduleDir.path(), 1), why) != ConsoleConnection::Outcome::Connected) {
                return;
            }
            connection.send(FrameType::Hello, encodeHello(HelloPurpose::Watch));
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (std::chrono::steady_clock::now() < end && connection.receive(100)) {
                while (const auto frame = connection.next()) watcherBytes += static_cast<long>(frame->body.size()) + 3;
            }
        });
        std::thread caller([&] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            (void)!write(pair[1], "x", 1);
        });
        const auto wallStart = std::chrono::steady_clock::now();
        const ThreadUsage start = threadUsage();
        std::string key;
        getKey(s, key);
        const ThreadUsage end = threadUsage();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        caller.join();
        watcher.join();
        platform.serial().close();
        close(pair[1]);
        state.SetIterationTime(wall);
        state.counters["cpu_ms"] = 1000.0 * (end.cpuSeconds - start.cpuSeconds);
        state.counters["wake_ups"] = static_cast<double>(end.wakeUps - start.wakeUps);
        state.counters["wake_ups_per_s"] = static_cast<double>(end.wakeUps - start.wakeUps) / wall;
        state.counters["watcher_bytes"] = static_cast<double>(watcherBytes);
        state.counters["key_ok"] = key == "x" ? 1 : 0;
    }
}

BENCHMARK(waitAtPrompt)->Name("ServedConsoleWait/not_served")->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(waitAtPrompt)->Name("ServedConsoleWait/unwatched")->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(waitAtPrompt)->Name("ServedConsoleWait/watched")->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
