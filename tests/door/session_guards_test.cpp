// The session guards on the virtual clock: the count of minutes, the time
// and keyboard exits with the player written back, and both status lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "session/basic_text.h"
#include "door/session_guards.h"
#include "support/sim_session.h"
#include "door/key_input.h"

namespace ostlin::test {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        result.push_back(text.substr(start, end - start));
    }
    return result;
}

std::string dropMinutes(const HostSession& h) { return lines(h.dropFile()).at(4); }

SampleHostOptions host(int minutes, int port = 1) {
    SampleHostOptions options;
    options.minutes = minutes;
    options.port = port;
    return options;
}

ClockReading at(int hour, int minute, int second = 0) { return {2026, 5, 4, hour, minute, second, 0}; }

TEST(StatusLine, NormalFormColumnsOnRow25Only) {
    SimSession t;
    t.s.ctx.statusName = fitField("Sir Tester the Bold", 50);
    t.s.ctx.doorName = fitField("Ostlin's Court", 30);
    t.s.ctx.doorVersion = fitField("v2.0", 10);
    t.s.ctx.minutesLeft = 30;
    drawStatusLine(t.s);
    const std::string expected = " Sir Tester the Bold" + std::string(11, ' ') + "Ostlin's Court v2.0" +
                                 std::string(16, ' ') + "TimeLeft: 30";
    EXPECT_EQ(t.row(25), expected);
    EXPECT_EQ(t.platform.video().rowText(25).find("Ostlin"), 31u);
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(t.cell(25, column).attr, 0x2F) << column;
    EXPECT_EQ(t.takeSent(), "");
    EXPECT_EQ(t.row(1), "");

    // Unchanged minutes draw nothing; a change redraws.
    t.platform.video().putText(25, 1, "NOTICE", 0x70);
    drawStatusLine(t.s);
    EXPECT_EQ(t.row(25).substr(0, 6), "NOTICE");
    t.s.ctx.minutesLeft = -4;
    drawStatusLine(t.s);
    EXPECT_EQ(t.row(25).substr(66), "TimeLeft:-4");
}

TEST(StatusLine, KeepsAVisibleCursorWhereTheWriterHasIt) {
    SimSession t;
    t.s.ctx.minutesLeft = 10;
    t.s.term.writer.cursorVisible = true;
    localWrite(t.s, "abc");
    drawStatusLine(t.s);
    EXPECT_EQ(t.platform.video().cursor, (HardwareCursor{1, 4, true}));
}

TEST(StatusLine, FiguresForm) {
    SimSession t;
    t.s.ctx.statsStatusLine = true;
    PlayerRecord& p = t.s.player;
    p.hitPoints = -5;
    p.maxHitPoints = 120;
    p.experience = 45;
    p.gold = 1234567890;
    p.strength = 12;
    p.defense = 8;
    p.charm = 3;
    p.gems = -12345;
    p.horse = 1;
    drawStatusLine(t.s);
    EXPECT_EQ(t.row(25), "Hp-5     Mh120   Xp45       Go1234567890St12    De8     Ch3     Ge-12345 HsT");
    EXPECT_EQ(t.cell(25, 80).attr, 0x2F);
    p.horse = 0;
    drawStatusLine(t.s);
    EXPECT_EQ(t.row(25).substr(73), "HsF");
    EXPECT_EQ(t.s.ctx.lastStatusText.substr(73), "HsF  ");
    EXPECT_EQ(t.takeSent(), "");
}

TEST(MinutesLeft, CountsDownAcrossMidnight) {
    SimSession t(true, true, at(23, 50, 30));
    t.s.ctx.minutesLeft = 30;
    struct Tick {
        ClockReading clock;
        int minutes;
    };
    for (const Tick& tick : {Tick{at(23, 50, 59), 30}, Tick{at(23, 51), 29}, Tick{{2026, 5, 5, 0, 0, 0, 0}, 20},
                             Tick{{2026, 5, 5, 0, 1, 0, 0}, 19}, Tick{{2026, 5, 5, 0, 15, 0, 0}, 5}}) {
        if (t.s.ctx.lastComputedMinutes != 0) t.platform.virtualClock().advanceTo(tick.clock);
        updateMinutesLeft(t.s);
        EXPECT_EQ(t.s.ctx.minutesLeft, tick.minutes) << tick.clock.hour << ":" << tick.clock.minute;
    }
}

TEST(MinutesLeft, OperatorChangeReanchors) {
    SimSession t(true, true, at(10, 0));
    t.s.ctx.minutesLeft = 10;
    updateMinutesLeft(t.s);
    t.platform.virtualClock().advanceTo(at(10, 2));
    updateMinutesLeft(t.s);
    EXPECT_EQ(t.s.ctx.minutesLeft, 8);
    t.s.ctx.minutesLeft = 13;
    updateMinutesLeft(t.s);
    EXPECT_EQ(t.s.ctx.minutesLeft, 13);
    t.platform.virtualClock().advanceTo(at(10, 3));
    updateMinutesLeft(t.s);
    EXPECT_EQ(t.s.ctx.minutesLeft, 12);
}

TEST(Guards, TwoMinutesLeftEndsAtTheFirstWait) {
    HostSession h(host(2));
    ASSERT_TRUE(h.started);
    h.platform.callerBytes("x");
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_EQ(h.endCode, SaveCode::WriteBack);
    EXPECT_EQ(key, "");
    EXPECT_NE(h.platform.simSerial().sent.find("\x1b[2J\x1b[0;32mTime expired! Terminating ...\r\n"),
              std::string::npos);
    EXPECT_NE(h.errorLog().find("Time expired! Terminating ..."), std::string::npos);
    EXPECT_EQ(dropMinutes(h), "2");
}

TEST(Guards, ThreeMinutesLeftEndsAtTheNextMinuteChange) {
    HostSession h(host(3), at(10, 0, 40));
    ASSERT_TRUE(h.started);
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    // The log line carries the time the guard fired.
    EXPECT_NE(h.errorLog().find("10:01:00Time expired! Terminating ..."), std::string::npos) << h.errorLog();
    EXPECT_EQ(dropMinutes(h), "2");
}

TEST(Guards, KeyboardTimeOutAfterThreeMinuteChanges) {
    for (int second : {0, 59}) {
        HostSession h(host(60), at(9, 59, 0));
        ASSERT_TRUE(h.started);
        h.platform.virtualClock().advanceTo(at(10, 0, second));
        std::string key;
        EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
        EXPECT_NE(h.errorLog().find("10:03:00KeyBoard TimeOut! Terminating ..."), std::string::npos)
            << "idle from second " << second << ": " << h.errorLog();
        EXPECT_EQ(h.endCode, SaveCode::WriteBack);
        EXPECT_TRUE(h.platform.simSerial().sent.ends_with("\x1b[2J\x1b[0;32mKeyBoard TimeOut! Terminating ...\r\n"));
        EXPECT_EQ(dropMinutes(h), "57");
    }
}

TEST(Guards, OperatorF2IsNotIdleTime) {
    HostSession h(host(60), at(10, 0, 0));
    ASSERT_TRUE(h.started);
    h.platform.functionKey(60, 30'000);
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_NE(h.errorLog().find("10:03:00KeyBoard TimeOut!"), std::string::npos) << h.errorLog();
    EXPECT_EQ(dropMinutes(h), "52");
}

TEST(Guards, F2AtThreeMinutesLeavesOneAndTheTimeExpires) {
    HostSession h(host(3), at(10, 0, 0));
    ASSERT_TRUE(h.started);
    h.platform.functionKey(60, 100);
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_NE(h.errorLog().find("Time expired! Terminating ..."), std::string::npos);
    EXPECT_EQ(dropMinutes(h), "1");
}

// An idle caller's row 25 steps with the clock: the wait that wakes at a
// change of the minute shows the new count before it sleeps again.
TEST(StatusLine, AnIdleCallersTimeLeftChangesAtTheMinute) {
    HostSession h(host(30), at(10, 0, 30));
    ASSERT_TRUE(h.started);
    h.platform.callerBytes("x", 120'000);  // at 10:02:30
    std::string key;
    ASSERT_TRUE(h.run([&] { getKey(h.s, key); })) << h.errorLog();
    EXPECT_EQ(key, "x");
    std::vector<std::string> shown;
    for (const std::string& row : h.platform.simConsole().presentedStatus) {
        if (row.find("TimeLeft:") != 66) continue;  // start-up's screens
        const std::string minutes = row.substr(66);
        if (shown.empty() || shown.back() != minutes) shown.push_back(minutes);
    }
    // Presented at the wait's start (10:00:30), then at 10:01:00 and 10:02:00.
    EXPECT_EQ(shown, (std::vector<std::string>{"TimeLeft: 30", "TimeLeft: 29", "TimeLeft: 28"}));
}

// The wall clock set back or forward during a session (daylight saving, NTP,
// the sysop) moves neither the minutes left nor the keyboard time-out.
TEST(MinutesLeft, ClockSetBackOrForwardMovesNothing) {
    // A minute into the session, at 02:11:30, the clock is set to:
    for (const ClockReading& setTo : {at(1, 11, 30), at(3, 11, 30), at(2, 4, 0), at(2, 12, 59), at(23, 0, 0)}) {
        SimSession t(true, true, at(2, 10, 30));
        t.s.ctx.minutesLeft = 60;
        updateMinutesLeft(t.s);
        t.platform.virtualClock().advance(60'000);
        t.platform.virtualClock().set(setTo);
        updateMinutesLeft(t.s);
        EXPECT_EQ(t.s.ctx.minutesLeft, 59) << setTo.hour << ":" << setTo.minute;
        t.platform.virtualClock().advance(120'000);
        updateMinutesLeft(t.s);
        EXPECT_EQ(t.s.ctx.minutesLeft, 57) << setTo.hour << ":" << setTo.minute;
    }
}

TEST(Guards, FallBackAndSpringForwardDuringAKeyWait) {
    for (int shiftHours : {-1, 1}) {
        HostSession h(host(60), at(2, 59, 0));
        ASSERT_TRUE(h.started);
        // The clock jumps an hour half a minute into the wait; the caller
        // types a key a minute later.
        h.platform.callerBytes("x", 90'000);
        std::string key;
        ASSERT_TRUE(h.run([&] {
            h.platform.pause(30);
            h.platform.virtualClock().set(at(2 + shiftHours, 59, 30));
            getKey(h.s, key);
        })) << h.errorLog();
        EXPECT_EQ(key, "x");
        EXPECT_EQ(h.s.ctx.minutesLeft, 59) << "shifted by " << shiftHours << " h";
        // Idle from here: the time-out comes after three minute changes of
        // real time, not at once and not an hour late.
        EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
        EXPECT_NE(h.errorLog().find("KeyBoard TimeOut!"), std::string::npos) << h.errorLog();
        EXPECT_EQ(dropMinutes(h), "56") << "shifted by " << shiftHours << " h";
    }
}

// The drop file's whole field: 32767 minutes count down like any other.
TEST(Guards, ThirtyTwoThousandSevenHundredSixtySevenMinutesCount) {
    HostSession h(host(32767), at(23, 59, 0));
    ASSERT_TRUE(h.started);
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_EQ(h.endCode, SaveCode::WriteBack);
    EXPECT_NE(h.errorLog().find("00:02:00KeyBoard TimeOut! Terminating ..."), std::string::npos) << h.errorLog();
    EXPECT_EQ(dropMinutes(h), "32764");
}

// Time spent waiting for a caller who does not read is not the caller's
// idleness: the idle time starts once the output is on the line.
TEST(Guards, OutputStallIsNotIdleTime) {
    HostSession h(host(60), at(10, 0, 0));
    ASSERT_TRUE(h.started);
    h.platform.simSerial().nextFlushStallMs = 110'000;
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    // All output was on the line at 10:01:52: three minute changes from then.
    EXPECT_NE(h.errorLog().find("10:04:00KeyBoard TimeOut! Terminating ..."), std::string::npos) << h.errorLog();
    EXPECT_EQ(dropMinutes(h), "56");
}

// A caller who hangs up while output is stalled is a lost carrier, however
// long the stall was.
TEST(Guards, HangUpDuringAStallIsALostCarrier) {
    for (int minutes : {60, 4}) {
        HostSession h(host(minutes), at(10, 0, 0));
        ASSERT_TRUE(h.started);
        h.platform.simSerial().nextFlushStallMs = 200'000;
        h.platform.simSerial().stallEndsInHangUp = true;
        std::string key;
        EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
        EXPECT_EQ(h.endCode, SaveCode::WriteBack);
        EXPECT_NE(h.errorLog().find("Carrier Lost!!, Terminating..."), std::string::npos) << h.errorLog();
        EXPECT_EQ(h.errorLog().find("Terminating ..."), std::string::npos) << h.errorLog();
        // The stall ran to 10:03:20: its three minute changes are counted.
        EXPECT_EQ(dropMinutes(h), std::to_string(minutes - 3));
    }
}

// A stop signal in a local session ends it at the key wait like a lost
// carrier, the player written back.
TEST(Guards, StopRequestEndsALocalSessionLikeALostCarrier) {
    HostSession h(host(60, 0), at(10, 0, 0));
    ASSERT_TRUE(h.started);
    h.platform.stop = true;
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_EQ(h.endCode, SaveCode::WriteBack);
    EXPECT_NE(h.errorLog().find("Carrier Lost!!, Terminating..."), std::string::npos) << h.errorLog();
    EXPECT_EQ(dropMinutes(h), "60");
}

TEST(Guards, OtherReasonsDoNothing) {
    SimSession t;
    guardExit(t.s, GuardReason::None);
    EXPECT_EQ(t.takeSent(), "");
}

}  // namespace
}  // namespace ostlin::test
