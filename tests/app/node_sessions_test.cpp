// The sysop's tools read the node locks: a node whose lock a session holds
// is a session for who, free and day reset whether or not a console answers
// for it, and a user who may only read the module directory, locking all
// they can open, keeps neither the console nor the day reset's refusal
// from working.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "court/court_day_state.h"
#include "door/node_claim.h"
#include "platform/node_lock.h"
#include "support/child_process.h"
#include "support/door_caller.h"
#include "support/host_fixture.h"
#include "support/lock_holder.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace ostlin::test {
namespace {

const std::string kWish = "What is your wish, ";

// Three saved days, the third Pip's (record 3).
std::string threeDays(const TestHost& host) {
    const std::string day = encodeDayRecord({1, 1, 1, 1, 7}, 1, "Ostlin", "12-22-2026");
    writeFile(host.courtFile("OSTLIN.DAT"), day + day + day);
    return day + day + day;
}

TEST(NodeSessions, ANodeInSessionWithoutAConsoleIsStillASession) {
    TestHost host(kPip, false);
    const std::string days = threeDays(host);
    {
        const LockHolder session(host.courtFile(nodeLockFileName(1)), -1, LockHolder::Kind::Node);
        const RunResult who = runOstlinHost({"who", host.root()});
        EXPECT_EQ(who.exitStatus, 0) << who.output;
        EXPECT_TRUE(std::regex_search(who.output, std::regex("\n1 +\\(a session without a console\\)\n"))) << who.output;
        const RunResult free = runOstlinHost({"free", host.root(), "1"});
        EXPECT_EQ(free.exitStatus, kNodeInUseExitStatus) << free.output;
        for (const std::vector<std::string>& reset :
             {std::vector<std::string>{"day", host.root(), "reset", "3"}, {"day", host.root(), "reset"}}) {
            const RunResult run = runOstlinHost(reset);
            EXPECT_EQ(run.exitStatus, 1) << run.output;
            EXPECT_NE(run.output.find("node 1 is in a session"), std::string::npos) << run.output;
        }
        EXPECT_EQ(readFile(host.courtFile("OSTLIN.DAT")), days);
    }
    EXPECT_EQ(runOstlinHost({"who", host.root()}).exitStatus, 1);
    EXPECT_EQ(runOstlinHost({"free", host.root(), "1"}).exitStatus, 0);
    EXPECT_EQ(runOstlinHost({"day", host.root(), "reset", "3"}).exitStatus, 0);
}

// The files every node shares, which any reader's lock would make the door
// wait for as for another node; everything else is fair game.
const std::set<std::string> kSharedFiles = {"ZIVIRU.DAT", "OSTLIN.DAT", "TALK.DAT", "TALK.LCK", "OSTLIN.LOG",
                                            "ZIVIRU.ERR"};

// As nobody: an exclusive flock on the module directory, and flock and
// fcntl locks on every other file there that opens for reading. Returns 0
// when the directory was locked, after telling `ready`; then holds on.
int lockEverythingReadable(const std::string& dir, int ready) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 1;
    const int directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory < 0 || ::flock(directory, LOCK_EX | LOCK_NB) != 0) return 2;
    char opened = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (kSharedFiles.contains(entry.path().filename().string())) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        ::flock(fd, LOCK_EX | LOCK_NB);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLK, &lock);
        ++opened;
    }
    if (::write(ready, &opened, 1) != 1) return 3;
    for (;;) ::pause();
}

TEST(NodeSessions, AReaderLockingAllItCanOpenStopsNeitherConsoleNorDayRefusal) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to lock as another user";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    SampleHostOptions options;
    options.port = 1;
    options.playerIndex = kPip;
    const SampleHostPaths paths = writeSampleHost(dir.path(), options);
    const std::string day = encodeDayRecord({1, 1, 1, 1, 7}, 1, "Ostlin", "12-22-2026");
    writeFile(paths.courtDir + "/OSTLIN.DAT", day + day + day);
    {
        // The node's lock file as an earlier session left it.
        NodeLock earlier;
        ASSERT_EQ(earlier.take(paths.courtDir + "/" + nodeLockFileName(1)), 0);
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ChildProcess reader([&] { return lockEverythingReadable(paths.courtDir, ready[1]); });
    ::close(ready[1]);
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1) << "the reader could not lock the directory";
    ::close(ready[0]);
    EXPECT_GE(opened, 1);  // ZIVIRU1.DAT at least; the node's lock file is not among them

    DoorCaller door(paths.courtDir, paths.commandLine, driveEnvironment(paths));
    ASSERT_TRUE(door.answerProbe());
    ASSERT_TRUE(door.expect(kWish));
    RunResult who;
    for (int i = 0; i < 100 && who.output.find(" Pip ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        who = runOstlinHost({"who", dir.path()});
    }
    EXPECT_TRUE(std::regex_search(who.output, std::regex("\n1 +Pip +"))) << who.output;
    const RunResult reset = runOstlinHost({"day", dir.path(), "reset", "3"});
    EXPECT_EQ(reset.exitStatus, 1) << reset.output;
    EXPECT_NE(reset.output.find("record 3 (Pip) is playing on node 1"), std::string::npos) << reset.output;
    EXPECT_EQ(readFile(paths.courtDir + "/OSTLIN.DAT"), day + day + day);
    door.send("e");
    ASSERT_TRUE(door.answer(kWish, "Q"));
    ASSERT_TRUE(door.expect("Returning to LORD..."));
    EXPECT_TRUE(door.exitedCleanly());
}

}  // namespace
}  // namespace ostlin::test
