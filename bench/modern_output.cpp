// What the output for a modern terminal costs: a screenful of a sysop's
// CP437 art (box lines, shades and blocks between colour sequences) turned
// into UTF-8, against the PC's bytes passed as they are.
#include <benchmark/benchmark.h>

#include <string>

#include "term/terminal_output.h"
#include "term/terminal_profiles.h"

namespace {

using namespace ostlin;

std::string artScreen() {
    const char* colours[] = {"\x1b[0;32m", "\x1b[1;37m", "\x1b[1;33m", "\x1b[0;36m"};
    std::string screen = "\x1b[2J";
    for (int row = 0; row < 24; ++row) {
        screen += colours[row % 4];
        screen += "\xc9";
        for (int column = 0; column < 76; ++column) screen += column % 8 == 0 ? "\xb2" : "\xcd";
        screen += "\xbb\r\n";
    }
    return screen;
}

void modernOutput(benchmark::State& state) {
    const std::string screen = artScreen();
    const TerminalProfile& modern = *findTerminalProfile("modern");
    TerminalOutputState output;
    for (auto _ : state) benchmark::DoNotOptimize(forTerminal(modern, output, screen));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(screen.size()));
    state.counters["screens_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(modernOutput);

}  // namespace

BENCHMARK_MAIN();
