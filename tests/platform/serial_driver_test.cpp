// The serial driver on real endpoints: inherited sockets and pipes, a pty as
// a serial device, connect: and listen:, carrier loss and hanging up.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/line_rate.h"
#include "platform/monotonic_clock.h"
#include "platform/serial_driver.h"
#include "support/caller_line.h"
#include "support/telnet_bytes.h"

namespace ostlin {
namespace {

using test::IAC;
using test::kDoorOpening;

void setCom1(const std::string& setting) { setenv("OSTLIN_COM1", setting.c_str(), 1); }

// Reads what arrives within `ms` of quiet, at most `limit` bytes.
std::string readAvailable(int fd, int ms = 200, std::size_t limit = 1 << 20) {
    std::string got;
    char buffer[4096];
    while (got.size() < limit) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// Reads until `count` bytes have come or the peer has gone (10 s at most).
std::string readExactly(int fd, std::size_t count) {
    std::string got;
    char buffer[65536];
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10'000) <= 0) break;
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - got.size()));
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// The peer's end of file arrives within two seconds.
bool endsWithin(int fd) {
    pollfd p{fd, POLLIN, 0};
    char byte;
    return ::poll(&p, 1, 2000) == 1 && ::read(fd, &byte, 1) == 0;
}

void writeAll(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Every byte the driver has received, waiting up to two seconds for `count`.
std::string drain(SerialDriver& driver, std::size_t count) {
    std::string got;
    for (int i = 0; i < 200 && got.size() < count && !driver.carrierLost(); ++i) {
        while (driver.waiting()) got += static_cast<char>(driver.read());
        if (got.size() < count) {
            pollfd p{driver.pollFd(), POLLIN, 0};
            ::poll(&p, p.fd >= 0 ? 1 : 0, 10);
        }
    }
    return got;
}

struct OpenedDriver {
    std::unique_ptr<SerialDriver> driver = makeSerialDriver();
    int irq = 4;
    bool opened = false;
    explicit OpenedDriver(const std::string& setting, std::int32_t rate = 38400, int flow = 0, bool fossil = false) {
        setCom1(setting);
        opened = driver->open(1, irq, 8, 0, rate, flow, fossil);
        if (opened) driver->watchCarrier(2);
    }
};

// A pair of connected loopback TCP sockets: [0] is the door's, [1] the caller's.
void tcpPair(int fds[2]) { ASSERT_TRUE(test::loopbackTcpPair(fds)); }

TEST(SerialDriver, UnixSocketIsARawLineBothWays) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    OpenedDriver d("fd:" + std::to_string(fds[0]));
    ASSERT_TRUE(d.opened) << d.driver->openFailure();
    EXPECT_EQ(d.irq, 4);  // direct mode leaves the interrupt line alone
    EXPECT_EQ(d.driver->describe(), "fd:" + std::to_string(fds[0]));
    EXPECT_EQ(d.driver->pollFd(), fds[0]);

    d.driver->send("\x1b[6n");
    d.driver->send("\xff\r\n");
    d.driver->flush();
    EXPECT_EQ(readAvailable(fds[1]), "\x1b[6n\xff\r\n");
    writeAll(fds[1], std::string("a\r\n\xff\0z", 6));
    EXPECT_EQ(drain(*d.driver, 6), std::string("a\r\n\xff\0z", 6));
    EXPECT_FALSE(d.driver->waiting());
    EXPECT_EQ(d.driver->read(), 0);
    EXPECT_FALSE(d.driver->carrierLost());
    d.driver->close();
    ::close(fds[1]);
}

TEST(SerialDriver, InheritedTcpSocketSpeaksTelnetUnlessTold) {
    int fds[2];
    tcpPair(fds);
    {
        // The caller on an inherited socket is the door's own: it opens the
        // negotiation, and a client that answers nothing delays it a second.
        OpenedDriver d("fd:" + std::to_string(fds[0]));
        ASSERT_TRUE(d.opened);
        EXPECT_TRUE(d.driver->callerLine().ownTelnet);
        d.driver->send("a\xff" "b");
        d.driver->flush();
        EXPECT_EQ(readAvailable(fds[1]), kDoorOpening + "a\xff\xff" "b");
        writeAll(fds[1], "x" + IAC + "\xfd\x18" + "y\r\n" + IAC + IAC);
        EXPECT_EQ(drain(*d.driver, 4), "xy\r\xff");
        // The refusal of the unknown option goes back to the caller.
        d.driver->flush();
        EXPECT_EQ(readAvailable(fds[1]), IAC + "\xfc\x18");
        d.driver->close();
    }
    tcpPair(fds);
    OpenedDriver raw("fd:" + std::to_string(fds[0]) + ",raw");
    ASSERT_TRUE(raw.opened);
    EXPECT_EQ(raw.driver->callerLine(), CallerLine{});
    raw.driver->send("a\xff");
    raw.driver->flush();
    EXPECT_EQ(readAvailable(fds[1]), "a\xff");
    raw.driver->close();
    ::close(fds[1]);
}

// A BBS that negotiated with the client before handing the socket over: the
// client answers only the door's timing mark, and that answer ends the
// door's wait. The stand-in holds its answer a moment, and nothing but the
// opening comes before it; then the open returns before the second that a
// wait run to its cap always takes.
TEST(SerialDriver, ASocketNegotiatedBeforeEndsTheWaitAtTheTimingMark) {
    int fds[2];
    tcpPair(fds);
    setCom1("fd:" + std::to_string(fds[0]));
    auto driver = makeSerialDriver();
    std::string opening, beforeAnswer;
    std::thread client([&] {
        opening = readExactly(fds[1], kDoorOpening.size());
        beforeAnswer = readAvailable(fds[1], 100);
        writeAll(fds[1], test::kClientAgreedBefore);
    });
    int irq = 0;
    const long long openingAtMs = monotonicMs();
    const bool opened = driver->open(1, irq, 8, 0, 38400, 0, false);
    const long long openMs = monotonicMs() - openingAtMs;
    client.join();
    ASSERT_TRUE(opened) << driver->openFailure();
    EXPECT_EQ(opening, kDoorOpening);
    EXPECT_EQ(beforeAnswer, "");
    EXPECT_LT(openMs, 1000);
    EXPECT_EQ(driver->callerLine(), (CallerLine{true, ""}));
    driver->send("probe");
    driver->flush();
    EXPECT_EQ(readAvailable(fds[1]), "probe");  // no answer to the answer
    driver->close();
    ::close(fds[1]);
}

TEST(SerialDriver, ClosingLeavesTheHostsConnectionUsable) {
    int fds[2];
    tcpPair(fds);
    const int hostCopy = ::dup(fds[0]);  // the BBS keeps its own descriptor
    auto noDelay = [&] {
        int value = -1;
        socklen_t length = sizeof value;
        getsockopt(hostCopy, IPPROTO_TCP, TCP_NODELAY, &value, &length);
        return value;
    };
    ASSERT_EQ(noDelay(), 0);
    OpenedDriver d("fd:" + std::to_string(fds[0]));
    ASSERT_TRUE(d.opened);
    EXPECT_NE(noDelay(), 0);  // small sends go out at once during the session
    d.driver->send("door");
    d.driver->close();
    EXPECT_EQ(noDelay(), 0);  // and the host gets its own setting back
    EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);  // the door's descriptor is closed
    EXPECT_EQ(readAvailable(fds[1]), kDoorOpening + "door");
    writeAll(hostCopy, "host again");
    EXPECT_EQ(readAvailable(fds[1]), "host again");
    writeAll(fds[1], "caller");
    EXPECT_EQ(readAvailable(hostCopy), "caller");
    ::close(hostCopy);
    ::close(fds[1]);
}

TEST(SerialDriver, HangingUpShutsTheSocketDown) {
    int fds[2];
    tcpPair(fds);
    const int hostCopy = ::dup(fds[0]);
    OpenedDriver d("fd:" + std::to_string(fds[0]));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(readExactly(fds[1], kDoorOpening.size()), kDoorOpening);
    d.driver->setDtr(false);
    EXPECT_TRUE(endsWithin(fds[1]));  // the caller sees the end at once
    d.driver->send("after");                  // nothing more goes out
    EXPECT_FALSE(d.driver->waiting());
    EXPECT_FALSE(d.driver->carrierLost());   // a hang-up is not a lost carrier
    d.driver->close();
    ::close(hostCopy);
    ::close(fds[1]);
}

struct CarrierCase {
    const char* what;
    void (*cut)(int callerFd);
};

TEST(SerialDriver, CallerGoingAwayLosesTheCarrier) {
    const CarrierCase cases[] = {
        {"end of file", [](int fd) { ::close(fd); }},
        {"a reset",
         [](int fd) {
             linger hard{1, 0};
             setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
             ::close(fd);
         }},
        {"a hangup signal", [](int) { std::raise(SIGHUP); }},
    };
    for (const CarrierCase& c : cases) {
        int fds[2];
        tcpPair(fds);
        OpenedDriver d("fd:" + std::to_string(fds[0]) + ",raw");
        ASSERT_TRUE(d.opened);
        writeAll(fds[1], "k");
        EXPECT_EQ(drain(*d.driver, 1), "k") << c.what;
        c.cut(fds[1]);
        for (int i = 0; i < 100 && !d.driver->carrierLost(); ++i) {
            d.driver->waiting();
            d.driver->send("x");
            d.driver->flush();
            ::usleep(10'000);
        }
        EXPECT_TRUE(d.driver->carrierLost()) << c.what;
        EXPECT_FALSE(d.driver->waiting()) << c.what;
        EXPECT_EQ(d.driver->pollFd(), -1) << c.what;
        d.driver->close();
        if (std::strcmp(c.what, "a hangup signal") == 0) ::close(fds[1]);
    }
}

TEST(SerialDriver, WritingToAClosedPipeLosesTheCarrierInsteadOfKillingTheProcess) {
    int toCaller[2], fromCaller[2];
    ASSERT_EQ(pipe(toCaller), 0);
    ASSERT_EQ(pipe(fromCaller), 0);
    // One descriptor must serve both ways, so the pipe's write end goes in
    // and its reading is tested on the other descriptor as well.
    OpenedDriver d("fd:" + std::to_string(toCaller[1]));
    ASSERT_TRUE(d.opened);
    ::close(toCaller[0]);
    d.driver->send("into nothing");
    d.driver->flush();
    EXPECT_TRUE(d.driver->carrierLost());
    d.driver->close();

    OpenedDriver reader("fd:" + std::to_string(fromCaller[0]));
    ASSERT_TRUE(reader.opened);
    writeAll(fromCaller[1], "ab");
    ::close(fromCaller[1]);
    EXPECT_EQ(drain(*reader.driver, 2), "ab");  // what came before the end is kept
    EXPECT_FALSE(reader.driver->waiting());
    EXPECT_TRUE(reader.driver->carrierLost());
    reader.driver->close();
}

TEST(SerialDriver, LongSendsArriveWholeAndInOrderThroughAFullBuffer) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int small = 4096;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    OpenedDriver d("fd:" + std::to_string(fds[0]));
    ASSERT_TRUE(d.opened);
    std::string text;
    for (int i = 0; text.size() < 600'000; ++i) text += std::to_string(i) + ' ';
    std::string got;
    std::thread caller([&] { got = readExactly(fds[1], text.size() * 2); });
    d.driver->send(text);
    d.driver->send(text);
    caller.join();
    EXPECT_EQ(got.size(), text.size() * 2);
    EXPECT_TRUE(got == text + text);
    d.driver->close();
    ::close(fds[1]);
}

TEST(SerialDriver, PtyAsSerialDeviceGetsLineSettingsAndGetsThemBack) {
    int master = -1, slave = -1;
    char name[128];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios before{};
    tcgetattr(slave, &before);
    before.c_lflag |= ICANON | ECHO;
    cfsetispeed(&before, B2400);
    cfsetospeed(&before, B2400);
    tcsetattr(slave, TCSANOW, &before);
    tcgetattr(slave, &before);

    struct FlowCase {
        int flow;
        bool xonXoff;
        bool rtsCts;
    };
    for (const FlowCase c : {FlowCase{0, false, false}, FlowCase{1, true, false}, FlowCase{2, false, true},
                             FlowCase{3, true, true}}) {
        OpenedDriver d(name, 19200, c.flow);
        ASSERT_TRUE(d.opened) << d.driver->openFailure();
        termios during{};
        tcgetattr(slave, &during);
        EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B19200));
        EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(during.c_cflag & (PARENB | CSTOPB), 0u);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ((during.c_iflag & IXON) != 0, c.xonXoff) << c.flow;
        EXPECT_EQ((during.c_iflag & IXOFF) != 0, c.xonXoff) << c.flow;
        EXPECT_EQ((during.c_cflag & CRTSCTS) != 0, c.rtsCts) << c.flow;
        d.driver->send("\x1b[2J\r\n");
        d.driver->flush();
        EXPECT_EQ(readAvailable(master), "\x1b[2J\r\n");  // no output processing
        writeAll(master, "q\r");
        EXPECT_EQ(drain(*d.driver, 2), "q\r");  // keys one by one, not lines
        d.driver->close();
        termios after{};
        tcgetattr(slave, &after);
        EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0) << "settings put back, flow " << c.flow;
    }
    // The rate stays as it is at 0; a rate outside the standard table is set
    // as it is, and the line's own rate comes back at close.
    {
        OpenedDriver keep(name, 0);
        ASSERT_TRUE(keep.opened);
        termios during{};
        tcgetattr(slave, &during);
        EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B2400));
        keep.driver->close();
    }
    for (const std::int32_t rate : {14400, 28800, 33600}) {
        OpenedDriver odd(name, rate);
        ASSERT_TRUE(odd.opened) << odd.driver->openFailure();
        EXPECT_EQ(lineRate(slave), rate);
        odd.driver->close();
        EXPECT_EQ(lineRate(slave), 2400);
    }
    // Caller gone: the pty's other side closes.
    OpenedDriver d(name, 9600);
    ASSERT_TRUE(d.opened);
    ::close(master);
    for (int i = 0; i < 100 && !d.driver->carrierLost(); ++i) {
        d.driver->waiting();
        ::usleep(10'000);
    }
    EXPECT_TRUE(d.driver->carrierLost());
    d.driver->close();
    ::close(slave);
}

TEST(SerialDriver, ConnectReachesTheBbsPortRaw) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string setting = "connect:127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    OpenedDriver d(setting);
    ASSERT_TRUE(d.opened) << d.driver->openFailure();
    EXPECT_EQ(d.driver->describe(), setting);
    const int bbs = ::accept(listener, nullptr, nullptr);
    d.driver->send("\xff" "hello");
    d.driver->flush();
    EXPECT_EQ(readAvailable(bbs), "\xff" "hello");
    writeAll(bbs, "\xff\xfb\x01k");
    EXPECT_EQ(drain(*d.driver, 4), "\xff\xfb\x01k");
    d.driver->close();
    EXPECT_TRUE(endsWithin(bbs));  // the door's end closes after its output
    ::close(bbs);

    // Told to speak telnet, the door negotiates; the line is still the BBS's.
    OpenedDriver telnet(setting + ",telnet");
    ASSERT_TRUE(telnet.opened) << telnet.driver->openFailure();
    const int bbsTelnet = ::accept(listener, nullptr, nullptr);
    EXPECT_EQ(readExactly(bbsTelnet, kDoorOpening.size()), kDoorOpening);
    EXPECT_FALSE(telnet.driver->callerLine().ownTelnet);
    telnet.driver->close();
    ::close(bbsTelnet);

    // Nobody there: the open fails and says why.
    ::close(listener);
    OpenedDriver refused(setting);
    EXPECT_FALSE(refused.opened);
    EXPECT_NE(refused.driver->openFailure().find(setting), std::string::npos) << refused.driver->openFailure();
}

// The client answers the opening and names its terminal while the door's
// open still waits: the open returns with the name.
TEST(SerialDriver, ListenWaitsForOneTelnetCallerAndNegotiates) {
    const int port = test::freeLoopbackPort();
    const std::string setting = "listen:127.0.0.1:" + std::to_string(port);
    setCom1(setting);
    auto driver = makeSerialDriver();
    EXPECT_EQ(driver->openNotice(1), "Waiting for a telnet caller on 127.0.0.1:" + std::to_string(port) + " ...");

    int caller = -1;
    std::string opening, question;
    std::thread client([&] {
        caller = test::connectLoopback(port);
        if (caller < 0) return;
        opening = readExactly(caller, kDoorOpening.size());
        writeAll(caller, test::kClientAgrees);
        question = readExactly(caller, test::kAskTerminalType.size());
        writeAll(caller, test::terminalTypeIs("xterm-256color") + "a" + std::string("\r\0", 2) + "b\r\n");
    });
    int irq = 0;
    const bool opened = driver->open(1, irq, 8, 0, 38400, 0, false);
    client.join();
    ASSERT_TRUE(opened) << driver->openFailure();
    ASSERT_GE(caller, 0);
    driver->watchCarrier(2);
    EXPECT_EQ(opening, kDoorOpening);
    EXPECT_EQ(question, test::kAskTerminalType);
    EXPECT_EQ(driver->callerLine(), (CallerLine{true, "xterm-256color"}));
    EXPECT_EQ(drain(*driver, 4), "a\rb\r");
    driver->send("bye\r\n");
    writeAll(caller, "typed ahead");  // unread input must not turn the close into a reset
    driver->close();
    EXPECT_EQ(readAvailable(caller, 2000), "bye\r\n");
    ::close(caller);
}

// The door's side of a session on `d`: a few screens while the caller
// takes them at once, then far more than the line holds, then waits as the
// key wait does until the caller has had it all or the carrier is lost.
void serveScreensThenALongText(SerialDriver& driver, const std::string& screen, const std::string& text,
                               const std::atomic<bool>& callerDone) {
    for (int i = 0; i < 20; ++i) {
        driver.send(screen);
        driver.flush();
        ::usleep(20'000);
    }
    driver.send(text);
    driver.flush();
    const long long giveUpAt = monotonicMs() + 60'000;
    while (!callerDone && !driver.carrierLost() && monotonicMs() < giveUpAt) {
        driver.waiting();
        pollfd p{driver.pollFd(), POLLIN, 0};
        ::poll(&p, p.fd >= 0 ? 1 : 0, static_cast<int>(std::clamp<std::int64_t>(driver.msToNextCheck(), 0, 100)));
    }
}

// A caller across the internet (segments of 1460 bytes, a 4 KB receive
// buffer) whose window closes: its system shows what it reads only when it
// has read a whole receive buffer, which takes a reader at 300 baud longer
// than the limit. Scaled to a 4 s limit, 300 baud at 120 s is 900 bytes a
// second. Such a reader is alive for 2.5 limits and then takes the rest;
// one who stops reading is lost.
TEST(SerialDriver, ASlowTcpReaderBehindAClosedWindowIsAliveAndAStoppedOneIsNot) {
    constexpr int kLimitSeconds = 4;
    setenv("OSTLIN_STALL_SECONDS", std::to_string(kLimitSeconds).c_str(), 1);
    const std::string screen(200, 's');
    std::string text;
    for (int i = 0; i < 100; ++i) text += std::string(1000, static_cast<char>('a' + i % 26));
    for (const bool reads : {true, false}) {
        int fds[2];
        ASSERT_TRUE(test::loopbackTcpPair(fds, test::TcpCaller::Internet));
        OpenedDriver d("fd:" + std::to_string(fds[0]) + ",raw");
        ASSERT_TRUE(d.opened) << d.driver->openFailure();
        std::atomic<bool> done = false;
        std::string got;
        std::thread caller([&] {
            got = readExactly(fds[1], 20 * screen.size());
            const long long slowUntil = monotonicMs() + 2500 * kLimitSeconds;
            while (monotonicMs() < slowUntil) {
                if (reads) got += readExactly(fds[1], 90);
                ::usleep(100'000);
            }
            if (reads) got += readExactly(fds[1], 20 * screen.size() + text.size() - got.size());
            done = true;
        });
        const long long startedAt = monotonicMs();
        serveScreensThenALongText(*d.driver, screen, text, done);
        const long long servedMs = monotonicMs() - startedAt;
        caller.join();
        if (reads) {
            EXPECT_FALSE(d.driver->carrierLost());
            EXPECT_TRUE(got == std::string(20 * 200, 's') + text) << got.size() << " bytes";
        } else {
            EXPECT_TRUE(d.driver->carrierLost());
            EXPECT_GE(servedMs, kLimitSeconds * 1000);
        }
        d.driver->close();
        ::close(fds[1]);
    }
    unsetenv("OSTLIN_STALL_SECONDS");
}

TEST(SerialDriver, AStallLimitThatCannotBeReadRefusesTheOpen) {
    setenv("OSTLIN_STALL_SECONDS", "2 minutes", 1);
    OpenedDriver d("stdio");
    unsetenv("OSTLIN_STALL_SECONDS");
    EXPECT_FALSE(d.opened);
    EXPECT_TRUE(d.driver->settingMalformed());
    EXPECT_NE(d.driver->openFailure().find("OSTLIN_STALL_SECONDS=\"2 minutes\""), std::string::npos)
        << d.driver->openFailure();
}

struct OpenFailureCase {
    const char* what;
    const char* setting;
    std::int32_t rate;
    bool fossil;
    bool malformed;
    const char* named;  // must appear in the failure text
};

TEST(SerialDriver, FailedOpensSayWhyAndFossilAnswersOnlyWhenOpen) {
    const OpenFailureCase cases[] = {
        {"missing device", "/nonexistent/ttyS9", 9600, false, false, "/nonexistent/ttyS9"},
        {"missing device, fossil", "/nonexistent/ttyS9", 9600, true, false, "/nonexistent/ttyS9"},
        {"closed descriptor", "fd:999", 9600, false, false, "fd:999"},
        {"fossil rate it cannot set", "stdio", 14400, true, false, "14400"},
        {"malformed setting", "tcp:1.2.3.4", 9600, false, true, "OSTLIN_COM1=\"tcp:1.2.3.4\""},
        {"malformed setting, fossil", "fd:x", 9600, true, true, "OSTLIN_COM1"},
    };
    for (const OpenFailureCase& c : cases) {
        OpenedDriver d(c.setting, c.rate, 0, c.fossil);
        EXPECT_FALSE(d.opened) << c.what;
        EXPECT_FALSE(d.driver->isOpen()) << c.what;
        EXPECT_EQ(d.driver->settingMalformed(), c.malformed) << c.what;
        EXPECT_NE(d.driver->openFailure().find(c.named), std::string::npos) << c.what << ": " << d.driver->openFailure();
        if (c.fossil) {
            EXPECT_EQ(d.irq, 0) << c.what;
        }
    }
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    for (std::int32_t rate : {0, 300, 38400}) {
        OpenedDriver d("fd:" + std::to_string(::dup(fds[0])), rate, 0, true);
        EXPECT_TRUE(d.opened) << rate;
        EXPECT_EQ(d.irq, 0x1954) << rate;
        d.driver->close();
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace ostlin
