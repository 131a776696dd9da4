// Callers on the built door as their terminals meet it: a raw line whose
// terminal answers the position request late or together with the first
// key, and telnet clients that name a modern or a BBS terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/ansi_probe.h"
#include "support/door_caller.h"
#include "support/host_fixture.h"
#include "support/telnet_bytes.h"

namespace ostlin::test {
namespace {

const std::string kWish = "What is your wish, ";
const std::string kComplaint = "Why don't you enter something that works?";
const std::string kCourt = "arketplace";
// A sysop's heading on the inn's board, drawn in the PC's box characters.
const std::string kHeading = "\xc9\xcd\xcd Ostlin's Inn \xcd\xcd\xbb";
const std::string kHeadingUtf8 = "╔══ Ostlin's Inn ══╗";
const std::string kClear = "\x1b[2J";

struct LateCase {
    const char* what;
    int answerAfterMs;     // after the probe arrived; -1: with the first key
};

TEST(CallerTerminals, ALateAnswerLosesNoKeyAndBringsNoComplaint) {
    const LateCase cases[] = {
        {"in the probe's third second", 2500},
        {"after the probe, at the title", 3500},
        {"in one write with the first key", -1},
    };
    for (const LateCase& c : cases) {
        TestHost host(kThorne);
        DoorCaller caller(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()));
        ASSERT_TRUE(caller.expect(kAnsiProbe)) << c.what;
        if (c.answerAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.answerAfterMs));
            caller.send(kProbeAnswer);
            ASSERT_TRUE(caller.answer(kWish, "e")) << c.what;
        } else {
            ASSERT_TRUE(caller.answer(kWish, kProbeAnswer + "e")) << c.what;
        }
        ASSERT_TRUE(caller.expect(kWish)) << c.what;
        EXPECT_NE(caller.lastStretch().find(kCourt), std::string::npos) << c.what << ": " << caller.lastStretch();
        EXPECT_EQ(caller.received().find(kComplaint), std::string::npos) << c.what;
    }
}

struct BoardVisit {
    std::string screens;  // what arrived from the probe to the board's prompt
    std::string logLine;  // the session's line in OSTLIN.LOG
};

// A telnet client from systemd or inetd that agrees to everything and
// names its terminal, then answers the probe with `answer`; then to the
// inn's board and back to LORD.
BoardVisit visitTheBoard(const std::string& terminalType, const std::string& answer, DoorCaller::Line line) {
    TestHost host(kThorne);
    writeFile(host.courtFile("TALK.DAT"), kHeading + "\r\n");
    DoorCaller caller(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()), line);
    if (line == DoorCaller::Line::Tcp) {
        EXPECT_TRUE(caller.answer(kDoorOpening, kClientAgrees));
        EXPECT_TRUE(caller.answer(kAskTerminalType, terminalTypeIs(terminalType)));
    }
    EXPECT_TRUE(caller.answer(kAnsiProbe, answer));
    for (const char* key : {"e", "I", "C"}) EXPECT_TRUE(caller.answer(kWish, key)) << key;
    EXPECT_TRUE(caller.answer("ontinue", "C"));
    const std::string got = caller.received();
    const std::size_t from = got.find(kAnsiProbe);
    for (const char* key : {"Q", "Q"}) EXPECT_TRUE(caller.answer(kWish, key)) << key;
    EXPECT_TRUE(caller.expect("Returning to LORD..."));
    EXPECT_TRUE(caller.exitedCleanly());
    return {got.substr(from, got.rfind("ontinue") - from), readFile(host.courtFile("OSTLIN.LOG"))};
}

TEST(CallerTerminals, AModernTerminalGetsUtf8AndAHomeAfterEachClear) {
    const BoardVisit visit = visitTheBoard("xterm-256color", "\x1b[3;1R", DoorCaller::Line::Tcp);
    EXPECT_TRUE(visit.logLine.ends_with("\tquit\tmodern\n")) << visit.logLine;
    const std::string& got = visit.screens;
    EXPECT_NE(got.find(kHeadingUtf8), std::string::npos) << got;
    EXPECT_EQ(got.find("\xcd"), std::string::npos) << got;
    int clears = 0;
    for (std::size_t at = got.find(kClear); at != std::string::npos; at = got.find(kClear, at + 1), ++clears) {
        EXPECT_EQ(got.substr(at + kClear.size(), 3), "\x1b[H") << at;
    }
    EXPECT_GE(clears, 4);
}

// A BBS terminal that names itself gets the very bytes a caller behind a
// BBS gets.
TEST(CallerTerminals, ABbsTerminalGetsTodaysBytes) {
    const BoardVisit behindABbs = visitTheBoard("", kProbeAnswer, DoorCaller::Line::Local);
    EXPECT_NE(behindABbs.screens.find(kHeading), std::string::npos) << behindABbs.screens;
    EXPECT_EQ(behindABbs.screens.find("\x1b[H"), std::string::npos);
    const BoardVisit named = visitTheBoard("ansi-bbs", kProbeAnswer, DoorCaller::Line::Tcp);
    EXPECT_EQ(named.screens, behindABbs.screens);
    EXPECT_TRUE(named.logLine.ends_with("\tquit\tbbs\n")) << named.logLine;
}

// A telnet client from systemd or inetd that agrees to everything, names
// its terminal and answers the probe; true when the door asked all that.
bool telnetTerminalAnswers(DoorCaller& caller, const std::string& terminalType, const std::string& probeAnswer) {
    return caller.answer(kDoorOpening, kClientAgrees) &&
           caller.answer(kAskTerminalType, terminalTypeIs(terminalType)) && caller.answer(kAnsiProbe, probeAnswer);
}

// From the court's menu, its prompt shown, to the inn, its board, and the
// line of a new entry.
bool toTheBoardsEntry(DoorCaller& caller) {
    caller.send("I");
    return caller.answer(kWish, "C") && caller.answer("ontinue", "A") && caller.expect("Speak your piece");
}

struct BackspaceCase {
    const char* terminalType;
    const char* probeAnswer;
    const char* entry;  // the board's new line after "ab", DEL, "c", Enter
};

// A modern terminal's Backspace key sends DEL and erases; a BBS terminal's
// DEL is no key, as it never was.
TEST(CallerTerminals, AModernTerminalsBackspaceErasesAtTheBoard) {
    const BackspaceCase cases[] = {
        {"xterm-256color", "\x1b[3;1R", "ac"},
        {"ansi-bbs", "\x1b[3;4R", "abc"},
    };
    for (const BackspaceCase& c : cases) {
        TestHost host(kThorne);
        DoorCaller caller(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()),
                          DoorCaller::Line::Tcp);
        ASSERT_TRUE(telnetTerminalAnswers(caller, c.terminalType, c.probeAnswer)) << c.terminalType;
        ASSERT_TRUE(caller.answer(kWish, "e") && caller.expect(kWish)) << c.terminalType;
        ASSERT_TRUE(toTheBoardsEntry(caller)) << c.terminalType;
        for (const char* key : {"a", "b", "\x7f", "c", "\r"}) caller.send(key);
        for (const char* key : {"Q", "Q"}) ASSERT_TRUE(caller.answer(kWish, key)) << c.terminalType;
        EXPECT_TRUE(caller.exitedCleanly()) << c.terminalType;
        const std::string board = readFile(host.courtFile("TALK.DAT"));
        EXPECT_NE(board.find(std::string("Thorne:\r\n") + c.entry + "\r\n"), std::string::npos)
            << c.terminalType << ": " << board;
    }
}

struct CursorKeyCase {
    const char* terminalType;
    const char* probeAnswer;
    bool ignored;       // the arrows are keys the door ignores
    const char* entry;  // the board's new line after "a", Left, "b", Right, Enter
};

const char* const kArrows[] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOA", "\x1b[1;5C"};

// A modern terminal's cursor keys bring no complaint at a menu and put
// nothing into a line; a BBS terminal's come as the bytes they always were.
TEST(CallerTerminals, AModernTerminalsCursorKeysAreIgnoredAtAMenuAndTheBoard) {
    const CursorKeyCase cases[] = {
        {"xterm-256color", "\x1b[3;1R", true, "ab"},
        {"ansi-bbs", "\x1b[3;4R", false, "a[DbOC"},
    };
    for (const CursorKeyCase& c : cases) {
        SCOPED_TRACE(c.terminalType);
        TestHost host(kThorne);
        DoorCaller caller(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()),
                          DoorCaller::Line::Tcp);
        ASSERT_TRUE(telnetTerminalAnswers(caller, c.terminalType, c.probeAnswer));
        ASSERT_TRUE(caller.answer(kWish, "e") && caller.expect(kWish));
        if (c.ignored) {
            for (const char* arrow : kArrows) caller.send(arrow);
        } else {
            // The "[" is a choice the court does not list; the letter after
            // it goes as type-ahead.
            caller.send(kArrows[3]);
            ASSERT_TRUE(caller.answer("Press a key", " ") && caller.expect(kWish));
        }
        ASSERT_TRUE(toTheBoardsEntry(caller));
        EXPECT_EQ(caller.received().find(kComplaint) == std::string::npos, c.ignored);
        for (const char* key : {"a", "\x1b[D", "b", "\x1bOC", "\r"}) caller.send(key);
        for (const char* key : {"Q", "Q"}) ASSERT_TRUE(caller.answer(kWish, key));
        EXPECT_TRUE(caller.exitedCleanly());
        const std::string board = readFile(host.courtFile("TALK.DAT"));
        EXPECT_NE(board.find(std::string("Thorne:\r\n") + c.entry + "\r\n"), std::string::npos) << board;
    }
}

}  // namespace
}  // namespace ostlin::test
