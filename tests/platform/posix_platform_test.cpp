// The real platform's one wait, on a real caller's line (a socket pair):
// what it reports ready, and what ends it.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/local_console.h"
#include "platform/monotonic_clock.h"
#include "platform/posix_platform.h"
#include "platform/serial_driver.h"
#include "platform/stop_signals.h"

namespace ostlin {
namespace {

using std::chrono::milliseconds;

// The real platform with a headless console and COM1 on one end of a socket
// pair; the caller holds the other.
struct PlatformOnALine {
    explicit PlatformOnALine(const char* stallSeconds = nullptr) {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair failed");
        setenv("OSTLIN_COM1", ("fd:" + std::to_string(fds[0])).c_str(), 1);
        if (stallSeconds != nullptr) setenv("OSTLIN_STALL_SECONDS", stallSeconds, 1);
        int irq = 0;
        opened = platform.serial().open(1, irq, 8, 0, 38400, 0, false);
        unsetenv("OSTLIN_STALL_SECONDS");
        platform.serial().watchCarrier(2);
    }
    ~PlatformOnALine() {
        platform.serial().close();
        ::close(fds[1]);
    }
    PosixPlatform platform{std::make_unique<HeadlessConsole>(), makeSerialDriver()};
    int fds[2] = {-1, -1};
    bool opened = false;
};

TEST(PosixPlatform, TheWaitEndsWithTheCallersByteAndSaysSo) {
    PlatformOnALine line;
    ASSERT_TRUE(line.opened);
    std::thread caller([&] {
        std::this_thread::sleep_for(milliseconds(100));
        (void)!::write(line.fds[1], "ab", 2);
    });
    const InputReady ready = line.platform.waitForInput(milliseconds(20'000));
    caller.join();
    EXPECT_TRUE(ready.caller);
    EXPECT_FALSE(ready.keyboard);
    // Read once, a byte is left: the next wait returns at once for it.
    ASSERT_TRUE(line.platform.serial().waiting());
    EXPECT_EQ(line.platform.serial().read(), 'a');
    const long long before = monotonicMs();
    EXPECT_TRUE(line.platform.waitForInput(milliseconds(20'000)).caller);
    EXPECT_LT(monotonicMs() - before, 10'000);
    EXPECT_TRUE(line.platform.serial().received());
    EXPECT_EQ(line.platform.serial().read(), 'b');
    EXPECT_FALSE(line.platform.serial().received());
}

TEST(PosixPlatform, AQuietWaitLastsItsTimeoutAndFindsNothing) {
    PlatformOnALine line;
    ASSERT_TRUE(line.opened);
    const long long before = monotonicMs();
    const InputReady ready = line.platform.waitForInput(milliseconds(300));
    EXPECT_GE(monotonicMs() - before, 300);
    EXPECT_FALSE(ready.caller);
    EXPECT_FALSE(ready.keyboard);
}

TEST(PosixPlatform, TheCallersHangUpEndsTheWait) {
    PlatformOnALine line;
    ASSERT_TRUE(line.opened);
    ::close(line.fds[1]);
    line.fds[1] = -1;
    EXPECT_TRUE(line.platform.waitForInput(milliseconds(20'000)).caller);
    EXPECT_FALSE(line.platform.serial().waiting());
    EXPECT_TRUE(line.platform.serial().carrierLost());
}

// Output the caller does not take wakes the wait to look at the line, so a
// stall ends the session at the limit even while nothing arrives.
TEST(PosixPlatform, OutputTheCallerDoesNotTakeEndsAQuietWaitAtTheLimit) {
    PlatformOnALine line("1");
    ASSERT_TRUE(line.opened);
    line.platform.serial().send(std::string(2000, 'x'));
    const long long before = monotonicMs();
    while (!line.platform.serial().carrierLost() && monotonicMs() - before < 20'000) {
        line.platform.waitForInput(milliseconds(60'000));
        line.platform.serial().received();
    }
    EXPECT_TRUE(line.platform.serial().carrierLost());
    EXPECT_GE(monotonicMs() - before, 1000);
    EXPECT_LT(monotonicMs() - before, 10'000);
}

// A stop that lands after a wait has looked at the flag but before it sleeps
// must still end it: the signal makes a descriptor of the wait readable.
TEST(PosixPlatform, AStopSignalWakesAWaitThatIsAlreadyAsleep) {
    installStopSignals();
    ASSERT_GE(stopSignalFd(), 0);
    pollfd quiet{stopSignalFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&quiet, 1, 0), 0);
    std::thread bbs([] {
        std::this_thread::sleep_for(milliseconds(100));
        std::raise(SIGTERM);
    });
    pollfd woken{stopSignalFd(), POLLIN, 0};
    const long long before = monotonicMs();
    int ready = -1;
    // The signal may interrupt this poll or land just before it: either way
    // the descriptor is readable from then on.
    do {
        ready = ::poll(&woken, 1, 20'000);
    } while (ready < 0 && errno == EINTR);
    bbs.join();
    EXPECT_EQ(ready, 1);
    EXPECT_LT(monotonicMs() - before, 10'000);
    EXPECT_TRUE(stopSignalled());
}

}  // namespace
}  // namespace ostlin
