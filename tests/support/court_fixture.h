// In-process court sessions on the simulated platform and real host files:
// a sample host in a temporary directory, a scripted caller, the caller's
// bytes cut into screens and written in a readable form.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "court/court_day_state.h"
#include "session/player_record.h"
#include "support/host_fixture.h"
#include "support/simulated_platform.h"
#include "support/temp_dir.h"

namespace ostlin::test {

inline constexpr ClockReading kMorning{2026, 12, 22, 10, 0, 0, 0};

// A simulated platform that also notes each pause with how many bytes the
// caller had received by then.
class RecordingPlatform : public SimPlatform {
public:
    explicit RecordingPlatform(ClockReading start) : SimPlatform(start) {}
    void pause(int seconds) override {
        pauses.emplace_back(seconds, simSerial().sent.size());
        SimPlatform::pause(seconds);
    }
    // The local screen's 25 rows as text at each key wait.
    InputReady waitForInput(std::chrono::milliseconds timeout) override {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) rows.push_back(video().rowText(row));
        if (localScreens.empty() || localScreens.back() != rows) localScreens.push_back(std::move(rows));
        return SimPlatform::waitForInput(timeout);
    }
    std::vector<std::pair<int, std::size_t>> pauses;
    std::vector<std::vector<std::string>> localScreens;
};

// One whole run of the program, with the caller's keys scripted 5 seconds
// apart (the first after the terminal has answered the ANSI probe).
class CourtRun {
public:
    explicit CourtRun(const TestHost& host, ClockReading start = kMorning);

    // Each byte one key; "\r" is Enter.
    CourtRun& keys(std::string_view keys, std::int64_t delayMs = 5000);
    // A whole line at once, ended by Enter.
    CourtRun& line(std::string_view text);
    // Runs the program to its end; returns the caller's bytes.
    const std::string& run();

    // The caller's bytes cut at every screen clear: screen i runs from its
    // clear up to the next one.
    std::vector<std::string> screens() const;
    // The first screen, from index `from` on, that contains `text`.
    std::string screenWith(std::string_view text, std::size_t from = 0) const;

    // The screens by the name of the place each shows ("title", "court",
    // "market", "shops", "gems", "horse", "fairy", "stats", "inn", "temple",
    // "instruments", "screams", "quit"); screens of no place are left out.
    std::vector<std::string> screenNames() const;

    RecordingPlatform platform;

private:
    const TestHost& host_;
    std::string sent_;
};

// The caller's bytes in the readable form of the golden files: ESC as \e,
// other control bytes as \xNN and a backslash as \\; a newline follows every
// CR LF and is not part of the bytes.
std::string readableBytes(std::string_view bytes);
std::string bytesFromReadable(std::string_view text);

// The text of a caller's screen with the colour sequences and the line ends
// taken out, for finding a message.
std::string plainText(std::string_view bytes);

}  // namespace ostlin::test
