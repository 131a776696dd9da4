// The served console on a real socket in this process: a watcher that stops
// reading costs the door nothing and is brought back by a whole screen, a
// malformed frame closes that watcher only, and a live socket is never taken.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "watch/console_client.h"
#include "watch/console_server.h"

namespace ostlin::test {
namespace {

class ServedScreen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start(dir / "CONSOLE.1", video)); }

    // A watcher, served until the door counts it.
    void attach(ConsoleConnection& connection) {
        std::string why;
        ASSERT_EQ(connection.connect(dir / "CONSOLE.1", why), ConsoleConnection::Outcome::Connected) << why;
        connection.send(FrameType::Hello, encodeHello(HelloPurpose::Watch));
        const std::size_t before = server.watchers();
        for (int i = 0; i < 1000 && server.watchers() == before; ++i) {
            connection.receive(1);
            server.service(keys);
        }
        ASSERT_EQ(server.watchers(), before + 1);
    }

    // Reads and applies frames until the watcher's copy equals the door's
    // screen; the number of whole screens it was sent.
    int catchUp(ConsoleConnection& connection, VideoMemory& copy) {
        int screens = 0;
        for (int i = 0; i < 2000; ++i) {
            server.service(keys);
            if (!connection.receive(5)) break;
            while (const auto frame = connection.next()) {
                if (frame->type == FrameType::Screen) {
                    ++screens;
                    EXPECT_TRUE(decodeScreen(frame->body, copy));
                } else {
                    EXPECT_EQ(frame->type, FrameType::Changes);
                    EXPECT_TRUE(applyChanges(frame->body, copy));
                }
            }
            if (copy == video && copy.cursor == video.cursor && screens > 0) break;
        }
        return screens;
    }

    TempDir dir;
    VideoMemory video;
    ConsoleServer server;
    std::deque<std::string> keys;
};

TEST_F(ServedScreen, AWatcherThatStopsReadingIsSentAWholeScreenWhenItCatchesUp) {
    ConsoleConnection slow;
    attach(slow);
    // Far more than a socket holds: every present changes the whole screen.
    for (int n = 0; n < 3000; ++n) {
        for (int row = 1; row <= 25; ++row) {
            video.putText(row, 1, std::string(80, static_cast<char>('A' + (n + row) % 26)), static_cast<std::uint8_t>(n));
        }
        video.cursor = HardwareCursor{1 + n % 25, 1 + n % 80, n % 2 == 0};
        server.present(video);
        server.service(keys);
    }
    EXPECT_EQ(server.watchers(), 1u);
    VideoMemory copy;
    EXPECT_GE(catchUp(slow, copy), 2) << "the attach screen and the one after the dropped output";
    EXPECT_EQ(copy, video);
    EXPECT_EQ(copy.cursor, video.cursor);
}

TEST_F(ServedScreen, KeysJoinTheQueueAndAMalformedFrameClosesThatWatcherOnly) {
    ConsoleConnection good;
    ConsoleConnection bad;
    attach(good);
    attach(bad);
    good.send(FrameType::Key, "a");
    good.send(FrameType::Key, std::string("\0;", 2));  // F1
    for (const std::string& wrong : {std::string("abc"), std::string("\x01;", 2), std::string()}) {
        bad.send(FrameType::Key, wrong);
    }
    for (int i = 0; i < 1000 && (keys.size() < 2 || server.watchers() > 1); ++i) {
        good.receive(1);
        server.service(keys);
    }
    EXPECT_EQ(keys, (std::deque<std::string>{"a", std::string("\0;", 2)}));
    EXPECT_EQ(server.watchers(), 1u);
    video.putText(3, 3, "still watched", 0x1F);
    server.present(video);
    VideoMemory copy;
    catchUp(good, copy);
    EXPECT_EQ(copy, video);
}

TEST_F(ServedScreen, ALiveSocketIsNeverTakenOver) {
    ConsoleServer second;
    EXPECT_FALSE(second.start(dir / "CONSOLE.1", video));
    ConsoleConnection watcher;
    attach(watcher);
}

// True when a server answers at the path.
bool answers(const std::string& path) {
    ConsoleConnection connection;
    std::string why;
    return connection.connect(path, why) == ConsoleConnection::Outcome::Connected;
}

// A door removes at its end only the socket it made: one that has since
// taken the name (after the name was removed under it) stays.
TEST(ConsoleSocketName, ADoorsEndLeavesASocketItDidNotMake) {
    TempDir dir;
    const std::string path = dir / "CONSOLE.1";
    VideoMemory video;
    std::optional<ConsoleServer> first(std::in_place);
    ASSERT_TRUE(first->start(path, video));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ConsoleServer second;
    ASSERT_TRUE(second.start(path, video));
    first.reset();
    EXPECT_TRUE(answers(path));
}

// A lock on the directory, which anyone who may read it can hold, stops
// nothing: the node's own lock keeps two doors off one name.
TEST(ConsoleSocketName, ADirectoryHeldLockedStillServesTheConsole) {
    TempDir dir;
    VideoMemory video;
    const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ConsoleServer served;
    EXPECT_TRUE(served.start(dir / "CONSOLE.1", video));
    EXPECT_TRUE(answers(dir / "CONSOLE.1"));
    ::close(held);
}

}  // namespace
}  // namespace ostlin::test
