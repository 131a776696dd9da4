// The built door against what a BBS meets every week: the service stopped
// under a session, a caller who stops reading, a key pressed at the console
// while the door pauses.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/host_fixture.h"
#include "support/key_wait.h"
#include "support/lock_holder.h"
#include "support/run_binary.h"
#include "support/pty_endpoints.h"
#include "support/socket_door.h"
#include "support/temp_dir.h"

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

void answerProbeAndReachTitle(const ChildProcess& door, int fd, std::string& got, int answerFd = -1) {
    EXPECT_TRUE(answerProbe(fd, got, answerFd)) << got;
    EXPECT_TRUE(readPrompt(fd, door.pid(), kTitlePrompt, got)) << got;
}

void expectCarrierLostAndWrittenBack(const TestHost& host, const std::string& what) {
    EXPECT_EQ(lastLogged(host), kCarrierLost) << what;
    const std::string log = pathExists(host.paths().errorLog) ? readFile(host.paths().errorLog) : "";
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
        SocketDoor session(host);
        std::string got;
        answerProbeAndReachTitle(session.door, session.caller, got);
        ::kill(session.door.pid(), signal);
        expectCleanExit(session.door);
        expectCarrierLostAndWrittenBack(host, name);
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
        answerProbeAndReachTitle(door, line.master, got);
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

// The stall limit the tests give the door, so the rule runs in seconds.
constexpr int kStallSeconds = 3;
const std::string kShortStall = "OSTLIN_STALL_SECONDS=" + std::to_string(kStallSeconds);

// A board far larger than any line's buffers: 15 lines of 20,000 bytes.
void writeLongBoard(const TestHost& host) {
    std::string board;
    for (int i = 0; i < 15; ++i) board += std::string(20'000, 'a' + i) + "\r\n";
    writeFile(host.courtFile("TALK.DAT"), board);
}

// The lines a caller may sit on, and the caller's ends of each.
enum class Line { UnixSocket, TcpDescriptor, TcpListen, Pipes, Pty };

struct CallerEnds {
    CallerEnds() = default;
    CallerEnds(const CallerEnds&) = delete;
    CallerEnds& operator=(const CallerEnds&) = delete;
    ~CallerEnds() {
        for (int fd : {reads, types}) {
            if (fd >= 0) ::close(fd);
        }
    }
    int reads = -1;  // the door's output arrives here
    int types = -1;  // keys go from here (the same descriptor on a socket)
};

// Starts the door for `host` with its caller on `line`.
ChildProcess startOnLine(const TestHost& host, Line line, std::vector<std::string> environment, CallerEnds& caller) {
    switch (line) {
        case Line::UnixSocket:
        case Line::TcpDescriptor: {
            int fds[2];
            callerSocketPair(line == Line::UnixSocket ? CallerSocket::Local : CallerSocket::Tcp, fds);
            environment.push_back("OSTLIN_COM1=fd:3");
            ChildProcess door = startDoor(host, environment, {{fds[0], 3}});
            ::close(fds[0]);
            caller.reads = fds[1];
            return door;
        }
        case Line::TcpListen: {
            const int port = freeLoopbackPort();
            environment.push_back("OSTLIN_COM1=listen:127.0.0.1:" + std::to_string(port));
            ChildProcess door = startDoor(host, environment, {});
            caller.reads = connectLoopback(port);
            return door;
        }
        case Line::Pipes: {
            int toDoor[2], fromDoor[2];
            if (pipe(toDoor) != 0 || pipe(fromDoor) != 0) throw std::runtime_error("pipe failed");
            environment.push_back("OSTLIN_COM1=stdio");
            ChildProcess door = startDoor(host, environment, {{toDoor[0], 0}, {fromDoor[1], 1}});
            ::close(toDoor[0]);
            ::close(fromDoor[1]);
            caller.reads = fromDoor[0];
            caller.types = toDoor[1];
            return door;
        }
        case Line::Pty: {
            int master = -1, slave = -1;
            if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
            environment.push_back("OSTLIN_COM1=stdio");
            ChildProcess door = startDoor(host, environment, {{slave, 0}, {slave, 1}});
            ::close(slave);
            caller.reads = master;
            return door;
        }
    }
    throw std::logic_error("no such line");
}

int typingEnd(const CallerEnds& caller) { return caller.types >= 0 ? caller.types : caller.reads; }

// Answers the probe and goes into the court, to the inn and to the board:
// the door then has far more to send than the line holds.
void askForTheBoard(const ChildProcess& door, const CallerEnds& caller, std::string& got) {
    answerProbeAndReachTitle(door, caller.reads, got, typingEnd(caller));
    for (const char* key : {"E", "I"}) {
        writeBytes(typingEnd(caller), key);
        EXPECT_TRUE(readPrompt(caller.reads, door.pid(), kTitlePrompt, got)) << got;
    }
    writeBytes(typingEnd(caller), "C");
}

// A key, or nothing once the door has gone.
void typeIfThere(int fd, char key) {
    if (::send(fd, &key, 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno == ENOTSOCK) (void)!::write(fd, &key, 1);
}

const char* lineName(Line line) {
    switch (line) {
        case Line::UnixSocket: return "unix socket on fd:";
        case Line::TcpDescriptor: return "TCP on fd:";
        case Line::TcpListen: return "TCP on listen:";
        case Line::Pipes: return "pipes on stdio";
        case Line::Pty: return "pty on stdio";
    }
    return "?";
}

// A caller who stops reading while keys keep coming: the socket goes on
// taking the door's screens into its queue, but none of it reaches the
// caller, so the carrier counts as lost once the limit passes, and not
// before.
TEST(SessionEndings, ACallerWhoStopsReadingIsALostCarrierAfterTheLimit) {
    for (Line line : {Line::TcpListen, Line::TcpDescriptor, Line::UnixSocket}) {
        TestHost host(kThorne);
        host.ageHostFiles();
        writeLongBoard(host);
        CallerEnds caller;
        ChildProcess door = startOnLine(host, line, {kShortStall}, caller);
        ASSERT_GE(caller.reads, 0) << lineName(line);
        std::string got;
        askForTheBoard(door, caller, got);
        const long long stoppedReading = monotonicMs();
        const RunResult run = door.wait(60, [&] {
            typeIfThere(caller.reads, 'x');
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
        EXPECT_TRUE(run.exited && run.exitStatus == 0) << lineName(line);
        EXPECT_GE(monotonicMs() - stoppedReading, kStallSeconds * 1000LL) << lineName(line);
        expectCarrierLostAndWrittenBack(host, lineName(line));
    }
}

TEST(SessionEndings, AHangUpDuringAStallIsALostCarrier) {
    TestHost host(kThorne);
    host.ageHostFiles();
    writeLongBoard(host);
    CallerEnds caller;
    ChildProcess door = startOnLine(host, Line::UnixSocket, {"OSTLIN_STALL_SECONDS=600"}, caller);
    std::string got;
    askForTheBoard(door, caller, got);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ::close(caller.reads);
    caller.reads = -1;
    expectCleanExit(door);
    expectCarrierLostAndWrittenBack(host, "hung up during the stall");
}

// Reads `seconds` long at one byte every `gapMs`.
void readSlowly(int fd, int seconds, int gapMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        char byte;
        ASSERT_EQ(::read(fd, &byte, 1), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
}

// A live caller is never cut off, however slowly it reads: a pipe read at
// 300 baud behind the long board (the pipe frees room a page at a time, 136 s
// a page at that pace), and a pty read a byte every two seconds. Each reads
// for several stall limits, then takes the rest and quits.
TEST(SessionEndings, ASlowReaderIsNotCutOff) {
    struct Case {
        Line line;
        bool longBoard;  // a pty shows its reader's progress only as room in
                         // its buffer, which a byte every 2 s never frees
        int gapMs;
    };
    for (const Case c : {Case{Line::Pipes, true, 33}, Case{Line::Pty, false, 2000}}) {
        TestHost host(kThorne);
        host.ageHostFiles();
        if (c.longBoard) writeLongBoard(host);
        CallerEnds caller;
        ChildProcess door = startOnLine(host, c.line, {kShortStall}, caller);
        std::string got;
        askForTheBoard(door, caller, got);
        readSlowly(caller.reads, 4 * kStallSeconds, c.gapMs);
        const std::pair<std::string, const char*> steps[] = {{kBoardPrompt, "C"}, {kTitlePrompt, "Q"}, {kTitlePrompt, "Q"}};
        for (const auto& [prompt, key] : steps) {
            EXPECT_TRUE(readPrompt(caller.reads, door.pid(), prompt, got)) << lineName(c.line) << ": " << got;
            writeBytes(typingEnd(caller), key);
        }
        const std::string quit = readToEnd(caller.reads, 10'000);
        EXPECT_NE(quit.find("Returning to LORD..."), std::string::npos) << lineName(c.line) << ": " << quit;
        expectCleanExit(door);
        EXPECT_FALSE(pathExists(host.paths().errorLog)) << lineName(c.line) << ": " << readFile(host.paths().errorLog);
        EXPECT_TRUE(host.playerWrittenBack()) << lineName(c.line);
    }
}

// A caller across the internet (segments of 1460 bytes, a 4 KB receive
// buffer) on listen: who reads at 300 baud behind the long board: its
// window closes, and its system then shows its reading only a whole receive
// buffer at a time, which takes longer than the limit. Scaled to the tests'
// limit (300 baud at 120 s is 1200 bytes a second at 3 s), it reads for four
// limits, then takes the rest and quits.
TEST(SessionEndings, ASlowTcpReaderAcrossTheInternetIsNotCutOff) {
    TestHost host(kThorne);
    host.ageHostFiles();
    writeLongBoard(host);
    const int port = freeLoopbackPort();
    ChildProcess door = startDoor(host, {kShortStall, "OSTLIN_COM1=listen:127.0.0.1:" + std::to_string(port)}, {});
    CallerEnds caller;
    caller.reads = connectLoopback(port, 20'000, TcpCaller::Internet);
    ASSERT_GE(caller.reads, 0);
    std::string got;
    askForTheBoard(door, caller, got);
    constexpr int kBytesPerTenth = 30 * 120 / kStallSeconds / 10;
    const auto started = std::chrono::steady_clock::now();
    for (int tenth = 1; tenth <= 40 * kStallSeconds; ++tenth) {
        char buffer[kBytesPerTenth];
        ASSERT_GT(::read(caller.reads, buffer, sizeof buffer), 0);
        std::this_thread::sleep_until(started + std::chrono::milliseconds(100 * tenth));
    }
    const std::pair<std::string, const char*> steps[] = {{kBoardPrompt, "C"}, {kTitlePrompt, "Q"}, {kTitlePrompt, "Q"}};
    for (const auto& [prompt, key] : steps) {
        EXPECT_TRUE(readPrompt(caller.reads, door.pid(), prompt, got)) << got;
        writeBytes(caller.reads, key);
    }
    const std::string quit = readToEnd(caller.reads, 10'000);
    EXPECT_NE(quit.find("Returning to LORD..."), std::string::npos) << quit;
    expectCleanExit(door);
    EXPECT_FALSE(pathExists(host.paths().errorLog)) << readFile(host.paths().errorLog);
    EXPECT_TRUE(host.playerWrittenBack());
}

// A key pressed at the console during the banner's pause ends that pause;
// it does not cut the ANSI probe short, and it is thrown away as type-ahead
// at the first prompt.
TEST(SessionEndings, AConsoleKeyAtTheBannerKeepsAnAnsiCallersAnsi) {
    TestHost host(kThorne);
    ConsolePty console;
    SocketDoor session(host, {"OSTLIN_CONSOLE=" + console.path, "TERM=xterm"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    writeBytes(console.master, "x");
    std::string got;
    answerProbeAndReachTitle(session.door, session.caller, got);
    EXPECT_TRUE(got.starts_with(kAnsiKept)) << got;
    writeBytes(session.caller, "Q");
    readToEnd(session.caller);
    expectCleanExit(session.door);
}

// A key pressed during the retries for a refused drop file ends one wait;
// the retries go on until the other program lets go.
TEST(SessionEndings, AConsoleKeyDuringFileRetriesKeepsTheRetries) {
    TestHost host(kThorne);
    ConsolePty console;
    const LockHolder holder(host.paths().dropFile, 3500);
    SocketDoor session(host, {"OSTLIN_CONSOLE=" + console.path, "TERM=xterm"});
    // The banner's second, then the first retry's wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    writeBytes(console.master, "x");
    std::string got;
    answerProbeAndReachTitle(session.door, session.caller, got);
    EXPECT_FALSE(pathExists(host.paths().errorLog)) << readFile(host.paths().errorLog);
    writeBytes(session.caller, "Q");
    readToEnd(session.caller);
    expectCleanExit(session.door);
}

}  // namespace
}  // namespace ostlin::test
