// Opening the caller's line and the ANSI probe, on the simulated platform.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door/session_exit.h"
#include "support/ansi_probe.h"
#include "support/simulated_platform.h"
#include "support/temp_dir.h"
#include "term/local_writer.h"
#include "door/open_port.h"
#include "term/colour_text.h"
#include "term/screen_control.h"
#include "term/serial_channel.h"

namespace ostlin {
namespace {

using test::TempDir;

// A remote session at the point of start-up where the line is opened; files
// (the error log) land in a temporary directory.
struct Startup {
    Startup() {
        s.ctx.commPort = 1;
        s.ctx.ansi = true;
        initLocalScreen(s);
    }
    SimSerial& line() { return platform.simSerial(); }
    // Runs openPort; the exit code when the session ended, nothing otherwise.
    std::optional<SaveCode> open() {
        return runSession(s, [&] { openPort(s); });
    }
    std::string errorLog() { return test::readFile(dir / "ZIVIRU.ERR"); }

    TempDir dir;
    SimPlatform platform;
    Session s{platform, DosFileSystem(dir.path())};
};

struct OpenCase {
    const char* what;
    std::int16_t fossil;
    std::int32_t baud;
    std::int32_t lockedBaud;
    std::int16_t handshake;
    std::int32_t openedRate;  // what the driver is asked for
    int openedFlow;
    int openedIrq;
    int irqAfter;
};

TEST(SerialOpenPort, PassesRateFlowAndInterruptLineAsTheDriverExpects) {
    const OpenCase cases[] = {
        {"direct", 0, 2400, 0, 2, 2400, 2, 4, 4},
        {"locked rate replaces the line rate", 0, 2400, 19200, 3, 19200, 3, 4, 4},
        {"direct keeps a high rate", 0, 57600, 0, 1, 57600, 1, 4, 4},
        {"fossil: 57600 leaves the driver's rate", 1, 57600, 0, 3, 0, 0, 0, 0x1954},
        {"fossil: locked 115200 too", 1, 2400, 115200, 0, 0, 0, 0, 0x1954},
        {"fossil: 38400 is set", 1, 38400, 0, 2, 38400, 0, 0, 0x1954},
    };
    for (const OpenCase& c : cases) {
        Startup t;
        t.s.ctx.fossil = c.fossil;
        t.s.ctx.baud = c.baud;
        t.s.ctx.lockedBaud = c.lockedBaud;
        t.s.ctx.handshake = c.handshake;
        t.s.ctx.irq = 4;
        ASSERT_EQ(t.open(), std::nullopt) << c.what;
        ASSERT_EQ(t.line().opens.size(), 1u) << c.what;
        const SimSerial::OpenCall& call = t.line().opens[0];
        EXPECT_EQ(call.port, 1) << c.what;
        EXPECT_EQ(call.dataBits, 8) << c.what;
        EXPECT_EQ(call.parity, 0) << c.what;
        EXPECT_EQ(call.rate, c.openedRate) << c.what;
        EXPECT_EQ(call.flowControl, c.openedFlow) << c.what;
        EXPECT_EQ(call.irq, c.openedIrq) << c.what;
        EXPECT_EQ(call.fossil, c.fossil == 1) << c.what;
        EXPECT_EQ(t.s.ctx.irq, c.irqAfter) << c.what;
        EXPECT_EQ(t.line().watchMode, 2) << c.what;
        EXPECT_TRUE(t.s.ctx.carrierWatched) << c.what;
        EXPECT_EQ(t.s.ctx.channelOpened, 1) << c.what;
        EXPECT_EQ(t.errorLog(), "") << c.what;
    }
}

struct FailCase {
    const char* what;
    std::int16_t fossil;
    std::int32_t baud;
    bool opens;
    bool malformed;
    const char* failureText;
    const char* logged;  // the end of the logged line
};

TEST(SerialOpenPort, FailuresEndTheSessionWithoutWritingBack) {
    const FailCase cases[] = {
        {"fossil rate it cannot set", 1, 14400, true, false, "", "Fossil Initialization error!!!, Terminating..."},
        {"fossil without an endpoint", 1, 2400, false, false, "Serial port COM1 (/dev/ttyS0) cannot be opened: gone",
         "Fossil Initialization error!!!, Terminating..."},
        {"direct, endpoint named", 0, 2400, false, false, "Serial port COM1 (/dev/ttyS0) cannot be opened: gone",
         "Serial port COM1 (/dev/ttyS0) cannot be opened: gone, Terminating..."},
        {"direct, driver without a reason", 0, 2400, false, false, "",
         "Serial port COM1 (simulated) cannot be opened, Terminating..."},
        {"malformed setting, fossil", 1, 2400, false, true, "Invalid setting OSTLIN_COM1=\"x\": why",
         "Invalid setting OSTLIN_COM1=\"x\": why, Terminating..."},
        {"malformed setting, direct", 0, 2400, false, true, "Invalid setting OSTLIN_COM1=\"x\": why",
         "Invalid setting OSTLIN_COM1=\"x\": why, Terminating..."},
    };
    for (const FailCase& c : cases) {
        Startup t;
        t.s.ctx.fossil = c.fossil;
        t.s.ctx.baud = c.baud;
        t.line().openSucceeds = c.opens;
        t.line().malformedSetting = c.malformed;
        t.line().failureText = c.failureText;
        EXPECT_EQ(t.open(), std::optional<SaveCode>(SaveCode::Discard)) << c.what;
        const std::string log = t.errorLog();
        EXPECT_TRUE(log.ends_with(std::string(c.logged) + "\r\n")) << c.what << ": " << log;
        EXPECT_FALSE(t.s.ctx.carrierWatched) << c.what;
        EXPECT_EQ(t.s.ctx.channelOpened, 0) << c.what;
        EXPECT_EQ(t.line().sent, "") << c.what;
    }
}

TEST(SerialOpenPort, SaysOnTheLocalScreenWhatItWaitsFor) {
    Startup t;
    t.line().noticeText = "Waiting for a telnet caller on 127.0.0.1:2323 ...";
    ASSERT_EQ(t.open(), std::nullopt);
    EXPECT_EQ(t.platform.video().rowText(25), "Waiting for a telnet caller on 127.0.0.1:2323 ...");
    EXPECT_GE(t.platform.simConsole().presents, 1);
    EXPECT_EQ(t.line().sent, "");
}

struct ProbeCase {
    const char* what;
    std::optional<std::string> answer;  // the caller's bytes, if any
    std::int64_t answerAfterMs;
    bool keepsAnsi;
    std::int64_t takesMs;
};

TEST(SerialProbe, AnAnswerWithinTwoSecondsKeepsAnsi) {
    const ProbeCase cases[] = {
        {"answer in the first second", "\x1b[24;80R", 300, true, 1000},
        {"answer in the second second", "\x1b[1;1R", 1500, true, 2000},
        {"answer only in the third second", "\x1b[1;1R", 2500, false, 3000},
        {"no answer", std::nullopt, 0, false, 3000},
        {"bytes without ESC", "abc", 200, false, 3000},
    };
    for (const ProbeCase& c : cases) {
        Startup t;
        ASSERT_EQ(t.open(), std::nullopt);
        if (c.answer) t.platform.callerBytes(*c.answer, c.answerAfterMs);
        const std::int64_t start = t.platform.virtualClock().elapsedMs();
        probeAnsi(t.s, {});
        EXPECT_EQ(t.platform.virtualClock().elapsedMs() - start, c.takesMs) << c.what;
        EXPECT_EQ(t.s.ctx.ansi, c.keepsAnsi ? 1 : 0) << c.what;
        if (c.keepsAnsi) {
            EXPECT_EQ(t.line().sent, "\x1b[6n\x1b[1;24r\x1b[?6h") << c.what;
            EXPECT_TRUE(t.platform.simConsole().tones.empty()) << c.what;
        } else {
            EXPECT_EQ(t.line().sent, "\x1b[6n") << c.what;
            EXPECT_EQ(t.platform.simConsole().tones, (std::vector<SimConsole::Tone>{{3000, 500}})) << c.what;
        }
        EXPECT_FALSE(t.line().waiting()) << c.what;  // the answer was read
    }
}

// Only a key pressed during a pass ends it early; a key already waiting
// stays for the next read and shortens nothing.
TEST(SerialProbe, AKeyAtTheBannerKeepsAnAnsiCallersAnsi) {
    for (const std::int64_t keyAtMs : {-1, 200}) {
        Startup t;
        ASSERT_EQ(t.open(), std::nullopt);
        if (keyAtMs < 0) {
            t.platform.simConsole().keys.push_back("x");
            t.platform.callerBytes(test::kProbeAnswer, 1500);
        } else {
            // The key ends the first pass; the answer comes in the second.
            t.platform.localKey("x", keyAtMs);
            t.platform.callerBytes(test::kProbeAnswer, 300);
        }
        probeAnsi(t.s, {});
        EXPECT_EQ(t.s.ctx.ansi, 1) << keyAtMs;
        EXPECT_EQ(t.platform.simConsole().keys, std::deque<std::string>{"x"}) << keyAtMs;
    }
}

TEST(SerialProbe, NeverSwitchesAnsiOn) {
    Startup t;
    t.s.ctx.ansi = false;
    ASSERT_EQ(t.open(), std::nullopt);
    t.platform.callerBytes(test::kProbeAnswer, 100);
    probeAnsi(t.s, {});
    EXPECT_EQ(t.s.ctx.ansi, 0);
    EXPECT_EQ(t.line().sent, "\x1b[6n\x1b[1;24r\x1b[?6h");
}

struct ProfileCase {
    const char* what;
    const char* setting;  // OSTLIN_TERMINAL
    CallerLine line;
    std::optional<std::string> answer;  // in the first second
    std::string probe;                  // what the probe sends first
    const char* profile;
    bool keepsAnsi;
};

const std::string kPlainProbe = "\x1b[6n";
const std::string kUtf8Probe = "\r\xef\xbb\xbf\x1b[6n";

TEST(SerialProbe, ChoosesTheTerminalProfile) {
    const char *LineDefault = "", *Modern = "modern", *Bbs = "bbs", *Auto = "auto";
    const CallerLine bbsLine{};
    const auto telnet = [](const char* type) { return CallerLine{true, type}; };
    const char *B = "bbs", *M = "modern";
    const ProfileCase cases[] = {
        {"behind a BBS: today's probe and bytes", LineDefault, bbsLine, "\x1b[24;1R", kPlainProbe, B, true},
        {"an xterm on telnet", LineDefault, telnet("xterm-256color"), "\x1b[5;1R", kPlainProbe, M, true},
        {"PuTTY's name in capitals", LineDefault, telnet("PUTTY"), "\x1b[5;1R", kPlainProbe, M, true},
        {"tmux", LineDefault, telnet("tmux-256color"), "\x1b[5;1R", kPlainProbe, M, true},
        {"a VT220", LineDefault, telnet("vt220"), "\x1b[5;1R", kPlainProbe, M, true},
        {"the Linux console", LineDefault, telnet("LINUX"), "\x1b[5;1R", kPlainProbe, M, true},
        {"a BBS terminal by name", LineDefault, telnet("ansi-bbs"), "\x1b[5;1R", kPlainProbe, B, true},
        {"SyncTERM", LineDefault, telnet("syncterm"), "\x1b[5;1R", kPlainProbe, B, true},
        {"unnamed, UTF-8 answer", LineDefault, telnet(""), "\x1b[5;1R", kUtf8Probe, M, true},
        {"unnamed, UTF-8 terminal that shows the space", LineDefault, telnet(""), "\x1b[5;2R", kUtf8Probe, M, true},
        {"unnamed, CP437 answer", LineDefault, telnet(""), "\x1b[5;4R", kUtf8Probe, B, true},
        {"a VT52 knows no ANSI: asked", LineDefault, telnet("VT52"), "\x1b[5;4R", kUtf8Probe, B, true},
        {"unknown name, absurd column", LineDefault, telnet("dumb"), "\x1b[5;0R", kUtf8Probe, B, true},
        {"unnamed, answer without a report", LineDefault, telnet(""), "\x1b", kUtf8Probe, B, true},
        {"unnamed, no answer", LineDefault, telnet(""), std::nullopt, kUtf8Probe, B, false},
        {"named, no answer: ANSI stays", LineDefault, telnet("xterm"), std::nullopt, kPlainProbe, M, true},
        {"modern forced behind a BBS", Modern, bbsLine, "\x1b[5;9R", kPlainProbe, M, true},
        {"bbs forced on an xterm", Bbs, telnet("xterm"), "\x1b[5;1R", kPlainProbe, B, true},
        {"auto asked for behind a BBS", Auto, bbsLine, "\x1b[5;1R", kUtf8Probe, M, true},
    };
    for (const ProfileCase& c : cases) {
        Startup t;
        ASSERT_EQ(t.open(), std::nullopt);
        t.line().line = c.line;
        if (c.answer) t.platform.callerBytes(*c.answer, 300);
        probeAnsi(t.s, *parseProfileSetting(c.setting));
        EXPECT_EQ(callerProfile(t.s).name, c.profile) << c.what;
        EXPECT_EQ(t.s.ctx.ansi, c.keepsAnsi ? 1 : 0) << c.what;
        EXPECT_EQ(t.line().sent, c.probe + (c.keepsAnsi ? "\x1b[1;24r\x1b[?6h" : "")) << c.what;
        EXPECT_EQ(t.platform.simConsole().tones.empty(), c.keepsAnsi) << c.what;
    }
}

// Once modern, the caller's bytes are UTF-8 and a clear homes the cursor;
// the local screen keeps the PC's bytes.
TEST(SerialProbe, AModernCallerGetsUtf8AndAHomeAfterTheClear) {
    Startup t;
    ASSERT_EQ(t.open(), std::nullopt);
    probeAnsi(t.s, *parseProfileSetting("modern"));
    t.line().sent.clear();
    clearScreen(t.s);
    writeBoth(t.s, "\xc9\xcd\xbb");
    EXPECT_EQ(t.line().sent, "\x1b[2J\x1b[H╔═╗");
    EXPECT_EQ(t.platform.video().at(1, 1).ch, 0xc9);
    EXPECT_EQ(t.platform.video().at(1, 3).ch, 0xbb);
}

TEST(SerialProbe, ASettingThatNamesNoProfileEndsTheStartUp) {
    for (const char* value : {"bbs", "Modern", "AUTO", ""}) EXPECT_TRUE(parseProfileSetting(value)) << value;
    for (const char* value : {"utf8", "bbs ", "moderne"}) EXPECT_FALSE(parseProfileSetting(value)) << value;
    Startup t;
    setenv("OSTLIN_TERMINAL", "utf-8\n", 1);
    const std::optional<SaveCode> ended = runSession(t.s, [&] { readProfileSetting(t.s); });
    unsetenv("OSTLIN_TERMINAL");
    EXPECT_EQ(ended, SaveCode::Discard);
    EXPECT_NE(t.errorLog().find("Invalid setting OSTLIN_TERMINAL=\"utf-8?\": expected bbs, modern or auto"),
              std::string::npos)
        << t.errorLog();
}

}  // namespace
}  // namespace ostlin
