// The stall rule on its own: what the caller takes of the pending output
// decides, looked at over time, and the setting that gives the limit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/output_stall.h"

namespace ostlin {
namespace {

constexpr std::int64_t kLimitMs = 10'000;

// Looks once a second from `fromMs` to `toMs` at a line that still holds
// `queued` bytes; the time of the first look that finds the stall, or -1.
std::int64_t firstStall(OutputStall& stall, std::int64_t queued, std::int64_t fromMs, std::int64_t toMs,
                        bool windowClosed = false) {
    for (std::int64_t now = fromMs; now <= toMs; now += 1000) {
        if (stall.lookDue(now) && stall.look(queued, false, windowClosed, now)) return now;
    }
    return -1;
}

TEST(OutputStall, NothingTakenForTheLimitIsAStall) {
    OutputStall stall(kLimitMs);
    stall.offered(5000, 0);
    EXPECT_EQ(firstStall(stall, 5000, 1000, 30'000), kLimitMs);
}

TEST(OutputStall, OneByteTakenKeepsTheCallerAliveForAnotherLimit) {
    OutputStall stall(kLimitMs);
    stall.offered(5000, 0);
    EXPECT_EQ(firstStall(stall, 5000, 1000, 9000), -1);
    EXPECT_FALSE(stall.look(4999, false, false, 9000));
    EXPECT_EQ(firstStall(stall, 4999, 10'000, 30'000), 9000 + kLimitMs);
}

// More accepted by the line is not more taken by the caller: a socket that
// absorbs every screen while its reader has stopped still stalls.
TEST(OutputStall, OutputTheLineAbsorbsIsNotProgress) {
    OutputStall stall(kLimitMs);
    std::int64_t queued = 0;
    std::int64_t stalledAt = -1;
    for (std::int64_t now = 0; now <= 30'000 && stalledAt < 0; now += 500) {
        stall.offered(100, now);
        queued += 100;
        if (stall.lookDue(now) && stall.look(queued, false, false, now)) stalledAt = now;
    }
    EXPECT_EQ(stalledAt, kLimitMs);
}

TEST(OutputStall, AnEmptyQueueEndsThePendingAndTheLooks) {
    OutputStall stall(kLimitMs);
    EXPECT_EQ(stall.msToNextLook(0), -1);
    stall.offered(300, 0);
    EXPECT_EQ(stall.msToNextLook(0), 1000);
    EXPECT_FALSE(stall.lookDue(999));
    EXPECT_FALSE(stall.look(0, false, false, 1000));
    EXPECT_EQ(stall.msToNextLook(1000), -1);
    EXPECT_FALSE(stall.lookDue(500'000));
    // Output long after starts a fresh limit.
    stall.offered(300, 500'000);
    EXPECT_EQ(firstStall(stall, 300, 501'000, 600'000), 500'000 + kLimitMs);
}

// A line that shows no queue (a pty's slave reads 0): output we still hold
// because it refuses more is pending, and what it accepts is progress.
TEST(OutputStall, HeldOutputOnALineWithoutAQueue) {
    OutputStall stall(kLimitMs);
    stall.offered(0, 0);
    EXPECT_FALSE(stall.look(0, true, false, 6000));
    stall.offered(2048, 8000);
    EXPECT_FALSE(stall.look(0, true, false, 9000));
    EXPECT_FALSE(stall.look(0, true, false, 18'000));
    EXPECT_TRUE(stall.look(0, true, false, 19'000));
}

// A local socket counts its queue in buffers: a send adds more than its
// bytes, and a buffer the caller finishes frees more than it held. Reading
// still shows as progress, from one look to the next.
TEST(OutputStall, AQueueCountedInBuffersStillShowsReading) {
    OutputStall stall(kLimitMs);
    stall.offered(10, 0);
    EXPECT_FALSE(stall.look(768 * 1, false, false, 1000));
    for (std::int64_t now = 2000, buffers = 1; now <= 8000; now += 1000) {
        stall.offered(10, now);
        EXPECT_FALSE(stall.look(768 * ++buffers, false, false, now));
    }
    // Eight buffers queued; the caller finishes one at 12 s and again at 20 s.
    EXPECT_FALSE(stall.look(768 * 7, false, false, 12'000));
    EXPECT_FALSE(stall.look(768 * 7, false, false, 21'000));
    EXPECT_FALSE(stall.look(768 * 6, false, false, 22'000));
    EXPECT_TRUE(stall.look(768 * 6, false, false, 32'000));
}

// A closed TCP window: the caller's system took bytes it may not have read
// yet, and shows no reading until it has read a whole buffer of them. The
// stall waits on top of the limit for a 300-baud reader to read them, at
// most one more limit; an open window that takes nothing gets the limit.
TEST(OutputStall, AClosedWindowGetsTheTimeASlowReaderNeedsForWhatItTook) {
    struct Case {
        const char* what;
        std::int64_t taken;  // by the caller's system, at 1 s
        bool windowClosed;
        std::int64_t stallAt;
    };
    const Case cases[] = {
        {"150 bytes behind a closed window: 5 s more", 150, true, 1000 + kLimitMs + 5000},
        {"3000 bytes: one more limit at most", 3000, true, 1000 + 2 * kLimitMs},
        {"the window open: the limit", 3000, false, 1000 + kLimitMs},
    };
    for (const Case& c : cases) {
        OutputStall stall(kLimitMs);
        stall.offered(6000, 0);
        EXPECT_FALSE(stall.look(6000 - c.taken, false, c.windowClosed, 1000)) << c.what;
        EXPECT_EQ(firstStall(stall, 6000 - c.taken, 2000, 60'000, c.windowClosed), c.stallAt) << c.what;
    }
    // A 300-baud reader has read part of it by the next progress: what is
    // left unread, and the byte just taken, earn the grace.
    constexpr std::int64_t kTwoMinutes = 120'000;
    OutputStall stall(kTwoMinutes);
    stall.offered(10'000, 0);
    EXPECT_FALSE(stall.look(10'000 - 3600, false, true, 1000));
    EXPECT_EQ(firstStall(stall, 10'000 - 3600, 2000, 100'000, true), -1);
    EXPECT_FALSE(stall.look(10'000 - 3601, false, true, 101'000));
    // 601 bytes (3600 less 100 s at 30 a second, and the new one): 20.03 s
    // on top of the limit, found at the look after.
    EXPECT_EQ(firstStall(stall, 10'000 - 3601, 102'000, 400'000, true), 101'000 + kTwoMinutes + 21'000);
}

TEST(OutputStall, TheLimitSetting) {
    struct Case {
        const char* value;  // nullptr: unset
        std::optional<int> seconds;
    };
    const Case cases[] = {
        {nullptr, 120}, {"30", 30},        {"1", 1},           {"86400", 86'400}, {"0007", 7},
        {"0", {}},      {"86401", {}},     {"-5", {}},         {"", {}},          {"2m", {}},
        {" 5", {}},     {"1e3", {}},       {"99999999999", {}},
    };
    for (const Case& c : cases) {
        if (c.value == nullptr) {
            unsetenv("OSTLIN_STALL_SECONDS");
        } else {
            setenv("OSTLIN_STALL_SECONDS", c.value, 1);
        }
        std::string setting;
        EXPECT_EQ(stallLimitSetting(setting), c.seconds) << (c.value ? c.value : "unset");
        EXPECT_EQ(setting, c.value ? c.value : "");
    }
    unsetenv("OSTLIN_STALL_SECONDS");
}

}  // namespace
}  // namespace ostlin
