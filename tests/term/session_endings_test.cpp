// The built door against what a BBS meets every week: the service stopped
// under a session, a caller who stops reading, a key pressed at the console
// while the door pauses.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/host_fixture.h"
#include "support/lock_holder.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/pty_endpoints.h"

namespace ostlin::test {
namespace {

const std::string kAnsiKept = kAnsiProbe + "\x1b[1;24r\x1b[?6h";
const std::string kTitlePrompt = "What is your wish, ";
const std::string kBoardPrompt = "ontinue";
const std::string kCarrierLost = "Carrier Lost!!, Terminating...";

void expectCleanExit(ChildProcess& door, int timeoutSeconds = 60) {
    const RunResult run = door.wait(timeoutSeconds);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
}

// Reads until `prompt` has come and the door has gone quiet.
void readPrompt(int fd, const std::string& prompt, std::string& got) {
    std::string fresh;
    EXPECT_TRUE(readUntil(fd, prompt, fresh)) << prompt << " not in: " << fresh;
    got += fresh + readUntilQuiet(fd);
}

void answerProbeAndReachTitle(int fd, std::string& got, int answerFd = -1) {
    EXPECT_TRUE(answerProbe(fd, got, answerFd)) << got;
    readPrompt(fd, kTitlePrompt, got);
}

void expectCarrierLostAndWrittenBack(const TestHost& host, const std::string& what) {
    const std::string log = pathExists(host.paths().errorLog) ? readFile(host.paths().errorLog) : "";
    EXPECT_NE(log.find(kCarrierLost), std::string::npos) << what << ": " << log;
    // Neither guard spoke: the line was lost, the caller was not idle.
    EXPECT_EQ(log.find("Terminating ..."), std::string::npos) << what << ": " << log;
    EXPECT_TRUE(host.playerWrittenBack()) << what;
    EXPECT_TRUE(host.dropFileWrittenBack()) << what;
}

const std::pair<int, const char*> kStopSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};

TEST(SessionEndings, StopSignalOnASocketCallerEndsLikeALostCarrier) {
    for (const auto& [signal, name] : kStopSignals) {
        TestHost host(kThorne);
        host.ageHostFiles();
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ChildProcess door = startDoor(host, {"OSTLIN_COM1=fd:3"}, {{fds[0], 3}});
        ::close(fds[0]);
        std::string got;
        answerProbeAndReachTitle(fds[1], got);
        ::kill(door.pid(), signal);
        expectCleanExit(door);
        expectCarrierLostAndWrittenBack(host, name);
        ::close(fds[1]);
    }
}

// A caller on stdio gets the terminal back as it was, blocking and cooked.
TEST(SessionEndings, StopSignalOnStdioUnderAPtyPutsTheTerminalBack) {
    for (const auto& [signal, name] : kStopSignals) {
        TestHost host(kThorne);
        host.ageHostFiles();
        PtyLine line;
        const int flagsBefore = fcntl(line.slave, F_GETFL);
        ChildProcess door = startDoor(host, {"OSTLIN_COM1=stdio"}, {{line.slave, 0}, {line.slave, 1}});
        std::string got;
        answerProbeAndReachTitle(line.master, got);
        termios during{};
        tcgetattr(line.slave, &during);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << name;
        ::kill(door.pid(), signal);
        expectCleanExit(door);
        termios after{};
        tcgetattr(line.slave, &after);
        EXPECT_EQ(std::memcmp(&after, &line.before, sizeof after), 0) << name;
        EXPECT_EQ(fcntl(line.slave, F_GETFL), flagsBefore) << name;
        expectCarrierLostAndWrittenBack(host, name);
    }
}

// A board far larger than the line's buffers, and a caller whose socket takes
// as little as it can, so the door's output stalls as soon as the caller
// stops reading.
struct StallingCaller {
    StallingCaller() {
        host.ageHostFiles();
        std::string board;
        for (int i = 0; i < 15; ++i) board += std::string(20'000, 'a' + i) + "\r\n";
        writeFile(host.courtFile("TALK.DAT"), board);
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair failed");
        const int small = 1;
        setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        door.emplace(startDoor(host, {"OSTLIN_COM1=fd:3"}, {{fds[0], 3}}));
        ::close(fds[0]);
    }
    ~StallingCaller() {
        if (fds[1] >= 0) ::close(fds[1]);
    }
    // Into the court, to the inn, to the board: then the caller reads no more.
    void askForTheBoardAndStopReading() {
        answerProbeAndReachTitle(fds[1], got);
        for (const char* key : {"E", "I"}) {
            writeBytes(fds[1], key);
            readPrompt(fds[1], kTitlePrompt, got);
        }
        writeBytes(fds[1], "C");
    }
    TestHost host{kThorne};
    int fds[2] = {-1, -1};
    std::optional<ChildProcess> door;
    std::string got;
};

TEST(SessionEndings, ACallerWhoStopsReadingIsALostCarrierAfterTwoMinutes) {
    StallingCaller caller;
    caller.askForTheBoardAndStopReading();
    expectCleanExit(*caller.door, 200);
    expectCarrierLostAndWrittenBack(caller.host, "stalled for good");
}

TEST(SessionEndings, AHangUpDuringAStallIsALostCarrier) {
    StallingCaller caller;
    caller.askForTheBoardAndStopReading();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::close(caller.fds[1]);
    caller.fds[1] = -1;
    expectCleanExit(*caller.door);
    expectCarrierLostAndWrittenBack(caller.host, "hung up during the stall");
}

// The keyboard time-out counts from the moment the caller has the whole
// screen: 100 s of stall and 85 s of idleness after it are no time-out.
TEST(SessionEndings, AStallThatEndsIsNotIdleTime) {
    StallingCaller caller;
    caller.askForTheBoardAndStopReading();
    std::this_thread::sleep_for(std::chrono::seconds(100));
    std::string rest;
    readPrompt(caller.fds[1], kBoardPrompt, rest);
    std::this_thread::sleep_for(std::chrono::seconds(85));
    EXPECT_FALSE(pathExists(caller.host.paths().errorLog)) << readFile(caller.host.paths().errorLog);
    writeBytes(caller.fds[1], "C");
    readPrompt(caller.fds[1], kTitlePrompt, rest);
    ::close(caller.fds[1]);
    caller.fds[1] = -1;
    expectCleanExit(*caller.door);
    expectCarrierLostAndWrittenBack(caller.host, "read again after the stall");
}

// A key pressed at the console during the banner's pause ends that pause;
// it does not cut the ANSI probe short, and it is thrown away as type-ahead
// at the first prompt.
TEST(SessionEndings, AConsoleKeyAtTheBannerKeepsAnAnsiCallersAnsi) {
    TestHost host(kThorne);
    ConsolePty console;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ChildProcess door =
        startDoor(host, {"OSTLIN_COM1=fd:3", "OSTLIN_CONSOLE=" + console.path, "TERM=xterm"}, {{fds[0], 3}});
    ::close(fds[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    writeBytes(console.master, "x");
    std::string got;
    answerProbeAndReachTitle(fds[1], got);
    EXPECT_TRUE(got.starts_with(kAnsiKept)) << got;
    writeBytes(fds[1], "Q");
    readToEnd(fds[1]);
    expectCleanExit(door);
    ::close(fds[1]);
}

// A key pressed during the retries for a refused drop file ends one wait;
// the retries go on until the other program lets go.
TEST(SessionEndings, AConsoleKeyDuringFileRetriesKeepsTheRetries) {
    TestHost host(kThorne);
    ConsolePty console;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const LockHolder holder(host.paths().dropFile, 3500);
    ChildProcess door =
        startDoor(host, {"OSTLIN_COM1=fd:3", "OSTLIN_CONSOLE=" + console.path, "TERM=xterm"}, {{fds[0], 3}});
    ::close(fds[0]);
    // The banner's second, then the first retry's wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    writeBytes(console.master, "x");
    std::string got;
    answerProbeAndReachTitle(fds[1], got);
    EXPECT_FALSE(pathExists(host.paths().errorLog)) << readFile(host.paths().errorLog);
    writeBytes(fds[1], "Q");
    readToEnd(fds[1]);
    expectCleanExit(door);
    ::close(fds[1]);
}

}  // namespace
}  // namespace ostlin::test
