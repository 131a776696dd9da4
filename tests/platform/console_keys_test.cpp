// The ncursesw console on a pseudo-terminal named by OSTLIN_CONSOLE: what the
// terminal's keys become, the glyphs it is sent, and a clean stop.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/local_console.h"
#include "platform/video_memory.h"

namespace ostlin::test {
namespace {

class PtyConsole : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256];
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, &size), 0);
        name_ = name;
        fcntl(master_, F_SETFL, O_NONBLOCK);
        setenv("OSTLIN_CONSOLE", name, 1);
        const char* term = std::getenv("TERM");
        savedTerm_ = term == nullptr ? "" : term;
        setenv("TERM", "xterm-256color", 1);
        console_ = makeLocalConsole();
        unsetenv("OSTLIN_CONSOLE");
        if (savedTerm_.empty()) {
            unsetenv("TERM");
        } else {
            setenv("TERM", savedTerm_.c_str(), 1);
        }
        drain();
    }
    void TearDown() override {
        console_.reset();
        close(slave_);
        close(master_);
    }
    // What the console has written to the terminal since the last call.
    std::string drain() {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }
    // Types bytes at the terminal and returns the keys the console reads.
    std::vector<std::string> type(const std::string& bytes) {
        EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        pollfd fd{console_->pollFd(), POLLIN, 0};
        EXPECT_EQ(poll(&fd, 1, 5000), 1);
        usleep(50'000);  // let an escape sequence arrive whole
        std::vector<std::string> keys;
        while (console_->keyWaiting()) keys.push_back(console_->readKey());
        return keys;
    }

    std::string savedTerm_;
    std::string name_;
    int master_ = -1;
    int slave_ = -1;
    std::unique_ptr<Console> console_;
};

TEST_F(PtyConsole, IsARealConsoleOnTheNamedTerminal) {
    EXPECT_EQ(dynamic_cast<HeadlessConsole*>(console_.get()), nullptr);
    EXPECT_GE(console_->pollFd(), 0);
}

TEST_F(PtyConsole, ANamedTerminalServesEvenWithTheCallerOnStdio) {
    console_.reset();
    drain();
    setenv("OSTLIN_CONSOLE", name_.c_str(), 1);
    setenv("OSTLIN_COM1", "stdio,raw", 1);
    console_ = makeLocalConsole();
    unsetenv("OSTLIN_COM1");
    unsetenv("OSTLIN_CONSOLE");
    EXPECT_EQ(dynamic_cast<HeadlessConsole*>(console_.get()), nullptr);
}

TEST_F(PtyConsole, KeysBecomeBytesOrZeroAndAScanCode) {
    struct Case {
        std::string typed;
        std::vector<std::string> keys;
    };
    const std::string zero(1, '\0');
    for (const Case& c : {Case{"a", {"a"}}, Case{"\r", {"\r"}}, Case{"\x7f", {"\b"}}, Case{"\x1bOP", {zero + ";"}},
                          Case{"\x1bOQ", {zero + "<"}}, Case{"\x1bOR", {zero + "="}}, Case{"\x1bOS", {zero + ">"}},
                          Case{"\x1bOA", {zero + "H"}}, Case{"\x1bOB", {zero + "P"}}, Case{"\xc3\xa9", {"\x82"}},
                          Case{"xy", {"x", "y"}}}) {
        EXPECT_EQ(type(c.typed), c.keys) << c.typed;
    }
}

TEST_F(PtyConsole, SendsGlyphsAndOnlyWhatChanged) {
    VideoMemory video;
    video.putText(1, 1, "\x03\xdb", 0x1E);
    console_->present(video);
    const std::string first = drain();
    EXPECT_NE(first.find("\u2665\u2588"), std::string::npos);
    console_->present(video);
    EXPECT_EQ(drain(), "");
    video.putText(25, 80, "Z", 7);
    console_->present(video);
    const std::string second = drain();
    EXPECT_NE(second.find('Z'), std::string::npos);
    EXPECT_EQ(second.find("\u2665"), std::string::npos);
}

TEST_F(PtyConsole, ShowsTheCursorOnlyWhenAsked) {
    VideoMemory video;
    video.cursor = HardwareCursor{3, 4, true};
    console_->present(video);
    const std::string shown = drain();
    EXPECT_NE(shown.find("\x1b[3;4H"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
    video.cursor.visible = false;
    console_->present(video);
    EXPECT_NE(drain().find("\x1b[?25l"), std::string::npos);
}

TEST_F(PtyConsole, LeavesTheTerminalCleanAtTheEnd) {
    console_.reset();
    const std::string out = drain();
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << out;  // back from the alternate screen
}

TEST(LocalConsole, HeadlessWhenAskedOrWhenTheCallerIsOnStdio) {
    setenv("OSTLIN_CONSOLE", "none", 1);
    EXPECT_NE(dynamic_cast<HeadlessConsole*>(makeLocalConsole().get()), nullptr);
    unsetenv("OSTLIN_CONSOLE");
    setenv("OSTLIN_COM2", "stdio", 1);
    EXPECT_NE(dynamic_cast<HeadlessConsole*>(makeLocalConsole().get()), nullptr);
    unsetenv("OSTLIN_COM2");
    setenv("OSTLIN_CONSOLE", "/nonexistent/tty", 1);
    EXPECT_NE(dynamic_cast<HeadlessConsole*>(makeLocalConsole().get()), nullptr);
    unsetenv("OSTLIN_CONSOLE");
}

}  // namespace
}  // namespace ostlin::test
