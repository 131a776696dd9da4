// The caller's key path against its floor: a door on the real platform (its
// console served, as every session's is) typed at over loopback TCP, beside a
// minimal echo server (poll, read, write) typed at the same way in the same
// run. Reports the CPU time per echoed key of each and their ratio, and the
// CPU time per received byte that produces no output ("{", which a key wait
// ignores) at typing pace. bench/key_syscalls.sh counts the system calls of
// the same runs under strace: each measuring thread names itself ("door",
// "floor") and the typing thread marks each measured stretch with getppid().
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "door/key_input.h"
#include "door/open_port.h"
#include "platform/local_console.h"
#include "platform/posix_platform.h"
#include "platform/serial_driver.h"
#include "session/session.h"
#include "support/caller_line.h"
#include "support/temp_dir.h"
#include "term/local_writer.h"
#include "watch/served_console.h"
#include "waiting_door.h"

namespace {

using namespace ostlin;
using bench::loopbackPair;

constexpr int kKeys = 10'000;  // of each server

double threadCpuSeconds(pthread_t thread) {
    clockid_t clock{};
    pthread_getcpuclockid(thread, &clock);
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A remote session as start-up leaves it: the console served, COM1 on the
// inherited TCP socket (telnet on it), typing at a line prompt for ever.
struct DoorAtLinePrompt {
    explicit DoorAtLinePrompt(int doorFd) : session(makePlatform(), DosFileSystem(moduleDir.path())) {
        Session& s = session;
        bench::openRemoteSession(s, doorFd);
        platform->publishSession(SessionFacts{moduleDir.path(), 1, "Bench", 600, "now", "fd:3"});
    }
    PosixPlatform& makePlatform() {
        auto console = std::make_unique<ServedConsole>(std::make_unique<HeadlessConsole>());
        ServedConsole& served = *console;
        platform = std::make_unique<PosixPlatform>(std::move(console), makeSerialDriver());
        served.attachTo(*platform);
        return *platform;
    }
    void run() {
        prctl(PR_SET_NAME, "door");
        try {
            for (;;) {
                std::string line;
                getLine(session, "> ", line);
            }
        } catch (const CarrierLost&) {
        }
    }
    test::TempDir moduleDir;
    std::unique_ptr<PosixPlatform> platform;
    Session session;
};

// A line of 40 letters typed at a server, each once the echo of the one
// before has come, then Enter and the next prompt; the CPU time the serving
// thread spent on the letters (negative: it stopped echoing).
double cpuForALine(int caller, pthread_t server) {
    const char* keys = "abcdefghijkl";
    std::string seen;
    getppid();
    const double start = threadCpuSeconds(server);
    for (int typed = 0; typed < 40; ++typed) {
        const char key = keys[typed % 12];
        ::send(caller, &key, 1, 0);
        seen.clear();
        if (!test::readUntil(caller, std::string_view(&key, 1), seen, 10'000)) return -1;
    }
    const double cpu = threadCpuSeconds(server) - start;
    getppid();
    ::send(caller, "\r", 1, 0);
    seen.clear();
    if (!test::readUntil(caller, "> ", seen, 10'000)) return -1;
    return cpu;
}

// The floor: what any echo server must do per key (poll, read, write); its
// Enter comes back as a line end and a prompt, as the door's does.
void echoFloor(int fd) {
    prctl(PR_SET_NAME, "floor");
    char buffer[512];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0) return;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        const bool enter = buffer[n - 1] == '\r';
        if (::write(fd, enter ? "\r\n> " : buffer, enter ? 5 : static_cast<std::size_t>(n)) < 0) return;
    }
}

// The door and the floor typed at line by line in turn, so that both meet
// the same machine.
void BM_EchoedKeyBesideTheFloor(benchmark::State& state) {
    for (auto _ : state) {
        auto [floorFd, floorCaller] = loopbackPair();
        std::thread floor(echoFloor, floorFd);
        auto [doorFd, doorCaller] = loopbackPair();
        double floorCpu = 0;
        double doorCpu = 0;
        {
            DoorAtLinePrompt door(doorFd);
            std::thread thread([&] { door.run(); });
            std::string seen;
            ::send(floorCaller, "\r", 1, 0);  // the floor's first prompt
            const bool prompted = test::readUntil(floorCaller, "> ", seen, 10'000) &&
                                  test::readUntil(doorCaller, "> ", seen, 10'000);
            test::readUntilQuiet(doorCaller, 100);
            for (int lines = 0; prompted && lines < kKeys / 40 && floorCpu >= 0 && doorCpu >= 0; ++lines) {
                const double floorLine = cpuForALine(floorCaller, floor.native_handle());
                const double doorLine = cpuForALine(doorCaller, thread.native_handle());
                floorCpu = floorLine < 0 ? -1 : floorCpu + floorLine;
                doorCpu = doorLine < 0 ? -1 : doorCpu + doorLine;
            }
            ::shutdown(doorCaller, SHUT_RDWR);
            thread.join();
            if (!prompted) floorCpu = -1;
        }
        ::shutdown(floorCaller, SHUT_RDWR);
        floor.join();
        for (int fd : {floorCaller, floorFd, doorCaller}) ::close(fd);
        if (floorCpu <= 0 || doorCpu <= 0) {
            state.SkipWithError("a server stopped echoing");
            return;
        }
        state.counters["floor_cpu_us_per_key"] = floorCpu / kKeys * 1e6;
        state.counters["door_cpu_us_per_key"] = doorCpu / kKeys * 1e6;
        state.counters["door_to_floor"] = doorCpu / floorCpu;
    }
}
BENCHMARK(BM_EchoedKeyBesideTheFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

// Bytes the key wait ignores, one every 2 ms: the door wakes, reads and
// sleeps again; nothing goes back. A final letter's echo shows it has taken
// them all.
void BM_IgnoredByteAtTypingPace(benchmark::State& state) {
    constexpr int kBytes = 1000;
    for (auto _ : state) {
        auto [doorFd, caller] = loopbackPair();
        double cpu = -1;
        {
            DoorAtLinePrompt door(doorFd);
            std::thread thread([&] { door.run(); });
            std::string seen;
            test::readUntil(caller, "> ", seen, 10'000);
            test::readUntilQuiet(caller, 100);
            getppid();
            const double start = threadCpuSeconds(thread.native_handle());
            for (int i = 0; i < kBytes; ++i) {
                ::send(caller, "{", 1, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ::send(caller, "z", 1, 0);
            seen.clear();
            const bool echoed = test::readUntil(caller, "z", seen, 10'000);
            getppid();
            if (echoed) cpu = (threadCpuSeconds(thread.native_handle()) - start) / kBytes;
            ::shutdown(caller, SHUT_RDWR);
            thread.join();
        }
        ::close(caller);
        if (cpu <= 0) {
            state.SkipWithError("the door stopped reading");
            return;
        }
        state.counters["door_cpu_us_per_byte"] = cpu * 1e6;
    }
}
BENCHMARK(BM_IgnoredByteAtTypingPace)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
