// The pausing prompts and text files with paging, on both screens.
#include <gtest/gtest.h>

#include <string>

#include "door/paging.h"
#include "door/session_exit.h"
#include "support/sim_session.h"
#include "support/temp_dir.h"
#include "term/colour_text.h"
#include "term/screen_control.h"

namespace ostlin::test {
namespace {

const std::string E = "\x1b[";
const std::string kBlanks(74, ' ');

std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line" + std::to_string(i) + "\r\n";
    return text;
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The directory exists before the session that works in it.
struct DirHolder {
    TempDir dir;
};

struct FileSession : DirHolder, SimSession {
    explicit FileSession(bool ansi = true) : SimSession(ansi, true, {}, dir.path()) { s.ctx.minutesLeft = 30; }
    std::string show(std::string_view name, ClearFirst clear = ClearFirst::Yes, Paging paging = Paging::On) {
        found = -1;
        showTextFile(s, name, clear, paging, found);
        return takeSent();
    }
    int found = -1;
};

TEST(PressAKey, ExactBytesInColourTwo) {
    SimSession t;
    t.s.ctx.minutesLeft = 30;
    t.s.term.current = Colour{2, 0, 0};
    t.s.term.sentBlink = 0;
    t.platform.callerBytes("x");
    pressAKey(t.s);
    EXPECT_EQ(t.takeSent(), " \r\n" + E + "1;37mPress a key ...\r\n" + E + "0;32m" + E + "0;32m");
    EXPECT_EQ(t.s.term.key, "x");
    EXPECT_EQ(t.row(2), "Press a key ...");
}

TEST(MorePrompt, WhiteThenBackToTheNotedColour) {
    SimSession t;
    t.s.ctx.minutesLeft = 30;
    t.platform.callerBytes("\r");
    morePrompt(t.s);
    EXPECT_EQ(t.takeSent(), E + "1;37m<More>" + E + "0;36m" + E + "0;36m");
    EXPECT_EQ(t.s.term.key, "");
    EXPECT_EQ(t.row(1), "<More>");
}

TEST(ShowTextFile, PausesBeforeEvery24thLine) {
    struct Case {
        int lines;
        Paging paging;
        int rip;
        int pauses;
    };
    for (const Case& c : {Case{23, Paging::On, 0, 0}, Case{24, Paging::On, 0, 1}, Case{46, Paging::On, 0, 1},
                          Case{47, Paging::On, 0, 2}, Case{47, Paging::Off, 0, 0}, Case{47, Paging::On, 1, 0}}) {
        FileSession t;
        t.s.ctx.rip = static_cast<std::int16_t>(c.rip);
        writeFile(t.dir / "BOARD.TXT", numberedLines(c.lines));
        for (int i = 0; i < c.pauses; ++i) t.platform.callerBytes("k");
        std::string sent;
        if (runSession(t.s, [&] { sent = t.show("BOARD.TXT", ClearFirst::Yes, c.paging); })) {
            ADD_FAILURE() << "ended: " << t.row(1);
        }
        EXPECT_EQ(t.found, 1);
        EXPECT_EQ(occurrences(sent, "<More>"), c.pauses) << c.lines << " lines, paging " << (c.paging == Paging::On);
        EXPECT_NE(sent.find("line" + std::to_string(c.lines) + "\r\n"), std::string::npos);
        EXPECT_TRUE(t.platform.scriptDone());
    }
}

TEST(ShowTextFile, AfterMoreTheNextLineOverwritesTheBlankedPrompt) {
    FileSession t;
    writeFile(t.dir / "BOARD.TXT", numberedLines(24));
    t.platform.callerBytes("k");
    const std::string sent = t.show("BOARD.TXT");
    // The prompt sits on row 24; blanking it scrolls, so the next line goes to 23.
    const std::string expected = E + "24;1H" + kBlanks + "\r\n" + E + "23;1Hline24\r\n";
    EXPECT_NE(sent.find("<More>"), std::string::npos);
    EXPECT_EQ(sent.substr(sent.find(E + "24;1H"), expected.size()), expected);
    EXPECT_EQ(t.row(23), "line24");
    EXPECT_EQ(t.row(22), "line23");
    EXPECT_TRUE(sent.ends_with("line24\r\n" + E + "0;36m"));
}

TEST(ShowTextFile, WithoutAnsiThePromptIsBlankedWithPlainBytes) {
    FileSession t(false);
    writeFile(t.dir / "BOARD.TXT", numberedLines(30));
    t.platform.callerBytes("k");
    const std::string sent = t.show("BOARD.TXT");
    EXPECT_EQ(sent.find('\x1b'), std::string::npos);
    EXPECT_NE(sent.find("line23\r\n<More>\r" + kBlanks + "\rline24\r\n"), std::string::npos);
    EXPECT_EQ(t.row(23), "line30");
    EXPECT_EQ(t.row(24), "");
    EXPECT_EQ(t.row(16), "line23");
    EXPECT_EQ(t.row(17), "line24");
}

TEST(ShowTextFile, ChoosesTheFileByRipAndAnsi) {
    struct Case {
        bool ansi;
        int rip;
        std::string shown;
    };
    for (const Case& c : {Case{true, 0, "CLR"}, Case{false, 0, "BBS"}, Case{true, 1, "RIP"}, Case{false, 1, "RIP"}}) {
        FileSession t(c.ansi);
        t.s.ctx.rip = static_cast<std::int16_t>(c.rip);
        for (const char* ext : {"RIP", "CLR", "BBS"}) writeFile(t.dir / (std::string("MENU.") + ext), ext);
        const std::string sent = t.show("MENU", ClearFirst::No, Paging::On);
        EXPECT_EQ(t.found, 1);
        EXPECT_NE(sent.find(c.shown + "\r\n"), std::string::npos) << c.ansi << c.rip;
    }
    FileSession t;
    writeFile(t.dir / "MENU.BBS", "plain");
    EXPECT_NE(t.show("MENU", ClearFirst::No).find("plain"), std::string::npos);
    writeFile(t.dir / "TALK.DAT", "board");
    writeFile(t.dir / "TALK.DAT.CLR", "wrong");
    EXPECT_NE(t.show("TALK.DAT", ClearFirst::No).find("board"), std::string::npos);
}

TEST(ShowTextFile, MissingFileSendsOnlyTheColour) {
    FileSession t;
    EXPECT_EQ(t.show("NOTHERE"), E + "0;36m");
    EXPECT_EQ(t.found, 0);
    FileSession off(false);
    EXPECT_EQ(off.show("NOTHERE.TXT"), "");
    EXPECT_EQ(off.found, 0);
}

TEST(ShowTextFile, ExpandsColourCodesAndShowsPipesAsTheyStand) {
    FileSession t;
    writeFile(t.dir / "A.TXT", "`2green|14|\r\n");
    EXPECT_EQ(t.show("A.TXT", ClearFirst::No), E + "0;32mgreen|14|" + E + "0;36m\r\n" + E + "0;36m");
}

TEST(ShowTextFile, OddFilesShowWithoutTrouble) {
    FileSession t;
    std::string odd = std::string(1000, 'x') + "\r\n" + "no line end`";
    odd += std::string("\x1b[99999\x00\xff`", 11);
    writeFile(t.dir / "ODD.TXT", odd);
    t.show("ODD.TXT");
    EXPECT_EQ(t.found, 1);
    const LocalWriterState& w = t.s.term.writer;
    EXPECT_LE(w.row, 24);
    writeFile(t.dir / "EMPTY.TXT", "");
    EXPECT_EQ(t.show("EMPTY.TXT", ClearFirst::No), E + "0;36m");
    EXPECT_EQ(t.found, 1);
}

}  // namespace
}  // namespace ostlin::test
