// CPU share of one core used by a session waiting at a prompt for a caller's
// key, with the sleeping key wait beside the same wait done by a loop that
// polls without sleeping. The caller is a real descriptor (a socket pair).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "session/session.h"
#include "platform/local_console.h"
#include "platform/posix_platform.h"
#include "platform/serial_driver.h"
#include "door/key_input.h"
#include "waiting_door.h"

namespace {

using namespace ostlin;

// The same platform, but its wait only looks and never sleeps: the habit of
// a single-tasking machine.
class SpinningPlatform : public PosixPlatform {
public:
    using PosixPlatform::PosixPlatform;
    InputReady waitForInput(std::chrono::milliseconds) override {
        return PosixPlatform::waitForInput(std::chrono::milliseconds(0));
    }
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <typename PlatformType>
void waitAtPrompt(benchmark::State& state) {
    for (auto _ : state) {
        int pair[2];
        if (!bench::makeCallerLine(pair)) {
            state.SkipWithError("socketpair failed");
            return;
        }
        PlatformType platform(std::make_unique<HeadlessConsole>(), makeSerialDriver());
        Session s(platform);
        bench::readyAtPrompt(s);

        const int seconds = bench::waitSeconds();
        std::thread caller([&] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            (void)!write(pair[1], "x", 1);
        });
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        std::string key;
        getKey(s, key);
        const double cpu = threadCpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        caller.join();
        platform.serial().close();
        close(pair[1]);
        state.SetIterationTime(wall);
        state.counters["cpu_seconds"] = cpu;
        state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
        state.counters["key_ok"] = key == "x" ? 1 : 0;
    }
}

BENCHMARK(waitAtPrompt<PosixPlatform>)->Name("KeyWait/sleeping")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(waitAtPrompt<SpinningPlatform>)->Name("KeyWait/spinning")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
