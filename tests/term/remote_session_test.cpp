// Whole sessions of the built door with a caller on each kind of endpoint.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>
#include <string>

#include "platform/line_rate.h"
#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/host_fixture.h"
#include "support/key_wait.h"
#include "support/run_binary.h"
#include "support/pty_endpoints.h"
#include "support/socket_door.h"
#include "support/telnet_bytes.h"

namespace ostlin::test {
namespace {

const std::string kRegionAndOrigin = "\x1b[1;24r\x1b[?6h";
const std::string kStartColour = "\x1b[0;40;37m";
const std::string kCarrierLost = "Carrier Lost!!, Terminating...";
const std::string kFossilError = "Fossil Initialization error!!!, Terminating...";
const std::string kClear = "\x1b[2J";
const std::string kTitlePrompt = "What is your wish, ";
// What the caller gets after "Q" at the title: the screen cleared, an empty
// line, the farewell in white.
const std::string kQuitScreen = kClear + " \r\n\x1b[1;37mReturning to LORD...\r\n";

// Thorne's caller on COM1 at the rate, through a FOSSIL driver or a UART.
SampleHostOptions onCom1(const char* rate, bool fossil) {
    SampleHostOptions options;
    options.port = 1;
    options.baud = std::stoi(rate);
    options.fossil = fossil;
    return options;
}

void expectCleanExit(ChildProcess& door, int timeoutSeconds = 60) {
    const RunResult run = door.wait(timeoutSeconds);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, 0);
    // Nothing of the door's process group is left.
    EXPECT_EQ(::kill(-door.pid(), 0), -1);
}

// Reads the title screen up to its prompt and the door's key wait, sends
// "Q" and reads what the door sends until it closes the line.
std::string quitFromTitle(const ChildProcess& door, int callerFd, std::string& got, int answerFd = -1) {
    EXPECT_TRUE(readPrompt(callerFd, door.pid(), kTitlePrompt, got)) << got;
    writeBytes(answerFd >= 0 ? answerFd : callerFd, "Q");
    return readToEnd(callerFd);
}

// The caller answers the probe.
void answerProbeFirst(int callerFd, std::string& got, int answerFd = -1) {
    EXPECT_TRUE(answerProbe(callerFd, got, answerFd)) << got;
    EXPECT_EQ(got, kAnsiProbe);  // the probe is the very first thing the caller gets
}

TEST(RemoteSession, RawCallerOnAnInheritedSocket) {
    TestHost host(kThorne);
    host.ageHostFiles();
    SocketDoor session(host);
    std::string got;
    answerProbeFirst(session.caller, got);
    const std::string quit = quitFromTitle(session.door, session.caller, got);
    EXPECT_TRUE(got.starts_with(kAnsiProbe + kRegionAndOrigin + kStartColour + kClear)) << got;
    EXPECT_TRUE(quit.ends_with(kQuitScreen)) << quit;
    expectCleanExit(session.door);
    EXPECT_TRUE(host.playerWrittenBack());
    EXPECT_TRUE(host.dropFileWrittenBack());
    EXPECT_FALSE(pathExists(host.paths().errorLog)) << readFile(host.paths().errorLog);
}

TEST(RemoteSession, CallerWithoutAnsiAnswerGetsAnsiSwitchedOff) {
    TestHost host(kThorne);
    SocketDoor session(host);
    std::string got;
    ASSERT_TRUE(readUntil(session.caller, kAnsiProbe, got));
    const std::string quit = quitFromTitle(session.door, session.caller, got);
    EXPECT_TRUE(got.starts_with(kAnsiProbe)) << got;
    // Without ANSI no sequence follows the probe; the clear is a form feed.
    EXPECT_EQ(got.find('\x1b', kAnsiProbe.size()), std::string::npos) << got;
    EXPECT_EQ(got[kAnsiProbe.size()], '\f') << got;
    EXPECT_TRUE(quit.ends_with("\f \r\nReturning to LORD...\r\n")) << quit;
    expectCleanExit(session.door);
}

TEST(RemoteSession, CarrierLostDuringStartUpWritesThePlayerBack) {
    for (const bool hangupSignal : {false, true}) {
        TestHost host(kThorne);
        host.ageHostFiles();
        SocketDoor session(host);
        std::string got;
        ASSERT_TRUE(readUntil(session.caller, kAnsiProbe, got));
        if (hangupSignal) {
            ::kill(session.door.pid(), SIGHUP);  // the BBS or the terminal hangs up
        } else {
            session.hangUp();  // the caller goes
        }
        expectCleanExit(session.door);
        EXPECT_EQ(lastLogged(host), kCarrierLost) << hangupSignal;
        EXPECT_TRUE(host.playerWrittenBack()) << hangupSignal;
        EXPECT_TRUE(host.dropFileWrittenBack()) << hangupSignal;
        const std::string sessions = readFile(host.courtFile("OSTLIN.LOG"));
        EXPECT_TRUE(sessions.ends_with("\t1\tThorne\t0\tcarrier lost\tbbs\n")) << hangupSignal << ": " << sessions;
    }
}

TEST(RemoteSession, CallerOnStandardInputAndOutput) {
    TestHost host(kThorne);
    host.ageHostFiles();
    int toDoor[2], fromDoor[2];
    ASSERT_EQ(pipe(toDoor), 0);
    ASSERT_EQ(pipe(fromDoor), 0);
    ChildProcess door = startDoor(host, {"OSTLIN_COM1=stdio"}, {{toDoor[0], 0}, {fromDoor[1], 1}});
    ::close(toDoor[0]);
    ::close(fromDoor[1]);
    std::string got;
    answerProbeFirst(fromDoor[0], got, toDoor[1]);
    const std::string quit = quitFromTitle(door, fromDoor[0], got, toDoor[1]);
    EXPECT_TRUE(got.starts_with(kAnsiProbe + kRegionAndOrigin + kStartColour + kClear)) << got;
    EXPECT_TRUE(quit.ends_with(kQuitScreen)) << quit;
    expectCleanExit(door);
    EXPECT_TRUE(host.playerWrittenBack());
    ::close(toDoor[1]);
    ::close(fromDoor[0]);
}

TEST(RemoteSession, DoorConnectsToThePortTheBbsOpened) {
    TestHost host(kThorne);
    const int port = freeLoopbackPort();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ChildProcess door = startDoor(host, {"OSTLIN_COM1=connect:127.0.0.1:" + std::to_string(port)}, {});
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20'000), 1);
    const int caller = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    std::string got;
    answerProbeFirst(caller, got);
    const std::string quit = quitFromTitle(door, caller, got);
    EXPECT_TRUE(got.starts_with(kAnsiProbe + kRegionAndOrigin + kStartColour + kClear)) << got;
    EXPECT_TRUE(quit.ends_with(kQuitScreen)) << quit;
    expectCleanExit(door);
    ::close(caller);
}

TEST(RemoteSession, PtyAsSerialDeviceIsSetUpAndPutBack) {
    struct Case {
        const char* rate;
        bool fossil;
        std::int64_t during;
    };
    // 14400 is outside the table of standard rates; a FOSSIL driver keeps
    // the line's own rate at 57600.
    for (const Case c : {Case{"19200", false, 19200}, Case{"14400", false, 14400}, Case{"57600", true, 2400}}) {
        TestHost host(onCom1(c.rate, c.fossil));
        PtyLine line;
        ChildProcess door = startDoor(host, {"OSTLIN_COM1=" + line.path}, {});
        std::string got;
        answerProbeFirst(line.master, got);
        line.letGo();
        const termios during = line.now();
        EXPECT_EQ(lineRate(line.master), c.during) << c.rate;
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << c.rate;
        const std::string quit = quitFromTitle(door, line.master, got);
        EXPECT_TRUE(got.starts_with(kAnsiProbe + kRegionAndOrigin + kStartColour + kClear)) << c.rate << ": " << got;
        EXPECT_TRUE(quit.ends_with(kQuitScreen)) << c.rate << ": " << quit;
        expectCleanExit(door);
        const termios after = line.now();
        EXPECT_EQ(std::memcmp(&after, &line.before, sizeof after), 0) << c.rate;
    }
}

struct FailureCase {
    const char* what;
    const char* rate;
    bool fossil;
    std::string setting;
    std::string logged;
};

TEST(RemoteSession, OpeningFailuresEndWithoutWritingBack) {
    const FailureCase cases[] = {
        {"fossil at 14400", "14400", true, "stdio", kFossilError},
        {"fossil without endpoint", "2400", true, "/nonexistent/ttyS0", kFossilError},
        {"direct without endpoint", "2400", false, "/nonexistent/ttyS0",
         "Serial port COM1 (/nonexistent/ttyS0) cannot be opened: No such file or directory, Terminating..."},
        {"malformed setting", "2400", false, "tcp:127.0.0.1:23",
         "Invalid setting OSTLIN_COM1=\"tcp:127.0.0.1:23\""},
        {"malformed setting with fossil", "2400", true, "fd:three", "Invalid setting OSTLIN_COM1=\"fd:three\""},
    };
    for (const FailureCase& c : cases) {
        TestHost host(onCom1(c.rate, c.fossil));
        host.ageHostFiles();
        ChildProcess door = startDoor(host, {"OSTLIN_COM1=" + c.setting}, {});
        expectCleanExit(door);
        const std::string log = readFile(host.paths().errorLog);
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
        EXPECT_FALSE(host.playerWrittenBack()) << c.what;
        EXPECT_FALSE(host.dropFileWrittenBack()) << c.what;
    }
}

TEST(RemoteSession, ScriptedTelnetCallerOnListen) {
    TestHost host(kThorne);
    host.ageHostFiles();
    const int port = freeLoopbackPort();
    ChildProcess door = startDoor(host, {"OSTLIN_COM1=listen:127.0.0.1:" + std::to_string(port)}, {});
    const int caller = connectLoopback(port);
    ASSERT_GE(caller, 0);
    std::string got;
    // Character mode, binary, the terminal type and the window size are
    // asked for before anything else; this client will not name its type.
    ASSERT_TRUE(readUntil(caller, kDoorOpening, got)) << got;
    EXPECT_EQ(got, kDoorOpening);
    writeBytes(caller, IAC + DO + ECHO_ + IAC + DO + SGA + IAC + DO + BINARY + IAC + WILL + BINARY + IAC + WONT +
                           TTYPE + IAC + WONT + NAWS);
    // Then the probe, which asks whether the terminal speaks UTF-8 too.
    ASSERT_TRUE(readUntil(caller, kAnsiProbe, got)) << got;
    EXPECT_EQ(got, kDoorOpening + "\r\xef\xbb\xbf" + kAnsiProbe);
    // The answer (a CP437 terminal: column 4) arrives with negotiation
    // inside it.
    writeBytes(caller, IAC + DO + ECHO_ + "\x1b" + IAC + WILL + NAWS + IAC + SB + NAWS + std::string("\0\x50\0\x18", 4) +
                           IAC + SE + "[24;4R");
    got.clear();
    ASSERT_TRUE(readPrompt(caller, door.pid(), kTitlePrompt, got)) << got;
    // The window size is welcome now; the screen is today's bytes.
    EXPECT_TRUE(got.starts_with(IAC + DO + NAWS + kRegionAndOrigin + kStartColour + kClear + kClear)) << got;
    // Into the court, the stats, Enter as CR NUL, Enter as CR LF (not a
    // choice), a key behind IAC IAC, then quit.
    struct Step {
        std::string keys;
        std::string nextPrompt;
    };
    const Step steps[] = {
        {IAC + "\xf1" + "e", kTitlePrompt},  // a NOP, then "e"
        {"y", "Press a key ..."},
        {std::string("\r\0", 2), kTitlePrompt},
        {"\r\n", "Press a key ..."},
        {IAC + IAC + IAC + "\xfb\x18" + "x", kTitlePrompt},
    };
    std::string screens;
    for (const Step& step : steps) {
        writeBytes(caller, step.keys);
        EXPECT_TRUE(readPrompt(caller, door.pid(), step.nextPrompt, screens)) << screens;
    }
    EXPECT_NE(screens.find("Boy, does this place smell RANK!!!"), std::string::npos) << screens;
    EXPECT_NE(screens.find("Why don't you enter something that works?"), std::string::npos) << screens;
    writeBytes(caller, "q");
    const std::string quit = readToEnd(caller);
    EXPECT_TRUE(quit.ends_with(kQuitScreen)) << quit;
    expectCleanExit(door);
    EXPECT_TRUE(host.playerWrittenBack());
    ::close(caller);
}

// The real telnet client, in a pty that plays the caller's terminal.
TEST(RemoteSession, RealTelnetClientOnListen) {
    TestHost host(kThorne);
    host.ageHostFiles();
    const int port = freeLoopbackPort();
    ChildProcess door = startDoor(host, {"OSTLIN_COM1=listen:127.0.0.1:" + std::to_string(port)}, {});
    ASSERT_TRUE(waitUntilListening(port));
    int terminal = -1;
    const pid_t client = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(client, 0);
    if (client == 0) {
        const std::string target = std::to_string(port);
        ::execlp("telnet", "telnet", "127.0.0.1", target.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string got;
    ASSERT_TRUE(answerProbe(terminal, got)) << got;  // the terminal answers the position request
    std::string title;
    EXPECT_TRUE(readPrompt(terminal, door.pid(), kTitlePrompt, title)) << title;
    EXPECT_NE(title.find(kRegionAndOrigin + kStartColour + kClear), std::string::npos) << title;
    writeBytes(terminal, "q");
    std::string rest;
    EXPECT_TRUE(readUntil(terminal, "Connection closed by foreign host.", rest)) << rest;
    EXPECT_NE(rest.find("Returning to LORD..."), std::string::npos) << rest;
    expectCleanExit(door);
    EXPECT_TRUE(host.playerWrittenBack());
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(client, &status, WNOHANG) == 0; ++i) ::usleep(10'000);
    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, WNOHANG);
    ::close(terminal);
}

}  // namespace
}  // namespace ostlin::test

namespace ostlin::test {
namespace {

struct OperatorCase {
    const char* what;
    const char* key;         // as the console's terminal sends it
    const char* callerSees;  // the last text before the door lets go
    bool hungUp;             // the connection is shut down for the host too
};

TEST(RemoteSession, OperatorHangsUpWithF4AndReturnsWithF3) {
    const OperatorCase cases[] = {
        {"F3", "\x1bOR", "The SysOp is Returning you to LORD!!", false},
        {"F4", "\x1bOS", kTitlePrompt.c_str(), true},
    };
    for (const OperatorCase& c : cases) {
        TestHost host(kThorne);
        host.ageHostFiles();
        ConsolePty console;
        SocketDoor session(host, {"OSTLIN_CONSOLE=" + console.path, "TERM=xterm"}, CallerSocket::Local, true);
        const int caller = session.caller;
        std::string got;
        answerProbeFirst(caller, got);
        EXPECT_TRUE(session.readPrompt(kTitlePrompt, got)) << got;
        writeBytes(console.master, c.key);
        const RunResult run = session.door.wait(60);
        EXPECT_TRUE(run.exited && run.exitStatus == 0) << c.what;
        const std::string rest = readUntilQuiet(caller, 500);
        EXPECT_NE((got + rest).rfind(c.callerSees), std::string::npos) << c.what << ": " << rest;
        EXPECT_TRUE(host.playerWrittenBack()) << c.what;
        EXPECT_TRUE(host.dropFileWrittenBack()) << c.what;
        // With the door gone, the host's descriptor decides what the caller
        // has: a live line after F3, nothing after F4.
        char byte = 0;
        pollfd p{caller, POLLIN, 0};
        const bool ended = ::poll(&p, 1, 200) == 1 && ::read(caller, &byte, 1) == 0;
        EXPECT_EQ(ended, c.hungUp) << c.what;
        if (!c.hungUp) {
            writeBytes(session.bbsEnd, "back at the BBS");
            EXPECT_EQ(readUntilQuiet(caller), "back at the BBS") << c.what;
        }
    }
}

}  // namespace
}  // namespace ostlin::test

namespace ostlin::test {
namespace {

// One caller's way through the court on an inherited socket: into the court,
// the stats screen, back, and out. With `cutAfter` the caller hangs up once
// that many bytes of the stats screen have come.
std::string visitStats(const TestHost& host, std::optional<std::size_t> cutAfter) {
    SocketDoor session(host);
    const int caller = session.caller;
    std::string got;
    answerProbeFirst(caller, got);
    for (const char* key : {"e", "y"}) {
        EXPECT_TRUE(session.readPrompt(kTitlePrompt, got)) << got;
        writeBytes(caller, key);
    }
    if (cutAfter) {
        std::string screen;
        char buffer[64];
        while (screen.size() < *cutAfter) {
            pollfd p{caller, POLLIN, 0};
            if (::poll(&p, 1, 20'000) != 1) break;
            const ssize_t n = ::read(caller, buffer, std::min(sizeof buffer, *cutAfter - screen.size()));
            if (n <= 0) break;
            screen.append(buffer, static_cast<std::size_t>(n));
        }
        got += screen;
    } else {
        EXPECT_TRUE(session.readPrompt("Press a key ...", got)) << got;
        writeBytes(caller, "\r");
        EXPECT_TRUE(session.readPrompt(kTitlePrompt, got)) << got;
        writeBytes(caller, "q");
        got += readToEnd(caller);
    }
    session.hangUp();
    expectCleanExit(session.door);
    return got;
}

TEST(RemoteSession, CarrierLostPartwayThroughAScreenWritesThePlayerBack) {
    TestHost host(kThorne);
    const std::string whole = visitStats(host, std::nullopt);
    ASSERT_NE(whole.find("Returning to LORD..."), std::string::npos) << whole;
    const std::size_t statsStart = whole.rfind(kTitlePrompt, whole.find("Press a key ...")) + kTitlePrompt.size();
    const std::size_t statsLength = whole.find("Press a key ...") - statsStart;
    ASSERT_GT(statsLength, 200u);

    TestHost cutHost(kThorne);
    cutHost.ageHostFiles();
    const std::string cut = visitStats(cutHost, statsLength / 2);
    // Everything the caller got is what a whole visit shows, up to the cut.
    EXPECT_TRUE(whole.starts_with(cut)) << "cut:\n" << cut << "\nwhole:\n" << whole;
    EXPECT_GT(cut.size(), statsStart);
    EXPECT_EQ(lastLogged(cutHost), kCarrierLost);
    EXPECT_TRUE(cutHost.playerWrittenBack());
    EXPECT_TRUE(cutHost.dropFileWrittenBack());
}

}  // namespace
}  // namespace ostlin::test
