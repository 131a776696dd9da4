// ostlin-host watch and who against the built door with a caller on a
// socket and no local console: the watcher's pane in tmux is the session's
// screen, its keys are local keys, and nobody but the door's user gets in.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include "session/basic_text.h"
#include "support/console_watch.h"
#include "support/court_fixture.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/terminal_pane.h"
#include "watch/console_address.h"
#include "watch/console_client.h"

namespace ostlin::test {
namespace {

int minutesOnStatusLine(const VideoMemory& screen) {
    const std::string row = screen.rowText(25);
    const std::size_t at = row.find("TimeLeft:");
    return at == std::string::npos ? -1 : std::stoi(row.substr(at + 9));
}

TEST(HostWatch, TheWatcherShowsAndSteersAHeadlessNode) {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    const SampleHostPaths paths = remoteHost(dir.path());
    RunningDoor door(paths);
    ASSERT_TRUE(door.started) << door.caller.received();
    DoorCaller& caller = door.caller;
    const std::string socket = door.socket;
    EXPECT_EQ(std::filesystem::status(socket).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    TmuxPane first(watchCommand(dir.path(), 1), 80, 25);
    TmuxPane second(watchCommand(dir.path(), 1), 80, 25);
    EXPECT_EQ(paneDiffers(first, socket), "") << "title";
    // Several screens, each shown on both watchers.
    for (const char* key : {"e", "M", "Q"}) {
        caller.send(key);
        ASSERT_TRUE(caller.expect(kWish)) << key;
        EXPECT_EQ(paneDiffers(first, socket), "") << key;
        EXPECT_EQ(paneDiffers(second, socket), "") << key;
    }

    // A letter typed in the watcher answers the court's menu.
    caller.awaitKeyWait();
    first.sendKeys("T");
    ASSERT_TRUE(caller.expect(kWish));
    EXPECT_NE(plainText(caller.lastStretch()).find("praying at the alter"), std::string::npos) << plainText(caller.lastStretch());
    EXPECT_EQ(paneDiffers(first, socket), "");

    // F1 in the watcher adds five minutes (less any minute the clock took).
    const auto before = sessionScreen(socket);
    ASSERT_TRUE(before.has_value());
    const int minutes = minutesOnStatusLine(*before);
    caller.awaitKeyWait();
    first.sendKeys("F1");
    int raised = minutes;
    for (int i = 0; i < 100 && raised <= minutes; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        raised = minutesOnStatusLine(*sessionScreen(socket));
    }
    EXPECT_GE(raised, minutes + 4);
    EXPECT_TRUE(first.waitFor("TimeLeft: " + std::to_string(raised)));

    // Ctrl-] detaches; the caller plays on, the other watcher still sees it.
    first.sendKeys("C-]");
    EXPECT_TRUE(first.waitFor("detached from node 1; the session goes on"));
    caller.send("Q");
    ASSERT_TRUE(caller.expect(kWish));
    EXPECT_EQ(paneDiffers(second, socket), "");
    caller.send("Q");
    ASSERT_TRUE(caller.expect("Returning to LORD..."));
    ASSERT_TRUE(caller.exitedCleanly());
    EXPECT_TRUE(second.waitFor("the session on node 1 has ended"));

    // The time the watcher gave is in the drop file, and the socket is gone.
    const std::string drop = readFile(paths.dropFile);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = drop.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(drop.substr(start, end - start));
    }
    ASSERT_GE(lines.size(), 5u) << drop;
    EXPECT_GE(std::stoi(lines[4]), minutes + 3) << drop;
    EXPECT_TRUE(consoleSocketsOf(paths.courtDir).empty());
}

TEST(HostWatch, WhoListsTheRunningNodesWithTheirPlayers) {
    TempDir dir;
    remoteHost(dir.path(), 1, kThorne);
    const SampleHostPaths node2 = remoteHost(dir.path(), 2, kSelene);
    SampleHostPaths node1 = node2;
    node1.commandLine = "/CP" + node2.courtDir + " /N1";
    RunningDoor first(node1);
    RunningDoor second(node2, 2);
    // The minutes left may already have dropped by one when a wall-clock
    // minute passes between the start and the look.
    ASSERT_TRUE(first.started && second.started);
    for (const std::string& where : {dir.path(), node2.courtDir, node2.lordDir}) {
        const RunResult who = runOstlinHost({"who", where});
        EXPECT_EQ(who.exitStatus, 0) << who.output;
        EXPECT_TRUE(std::regex_search(who.output, std::regex("\n1 +Thorne +(59|60) .* fd:3\n"))) << who.output;
        EXPECT_TRUE(std::regex_search(who.output, std::regex("\n2 +Selene +(59|60) .* fd:3\n"))) << who.output;
    }
    TempDir empty;
    EXPECT_EQ(runOstlinHost({"who", empty.path()}).exitStatus, 1);
    // watch wants a terminal; the test's standard input is none.
    const RunResult watch = runOstlinHost({"watch", dir.path(), "1"});
    EXPECT_EQ(watch.exitStatus, 2) << watch.output;
}

TEST(HostWatch, AKilledDoorsSocketIsTakenByTheNextSessionOnTheNode) {
    TempDir dir;
    const SampleHostPaths paths = remoteHost(dir.path());
    std::string socket;
    {
        RunningDoor killed(paths);
        ASSERT_TRUE(killed.started);
        socket = killed.socket;
    }  // killed with SIGKILL: the socket stays behind
    ASSERT_TRUE(std::filesystem::is_socket(socket));
    EXPECT_EQ(runOstlinHost({"who", dir.path()}).exitStatus, 1) << "nothing answers on it";
    EXPECT_FALSE(sessionScreen(socket).has_value());

    RunningDoor next(paths);
    ASSERT_TRUE(next.started);
    std::optional<VideoMemory> screen;
    for (int i = 0; i < 100 && !screen; ++i) {
        screen = sessionScreen(socket);
        if (!screen) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(screen.has_value());
    EXPECT_NE(screen->rowText(25).find("TimeLeft:"), std::string::npos);
    EXPECT_EQ(runOstlinHost({"who", dir.path()}).exitStatus, 0);
}

TEST(HostWatch, AModuleDirectoryTooDeepForASocketAddressServesFromTheFallback) {
    const FallbackDirectories fallback({::geteuid()});
    TempDir dir;
    const std::string deep = dir.path() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    const SampleHostPaths paths = remoteHost(deep);
    RunningDoor door(paths);
    ASSERT_TRUE(door.started) << door.caller.received();
    const std::string socket = door.socket;
    EXPECT_EQ(socket.rfind("/tmp/ostlin-console-" + std::to_string(::geteuid()) + "/", 0), 0u) << socket;
    EXPECT_EQ(socket, consoleSocketPath(paths.courtDir, 1));
    const RunResult who = runOstlinHost({"who", paths.courtDir});
    EXPECT_TRUE(std::regex_search(who.output, std::regex("\n1 +Thorne +(59|60) "))) << who.output;
    door.caller.send("Q");
    ASSERT_TRUE(door.caller.expect("Returning to LORD..."));
    ASSERT_TRUE(door.caller.exitedCleanly());
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(HostWatch, ASecondDoorOnTheNodeLeavesTheFirstsConsole) {
    TempDir dir;
    const SampleHostPaths paths = remoteHost(dir.path());
    RunningDoor first(paths);
    ASSERT_TRUE(first.started);
    const std::string socket = first.socket;
    {
        RunningDoor second(paths);
        ASSERT_TRUE(second.started);
        second.caller.send("Q");
        ASSERT_TRUE(second.caller.expect("Returning to LORD..."));
        ASSERT_TRUE(second.caller.exitedCleanly());
    }
    const auto screen = sessionScreen(socket);
    ASSERT_TRUE(screen.has_value()) << "the first door's socket is gone";
    EXPECT_NE(screen->rowText(25).find("TimeLeft:"), std::string::npos);
    first.caller.send("Q");
    ASSERT_TRUE(first.caller.expect("Returning to LORD..."));
    ASSERT_TRUE(first.caller.exitedCleanly());
    EXPECT_FALSE(std::filesystem::exists(socket));
}

// nobody, through setpriv: refused by the socket's mode, and refused by the
// door's credential check when the mode is opened up.
TEST(HostWatch, AnotherUserIsRefused) {
    if (::geteuid() != 0 || command("command -v setpriv").empty()) GTEST_SKIP() << "needs root and setpriv";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const SampleHostPaths paths = remoteHost(dir.path());
    RunningDoor door(paths);
    ASSERT_TRUE(door.started);
    const std::string socket = door.socket;
    const ProgramCopy program(OSTLIN_HOST_BINARY);
    const std::vector<std::string> asNobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                               program.path()};
    for (const mode_t mode : {0600, 0666}) {
        ::chmod(socket.c_str(), mode);
        std::vector<std::string> watch = asNobody;
        watch.insert(watch.end(), {"watch", dir.path(), "1"});
        const RunResult refused = runBinary("/usr/bin/setpriv", watch, "/tmp");
        EXPECT_EQ(refused.exitStatus, 1) << refused.output;
        EXPECT_NE(refused.output.find("refused: only the door's own user and root may attach"), std::string::npos)
            << mode << ": " << refused.output;
        std::vector<std::string> who = asNobody;
        who.insert(who.end(), {"who", dir.path()});
        const RunResult listed = runBinary("/usr/bin/setpriv", who, "/tmp");
        EXPECT_NE(listed.output.find("another user's session"), std::string::npos) << mode << ": " << listed.output;
        EXPECT_EQ(listed.output.find("Thorne"), std::string::npos) << listed.output;
    }
    // The door goes on for its own caller.
    door.caller.send("e");
    EXPECT_TRUE(door.caller.expect(kWish));
}

// Both the real door and the planted sockets in fallback directories, so
// the door's own directory does not decide which is found first.
TEST(HostWatch, AnotherUsersPlantedSocketIsNotTrustedAndIsSentNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    const FallbackDirectories fallback({::geteuid(), PlantedSessions::kNobody});
    TempDir dir;
    const std::string deep = dir.path() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    const SampleHostPaths paths = remoteHost(deep);
    RunningDoor door(paths);
    ASSERT_TRUE(door.started) << door.caller.received();
    const std::string socket = door.socket;
    ASSERT_EQ(socket, consoleSocketPath(paths.courtDir, 1));
    PlantedSessions planted(paths.courtDir, {1, 2});
    ASSERT_TRUE(planted.listening());

    const RunResult who = runOstlinHost({"who", paths.courtDir});
    EXPECT_EQ(who.exitStatus, 0) << who.output;
    EXPECT_TRUE(std::regex_search(who.output, std::regex("\n1 +Thorne +(59|60) "))) << who.output;
    for (const char* node : {"1", "2"}) {
        EXPECT_TRUE(std::regex_search(who.output,
                                      std::regex("\n" + std::string(node) + " +\\(not trusted: served by uid 65534\\)\n")))
            << who.output;
    }
    EXPECT_EQ(who.output.find("Mallory"), std::string::npos) << who.output;

    const RunResult refused = runOstlinHost({"watch", paths.courtDir, "2"});
    EXPECT_EQ(refused.exitStatus, 1) << refused.output;
    EXPECT_NE(refused.output.find("node 2: not trusted: served by uid 65534; nothing was sent to it"), std::string::npos)
        << refused.output;
    if (haveTmux()) {
        TmuxPane pane(watchCommand(paths.courtDir, 1), 80, 25);
        EXPECT_EQ(paneDiffers(pane, socket), "");
        pane.sendKeys("C-]");
        EXPECT_TRUE(pane.waitFor("detached from node 1; the session goes on"));
    }
    EXPECT_EQ(planted.bytesReceived(), 0);
    door.caller.send("Q");
    ASSERT_TRUE(door.caller.expect("Returning to LORD..."));
    EXPECT_TRUE(door.caller.exitedCleanly());
}

// True once the door has closed its end (what it sent is read and dropped).
bool closedByDoor(int fd) {
    char buffer[65536];
    for (int i = 0; i < 100; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    }
    return false;
}

TEST(HostWatch, WatchersThatMisbehaveCannotHurtTheSession) {
    TempDir dir;
    const SampleHostPaths paths = remoteHost(dir.path());
    RunningDoor door(paths);
    ASSERT_TRUE(door.started);
    const std::string socket = door.socket;
    const std::string hello = encodeFrame(FrameType::Hello, encodeHello(HelloPurpose::Watch));

    // Gone halfway through a frame.
    ::close(rawWatcher(socket, hello.substr(0, 2)));
    // Closed by the door: garbage, an oversized frame, a key before the
    // hello, a key of three bytes, a flood of keys faster than anyone types.
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flood = hello;
    for (int i = 0; i < 4096; ++i) flood += encodeFrame(FrameType::Key, "{");
    std::vector<std::pair<std::string, int>> closing;
    for (const Case& c : {Case{"garbage", "GET / HTTP/1.0\r\n\r\n"}, Case{"oversized", std::string("\x05\xff\xff", 3)},
                          Case{"key before hello", encodeFrame(FrameType::Key, "Q")},
                          Case{"long key", hello + encodeFrame(FrameType::Key, "QQQ")}, Case{"flood", flood}}) {
        closing.emplace_back(c.what, rawWatcher(socket, c.bytes));
    }
    // Says hello and never reads again.
    const int stalled = rawWatcher(socket, hello);
    ConsoleConnection good;
    std::string why;
    ASSERT_EQ(good.connect(socket, why), ConsoleConnection::Outcome::Connected);
    good.send(FrameType::Hello, encodeHello(HelloPurpose::Watch));

    for (const auto& [what, fd] : closing) {
        EXPECT_TRUE(closedByDoor(fd)) << what;
        ::close(fd);
    }
    // The caller plays through several screens as if nobody were there.
    for (const char* key : {"e", "M", "Q", "T", "Q"}) {
        door.caller.send(key);
        ASSERT_TRUE(door.caller.expect(kWish)) << key;
    }
    // The watcher that behaved sees the session's screen.
    VideoMemory copy;
    const auto expected = sessionScreen(socket);
    ASSERT_TRUE(expected.has_value());
    for (int i = 0; i < 100 && !(copy == *expected); ++i) {
        ASSERT_TRUE(good.receive(100));
        while (const auto frame = good.next()) {
            ASSERT_TRUE(frame->type == FrameType::Screen ? decodeScreen(frame->body, copy)
                                                         : applyChanges(frame->body, copy));
        }
    }
    EXPECT_EQ(copy, *expected);
    ::close(stalled);
    door.caller.send("Q");
    ASSERT_TRUE(door.caller.expect("Returning to LORD..."));
    EXPECT_TRUE(door.caller.exitedCleanly());
}

}  // namespace
}  // namespace ostlin::test
