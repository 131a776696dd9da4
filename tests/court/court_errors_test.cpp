// The court's error handler: a run-time error in a court step ends the
// session with nothing written back, retried numbers included.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/court_fixture.h"

namespace ostlin::test {
namespace {

TEST(CourtErrors, AnOverflowEndsTheSessionWithProgramErrorAndWritesNothing) {
    TestHost host(kPip);
    PlayerRecord pip = host.storedPlayer();
    pip.level = 8192;  // a fresh day's stock of four gems a level leaves 16 bits
    host.storePlayer(pip);
    const std::string playerFile = readFile(host.paths().playerFile);
    const std::string dropFile = readFile(host.paths().dropFile);
    CourtRun run(host);
    run.keys("Q");
    run.run();
    EXPECT_EQ(run.screenNames(), std::vector<std::string>{});
    EXPECT_NE(readFile(host.paths().errorLog).find("Program error #6, Terminating..."), std::string::npos);
    EXPECT_EQ(readFile(host.paths().playerFile), playerFile);
    EXPECT_EQ(readFile(host.paths().dropFile), dropFile);
    EXPECT_EQ(readFile(host.courtFile("OSTLIN.DAT")), "");
}

// A refused rename is one of the numbers the report only notes; the court
// does not retry its step but ends the session, still writing nothing back.
TEST(CourtErrors, ARetriedNumberIsNotRetriedByTheCourt) {
    TestHost host(kPip);
    std::filesystem::create_directory(host.courtFile("TALK.DAT"));
    std::filesystem::create_directory(host.courtFile("TALK.DAT/keep"));
    const std::string playerFile = readFile(host.paths().playerFile);
    CourtRun run(host);
    run.keys("EICA").line("lost words").keys("QQ");
    run.run();
    EXPECT_EQ(readFile(host.paths().playerFile), playerFile);
    EXPECT_EQ(run.platform.simSerial().sent.find("Returning to LORD..."), std::string::npos);
    EXPECT_FALSE(run.platform.scriptDone()) << "the session ended at the failed step";
    EXPECT_EQ(readFile(host.courtFile("OSTLIN.DAT")), "");
    // Not the fatal path: nothing was logged.
    EXPECT_FALSE(pathExists(host.paths().errorLog)) << readFile(host.paths().errorLog);
}

}  // namespace
}  // namespace ostlin::test
