// One session per node, through the built ostlin: a second door on a node
// in use is refused at once and writes nothing but its error-log line, a
// killed door leaves its node free, doors started together on one node
// never tear the drop file, and a leftover temporary drop file is replaced.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "door/node_claim.h"
#include "door/player_codec.h"
#include "session/basic_text.h"
#include "support/ansi_probe.h"
#include "support/court_fixture.h"
#include "support/door_caller.h"
#include "support/host_fixture.h"
#include "support/lock_holder.h"
#include "support/run_binary.h"

namespace ostlin::test {
namespace {

const std::string kWish = "What is your wish, ";
const std::string kRefusal = "Node 1 is in use by another session, Terminating...";
// Thorne (level 12) is given the gold for one fairy and some over.
constexpr std::int32_t kFairyPrice = 12 * 125000;
constexpr std::int32_t kGold = kFairyPrice + 4321;

std::string lockFile(const TestHost& host) { return host.courtFile(nodeLockFileName(1)); }

// A visit that buys the fairy and quits; "" when it went through, else
// where it stopped.
std::string buyFairyAndQuit(DoorCaller& caller) {
    if (!caller.answerProbe()) return "no ANSI probe";
    for (const char* key : {"e", "M", "E", "F", "B"}) {
        if (!caller.answer(kWish, key)) return std::string("no prompt for ") + key;
    }
    if (!caller.expect("Here is your fairy!") || !caller.answer("Press a key ...", " ")) return "no fairy";
    for (int i = 0; i < 4; ++i) {
        if (!caller.answer(kWish, "Q")) return "no prompt for Q " + std::to_string(i + 1);
    }
    if (!caller.expect("Returning to LORD...")) return "no return";
    return caller.exitedCleanly() ? "" : "no clean exit";
}

// The refused door's caller got the one line, its line closed, and the door
// exited with the node-in-use status.
void expectRefused(DoorCaller& refused) {
    EXPECT_FALSE(refused.expect(kAnsiProbe, 10'000));
    const RunResult run = refused.finish();
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, kNodeInUseExitStatus);
    EXPECT_EQ(refused.received(), kRefusal + "\r\n");
}

TEST(NodeClaim, ASecondDoorOnANodeInUseIsRefusedAndWritesNothing) {
    const TestHost host(kThorne);
    DoorCaller first(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()));
    ASSERT_TRUE(first.answerProbe());
    ASSERT_TRUE(first.expect(kWish));
    const auto lordBefore = host.lordFiles();
    const std::string logBefore = readFile(host.courtFile("OSTLIN.LOG"));
    const std::size_t errorsBefore = host.errorLogLines().size();

    DoorCaller second(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()));
    expectRefused(second);
    EXPECT_EQ(host.lordFiles(), lordBefore);
    EXPECT_EQ(readFile(host.courtFile("OSTLIN.LOG")), logBefore);
    const std::vector<std::string> errors = host.errorLogLines();
    ASSERT_EQ(errors.size(), errorsBefore + 1);
    EXPECT_TRUE(errors.back().ends_with(kRefusal)) << errors.back();

    // The lock file is the door user's alone.
    struct stat st {};
    ASSERT_EQ(::lstat(lockFile(host).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    first.send("e");
    ASSERT_TRUE(first.answer(kWish, "Q"));
    ASSERT_TRUE(first.expect("Returning to LORD..."));
    EXPECT_TRUE(first.exitedCleanly());
}

// The sysop at a terminal is told on it, as for any start-up that stops.
TEST(NodeClaim, ALocalSessionOnANodeInUseRefusesOnTheConsole) {
    const TestHost host(kThorne, false);
    const LockHolder session(lockFile(host), -1, LockHolder::Kind::Node);
    const auto lordBefore = host.lordFiles();
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ChildProcess door =
        startOstlin(host.commandLine(), host.paths().courtDir, driveEnvironment(host.paths()), {{slave, 2}});
    ::close(slave);
    const RunResult run = door.wait();
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<std::size_t>(n));
    ::close(master);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitStatus, kNodeInUseExitStatus);
    EXPECT_NE(told.find("ostlin: " + kRefusal), std::string::npos) << told;
    EXPECT_EQ(host.lordFiles(), lordBefore);
    EXPECT_FALSE(std::filesystem::exists(host.courtFile("OSTLIN.LOG")));
    const std::vector<std::string> errors = host.errorLogLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].ends_with(kRefusal)) << errors[0];
}

// A lock file that is not the door user's own regular file is never used.
TEST(NodeClaim, ALockFileThatIsNotTheDoorsOwnEndsTheStartUp) {
    const TestHost host(kThorne, false);
    const std::string elsewhere = host.root() + "/elsewhere";
    writeFile(elsewhere, "kept");
    ASSERT_EQ(::symlink(elsewhere.c_str(), lockFile(host).c_str()), 0);
    const auto lordBefore = host.lordFiles();
    const RunResult run = runOstlin(host.commandLine(), host.paths().courtDir, driveEnvironment(host.paths()));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(host.lordFiles(), lordBefore);
    EXPECT_EQ(readFile(elsewhere), "kept");
    const std::vector<std::string> errors = host.errorLogLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(nodeLockFileName(1) + " cannot be locked"), std::string::npos) << errors[0];
}

TEST(NodeClaim, AKilledDoorLeavesItsNodeFreeAtOnce) {
    const TestHost host(kThorne);
    {
        DoorCaller killed(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()));
        ASSERT_TRUE(killed.answerProbe());
        ASSERT_TRUE(killed.expect(kWish));
        ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
        EXPECT_FALSE(killed.finish().exited);
    }
    DoorCaller next(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()));
    ASSERT_TRUE(next.answerProbe()) << next.received();
    ASSERT_TRUE(next.answer(kWish, "e"));
    ASSERT_TRUE(next.answer(kWish, "Q"));
    ASSERT_TRUE(next.expect("Returning to LORD..."));
    EXPECT_TRUE(next.exitedCleanly());
}

// OSTLIN_NODE_ROUNDS sets the number of rounds (bench/node_rounds.sh runs 200).
int rounds() {
    const char* set = std::getenv("OSTLIN_NODE_ROUNDS");
    return set != nullptr ? std::atoi(set) : 20;
}

TEST(NodeClaim, TwoDoorsStartedTogetherOnOneNodeLeaveWholeFiles) {
    const TestHost host(kThorne);
    for (int round = 1; round <= rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        PlayerRecord player = host.storedPlayer();
        player.gold = kGold;
        host.storePlayer(player);
        std::string drop = readFile(host.paths().dropFile);
        if (const auto bought = drop.find("FAIRY YES"); bought != std::string::npos) drop.replace(bought, 9, "FAIRY NO");
        host.writeDropFile(drop);
        const std::size_t errorsBefore = host.errorLogLines().size();

        DoorCaller a(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()));
        DoorCaller b(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()));
        // The refused door closes its line before any probe; the other plays.
        const bool aPlays = a.expect(kAnsiProbe, 10'000);
        DoorCaller& playing = aPlays ? a : b;
        DoorCaller& refused = aPlays ? b : a;
        expectRefused(refused);
        if (aPlays) {
            a.send(kProbeAnswer);
        } else {
            ASSERT_TRUE(b.answerProbe());
        }
        for (const char* key : {"e", "M", "E", "F", "B"}) ASSERT_TRUE(playing.answer(kWish, key)) << key;
        ASSERT_TRUE(playing.expect("Here is your fairy!"));
        ASSERT_TRUE(playing.answer("Press a key ...", " "));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(playing.answer(kWish, "Q"));
        ASSERT_TRUE(playing.expect("Returning to LORD..."));
        ASSERT_TRUE(playing.exitedCleanly());

        const auto lines = crlfLines(readFile(host.paths().dropFile));
        ASSERT_TRUE(lines.has_value());
        ASSERT_EQ(lines->size(), 14u);
        EXPECT_EQ(lines->at(3), "FAIRY YES");
        EXPECT_EQ(host.storedPlayer().gold, kGold - kFairyPrice);
        const std::vector<std::string> errors = host.errorLogLines();
        ASSERT_EQ(errors.size(), errorsBefore + 1);
        EXPECT_TRUE(errors.back().ends_with(kRefusal));
        EXPECT_FALSE(std::filesystem::exists(host.paths().lordDir + "/INFO$$$$.1"));
        if (HasFailure()) return;
    }
}

// A temporary drop file left by a door that died in its write-back, as a
// file and as a link planted in its place: replaced, never written through.
TEST(NodeClaim, ALeftoverTemporaryDropFileIsReplaced) {
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "a link" : "a file");
        const TestHost host(kThorne);
        PlayerRecord player = host.storedPlayer();
        player.gold = kGold;
        host.storePlayer(player);
        const std::string leftover = host.paths().lordDir + "/INFO$$$$.1";
        const std::string target = host.root() + "/target";
        const std::string junk = "half of an old drop file\r\nand more lines than fourteen\r\n";
        if (planted) {
            writeFile(target, junk);
            ASSERT_EQ(::symlink(target.c_str(), leftover.c_str()), 0);
        } else {
            writeFile(leftover, junk + junk + junk + junk + junk + junk + junk + junk);
        }
        DoorCaller caller(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()));
        ASSERT_EQ(buyFairyAndQuit(caller), "");
        const auto lines = crlfLines(readFile(host.paths().dropFile));
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(lines->size(), 14u);
        EXPECT_EQ(lines->at(3), "FAIRY YES");
        EXPECT_EQ(lines->at(5), "Thorne");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(leftover)));
        if (planted) {
            EXPECT_EQ(readFile(target), junk);
        }
    }
}

}  // namespace
}  // namespace ostlin::test
