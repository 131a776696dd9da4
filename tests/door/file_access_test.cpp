// Shared file access against real refusals, the run-time error report and
// the fatal path with its error log.
#include "door/file_access.h"

#include <gtest/gtest.h>

#include <regex>

#include "door/session_exit.h"
#include "session/basic_text.h"
#include "platform/local_console.h"
#include "platform/posix_platform.h"
#include "platform/serial_driver.h"
#include "support/simulated_platform.h"
#include "support/host_fixture.h"
#include "support/lock_holder.h"
#include "term/colour_text.h"

namespace ostlin {
namespace {

using test::TestHost;

// A headless console that remembers every row-25 text it was asked to show,
// so a test sees each retry notice, not only the last.
class RowRecorder : public HeadlessConsole {
public:
    explicit RowRecorder(std::vector<std::string>& rows) : rows_(rows) {}
    void present(const VideoMemory& video) override {
        const std::string row = video.rowText(25);
        if (rows_.empty() || rows_.back() != row) rows_.push_back(row);
    }

private:
    std::vector<std::string>& rows_;
};

std::vector<std::string> notices(const std::vector<std::string>& rows) {
    std::vector<std::string> found;
    for (const std::string& row : rows) {
        if (row.rfind("Waiting for file access #", 0) == 0) found.push_back(row);
    }
    return found;
}

TEST(FileAccess, OpenWaitsOutALockHeldForAFewSeconds) {
    TestHost host;
    std::vector<std::string> rows;
    PosixPlatform platform(std::make_unique<RowRecorder>(rows), makeSerialDriver());
    Session s(platform, DosFileSystem(host.paths().courtDir));
    // Refused at about 0, 1 and 2 seconds; free when the fourth attempt
    // comes at about 3 seconds.
    test::LockHolder holder(host.paths().dropFile, 2500);
    DosFile file;
    openShared(s, host.paths().dropFile, file, DosFile::kTextRead);
    platform.console().present(platform.video());
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.readLine(), "0");
    EXPECT_EQ(notices(rows), (std::vector<std::string>{"Waiting for file access # 1 (70)",
                                                        "Waiting for file access # 2 (70)",
                                                        "Waiting for file access # 3 (70)"}));
    EXPECT_EQ(s.ctx.fileRetries, 0);
    EXPECT_EQ(platform.video().at(25, 1).attr, 0x70);
}

// The simulated platform, remembering the top row of the local screen at
// every one-second pause (the exit clears the screen afterwards).
class PausingPlatform : public SimPlatform {
public:
    using SimPlatform::SimPlatform;
    void pause(int seconds) override {
        topRows.push_back(video().rowText(1));
        SimPlatform::pause(seconds);
    }
    std::vector<std::string> topRows;
};

struct FatalRun {
    TestHost host;
    PausingPlatform platform{ClockReading{2026, 3, 7, 9, 5, 2, 0}};
    Session s = test::makeSession(platform, host);
    std::vector<std::string> rows;

    // Runs a step that must end the session; returns the code it ended with.
    template <typename Step>
    std::optional<SaveCode> endCode(Step step) {
        const std::optional<SaveCode> code = runSession(s, step);
        if (!code) ADD_FAILURE() << "the session did not end";
        return code;
    }
};

// A key pressed during the retries ends only the wait it came in; every
// retry still happens, and the key stays for the next read.
TEST(FileAccess, AKeyDuringTheRetriesShortensOnlyItsOwnWait) {
    FatalRun run;
    test::LockHolder holder(run.host.paths().dropFile, -1);
    run.platform.localKey("x", 1500);
    DosFile file;
    const std::int64_t start = run.platform.virtualClock().elapsedMs();
    EXPECT_EQ(run.endCode([&] { openShared(run.s, run.host.paths().dropFile, file, DosFile::kTextRead); }), SaveCode::Discard);
    // 1 s, 0.5 s to the key, four more seconds, and the fatal path's second.
    EXPECT_EQ(run.platform.virtualClock().elapsedMs() - start, 6500);
    ASSERT_EQ(run.host.errorLogLines().size(), 1u);
    EXPECT_TRUE(run.host.errorLogLines()[0].ends_with("File access error #70"));
    EXPECT_EQ(run.platform.simConsole().keys, std::deque<std::string>{"x"});
}

TEST(FileAccess, RefusedForGoodEndsAfterSixRetries) {
    FatalRun run;
    test::LockHolder holder(run.host.paths().dropFile, -1);
    DosFile file;
    const std::int64_t start = run.platform.virtualClock().elapsedMs();
    EXPECT_EQ(run.endCode([&] { openShared(run.s, run.host.paths().dropFile, file, DosFile::kTextRead); }), SaveCode::Discard);
    // Six one-second waits before the seventh refusal, one after the message.
    EXPECT_EQ(run.platform.virtualClock().elapsedMs() - start, 7000);
    const auto log = run.host.errorLogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "03-07-2026-09:05:08File access error #70");
    ASSERT_FALSE(run.platform.topRows.empty());
    EXPECT_EQ(run.platform.topRows.back(), "File access error #70");
    EXPECT_EQ(run.platform.simConsole().tones, (std::vector<SimConsole::Tone>{{3000, 1000}}));
}

TEST(FileAccess, MissingFileIsRetriedAsError53) {
    FatalRun run;
    DosFile file;
    EXPECT_EQ(run.endCode([&] { openShared(run.s, "NOSUCH.DAT", file, DosFile::kTextRead); }), SaveCode::Discard);
    ASSERT_EQ(run.host.errorLogLines().size(), 1u);
    EXPECT_EQ(run.host.errorLogLines()[0].substr(19), "File access error #53");
}

TEST(FileAccess, OtherErrorsAreProgramErrorsAnnouncedToTheCaller) {
    FatalRun run;
    int irq = 0;
    run.platform.simSerial().open(1, irq, 8, 0, 2400, 0, false);
    EXPECT_EQ(runtimeErrorReport(run.s, 62), ErrorVerdict::Fatal);
    EXPECT_TRUE(run.platform.simSerial().sent.empty()) << "the report alone shows nothing";
    // Behind a prompt the banner starts on a line of its own.
    printText(run.s, {2, 0, 0}, "Your choice? ", LineEnd::No);
    EXPECT_EQ(run.endCode([&] { failOnError(run.s, 62); }), SaveCode::Discard);
    EXPECT_NE(run.platform.simSerial().sent.find("Your choice? \r\nProgram ERROR, please notify the SysOp ...\r\n"),
              std::string::npos)
        << ::testing::PrintToString(run.platform.simSerial().sent);
    EXPECT_EQ(run.platform.topRows.back(), "Program error #62, Terminating...");
    EXPECT_EQ(run.host.errorLogLines().back().substr(19), "Program error #62, Terminating...");
    EXPECT_EQ(run.s.ctx.fileRetries, 0);
}

TEST(FileAccess, RetriedStepIsSkippedAndCountsTowardsTheLimit) {
    FatalRun run;
    int ran = 0;
    EXPECT_FALSE(fileStep(run.s, [&] {
        ++ran;
        throw DosError(75);
    }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(run.s.ctx.fileRetries, 1);
    EXPECT_EQ(run.platform.video().rowText(25), "Waiting for file access # 1 (75)");
}

TEST(FailSession, LogsInKitDirWhenMarkedElseInTheCurrentDirectory) {
    FatalRun run;
    test::TempDir elsewhere;
    run.s.dos = DosFileSystem(elsewhere.path());
    run.s.ctx.kitDir = fitField(run.host.paths().courtDir + "/", 31);
    EXPECT_EQ(run.endCode([&] { failSession(run.s, "first", SaveCode::Discard); }), SaveCode::Discard);
    EXPECT_EQ(run.host.errorLogLines(), (std::vector<std::string>{"03-07-2026-09:05:02first"}));
    EXPECT_FALSE(test::pathExists(elsewhere / "ZIVIRU.ERR"));

    // Without the marker the log is in the current directory; an existing log
    // only grows.
    std::remove(run.host.paths().markerFile.c_str());
    test::writeFile(elsewhere / "ZIVIRU.ERR", "older line\r\n");
    EXPECT_EQ(run.endCode([&] { failSession(run.s, "second", SaveCode::Discard); }), SaveCode::Discard);
    EXPECT_EQ(test::readFile(elsewhere / "ZIVIRU.ERR"), "older line\r\n03-07-2026-09:05:03second\r\n");
    EXPECT_EQ(run.host.errorLogLines().size(), 1u);
}

TEST(FailSession, UnwritableLogDropsTheLineAndStillEnds) {
    FatalRun run;
    // The log's name is taken by a directory: it cannot be opened.
    test::makeDirectory(run.host.paths().errorLog);
    EXPECT_EQ(run.endCode([&] { failSession(run.s, "Carrier Lost!!, Terminating...", SaveCode::Discard); }), SaveCode::Discard);
    ASSERT_FALSE(run.platform.topRows.empty());
    EXPECT_EQ(run.platform.topRows.back(), "Carrier Lost!!, Terminating...");
    EXPECT_EQ(run.platform.simConsole().tones.size(), 1u);
}

}  // namespace
}  // namespace ostlin
