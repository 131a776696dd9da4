// The inn's conversation board: shown as it stands, and one entry added at a
// time with the oldest dropped from a full board.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "support/court_fixture.h"
#include "support/gtest/expect_golden.h"
#include "support/lock_holder.h"

namespace ostlin::test {
namespace {

// n lines of a board: whole entries, then one odd line when n is odd.
std::string boardOf(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += (i % 2 == 1 ? "`%Speaker" + std::to_string(i) + ":" : "words " + std::to_string(i)) + "\r\n";
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct BoardRun {
    // Pip converses at the inn: the keys after C, then back to the court and out.
    BoardRun(std::optional<std::string> board, const std::string& keys, std::optional<std::string> text = {})
        : host(kPip) {
        if (board) writeFile(host.courtFile("TALK.DAT"), *board);
        run.keys("EIC" + keys);
        if (text) run.line(*text);
        run.keys("QQ");
        run.run();
    }
    std::string board() const { return readFile(host.courtFile("TALK.DAT")); }
    TestHost host{kPip};
    CourtRun run{host};
};

TEST(TalkBoard, AFullBoardDropsItsOldestEntry) {
    const struct {
        int before;
        int after;
        int firstKept;  // the number of the first old line still on the board
        const char* mores;  // a key for each "<More>" of the display
    } cases[] = {{0, 2, 1, ""}, {13, 15, 1, ""}, {14, 16, 1, ""}, {15, 15, 3, ""}, {16, 16, 3, ""},
                 {300, 300, 3, "             "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        BoardRun board(boardOf(c.before), std::string(c.mores) + "A", "Well met, all.");
        const std::vector<std::string> lines = linesOf(board.board());
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.after));
        const std::vector<std::string> old = linesOf(boardOf(c.before));
        const std::vector<std::string> kept(old.begin() + (c.firstKept - 1), old.end());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 2), kept);
        EXPECT_EQ(lines[lines.size() - 2], "`%Pip:");
        EXPECT_EQ(lines.back(), "Well met, all.");
        EXPECT_TRUE(board.board().ends_with("`%Pip:\r\nWell met, all.\r\n"));
        EXPECT_FALSE(pathExists(board.host.courtFile("TALK.TMP")));
    }
}

TEST(TalkBoard, AMissingBoardIsEmptyAndCreatedByTheFirstEntry) {
    BoardRun board(std::nullopt, "a", "");
    EXPECT_EQ(board.board(), "`%Pip:\r\n\r\n");
    EXPECT_EQ(board.run.screenNames(), (std::vector<std::string>{"title", "court", "inn", "inn", "court", "quit"}));
}

TEST(TalkBoard, ALeftoverCopyIsDiscarded) {
    TestHost host(kPip);
    writeFile(host.courtFile("TALK.DAT"), boardOf(4));
    writeFile(host.courtFile("TALK.TMP"), "`%Ghost:\r\nhalf an entry");
    CourtRun run(host);
    run.keys("EICA").line("Hello").keys("QQ");
    run.run();
    EXPECT_EQ(readFile(host.courtFile("TALK.DAT")), boardOf(4) + "`%Pip:\r\nHello\r\n");
}

// The player types before anything is copied: a caller who drops mid-line
// leaves the board and no copy behind.
TEST(TalkBoard, ACallerLostWhileTypingLeavesTheBoardAsItWas) {
    TestHost host(kPip);
    writeFile(host.courtFile("TALK.DAT"), boardOf(6));
    CourtRun run(host);
    run.keys("EICAhal");
    run.platform.hangUp(5000);
    run.run();
    EXPECT_NE(plainText(run.platform.simSerial().sent).find("^\nhal"), std::string::npos) << "the caller was typing";
    EXPECT_EQ(readFile(host.courtFile("TALK.DAT")), boardOf(6));
    EXPECT_FALSE(pathExists(host.courtFile("TALK.TMP")));
}

// Another node holding the board's lock is waited for like a refused file:
// a notice on row 25 at each try, a caller who hangs up meanwhile is let go,
// and a lock that stays held fails like a file that stays refused.
TEST(TalkBoard, ALockHeldElsewhereIsWaitedForLikeARefusedFile) {
    const struct {
        const char* what;
        int holdMs;  // -1: until the test ends
        bool hangUp;
        const char* logged;  // "" when nothing
        bool added;
    } cases[] = {
        {"let go soon", 800, false, "", true},
        {"held for good", -1, false, "File access error #70", false},
        {"caller hangs up meanwhile", -1, true, "Carrier Lost!!, Terminating...", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host(kPip);
        writeFile(host.courtFile("TALK.DAT"), boardOf(4));
        const LockHolder holder(host.courtFile("TALK.LCK"), c.holdMs);
        CourtRun run(host);
        run.keys("EICA").line("Hello");
        if (c.hangUp) run.platform.hangUp(1500);
        run.keys("QQ");
        run.run();
        const std::vector<std::string> log = host.errorLogLines();
        if (*c.logged == '\0') {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_TRUE(log[0].ends_with(c.logged)) << log[0];
        }
        EXPECT_EQ(readFile(host.courtFile("TALK.DAT")), boardOf(4) + (c.added ? "`%Pip:\r\nHello\r\n" : ""));
        bool noticed = false;
        for (const auto& rows : run.platform.localScreens) {
            noticed = noticed || (rows[24].starts_with("Waiting for file access # ") && rows[24].ends_with(" (70)"));
        }
        if (c.added) {
            EXPECT_TRUE(noticed);
        }
    }
}

TEST(TalkBoard, LongTextsColourCodesAndAMissingLastLineEndAreKept) {
    const std::string hundred(100, 'x');
    BoardRun board("`%Odd: no line end", "A", "`4red " + hundred);
    EXPECT_EQ(board.board(), "`%Odd: no line end\r\n`%Pip:\r\n`4red " + hundred + "\r\n");
}

TEST(TalkBoard, AnyOtherKeyLeavesTheBoardUntouched) {
    for (const char* key : {"C", "\r", "x", "q"}) {
        SCOPED_TRACE(readableBytes(key));
        BoardRun board(boardOf(4), key);
        EXPECT_EQ(board.board(), boardOf(4));
        EXPECT_EQ(board.run.screenNames(), (std::vector<std::string>{"title", "court", "inn", "inn", "court", "quit"}));
    }
}

// Two empty lines, the board through the file display (colour codes
// expanded, each line ending in the current colour), an empty line, the
// question; then the rulers and the typed line echoed, each key wait sending
// the current colour first.
TEST(TalkBoard, TheBoardAndTheRulersAreShownExactly) {
    BoardRun board("`%Thorne:\r\nHello there\r\n", "A", "Hi");
    const std::string green = "\x1b[0;32m";
    const std::string expected =
        " \r\n \r\n\x1b[1;37mThorne:" + green + "\r\nHello there\r\n" + green + " \r\n" + green + "(\x1b[0;35mA" +
        green + ")dd to conversation or (\x1b[0;35mC" + green + ")ontinue  \x1b[1;32m[\x1b[0;35mC\x1b[1;32m]:" +
        green + "\r\n" + green + " \r\n \r\nSpeak your piece below: (Maximum of 70 characters)\r\n" +
        std::string(68, ' ') + "End\r\n" + std::string(69, ' ') + "^\r\n";
    const std::string screen = board.run.screenWith("step into the INN");
    EXPECT_NE(screen.find("? " + green + green + expected), std::string::npos) << readableBytes(screen);
    EXPECT_NE(screen.find(expected + green + "H" + green + "i" + green + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace ostlin::test
