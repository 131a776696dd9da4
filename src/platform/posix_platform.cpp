#include "platform/posix_platform.h"

#include <poll.h>
#include <sys/time.h>

#include <ctime>

#include "platform/console_address.h"
#include "platform/local_console.h"
#include "platform/serial_driver.h"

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

PosixPlatform::PosixPlatform(std::unique_ptr<Console> console, std::unique_ptr<SerialDriver> serial)
    : console_(std::make_unique<ServedConsole>(std::move(console))), serial_(std::move(serial)) {
    serial_->attendDuringOpen(console_.get());
}

PosixPlatform::PosixPlatform() : PosixPlatform(makeLocalConsole(), makeSerialDriver()) {}

void PosixPlatform::waitForInput(std::chrono::milliseconds timeout) {
    serial_->flush();
    console_->present(video());
    if (console_->keyWaiting() || serial_->waiting()) return;
    pollfd fds[2];
    nfds_t count = 0;
    for (int fd : {console_->pollFd(), serial_->pollFd()}) {
        if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
    }
    ::poll(fds, count, static_cast<int>(timeout.count()));
}

// A socket that cannot be had (a live session on the node, a directory
// that refuses it) leaves the session unwatched; it never fails the session.
void PosixPlatform::publishSession(const SessionFacts& facts) {
    console_->serve(consoleSocketPath(facts.moduleDir, facts.node), video());
    console_->publish(facts);
}

void PosixPlatform::pause(int seconds) {
    serial_->flush();
    console_->present(video());
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const long long deadline = start.tv_sec * 1000LL + start.tv_nsec / 1'000'000 + seconds * 1000LL;
    for (;;) {
        if (console_->keyWaiting()) return;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = deadline - (now.tv_sec * 1000LL + now.tv_nsec / 1'000'000);
        if (left <= 0) return;
        pollfd fd{console_->pollFd(), POLLIN, 0};
        ::poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(left));
    }
}

}  // namespace ostlin
