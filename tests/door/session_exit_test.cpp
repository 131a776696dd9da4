// The session exit: a saving exit writes the record and drop-file lines 4
// and 5 back and nothing else; other exits write nothing.
#include "door/session_exit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "door/session_guards.h"
#include "door/session_log.h"
#include "support/ansi_probe.h"
#include "support/simulated_platform.h"
#include "support/host_fixture.h"
#include "support/lock_holder.h"
#include "term/serial_channel.h"

namespace ostlin {
namespace {

using test::TestHost;

// Replaces line `number` (1-based) of a CR LF text.
std::string withLine(std::string text, int number, const std::string& value) {
    std::size_t start = 0;
    for (int i = 1; i < number; ++i) start = text.find("\r\n", start) + 2;
    text.replace(start, text.find("\r\n", start) - start, value);
    return text;
}

TEST(SessionExit, SavingExitWritesTheRecordAndTwoDropLinesOnly) {
    SampleHostOptions options;
    options.playerIndex = 3;
    options.fairy = false;
    TestHost host(options);
    // A drop file with lines behind the 14th, which the rewrite drops.
    const std::string drop = sampleDropFile(options);
    host.writeDropFile(drop + "extra 15\r\nextra 16\r\n");
    const auto before = host.lordFiles();

    SimPlatform platform;
    Session s = test::makeSession(platform, host);
    ASSERT_TRUE(test::startSessionReturns(s, host.commandLine())) << lastLogged(host);
    s.player.gold += 1000;
    s.player.horse = 0;
    s.ctx.fairy = true;
    s.ctx.minutesLeft = 37;
    EXPECT_EQ(test::endSessionNow(s, SaveCode::WriteBack), SaveCode::WriteBack);

    // PLAYER.DAT: record 4 differs in gold (offset 109) and horse (180);
    // every other byte is as it was.
    const std::string oldFile = before.at("PLAYER.DAT");
    std::string expected = oldFile;
    const std::size_t at = 3 * 236;
    const std::uint32_t gold = static_cast<std::uint32_t>(samplePlayers()[3].record.gold + 1000);
    for (int i = 0; i < 4; ++i) expected[at + 109 + i] = static_cast<char>((gold >> (8 * i)) & 0xFF);
    expected[at + 180] = 0;
    expected[at + 181] = 0;
    ASSERT_NE(expected, oldFile);
    EXPECT_EQ(test::readFile(host.paths().playerFile), expected);

    EXPECT_EQ(test::readFile(host.paths().dropFile), withLine(withLine(drop, 4, "FAIRY YES"), 5, "37"));
    EXPECT_EQ(test::readFile(host.paths().nodeFile), before.at("NODE1.DAT"));
    EXPECT_EQ(host.lordFiles().size(), before.size());
    EXPECT_EQ(s.dos.currentDirectory(), host.paths().lordDir);
    EXPECT_FALSE(test::pathExists(host.paths().errorLog));
    // The whole local screen is the writer's again, cleared in grey.
    EXPECT_EQ(s.term.writer.windowBottom, 25);
    EXPECT_EQ(platform.video().rowText(25), "");
}

TEST(SessionExit, NonSavingExitLeavesTheHostFilesAlone) {
    TestHost host;
    const auto before = host.lordFiles();
    SimPlatform platform;
    Session s = test::makeSession(platform, host);
    ASSERT_TRUE(test::startSessionReturns(s, host.commandLine()));
    s.player.gold = 1;
    s.ctx.minutesLeft = 1;
    test::endSessionNow(s, SaveCode::Discard);
    EXPECT_EQ(host.lordFiles(), before);
    EXPECT_EQ(s.dos.currentDirectory(), host.paths().lordDir);
}

// A purchase is never half saved: with either host file refused for good at
// the exit, both stay as they were.
TEST(SessionExit, AHostFileRefusedForGoodAtWriteBackLeavesBothFiles) {
    for (const bool lockRecord : {true, false}) {
        TestHost host;
        const auto before = host.lordFiles();
        SimPlatform platform;
        Session s = test::makeSession(platform, host);
        ASSERT_TRUE(test::startSessionReturns(s, host.commandLine()));
        s.player.gold = 1;
        s.ctx.fairy = true;
        s.ctx.minutesLeft = 1;
        {
            test::LockHolder holder(lockRecord ? host.paths().playerFile : host.paths().dropFile, -1);
            EXPECT_EQ(test::endSessionNow(s, SaveCode::WriteBack), SaveCode::Discard);
        }
        const char* locked = lockRecord ? "PLAYER.DAT" : "the drop file";
        EXPECT_EQ(lastLogged(host), "File access error #70") << locked;
        EXPECT_EQ(host.lordFiles(), before) << locked;
    }
}

// However the write-back is entered, a host file refused for good there ends
// the session once: one line in the session log, the failure logged once
// after whatever led to the exit, the line closed once, nothing written. A
// carrier that is still gone through the write-back's retries starts no
// second ending.
TEST(SessionExit, AFatalErrorDuringTheWriteBackEndsTheSessionOnce) {
    const struct {
        const char* what;
        std::function<void(Session&, SimPlatform&)> end;
        std::vector<std::string> errorLog;
    } cases[] = {
        {"a saving exit", [](Session&, SimPlatform&) { throw SessionExit{SaveCode::WriteBack, {}}; },
         {"File access error #70"}},
        {"a lost carrier",
         [](Session& s, SimPlatform& platform) {
             platform.simSerial().dropCarrier();
             serialWaiting(s);
         },
         {"Carrier Lost!!, Terminating...", "File access error #70"}},
        {"time expired", [](Session& s, SimPlatform&) { guardExit(s, GuardReason::TimeExpired); },
         {"Time expired! Terminating ...", "File access error #70"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SampleHostOptions options;
        options.port = 1;
        TestHost host(options);
        const auto before = host.lordFiles();
        SimPlatform platform;
        platform.callerBytes(test::kProbeAnswer, 200);
        Session s = test::makeSession(platform, host);
        ASSERT_TRUE(test::startSessionReturns(s, host.commandLine())) << lastLogged(host);
        s.player.gold = 1;
        {
            test::LockHolder holder(host.paths().playerFile, -1);
            EXPECT_EQ(runSession(s, [&] { c.end(s, platform); }), SaveCode::Discard);
        }
        EXPECT_EQ(host.lordFiles(), before);
        std::vector<std::string> logged;
        for (const std::string& line : host.errorLogLines()) logged.push_back(line.substr(19));
        EXPECT_EQ(logged, c.errorLog);
        std::istringstream sessionLog(test::readFile(host.courtFile(kSessionLogFile)));
        std::vector<std::string> lines;
        for (std::string line; std::getline(sessionLog, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u);
        const std::optional<SessionLogEntry> entry = parseSessionLogLine(lines[0]);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->ending, "error");
        EXPECT_EQ(entry->message, "File access error #70");
        EXPECT_EQ(platform.simSerial().closes, 1);
        EXPECT_EQ(s.dos.currentDirectory(), host.paths().lordDir);
    }
}

TEST(SessionExit, CarrierLossWritesBackLikeANormalQuit) {
    SampleHostOptions options;
    options.port = 1;
    TestHost host(options);
    SimPlatform platform;
    platform.callerBytes(test::kProbeAnswer, 200);  // the terminal answers the probe
    Session s = test::makeSession(platform, host);
    ASSERT_TRUE(test::startSessionReturns(s, host.commandLine())) << lastLogged(host);
    EXPECT_EQ(s.ctx.channelOpened, 1);
    s.player.gems = 99;
    s.ctx.minutesLeft = 12;
    platform.simSerial().dropCarrier();
    EXPECT_EQ(runSession(s, [&] { serialWaiting(s); }), SaveCode::WriteBack) << "the carrier loss was not acted on";
    EXPECT_EQ(lastLogged(host), "Carrier Lost!!, Terminating...");
    EXPECT_EQ(test::readFile(host.paths().playerFile).substr(156, 2), std::string("\x63\x00", 2));
    EXPECT_NE(test::readFile(host.paths().dropFile).find("\r\n12\r\n"), std::string::npos);
    EXPECT_EQ(platform.simSerial().closes, 1);
}

TEST(SessionExit, StartUpFailureNeverTouchesTheSerialPort) {
    SampleHostOptions options;
    options.port = 1;
    TestHost host(options);
    std::remove(host.paths().nodeFile.c_str());
    SimPlatform platform;
    Session s = test::makeSession(platform, host);
    EXPECT_FALSE(test::startSessionReturns(s, host.commandLine()));
    EXPECT_TRUE(platform.simSerial().opens.empty());
    EXPECT_EQ(platform.simSerial().closes, 0);
}

}  // namespace
}  // namespace ostlin
