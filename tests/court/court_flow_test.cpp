// The court's session flow: which screen each key leads to, the invalid
// choice, and the names in the prompts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/court_fixture.h"
#include "support/gtest/expect_golden.h"

namespace ostlin::test {
namespace {

const std::string kInvalid = "Why don't you enter something that works?";

TEST(CourtFlow, EachKeyLeadsWhereTheMenusSay) {
    using Names = std::vector<std::string>;
    const struct {
        const char* keys;
        Names screens;
    } cases[] = {
        {"Q", {"title", "quit"}},
        {"x q", {"title", "title", "quit"}},
        {"\r Q", {"title", "title", "quit"}},
        {"eq", {"title", "court", "quit"}},
        {"Ey Q", {"title", "court", "stats", "court", "quit"}},
        {"E! Q", {"title", "court", "court", "quit"}},
        {"EmqQ", {"title", "court", "market", "court", "quit"}},
        {"EMy QQ", {"title", "court", "market", "stats", "market", "court", "quit"}},
        {"EM\r QQ", {"title", "court", "market", "market", "court", "quit"}},
        {"EMeqQQ", {"title", "court", "market", "shops", "market", "court", "quit"}},
        {"EMEY QQQ", {"title", "court", "market", "shops", "stats", "shops", "market", "court", "quit"}},
        {"EMEz QQQ", {"title", "court", "market", "shops", "shops", "market", "court", "quit"}},
        {"EMEgqQQQ", {"title", "court", "market", "shops", "gems", "shops", "market", "court", "quit"}},
        {"EMEG\rQQQ", {"title", "court", "market", "shops", "gems", "shops", "market", "court", "quit"}},
        {"EMEhxQQQ", {"title", "court", "market", "shops", "horse", "shops", "market", "court", "quit"}},
        {"EMEf\rQQQ", {"title", "court", "market", "shops", "fairy", "shops", "market", "court", "quit"}},
        {"EIqQ", {"title", "court", "inn", "court", "quit"}},
        {"EIy QQ", {"title", "court", "inn", "stats", "inn", "court", "quit"}},
        {"EIx QQ", {"title", "court", "inn", "inn", "court", "quit"}},
        {"ETqQ", {"title", "court", "temple", "court", "quit"}},
        {"ETy QQ", {"title", "court", "temple", "stats", "temple", "court", "quit"}},
        {"ETx QQ", {"title", "court", "temple", "temple", "court", "quit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(readableBytes(c.keys));
        TestHost host(kPip);
        CourtRun run(host);
        run.keys(c.keys);
        run.run();
        EXPECT_EQ(run.screenNames(), c.screens);
        EXPECT_TRUE(run.platform.scriptDone());
    }
}

// After the key: two empty lines, the complaint in yellow, and the key prompt.
TEST(CourtFlow, AnUnlistedKeyGetsTheInvalidChoiceMessage) {
    const std::string message = " \r\n \r\n\x1b[1;33m" + kInvalid + "\r\n \r\n\x1b[1;37mPress a key ...\r\n\x1b[1;33m";
    for (const char* keys : {"x Q", "E# Q", "EM% QQ", "EME{ QQQ", "EI\r QQ", "ETa QQ"}) {
        SCOPED_TRACE(readableBytes(keys));
        TestHost host(kPip);
        CourtRun run(host);
        run.keys(keys);
        run.run();
        const std::vector<std::string> screens = run.screens();
        std::size_t complaints = 0;
        for (const std::string& screen : screens) {
            if (screen.find(kInvalid) == std::string::npos) continue;
            ++complaints;
            // getKey sends the current colour once more before it reads.
            EXPECT_TRUE(screen.ends_with("? \x1b[0;32m\x1b[0;32m" + message + "\x1b[1;33m")) << readableBytes(screen);
        }
        EXPECT_EQ(complaints, 1u);
    }
}

TEST(CourtFlow, PromptsShowTheNameWithoutBlanksAtEitherEnd) {
    TestHost host(kPip);
    PlayerRecord pip = host.storedPlayer();
    pip.name = "  Pip";
    host.storePlayer(pip);
    SampleHostOptions options;
    options.playerIndex = kPip;
    options.port = 1;
    std::string drop = sampleDropFile(options);
    drop.replace(drop.find("Pip"), 3, "  Pip");
    writeFile(host.paths().dropFile, drop);

    CourtRun run(host);
    run.keys("EIQQ");
    run.run();
    for (const char* marker : {"uit to LORD", "smell RANK", "step into the INN"}) {
        EXPECT_NE(run.screenWith(marker).find("wish, \x1b[1;35mPip\x1b[0;32m? "), std::string::npos) << marker;
    }
    // The bartender keeps the leading blanks.
    EXPECT_NE(run.screenWith("step into the INN").find("\x1b[1;35m  Pip, what can I do"), std::string::npos);
}

struct CursorKeyCase {
    const char* terminal;     // OSTLIN_TERMINAL
    std::size_t complaints;   // after four arrows at the court's menu
    const char* entry;        // the board's new line after "a", Left, "b", Right, Enter
};

// A modern terminal's cursor keys are keys the door ignores, at a menu and in
// a line; a BBS terminal's come as their bytes, so "[" is a choice no menu
// lists (and the letter after it goes as type-ahead) and the line keeps them.
TEST(CourtFlow, CursorKeysOfAModernTerminalAreIgnoredAtTheMenusAndTheBoard) {
    const CursorKeyCase cases[] = {
        {"modern", 0, "ab"},
        {"bbs", 2, "a[DbOC"},
    };
    for (const CursorKeyCase& c : cases) {
        SCOPED_TRACE(c.terminal);
        TestHost host(kPip);
        CourtRun run(host);
        run.keys("E");
        for (const char* arrow : {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D"}) run.platform.callerBytes(arrow, 5000);
        run.keys("ICA");
        for (const char* key : {"a", "\x1b[D", "b", "\x1bOC", "\r"}) run.platform.callerBytes(key, 5000);
        run.keys("QQ");
        setenv("OSTLIN_TERMINAL", c.terminal, 1);
        run.run();
        unsetenv("OSTLIN_TERMINAL");
        EXPECT_TRUE(run.platform.scriptDone());
        std::size_t complaints = 0;
        for (const std::string& screen : run.screens()) complaints += screen.find(kInvalid) != std::string::npos;
        EXPECT_EQ(complaints, c.complaints);
        const std::string board = readFile(host.courtFile("TALK.DAT"));
        EXPECT_TRUE(board.ends_with(std::string("\r\n") + c.entry + "\r\n")) << readableBytes(board);
    }
}

// A local session: the sysop's screen shows the title in its 24-row window
// while the status line keeps row 25.
TEST(CourtFlow, TheLocalScreenShowsTheTitleAboveTheStatusLine) {
    TestHost host(kPip, false);
    CourtRun run(host);
    run.keys("Q");
    run.run();
    ASSERT_FALSE(run.platform.localScreens.empty());
    const std::vector<std::string>& title = run.platform.localScreens.back();
    EXPECT_TRUE(title[0].starts_with("Ostlin's Court v2.0 by the Ostlin's Court team")) << title[0];
    EXPECT_EQ(title[6], "(E)nter Ostlin's Court");
    EXPECT_EQ(title[11], "What is your wish, Pip?");
    EXPECT_EQ(title[12], "");
    EXPECT_NE(title[24].find("Ostlin's Court v2.0"), std::string::npos) << title[24];
    EXPECT_NE(title[24].find("TimeLeft:"), std::string::npos) << title[24];
    EXPECT_TRUE(run.platform.simSerial().sent.empty()) << "nothing goes to a serial line";
}

}  // namespace
}  // namespace ostlin::test
