// Throughput of the local screen writer on a screenful of coloured text: 24
// lines of 79 characters, each word in its own colour sequence, as the
// court's screens send them.
#include <benchmark/benchmark.h>

#include <string>

#include "session/session.h"
#include "support/simulated_platform.h"
#include "term/local_writer.h"

namespace {

using namespace ostlin;

std::string colouredScreen() {
    const char* colours[] = {"\x1b[0;32m", "\x1b[1;37m", "\x1b[1;33m", "\x1b[0;36m", "\x1b[1;35m", "\x1b[0;44;37m"};
    std::string screen = "\x1b[2J";
    for (int row = 0; row < 24; ++row) {
        std::string line;
        for (int word = 0; line.size() < 70; ++word) {
            screen += colours[(row + word) % 6];
            const std::string text = "word" + std::to_string(word) + " ";
            screen += text;
            line += text;
        }
        screen += "\r\n";
    }
    return screen;
}

void writerThroughput(benchmark::State& state) {
    SimPlatform platform;
    Session s(platform);
    initLocalScreen(s);
    const std::string screen = colouredScreen();
    for (auto _ : state) {
        localWrite(s, screen);
        benchmark::DoNotOptimize(platform.video().at(1, 1));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(screen.size()));
    state.counters["screens_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(writerThroughput);

}  // namespace

BENCHMARK_MAIN();
