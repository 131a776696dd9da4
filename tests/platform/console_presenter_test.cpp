// The local console in a real terminal: a child run of this test binary
// draws a scene through the ncursesw console inside tmux, and the pane must
// show what the cell buffer holds, glyphs and status line included.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "session/basic_text.h"
#include "door/session_guards.h"
#include "platform/local_console.h"
#include "platform/posix_platform.h"
#include "support/child_role.h"
#include "support/simulated_platform.h"
#include "support/terminal_pane.h"
#include "support/temp_dir.h"
#include "term/colour_text.h"
#include "term/local_writer.h"

namespace ostlin::test {
namespace {

constexpr const char* kMarkerVariable = "OSTLIN_CONSOLE_MARKER";

void drawScene(Session& s) {
    s.ctx.local = true;
    s.ctx.ansi = true;
    initLocalScreen(s);
    printCoded(s, "`%Ostlin's `0Court \x03\xdb\xb0\xc9\xcd\xbb `9blue", LineEnd::Yes);
    printText(s, {14, 1, 0}, "yellow on blue \x01\x0e", LineEnd::Yes);
    localWrite(s, "\x1b[12;30Hmiddle \x1b[5mblinking\x1b[0m");
    s.ctx.statusName = fitField("Sir Tester", 50);
    s.ctx.doorName = fitField("Ostlin's Court", 30);
    s.ctx.doorVersion = fitField("v2.0", 10);
    s.ctx.minutesLeft = 42;
    drawStatusLine(s);
}

TEST(ConsoleGlyphs, CodePageTableIsComplete) {
    EXPECT_EQ(cp437Glyph(0x01), U'\u263A');
    EXPECT_EQ(cp437Glyph(0x0F), U'\u263C');
    EXPECT_EQ(cp437Glyph('A'), U'A');
    EXPECT_EQ(cp437Glyph(0x7F), U'\u2302');
    EXPECT_EQ(cp437Glyph(0x80), U'\u00C7');
    EXPECT_EQ(cp437Glyph(0xDB), U'\u2588');
    EXPECT_EQ(cp437Glyph(0xFE), U'\u25A0');
    EXPECT_EQ(cp437Glyph(0xFF), U'\u00A0');
    for (int b = 1; b < 256; ++b) EXPECT_NE(cp437Glyph(static_cast<std::uint8_t>(b)), U'\0') << b;
}

// What the scene's child writes on row 2 when it is sent "r".
constexpr const char* kRowTwoChange = "\x1b[2;1Hrow two";

// The child started by the tests below: draws the scene on the terminal it
// runs in, then waits for one key and writes it to the marker file. An "r"
// first changes the start of row 2 and waits for the next key.
int drawSceneUntilAKey() {
    const char* marker = std::getenv(kMarkerVariable);
    if (marker == nullptr) return 2;
    PosixPlatform platform(makeLocalConsole(), std::make_unique<SimSerial>());
    Session s(platform);
    drawScene(s);
    platform.waitForInput(std::chrono::milliseconds(0));
    writeFile(marker, "presented");
    platform.pause(30);
    std::string key = platform.console().readKey();
    if (key == "r") {
        localWrite(s, kRowTwoChange);
        platform.waitForInput(std::chrono::milliseconds(0));
        writeFile(marker, "changed");
        platform.pause(30);
        key = platform.console().readKey();
    }
    writeFile(marker, "key:" + key);
    return 0;
}

const bool kSceneRole = registerChildRole("console-scene", drawSceneUntilAKey);

// The scene's child in a detached tmux window of the given size and TERM,
// until it has presented.
class TmuxScene {
public:
    TmuxScene(int columns, int rows, const std::string& term)
        : pane_("env TERM=" + term + " LANG=C.UTF-8 " + std::string(kMarkerVariable) + "=" + marker() + " " +
                    childRoleSetting("console-scene") + " " + testBinaryPath(),
                columns, rows) {
        for (int i = 0; i < 200 && readFile(marker()).empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::string marker() const { return dir_ / "marker"; }
    std::string tmux(const std::string& arguments) const { return pane_.tmux(arguments); }
    // The pane's rows once `text` shows on it: tmux shows what the child
    // wrote once it has read it from its pty, which on a busy machine can be
    // a moment after the child is done.
    std::vector<std::string> rowsOnceShown(const std::string& text) const {
        std::vector<std::string> rows = pane_.rows();
        const auto shows = [&] {
            return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.find(text) != std::string::npos; });
        };
        for (int i = 0; i < 200 && !shows(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            rows = pane_.rows();
        }
        return rows;
    }

private:
    TempDir dir_;
    TmuxPane pane_;
};

const VideoMemory& expectedScene() {
    static SimPlatform expected;
    static const bool drawn = [] {
        Session s(expected);
        drawScene(s);
        return true;
    }();
    (void)drawn;
    return expected.video();
}

TEST(ConsolePresenter, TmuxPaneShowsTheCellBuffer) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxScene scene(80, 25, "tmux-256color");
    ASSERT_EQ(readFile(scene.marker()), "presented");
    const std::vector<std::string> rows = scene.rowsOnceShown("TimeLeft: 42");
    const std::string coloured = scene.tmux("capture-pane -p -e -t 0");
    scene.tmux("send-keys -t 0 q");
    for (int i = 0; i < 200 && readFile(scene.marker()) == "presented"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(readFile(scene.marker()), "key:q");

    ASSERT_EQ(rows.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], shownRow(expectedScene(), row)) << "row " << row;
    }
    EXPECT_NE(rows[0].find("Court \u2665\u2588\u2591\u2554\u2550\u2557"), std::string::npos);
    EXPECT_NE(rows[24].find("TimeLeft: 42"), std::string::npos);
    // The status line is white on green: the pane's colour codes say so.
    EXPECT_NE(coloured.find("42m"), std::string::npos) << coloured;
}

// On 24 rows the status line takes the last one, the screen loses its top
// row, and the top row says why.
void expectCroppedTo24(const std::vector<std::string>& rows) {
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0].rfind("Console 80x24 is smaller than 80x25", 0), 0u) << rows[0];
    for (int row = 3; row <= 24; ++row) {
        EXPECT_EQ(rows[static_cast<std::size_t>(row - 2)], shownRow(expectedScene(), row)) << "row " << row;
    }
    EXPECT_EQ(rows[23], shownRow(expectedScene(), 25));
}

TEST(ConsolePresenter, On24RowsTheStatusLineKeepsTheLastRow) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxScene scene(80, 24, "tmux-256color");
    ASSERT_EQ(readFile(scene.marker()), "presented");
    expectCroppedTo24(scene.rowsOnceShown("TimeLeft: 42"));
}

// The notice stays only until a cell beneath it changes; then the whole
// top row shows the screen again, not the notice's end behind a short text.
TEST(ConsolePresenter, On24RowsTheNoticeGoesWhenACellBeneathItChanges) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxScene scene(80, 24, "tmux-256color");
    ASSERT_EQ(readFile(scene.marker()), "presented");
    ASSERT_EQ(scene.rowsOnceShown("TimeLeft: 42").at(0).rfind("Console 80x24", 0), 0u);
    scene.tmux("send-keys -t 0 r");
    // A key that beats the child into its pause is read when the pause ends.
    for (int i = 0; i < 800 && readFile(scene.marker()) == "presented"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(readFile(scene.marker()), "changed");
    const std::vector<std::string> rows = scene.rowsOnceShown("row two");
    SimPlatform expected;
    Session s(expected);
    drawScene(s);
    localWrite(s, kRowTwoChange);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], shownRow(expected.video(), 2));
    scene.tmux("send-keys -t 0 q");
    for (int i = 0; i < 200 && readFile(scene.marker()) != "key:q"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(readFile(scene.marker()), "key:q");
}

TEST(ConsolePresenter, AResizeIsDrawnAgainAtOnce) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxScene scene(80, 25, "tmux-256color");
    ASSERT_EQ(readFile(scene.marker()), "presented");
    ASSERT_EQ(scene.rowsOnceShown("TimeLeft: 42").size(), 25u);
    // The child now sits in a pause and presents nothing more by itself.
    scene.tmux("resize-window -t 0 -x 80 -y 24");
    expectCroppedTo24(scene.rowsOnceShown("Console 80x24"));
}

// The colours in force where `text` begins in a capture with escapes, as
// "bold 33 44" (bold, foreground and background SGR numbers); "" when the
// text is not there.
std::string coloursAt(const std::string& capture, const std::string& text) {
    const std::size_t end = capture.find(text);
    if (end == std::string::npos) return {};
    bool bold = false;
    int fg = 39;
    int bg = 49;
    for (std::size_t at = capture.find("\x1b[", 0); at < end; at = capture.find("\x1b[", at + 1)) {
        const std::size_t m = capture.find('m', at);
        std::string numbers = capture.substr(at + 2, m - at - 2);
        for (std::size_t start = 0; start <= numbers.size();) {
            const std::size_t semi = std::min(numbers.find(';', start), numbers.size());
            const int n = semi == start ? 0 : std::stoi(numbers.substr(start, semi - start));
            if (n == 0) {
                bold = false;
                fg = 39;
                bg = 49;
            } else if (n == 1) {
                bold = true;
            } else if (n == 22) {
                bold = false;
            } else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) {
                fg = n;
            } else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) {
                bg = n;
            }
            start = semi + 1;
        }
    }
    return std::string(bold ? "bold " : "") + std::to_string(fg) + " " + std::to_string(bg);
}

// An eight-colour terminal shows the bright colours as bold: yellow (14) on
// blue is bold brown on blue, the status line white (bold grey) on green,
// dark grey (8) is bold black.
TEST(ConsolePresenter, EightColourTerminalShowsThePcColours) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxScene scene(80, 25, "linux");
    ASSERT_EQ(readFile(scene.marker()), "presented");
    ASSERT_EQ(scene.rowsOnceShown("TimeLeft: 42").size(), 25u);
    const std::string coloured = scene.tmux("capture-pane -p -e -t 0");
    EXPECT_EQ(coloursAt(coloured, "yellow on blue"), "bold 33 44") << coloured;
    EXPECT_EQ(coloursAt(coloured, "Sir Tester"), "bold 37 42") << coloured;
    EXPECT_EQ(coloursAt(coloured, "middle"), "bold 33 44") << coloured;
    EXPECT_EQ(coloursAt(coloured, "Court"), "bold 32 40") << coloured;
}

}  // namespace
}  // namespace ostlin::test
