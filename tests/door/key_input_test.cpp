// Key and line input on the simulated platform: which bytes are keys, Enter
// and backspace, the line editor's echo, the operator's keys, the sleep.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "session/basic_text.h"
#include "door/player_file.h"
#include "support/sim_session.h"
#include "door/key_input.h"

namespace ostlin::test {
namespace {

struct KeyCase {
    const char* name;
    bool fromCaller;
    std::string bytes;
    bool accepted;
    std::string key;  // the key returned when accepted
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class GetKeyTable : public ::testing::TestWithParam<KeyCase> {};

// An ignored key is followed by "Q", which then ends the wait.
TEST_P(GetKeyTable, AcceptsOrIgnores) {
    const KeyCase& c = GetParam();
    SimSession t(false);
    t.s.ctx.minutesLeft = 30;
    if (c.fromCaller) {
        t.platform.callerBytes(c.bytes);
    } else {
        t.platform.localKey(c.bytes);
    }
    t.platform.callerBytes("Q");
    std::string key = "stale";
    getKey(t.s, key);
    EXPECT_EQ(key, c.accepted ? c.key : "Q");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GetKeyTable,
    ::testing::Values(KeyCase{"caller lower-case letter", true, "a", true, "a"},
                      KeyCase{"local letter", false, "m", true, "m"},
                      KeyCase{"blank", true, " ", true, " "},
                      KeyCase{"z is the last key", true, "z", true, "z"},
                      KeyCase{"caller Enter", true, "\r", true, ""},
                      KeyCase{"local Enter", false, "\r", true, ""},
                      KeyCase{"backspace", true, "\b", true, "\b"},
                      KeyCase{"lone LF", true, "\n", false, ""},
                      KeyCase{"open brace", true, "{", false, ""},
                      KeyCase{"pipe", true, "|", false, ""},
                      KeyCase{"tilde", true, "~", false, ""},
                      KeyCase{"DEL", true, "\x7f", false, ""},
                      KeyCase{"ESC", true, "\x1b", false, ""},
                      KeyCase{"8-bit byte", true, "\xe9", false, ""},
                      KeyCase{"NUL", true, std::string(1, '\0'), false, ""},
                      KeyCase{"local cursor up", false, std::string("\0H", 2), false, ""},
                      KeyCase{"local F5", false, std::string("\0?", 2), false, ""},
                      KeyCase{"caller semicolon is a key, not F1", true, ";", true, ";"}));

TEST(GetKey, SendsTheCurrentColourWithBlinkOffAndFlushesTypeAhead) {
    SimSession t(true);
    t.s.ctx.minutesLeft = 30;
    t.s.term.current = Colour{14, 0, 1};
    t.platform.simSerial().received = {'o', 'l', 'd'};
    t.platform.simConsole().keys = {"k"};
    t.platform.callerBytes("n");
    std::string key;
    getKey(t.s, key);
    EXPECT_EQ(key, "n");
    EXPECT_EQ(t.takeSent(), "\x1b[1;33m");
    EXPECT_EQ(t.s.term.current, (Colour{14, 0, 0}));
}

TEST(GetKey, SleepsUntilInputOrTheNextMinuteChange) {
    SimSession t(false, true, {2026, 5, 4, 10, 0, 58, 500});
    t.s.ctx.minutesLeft = 30;
    t.platform.callerBytes("x", 5000);
    std::string key;
    getKey(t.s, key);
    EXPECT_EQ(key, "x");
    // 58.5 -> the minute change at 60.0 -> the key at 63.5.
    EXPECT_EQ(t.platform.waits, 2);
    EXPECT_EQ(t.platform.virtualClock().elapsedMs(), 5000);
    EXPECT_EQ(t.s.ctx.minutesLeft, 29);
}

TEST(GetKey, OperatorKeysChangeTheMinutesWithinLimits) {
    struct Step {
        int before;
        int scan;
        int after;
    };
    for (const Step& step : {Step{997, 59, 999}, Step{30, 59, 35}, Step{1200, 59, 1200}, Step{30, 60, 25}}) {
        SimSession t(false);
        t.s.ctx.minutesLeft = static_cast<std::int16_t>(step.before);
        t.platform.functionKey(step.scan);
        t.platform.localKey("x");
        std::string key;
        getKey(t.s, key);
        EXPECT_EQ(key, "x");
        EXPECT_EQ(t.s.ctx.minutesLeft, step.after) << step.before << " scan " << step.scan;
    }
}

TEST(GetLine, EditsWithTheExactEchoWithoutAnsi) {
    SimSession t(false);
    t.s.ctx.minutesLeft = 30;
    t.platform.callerBytes("\b");
    t.platform.callerBytes("a");
    t.platform.callerBytes("b");
    t.platform.callerBytes("\b");
    t.platform.callerBytes("c");
    t.platform.callerBytes("\r");
    std::string line;
    getLine(t.s, "Name: ", line);
    EXPECT_EQ(line, "ac");
    EXPECT_EQ(t.takeSent(), "Name: ab\b \bc\r\n");
    EXPECT_EQ(t.row(1), "Name: ac");
    EXPECT_FALSE(t.s.term.writer.cursorVisible);
}

TEST(GetLine, KeepsABurstAndThrowsAwayOnlyWhatCameBefore) {
    SimSession t(true);
    t.s.ctx.minutesLeft = 30;
    t.platform.simSerial().received = {'o', 'l', 'd'};
    t.platform.callerBytes("hello world\r");
    std::string line;
    getLine(t.s, "> ", line);
    EXPECT_EQ(line, "hello world");
    // Every echoed key follows the current colour, sent by each key wait.
    const std::string sent = t.takeSent();
    EXPECT_EQ(sent.substr(0, 2), "> ");
    EXPECT_NE(sent.find("\x1b[0;36mh\x1b[0;36me"), std::string::npos);
    EXPECT_TRUE(sent.ends_with("d\x1b[0;36m\r\n"));
}

TEST(GetLine, CursorIsShownWhileTypingAndHiddenAtTheNextKeyWait) {
    SimSession t(false);
    t.s.ctx.minutesLeft = 30;
    t.platform.callerBytes("ab\r");
    std::string line;
    getLine(t.s, "", line);
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(t.platform.video().cursor, (HardwareCursor{2, 1, true}));
    t.platform.callerBytes("k");
    getKey(t.s, line);
    EXPECT_FALSE(t.platform.video().cursor.visible);
}

TEST(GetLine, StopsGrowingAt255Characters) {
    SimSession t(false);
    t.s.ctx.minutesLeft = 30;
    t.platform.callerBytes(std::string(300, 'x') + "\b\r");
    std::string line;
    getLine(t.s, "", line);
    EXPECT_EQ(line, std::string(254, 'x'));
    EXPECT_EQ(t.takeSent(), std::string(255, 'x') + "\b \b\r\n");
}

TEST(GetLine, LocalSessionUsesTheKeyboardAndSendsNothing) {
    SimSession t(true, false);
    t.s.ctx.minutesLeft = 30;
    t.platform.localKeys("ok\r");
    std::string line;
    getLine(t.s, "? ", line);
    EXPECT_EQ(line, "ok");
    EXPECT_EQ(t.platform.simSerial().sent, "");
    EXPECT_EQ(t.row(1), "? ok");
}

TEST(DrainRemote, TakesEverythingWaitingInOrder) {
    SimSession t;
    t.platform.simSerial().received = {'a', 0, 0xff};
    std::string text;
    drainRemote(t.s, text);
    EXPECT_EQ(text, std::string("a\0\xff", 3));
    drainRemote(t.s, text);
    EXPECT_EQ(text, "");
}

SampleHostOptions remoteHost(int minutes = 60) {
    SampleHostOptions options;
    options.port = 1;
    options.minutes = minutes;
    return options;
}

// The exits, on a sample host: each writes the player and the drop file back.
TEST(GetKey, F3ReturnsToTheHostAfterTwoSeconds) {
    HostSession h(remoteHost());
    ASSERT_TRUE(h.started);
    h.platform.functionKey(61);
    h.platform.callerBytes("x", 500);
    std::string key;
    const std::int64_t before = h.platform.virtualClock().elapsedMs();
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_EQ(h.endCode, SaveCode::WriteBack);
    const std::string sent = h.platform.simSerial().sent;
    EXPECT_NE(sent.find("\x1b[2J\x1b[1;37mThe SysOp is Returning you to LORD!!\r\n"), std::string::npos);
    EXPECT_GE(h.platform.virtualClock().elapsedMs() - before, 2000);
}

TEST(GetKey, F4HangsUpAndWritesBack) {
    HostSession h(remoteHost(40));
    ASSERT_TRUE(h.started);
    h.platform.functionKey(60);
    h.platform.functionKey(62);
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_EQ(h.endCode, SaveCode::WriteBack);
    EXPECT_FALSE(h.platform.simSerial().dtr);
    EXPECT_NE(h.dropFile().find("\r\n35\r\n"), std::string::npos) << h.dropFile();
}

// F2 takes the minutes down to one at the least, and the wait then ends the
// session for want of time, the one minute written back.
TEST(GetKey, F2LeavesOneMinuteAndTheTimeRunsOut) {
    HostSession h(remoteHost(5));
    ASSERT_TRUE(h.started);
    h.platform.functionKey(60);
    h.platform.localKey("x");
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_EQ(h.endCode, SaveCode::WriteBack);
    EXPECT_NE(h.errorLog().find("Time expired! Terminating ..."), std::string::npos) << h.errorLog();
    std::istringstream drop(h.dropFile());
    std::string minutes;
    for (int line = 1; line <= 5; ++line) std::getline(drop, minutes);
    EXPECT_EQ(minutes, "1\r") << h.dropFile();
}

TEST(GetKey, LostCarrierEndsTheWait) {
    HostSession h(remoteHost());
    ASSERT_TRUE(h.started);
    h.platform.hangUp(1500);
    std::string key;
    EXPECT_FALSE(h.run([&] { getKey(h.s, key); }));
    EXPECT_EQ(h.endCode, SaveCode::WriteBack);
    EXPECT_NE(h.errorLog().find("Carrier Lost!!, Terminating..."), std::string::npos);
}

}  // namespace
}  // namespace ostlin::test

namespace ostlin::test {
namespace {

struct LateReportCase {
    const char* what;
    std::vector<std::string> arrivals;  // the caller's bytes, 100 ms apart
    std::string key;
};

// A terminal's late answer to the start-up's position request comes during
// a key wait, alone, split, or in one packet with the caller's key.
TEST(GetKey, ACursorReportIsNoKey) {
    const LateReportCase cases[] = {
        {"alone, then the key", {"\x1b[24;80R", "q"}, "q"},
        {"in one packet with the key", {"\x1b[24;80Rq"}, "q"},
        {"behind the key", {"q\x1b[24;80R"}, "q"},
        {"split over packets", {"\x1b[2", "4;8", "0R", "e"}, "e"},
        {"absurd numbers", {"\x1b[99999999999;0000099999999R" "e"}, "e"},
        {"two reports", {"\x1b[1;1R\x1b[24;80R", "y"}, "y"},
        // What is no report stays what it always was: ESC is ignored and
        // the bracket is a key.
        {"a cursor key", {"\x1b[Aq"}, "["},
        {"a report cut short by a key", {"\x1b[24;q"}, "["},
    };
    for (const LateReportCase& c : cases) {
        SimSession t(false);
        t.s.ctx.minutesLeft = 30;
        for (const std::string& bytes : c.arrivals) t.platform.callerBytes(bytes, 100);
        std::string key;
        getKey(t.s, key);
        EXPECT_EQ(key, c.key) << c.what;
    }
}

// A report whose beginning was thrown away with the type-ahead is still
// taken out when its end arrives during the wait.
TEST(GetKey, AReportHalfThrownAwayWithTheTypeAheadIsNoKey) {
    SimSession t(false);
    t.s.ctx.minutesLeft = 30;
    t.platform.simSerial().received = {'\x1b', '[', '2', '4'};
    t.platform.callerBytes(";80R", 100);
    t.platform.callerBytes("w", 100);
    std::string key;
    getKey(t.s, key);
    EXPECT_EQ(key, "w");
}

}  // namespace
}  // namespace ostlin::test
