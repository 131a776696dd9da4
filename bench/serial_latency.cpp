// A caller on loopback TCP: the time from a key sent at a line-input prompt
// to its echo, and a typical menu screen sent to the caller (run it under
// bench/serial_syscalls.sh to count the system calls each screen costs).
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "session/session.h"
#include "platform/local_console.h"
#include "platform/posix_platform.h"
#include "platform/serial_driver.h"
#include "term/colour_text.h"
#include "door/key_input.h"
#include "term/local_writer.h"
#include "term/screen_control.h"
#include "door/open_port.h"
#include "term/serial_channel.h"
#include "waiting_door.h"

namespace {

using namespace ostlin;
using bench::loopbackPair;
using Clock = std::chrono::steady_clock;

// A scratch directory for the session's files.
std::string scratchDirectory() {
    const auto dir = std::filesystem::temp_directory_path() / ("ostlin-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A remote session on the real platform, its line on the door's socket,
// opened as start-up opens it (an inherited TCP socket speaks telnet).
struct RemoteSession {
    explicit RemoteSession(int doorFd)
        : dir(scratchDirectory()),
          platform(std::make_unique<HeadlessConsole>(), makeSerialDriver()),
          s(platform, DosFileSystem(dir)) {
        bench::openRemoteSession(s, doorFd);
    }
    ~RemoteSession() { std::filesystem::remove_all(dir); }
    std::string dir;
    PosixPlatform platform;
    Session s;
};

// Reads until `needle` has arrived; false when the door went away.
bool readUntil(int fd, std::string_view needle, std::string& seen) {
    char buffer[4096];
    while (seen.find(needle) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10'000) <= 0) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void BM_KeyToEcho(benchmark::State& state) {
    const auto [doorFd, caller] = loopbackPair();
    std::thread door;
    {
        RemoteSession session(doorFd);
        door = std::thread([&session] {
            try {
                for (;;) {
                    std::string line;
                    getLine(session.s, "> ", line);
                }
            } catch (const CarrierLost&) {
            }
        });
        std::string seen;
        readUntil(caller, "> ", seen);
        // Letters that no colour sequence holds, so the echo is unmistakable.
        const std::string keys = "abcdefghijkl";
        std::vector<double> micros;
        std::size_t typed = 0;
        for (auto _ : state) {
            const char key = keys[typed % keys.size()];
            seen.clear();
            const auto start = Clock::now();
            ::send(caller, &key, 1, 0);
            if (!readUntil(caller, std::string_view(&key, 1), seen)) {
                state.SkipWithError("the door stopped echoing");
                break;
            }
            const std::chrono::duration<double> took = Clock::now() - start;
            state.SetIterationTime(took.count());
            micros.push_back(took.count() * 1e6);
            // A line of 40 keys, then Enter and the next prompt.
            if (++typed % 40 == 0) {
                state.PauseTiming();
                seen.clear();
                ::send(caller, "\r", 1, 0);
                readUntil(caller, "\r\n> ", seen);
                state.ResumeTiming();
            }
        }
        state.counters["median_us"] = percentile(micros, 0.5);
        state.counters["p99_us"] = percentile(micros, 0.99);
        ::shutdown(caller, SHUT_RDWR);
        door.join();
    }
    ::close(caller);
}
BENCHMARK(BM_KeyToEcho)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

// A menu screen as the court draws them: clear, a coloured title, choices
// with their letters in another colour, a prompt.
void drawMenuScreen(Session& s) {
    clearScreen(s);
    printCoded(s, "`0  Ostlin's Court`2 - the marketplace", LineEnd::Yes);
    printCoded(s, "`2-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-", LineEnd::Yes);
    printCoded(s, "", LineEnd::Yes);
    printCoded(s, "`2  The stalls are busy today; traders call out their wares.", LineEnd::Yes);
    printCoded(s, "", LineEnd::Yes);
    const char* choices[] = {"`2(`0G`2)em shop", "`2(`0H`2)orse trader", "`2(`0F`2)airy stall",
                             "`2(`0S`2)tats", "`2(`0R`2)eturn to the court"};
    for (const char* choice : choices) printCoded(s, choice, LineEnd::Yes);
    printCoded(s, "", LineEnd::Yes);
    printCoded(s, "`2  Your choice, `0Thorne`2? `0[`2G,H,F,S,R`0] : ", LineEnd::No);
}

void BM_MenuScreenToCaller(benchmark::State& state) {
    const auto [doorFd, caller] = loopbackPair();
    {
        RemoteSession session(doorFd);
        std::size_t bytes = 0;
        std::thread reader([&, callerFd = caller] {
            char buffer[65536];
            for (ssize_t n; (n = ::read(callerFd, buffer, sizeof buffer)) > 0;) bytes += static_cast<std::size_t>(n);
        });
        // Each screen is followed by the key wait that puts it on the line.
        for (auto _ : state) {
            drawMenuScreen(session.s);
            session.s.platform.waitForInput(std::chrono::milliseconds(0));
        }
        ::shutdown(doorFd, SHUT_WR);
        reader.join();
        state.counters["bytes_per_screen"] =
            static_cast<double>(bytes) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    }
    ::close(caller);
}
BENCHMARK(BM_MenuScreenToCaller)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
