#include "platform/posix_platform.h"

#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>

#include "platform/local_console.h"
#include "platform/monotonic_clock.h"
#include "platform/serial_driver.h"
#include "platform/stop_signals.h"

namespace ostlin {

ClockReading SystemClock::now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    const std::time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &local);
    ClockReading r;
    r.year = local.tm_year + 1900;
    r.month = local.tm_mon + 1;
    r.day = local.tm_mday;
    r.hour = local.tm_hour;
    r.minute = local.tm_min;
    r.second = local.tm_sec;
    r.millisecond = static_cast<int>(tv.tv_usec / 1000);
    return r;
}

std::int64_t SystemClock::steadyMs() { return monotonicMs(); }

PosixPlatform::PosixPlatform(std::unique_ptr<Console> console, std::unique_ptr<SerialDriver> serial)
    : console_(std::move(console)), serial_(std::move(serial)) {
    serial_->attendDuringOpen(console_.get());
}

// The program's own platform: a stop signal from the BBS ends the session
// like a lost carrier.
PosixPlatform::PosixPlatform() : PosixPlatform(makeLocalConsole(), makeSerialDriver()) { installStopSignals(); }

bool PosixPlatform::stopRequested() { return stopSignalled(); }

InputReady PosixPlatform::pollInputs(int timeoutMs) {
    // Every descriptor whose input ends a wait; -1 for one that is not there.
    pollfd fds[] = {{console_->pollFd(), POLLIN, 0}, {serial_->pollFd(), POLLIN, 0}, {stopSignalFd(), POLLIN, 0}};
    ::poll(fds, 3, timeoutMs);
    return {fds[0].revents != 0, fds[1].revents != 0};
}

InputReady PosixPlatform::waitForInput(std::chrono::milliseconds timeout) {
    serial_->flush();
    console_->present(video());
    if (stopSignalled()) return {};
    const InputReady taken{console_->keyBuffered(), serial_->received()};
    if (taken.keyboard || taken.caller) return taken;
    long long ms = timeout.count();
    if (const std::int64_t check = serial_->msToNextCheck(); check >= 0) ms = std::min<long long>(ms, check);
    return pollInputs(static_cast<int>(std::max(0LL, ms)));
}

// Ends when a key arrives that was not already waiting at the start, or at a
// stop signal.
void PosixPlatform::pause(int seconds) {
    serial_->flush();
    console_->present(video());
    const std::size_t keysBefore = console_->waitingKeys();
    const std::int64_t deadline = clock_.steadyMs() + seconds * 1000LL;
    for (;;) {
        if (stopSignalled() || console_->waitingKeys() > keysBefore) return;
        const std::int64_t left = deadline - clock_.steadyMs();
        if (left <= 0) return;
        // A stop that lands just before this poll is seen when the pause
        // ends, a few seconds at most.
        pollfd fd{console_->pollFd(), POLLIN, 0};
        ::poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(left));
    }
}

}  // namespace ostlin
