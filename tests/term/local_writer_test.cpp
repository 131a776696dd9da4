// The local screen writer: bytes in -> cells, cursor and attribute.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/sim_session.h"
#include "term/local_writer.h"

namespace ostlin::test {
namespace {

struct WriterCase {
    const char* name;
    std::string before;  // written first (sets the scene)
    std::string input;
    int row;
    int column;
    int attribute;
    std::map<int, std::string> rows;  // expected text of the listed rows
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

class WriterTable : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterTable, DrawsAsExpected) {
    const WriterCase& c = GetParam();
    SimSession t;
    t.platform.video().putText(25, 1, "STATUS", 0x2F);
    localWrite(t.s, c.before);
    localWrite(t.s, c.input);
    const LocalWriterState& w = t.s.term.writer;
    EXPECT_EQ(w.row, c.row);
    EXPECT_EQ(w.column, c.column);
    EXPECT_EQ(w.attribute, c.attribute);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(t.row(row), text) << "row " << row;
    EXPECT_EQ(t.row(25), "STATUS");
    EXPECT_EQ(t.cell(25, 1).attr, 0x2F);
}

const std::string kFullWindow = [] {
    std::string text;
    for (int r = 1; r <= 24; ++r) text += std::string(r == 24 ? 79 : 80, static_cast<char>('A' + r - 1));
    return text;
}();

INSTANTIATE_TEST_SUITE_P(
    Writer, WriterTable,
    ::testing::Values(
        WriterCase{"plain text advances", "", "Hi", 1, 3, 7, {{1, "Hi"}}},
        WriterCase{"column 80 of row 24 wraps and scrolls", kFullWindow, "!Z", 24, 2, 7,
                   {{1, std::string(80, 'B')}, {23, std::string(79, 'X') + "!"}, {24, "Z"}}},
        WriterCase{"CR LF at the bottom scrolls", "\x1b[24;1Hlast", "\r\nnew", 24, 4, 7, {{23, "last"}, {24, "new"}}},
        WriterCase{"ESC[;5H: an empty first parameter is not kept", "", "\x1b[;5H", 5, 1, 7, {}},
        WriterCase{"ESC[5;10H", "", "\x1b[5;10H", 5, 10, 7, {}},
        WriterCase{"ESC[0;0H counts as 1;1", "x", "\x1b[0;0H", 1, 1, 7, {}},
        WriterCase{"ESC[99;99H clamps to the window", "", "\x1b[99;199f", 24, 80, 7, {}},
        WriterCase{"ESC[m resets", "\x1b[1;33m", "\x1b[m", 1, 1, 7, {}},
        WriterCase{"ESC[0m resets", "\x1b[1;44m", "\x1b[0m", 1, 1, 7, {}},
        WriterCase{"ESC[1;33m after ESC[0m is yellow", "\x1b[0m", "\x1b[1;33m", 1, 1, 14, {}},
        WriterCase{"background and blink", "", "\x1b[5;44;31m", 1, 1, 0x80 | 0x10 | 4, {}},
        WriterCase{"reverse keeps intensity and blink", "\x1b[1;5;32;41m", "\x1b[7m", 1, 1, 0x80 | 0x20 | 0x08 | 4, {}},
        WriterCase{"unknown attribute changes nothing", "\x1b[1;36m", "\x1b[22m", 1, 1, 11, {}},
        WriterCase{"form feed resets the attribute, then clears", "\x1b[44mtext", "\f", 1, 1, 7, {{1, ""}}},
        WriterCase{"ESC[2J clears in the attribute in force", "\x1b[44mtext", "\x1b[2J", 1, 1, 0x17, {{1, ""}}},
        WriterCase{"TAB at column 1 goes to 8", "", "\t", 1, 8, 7, {}},
        WriterCase{"TAB at column 8 goes to 16", "\x1b[1;8H", "\t", 1, 16, 7, {}},
        WriterCase{"TAB at column 79 goes to 80", "\x1b[1;79H", "\t", 1, 80, 7, {}},
        WriterCase{"TAB at column 80 stays", "\x1b[1;80H", "\t", 1, 80, 7, {}},
        WriterCase{"BS moves left without erasing", "ab", "\b", 1, 2, 7, {{1, "ab"}}},
        WriterCase{"BS at the left edge does nothing", "", "\b", 1, 1, 7, {}},
        WriterCase{"1999: the fourth digit is drawn", "", "\x1b[1999H", 1, 3, 7, {{1, "9H"}}},
        WriterCase{"ESC then another byte draws that byte", "", "\x1bXY", 1, 3, 7, {{1, "XY"}}},
        WriterCase{"ESC ESC [ still starts a sequence", "", "\x1b\x1b[3;3H", 3, 3, 7, {}},
        WriterCase{"ESC[?6h has no effect", "", "\x1b[?6h", 1, 1, 7, {{1, ""}}},
        WriterCase{"ESC[?7l draws the l", "", "\x1b[?7l", 1, 2, 7, {{1, "l"}}},
        WriterCase{"cursor up, down, right, left", "\x1b[10;10H", "\x1b[2A\x1b[5B\x1b[3C\x1b[D", 13, 12, 7, {}},
        WriterCase{"cursor moves clamp to the window", "\x1b[2;2H", "\x1b[9A\x1b[99D", 1, 1, 7, {}},
        WriterCase{"save and restore", "\x1b[4;7H\x1b[s\x1b[20;1H", "\x1b[u", 4, 7, 7, {}},
        WriterCase{"K erases to the right edge, cursor stays", "abcdef\x1b[1;3H", "\x1b[K", 1, 3, 7, {{1, "ab"}}},
        WriterCase{"control bytes are drawn as glyphs", "", std::string("\x01\x7f\xdb", 3), 1, 4, 7,
                   {{1, std::string("\x01\x7f\xdb", 3)}}},
        WriterCase{"a sequence split across writes", "\x1b[1;", "32mG", 1, 2, 10, {{1, "G"}}}));

TEST(Writer, ClearKeepsTheAttributeOnTheCells) {
    SimSession t;
    localWrite(t.s, "\x1b[44mtext\x1b[2J");
    EXPECT_EQ(t.cell(1, 1), (Cell{' ', 0x17}));
    EXPECT_EQ(t.cell(24, 80), (Cell{' ', 0x17}));
    localWrite(t.s, "\f");
    EXPECT_EQ(t.cell(12, 40), (Cell{' ', 7}));
}

TEST(Writer, CursorReportGoesToTheCaller) {
    SimSession t;
    localWrite(t.s, "\x1b[5;10H\x1b[6n");
    EXPECT_EQ(t.takeSent(), "\x1b[05;10R");
    localWrite(t.s, "\x1b[24;80H\x1b[n");
    EXPECT_EQ(t.takeSent(), "\x1b[24;80R");
    EXPECT_EQ(t.row(1), "");
}

TEST(Writer, BellRingsAndDrawsNothing) {
    SimSession t;
    localWrite(t.s, "\a");
    ASSERT_EQ(t.platform.simConsole().tones.size(), 1u);
    EXPECT_EQ(t.platform.simConsole().tones[0].hertz, 3140);
    EXPECT_EQ(t.s.term.writer.column, 1);
}

TEST(Writer, MonochromeIgnoresColours) {
    SimSession t;
    t.platform.video().videoMode = 7;
    initLocalScreen(t.s);
    EXPECT_TRUE(t.s.term.writer.monochrome);
    localWrite(t.s, "\x1b[1;31;44m");
    EXPECT_EQ(t.s.term.writer.attribute, 0x0F);
}

TEST(Writer, DisplayCursorFollowsOnlyWhileVisible) {
    SimSession t;
    localWrite(t.s, "abc");
    EXPECT_FALSE(t.platform.video().cursor.visible);
    t.s.term.writer.cursorVisible = true;
    localWrite(t.s, "d");
    EXPECT_EQ(t.platform.video().cursor, (HardwareCursor{1, 5, true}));
    localWrite(t.s, "\r\n");
    EXPECT_EQ(t.platform.video().cursor, (HardwareCursor{2, 1, true}));
}

TEST(Writer, SetWindowRejectsInvalidAndCoversTheWholeScreen) {
    SimSession t;
    localWrite(t.s, "\x1b[10;10H");
    setWindow(t.s, 50, 1, 40, 24);  // right before left: ignored
    const LocalWriterState& w = t.s.term.writer;
    EXPECT_EQ(w.windowRight, 80);
    EXPECT_EQ(w.windowBottom, 24);
    EXPECT_EQ(w.row, 1);
    setWindow(t.s, 1, 1, 81, 24);  // past the screen: ignored
    EXPECT_EQ(w.windowRight, 80);
    setWindow(t.s, kWholeScreen, 0, 0, 0);
    EXPECT_EQ(w.windowBottom, 25);
    localWrite(t.s, "\x1b[25;1Hbottom");
    EXPECT_EQ(t.row(25), "bottom");
}

TEST(Writer, SmallWindowKeepsTextInside) {
    SimSession t;
    setWindow(t.s, 11, 5, 20, 6);
    localWrite(t.s, "0123456789abcdefghijKLMN");
    EXPECT_EQ(t.row(5), std::string(10, ' ') + "abcdefghij");
    EXPECT_EQ(t.row(6), std::string(10, ' ') + "KLMN");
    EXPECT_EQ(t.s.term.writer.column, 15);
}

// Whatever bytes come first, the writer recovers and draws a trailing OK
// inside the window, never touching row 25.
struct MalformedCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, StillDrawsOk) {
    SimSession t;
    t.platform.video().putText(25, 1, "STATUS", 0x2F);
    localWrite(t.s, GetParam().bytes);
    localWrite(t.s, "\x1b[0m\x1b[24;1HOK");
    EXPECT_EQ(t.row(24).substr(0, 2), "OK");
    EXPECT_EQ(t.row(25), "STATUS");
    const LocalWriterState& w = t.s.term.writer;
    EXPECT_GE(w.row, w.windowTop);
    EXPECT_LE(w.row, w.windowBottom);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, MalformedInput,
    ::testing::Values(MalformedCase{"lone-esc", "\x1b"}, MalformedCase{"lone-csi", "\x1b["},
                      MalformedCase{"13-params", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13m"},
                      MalformedCase{"csi-param-overflow", "\x1b[99999999999999999999H"},
                      MalformedCase{"24-empty-params", "\x1b[;;;;;;;;;;;;;;;;;;;;;;;;H"},
                      MalformedCase{"csi-high-bytes", "\x1b[\x80\xff"},
                      MalformedCase{"csi-question-esc", "\x1b[?\x1b[?"},
                      MalformedCase{"moves-past-edges", "\x1b[200A\x1b[200B"},
                      MalformedCase{"erase-restore-save", "\x1b[0;0;0;0J\x1b[K\x1b[u\x1b[s"},
                      MalformedCase{"5000-tabs", std::string(5000, '\t')},
                      MalformedCase{"3000-lf-3000-bs", std::string(3000, '\n') + std::string(3000, '\b')},
                      MalformedCase{"csi-nul", std::string("\x1b[12") + std::string(1, '\0')},
                      MalformedCase{"ff-fe-esc-esc-esc", "\xff\xfe\x1b\x1b\x1b[[["}));

}  // namespace
}  // namespace ostlin::test
