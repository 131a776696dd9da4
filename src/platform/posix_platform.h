// The real platform on a POSIX host: the system clock, the terminal console,
// the serial endpoints and a wait that sleeps in poll().
#pragma once

#include <memory>
#include <random>

#include "platform/platform.h"

namespace ostlin {

class SystemClock : public Clock {
public:
    ClockReading now() override;
    std::int64_t steadyMs() override;
};

class StandardRandom : public RandomSource {
public:
    void reseed(std::uint32_t seed) override { engine_.seed(seed); }
    double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

private:
    std::mt19937 engine_{0};
};

class PosixPlatform : public Platform {
public:
    PosixPlatform(std::unique_ptr<Console> console, std::unique_ptr<SerialDriver> serial);
    // The program's own platform: the console OSTLIN_CONSOLE chooses (none,
    // a terminal device, or by default the terminal the program runs in when
    // the caller is not on it), a serial driver that reads its port's
    // OSTLIN_COM<n> only when the port is opened, and SIGHUP, SIGTERM and
    // SIGINT noted as the line's owner asking the session to stop.
    PosixPlatform();

    Clock& clock() override { return clock_; }
    Console& console() override { return *console_; }
    SerialDriver& serial() override { return *serial_; }
    RandomSource& random() override { return random_; }
    InputReady waitForInput(std::chrono::milliseconds timeout) override;
    void pause(int seconds) override;
    bool stopRequested() override;

private:
    // Sleeps in poll() on the console's and the caller's descriptors and the
    // stop signals' pipe.
    InputReady pollInputs(int timeoutMs);

    SystemClock clock_;
    StandardRandom random_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<SerialDriver> serial_;
};

}  // namespace ostlin
