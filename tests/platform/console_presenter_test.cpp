// The local console in a real terminal: a child run of this test binary
// draws a scene through the ncursesw console inside tmux, and the pane must
// show what the cell buffer holds, glyphs and status line included.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "session/basic_text.h"
#include "door/session_guards.h"
#include "platform/local_console.h"
#include "platform/posix_platform.h"
#include "support/child_role.h"
#include "support/simulated_platform.h"
#include "support/temp_dir.h"
#include "term/colour_text.h"
#include "term/local_writer.h"

namespace ostlin::test {
namespace {

constexpr const char* kMarkerVariable = "OSTLIN_CONSOLE_MARKER";

void drawScene(Session& s) {
    s.ctx.local = 1;
    s.ctx.ansi = 1;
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

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// A row of the cell buffer as the terminal should show it, trailing blanks off.
std::string shownRow(const VideoMemory& video, int row) {
    std::string text;
    for (int column = 1; column <= VideoMemory::kColumns; ++column) text += utf8(cp437Glyph(video.at(row, column).ch));
    return rtrim(text);
}

std::string command(const std::string& line) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    return out;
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

// The child started by the test below: draws the scene on the terminal it
// runs in, then waits for one key and writes it to the marker file.
int drawSceneUntilAKey() {
    const char* marker = std::getenv(kMarkerVariable);
    if (marker == nullptr) return 2;
    PosixPlatform platform(makeLocalConsole(), std::make_unique<SimSerial>());
    Session s(platform);
    drawScene(s);
    platform.waitForInput(std::chrono::milliseconds(0));
    writeFile(marker, "presented");
    platform.pause(30);
    writeFile(marker, "key:" + platform.console().readKey());
    return 0;
}

const bool kSceneRole = registerChildRole("console-scene", drawSceneUntilAKey);

TEST(ConsolePresenter, TmuxPaneShowsTheCellBuffer) {
    if (command("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const std::string marker = dir / "marker";
    const std::string socket = "ostlin-test-" + std::to_string(getpid());
    const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
    const std::string child = "env TERM=tmux-256color LANG=C.UTF-8 " + std::string(kMarkerVariable) + "=" + marker +
                              " " + childRoleSetting("console-scene") + " " + testBinaryPath();
    command(tmux + "new-session -d -x 80 -y 25 '" + child + "' 2>&1");
    for (int i = 0; i < 200 && readFile(marker).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(readFile(marker), "presented");
    // tmux shows what the child wrote once it has read it from its pty, which
    // on a busy machine can be a moment after the child is done.
    std::string pane = command(tmux + "capture-pane -p -t 0");
    for (int i = 0; i < 200 && pane.find("TimeLeft: 42") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pane = command(tmux + "capture-pane -p -t 0");
    }
    const std::string coloured = command(tmux + "capture-pane -p -e -t 0");
    command(tmux + "send-keys -t 0 q");
    for (int i = 0; i < 200 && readFile(marker) == "presented"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(readFile(marker), "key:q");
    command(tmux + "kill-server 2>/dev/null");

    SimPlatform expected;
    Session s(expected);
    drawScene(s);
    std::vector<std::string> rows;
    for (std::size_t start = 0, end; (end = pane.find('\n', start)) != std::string::npos; start = end + 1) {
        rows.push_back(rtrim(pane.substr(start, end - start)));
    }
    ASSERT_EQ(rows.size(), 25u) << pane;
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], shownRow(expected.video(), row)) << "row " << row;
    }
    EXPECT_NE(rows[0].find("Court \u2665\u2588\u2591\u2554\u2550\u2557"), std::string::npos);
    EXPECT_NE(rows[24].find("TimeLeft: 42"), std::string::npos);
    // The status line is white on green: the pane's colour codes say so.
    EXPECT_NE(coloured.find("42m"), std::string::npos) << coloured;
}

}  // namespace
}  // namespace ostlin::test
