// ostlin-host: the sample host it writes and the record table it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "door/player_codec.h"
#include "app/sample_host.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

TEST(OstlinHost, InitWritesACompleteLocalHost) {
    test::TempDir dir;
    const test::RunResult run = test::runOstlinHost({"init", dir.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const std::string lord = dir / "lord";
    const std::string court = dir / "court";
    EXPECT_NE(run.output.find("ostlin /CP" + court + " /N1"), std::string::npos) << run.output;

    const std::string players = test::readFile(lord + "/PLAYER.DAT");
    const auto sample = samplePlayers();
    ASSERT_EQ(players.size(), sample.size() * 236);
    bool female = false, male = false, horse = false, noHorse = false, fairy = false, noFairy = false;
    int lowest = 99, highest = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const PlayerRecord p = decodePlayer(players.substr(i * 236, 236));
        EXPECT_EQ(p, sample[i].record);
        (p.sex == 5 ? female : male) = true;
        (p.horse == 1 ? horse : noHorse) = true;
        (sample[i].fairy ? fairy : noFairy) = true;
        lowest = std::min<int>(lowest, p.level);
        highest = std::max<int>(highest, p.level);
    }
    EXPECT_TRUE(female && male && horse && noHorse && fairy && noFairy);
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 40);

    const std::string drop = test::readFile(lord + "/INFO.1");
    EXPECT_EQ(std::count(drop.begin(), drop.end(), '\n'), 14);
    EXPECT_EQ(drop.substr(0, 3), "0\r\n");
    EXPECT_NE(drop.find("\r\n60\r\nThorne\r\n"), std::string::npos);
    EXPECT_NE(test::readFile(lord + "/NODE1.DAT").find("PORT"), std::string::npos);
    EXPECT_EQ(test::readFile(court + "/ZIVIRU.DAT"), lord + "\r\n" + court + "\r\n");
    EXPECT_TRUE(test::pathExists(court + "/ZIVIRU1.DAT"));
}

// A host under /tmp/.../nina/... : too deep for the configuration's fields,
// and holding "/N" once upper-cased.

// DIR/lord may be a real LORD's directory (the layout every example uses):
// init refuses to write over any file there, and a second init over its own
// sample host refuses the same way.
TEST(OstlinHost, InitNeverReplacesAHostsFiles) {
    test::TempDir dir;
    test::makeDirectory(dir / "lord");
    const std::string players = "a real board's players";
    test::writeFile(dir / "lord/PLAYER.DAT", players);
    const test::RunResult run = test::runOstlinHost({"init", dir.path()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.output.find(dir / "lord/PLAYER.DAT" + " exists"), std::string::npos) << run.output;
    EXPECT_EQ(test::readFile(dir / "lord/PLAYER.DAT"), players);
    EXPECT_FALSE(std::filesystem::exists(dir / "lord/INFO.1"));
    EXPECT_FALSE(std::filesystem::exists(dir / "court"));

    test::TempDir sample;
    ASSERT_EQ(test::runOstlinHost({"init", sample.path()}).exitStatus, 0);
    test::writeFile(sample / "court/ZIVIRU.DAT", "/srv/bbs/lord\r\n/srv/bbs/court\r\n");
    std::filesystem::remove(sample / "lord/PLAYER.DAT");
    std::filesystem::remove(sample / "lord/INFO.1");
    std::filesystem::remove(sample / "lord/NODE1.DAT");
    const test::RunResult again = test::runOstlinHost({"init", sample.path()});
    EXPECT_EQ(again.exitStatus, 1);
    EXPECT_NE(again.output.find(sample / "court/ZIVIRU.DAT" + " exists"), std::string::npos) << again.output;
    EXPECT_EQ(test::readFile(sample / "court/ZIVIRU.DAT"), "/srv/bbs/lord\r\n/srv/bbs/court\r\n");
    EXPECT_FALSE(std::filesystem::exists(sample / "lord/PLAYER.DAT"));
}
TEST(OstlinHost, AwkwardHostPathsGetADriveAndABackslashedCommandLine) {
    test::TempDir dir;
    const std::string root = dir / "nina/rather/deep/host";
    const test::RunResult run = test::runOstlinHost({"init", root});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(test::readFile(root + "/court/ZIVIRU.DAT"), "L:\\LORD\\\r\nL:\\COURT\\\r\n");
    std::string dosCourt = root + "/court";
    std::replace(dosCourt.begin(), dosCourt.end(), '/', '\\');
    EXPECT_NE(run.output.find("OSTLIN_DRIVE_L=" + root + " ostlin '/CP" + dosCourt + "' /N1"), std::string::npos)
        << run.output;
    // That command reads the configuration, the player file and the drop
    // file, which fails on purpose so the session ends at once.
    test::writeFile(root + "/lord/INFO.1", "");
    const test::RunResult session =
        test::runOstlin("/CP" + dosCourt + " /N1", root + "/court", {"OSTLIN_DRIVE_L=" + root});
    EXPECT_EQ(session.exitStatus, 0);
    EXPECT_EQ(test::readFile(root + "/court/ZIVIRU.ERR").substr(19), "Program error #62, Terminating...\r\n");
}

TEST(OstlinHost, PlayerPrintsTheRecordFieldByField) {
    test::TempDir dir;
    ASSERT_EQ(test::runOstlinHost({"init", dir.path()}).exitStatus, 0);
    const test::RunResult run = test::runOstlinHost({"player", dir.path(), "2"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    const PlayerRecord wren = samplePlayers()[1].record;
    for (const std::string& row : std::vector<std::string>{"name           \"`#Lady Wren         \"",
                                   "level          40", "sex            5 (female)",
                                   "gold           " + std::to_string(wren.gold),
                                   "hostByte235    235"}) {
        EXPECT_NE(run.output.find(row), std::string::npos) << row << "\n" << run.output;
    }
    // The LORD directory itself works as well.
    EXPECT_EQ(test::runOstlinHost({"player", dir / "lord", "6"}).exitStatus, 0);
}

TEST(OstlinHost, DayAndBoardPrintTheCourtsFiles) {
    test::TempDir dir;
    ASSERT_EQ(test::runOstlinHost({"init", dir.path()}).exitStatus, 0);
    // Record 1 never written (zeros), record 2 a saved day.
    std::string second = std::string("\x02\x00\x01\x00\x00\x00\x01\x00\x00\x00", 10) + "Ostlin" + "12-22-2026" +
                         std::string("\xFB\xFF", 2) + std::string(72, ' ');
    test::writeFile(dir / "court/OSTLIN.DAT", std::string(100, '\0') + second);
    test::writeFile(dir / "court/TALK.DAT", "`%Thorne:\r\nWell met, all!\r\n");

    const test::RunResult day = test::runOstlinHost({"day", dir.path()});
    ASSERT_EQ(day.exitStatus, 0) << day.output;
    EXPECT_NE(day.output.find("       1  (no day saved)\n"), std::string::npos) << day.output;
    EXPECT_NE(day.output.find("       2  12-22-2026        1       0      1        0   -5"), std::string::npos)
        << day.output;

    const test::RunResult board = test::runOstlinHost({"board", dir / "court"});
    ASSERT_EQ(board.exitStatus, 0) << board.output;
    EXPECT_NE(board.output.find("     1      1  `%Thorne:\n     2         Well met, all!\n"), std::string::npos)
        << board.output;
}

TEST(OstlinHost, BadRequestsFailWithAMessage) {
    test::TempDir dir;
    ASSERT_EQ(test::runOstlinHost({"init", dir.path()}).exitStatus, 0);
    const std::vector<std::vector<std::string>> requests = {
        {"player", dir.path(), "7"}, {"player", dir.path(), "0"}, {"player", dir.path(), "x"},
        {"player", dir / "nowhere", "1"}, {"day", dir.path()}, {"board", dir.path()}, {"frobnicate"}, {}};
    for (const auto& args : requests) {
        const test::RunResult run = test::runOstlinHost(args);
        EXPECT_NE(run.exitStatus, 0) << run.output;
        EXPECT_NE(run.output.find("ostlin-host"), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace ostlin
