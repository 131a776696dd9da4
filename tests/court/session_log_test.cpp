// The session log: the line each way out of a session appends to OSTLIN.LOG
// in the module directory, and a log that cannot be written.
#include <gtest/gtest.h>

#include <functional>

#include "support/court_fixture.h"
#include "door/session_log.h"
#include "session/basic_text.h"
#include "support/temp_dir.h"

namespace ostlin::test {
namespace {

constexpr int kF1 = 59;
constexpr int kF3 = 61;
constexpr int kF4 = 62;

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
        fields.push_back(line.substr(at, tab - at));
    }
    fields.push_back(line.substr(at));
    return fields;
}

void writeDrop(const TestHost& host, int minutes, const std::string& name = {}) {
    SampleHostOptions options;
    options.playerIndex = kPip;
    options.port = 1;
    options.minutes = minutes;
    std::string drop = sampleDropFile(options);
    if (!name.empty()) drop.replace(drop.find("Pip\r\n"), 3, name);
    host.writeDropFile(drop);
}

TEST(SessionLog, EachWayOutAppendsOneLineSayingHowItEnded) {
    const struct {
        const char* name;
        std::function<void(TestHost&, CourtRun&)> script;
        std::vector<std::string> ending;  // the fields after the minutes
        int minutes;
    } cases[] = {
        {"quit", [](TestHost&, CourtRun& r) { r.keys("Q", 150'000); }, {"quit", "bbs"}, 2},
        {"F3", [](TestHost&, CourtRun& r) { r.platform.functionKey(kF3, 70'000); }, {"F3", "bbs"}, 1},
        {"F4", [](TestHost&, CourtRun& r) { r.platform.functionKey(kF4, 5000); }, {"F4", "bbs"}, 0},
        {"carrier", [](TestHost&, CourtRun& r) { r.keys("E").platform.hangUp(5000); }, {"carrier lost", "bbs"}, 0},
        {"time", [](TestHost& h, CourtRun&) { writeDrop(h, 3); }, {"time expired", "bbs"}, 1},
        {"idle", [](TestHost&, CourtRun& r) { r.keys("E"); }, {"keyboard time-out", "bbs"}, 3},
        {"error",
         [](TestHost& h, CourtRun&) { writeDrop(h, 60, "Someone Else"); },
         {"error", "Lord PLAYER.DAT Corrupt!!!, Terminating...", "bbs"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host(kPip);
        CourtRun run(host);
        c.script(host, run);
        run.run();
        const std::string log = readFile(host.courtFile("OSTLIN.LOG"));
        ASSERT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
        const std::vector<std::string> fields = fieldsOf(log.substr(0, log.size() - 1));
        ASSERT_EQ(fields.size(), 4 + c.ending.size()) << log;
        EXPECT_TRUE(fields[0].starts_with("2026-12-22 10:0")) << fields[0];
        EXPECT_EQ(fields[1], "1");
        EXPECT_EQ(fields[2], "Pip");
        EXPECT_EQ(fields[3], std::to_string(c.minutes));
        EXPECT_EQ(std::vector<std::string>(fields.begin() + 4, fields.end()), c.ending);
    }
}

TEST(SessionLog, ASessionAtTheConsoleIsLoggedAsLocal) {
    TestHost host(kPip, false);
    CourtRun run(host);
    run.keys("Q");
    run.run();
    const std::string log = readFile(host.courtFile("OSTLIN.LOG"));
    EXPECT_TRUE(log.ends_with("\tquit\tlocal\n")) << log;
}

TEST(SessionLog, LinesAreAppendedAndTheEndTimeIsTheClocks) {
    TestHost host(kPip);
    writeFile(host.courtFile("OSTLIN.LOG"), "an older line\n");
    CourtRun run(host, {2026, 12, 31, 23, 59, 0, 0});
    run.keys("Q", 90'000);
    run.run();
    const std::string log = readFile(host.courtFile("OSTLIN.LOG"));
    // The key 90 s after the first key wait: past midnight.
    EXPECT_EQ(log, "an older line\n2027-01-01 00:00:30\t1\tPip\t1\tquit\tbbs\n");
}

// The log's place is a directory: the line is lost, the session is not, and
// the error log says why.
TEST(SessionLog, ALogThatCannotBeWrittenLeavesTheSessionAsItWas) {
    TestHost host(kPip);
    makeDirectory(host.courtFile("OSTLIN.LOG"));
    host.ageHostFiles();
    CourtRun run(host);
    run.keys("Q");
    EXPECT_NE(plainText(run.run()).find("Returning to LORD..."), std::string::npos);
    EXPECT_TRUE(host.playerWrittenBack());
    EXPECT_TRUE(host.dropFileWrittenBack());
    const auto errors = host.errorLogLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].ends_with("OSTLIN.LOG is not a regular file: the session log was not written")) << errors[0];
}

// The minutes used are the minutes the time left was counted down by: a visit
// of 13 seconds across a change of the clock's minute, with the sysop's five
// minutes given, leaves 64 of 60 and logs one used.
TEST(SessionLog, MinutesUsedAreTheMinutesCountedOffTheTimeLeft) {
    TestHost host(kPip);
    CourtRun run(host, {2026, 12, 22, 10, 0, 50, 0});
    run.platform.functionKey(kF1, 3000);
    run.keys("Q", 10'000);
    run.run();
    const std::vector<std::string> fields = fieldsOf(readFile(host.courtFile("OSTLIN.LOG")));
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ(fields[3], "1");
    EXPECT_NE(readFile(host.paths().dropFile).find("\r\n64\r\n"), std::string::npos) << readFile(host.paths().dropFile);
}

TEST(SessionLog, ControlBytesInANameCannotSplitTheLine) {
    TestHost host(kPip);
    PlayerRecord pip = host.storedPlayer();
    pip.name = fitField("Pi\tp\r\nX", 20);
    host.storePlayer(pip);
    writeDrop(host, 60, "Pi\tp");  // the drop file's line cannot hold the line end
    CourtRun run(host);
    run.run();
    const std::string log = readFile(host.courtFile("OSTLIN.LOG"));
    EXPECT_EQ(fieldsOf(log).size(), 7u) << log;
    EXPECT_NE(log.find("\tPi?p??X\t"), std::string::npos) << log;
}

// The tool's reader takes back what the door writes.
TEST(SessionLog, TheReaderTakesBackEachLineTheDoorWrites) {
    const SessionLogEntry entries[] = {
        {"2026-12-22 10:03:00", "1", "Pip", "3", "quit", "", "modern"},
        {"2026-12-22 10:04:12", "12", "Thorne", "0", "error", "Lord PLAYER.DAT Corrupt!!!, Terminating...", "bbs"},
        {"2026-12-22 10:05:00", "2", "Wren", "1", "error", "", "local"},
        // Lines from before the terminal was logged.
        {"2026-12-22 10:03:00", "1", "Pip", "3", "quit", "", ""},
        {"2026-12-22 10:04:12", "12", "Thorne", "0", "error", "Lord PLAYER.DAT Corrupt!!!, Terminating...", ""},
    };
    for (const SessionLogEntry& e : entries) {
        const std::string line = formatSessionLogLine(e);
        ASSERT_TRUE(line.ends_with("\n"));
        EXPECT_EQ(parseSessionLogLine(line.substr(0, line.size() - 1)), e) << line;
    }
    EXPECT_FALSE(parseSessionLogLine("2026-12-22 10:03:00\t1\tPip\t3"));
    EXPECT_FALSE(parseSessionLogLine("a sysop's note"));
}

}  // namespace
}  // namespace ostlin::test
