// The session log through the built ostlin when something hostile stands in
// OSTLIN.LOG's place: the session still ends well, the player is written
// back, no other file gets the line, and the error log names the log once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "support/door_caller.h"
#include "support/host_fixture.h"

namespace ostlin::test {
namespace {

const std::string kWish = "What is your wish, ";

bool enterAndQuit(DoorCaller& caller) {
    return caller.answerProbe() && caller.answer(kWish, "e") && caller.answer(kWish, "Q") &&
           caller.expect("Returning to LORD...") && caller.exitedCleanly();
}

TEST(SessionLogFile, WhateverStandsInTheLogsPlaceTheSessionEndsWellAndNothingElseGetsTheLine) {
    const struct {
        const char* name;
        std::function<void(const TestHost&, const std::string& log)> plant;
        std::vector<std::string> wrapper;
        bool named;  // the error log names the log
    } cases[] = {
        {"a symlink to PLAYER.DAT",
         [](const TestHost& h, const std::string& log) { ASSERT_EQ(::symlink(h.paths().playerFile.c_str(), log.c_str()), 0); },
         {},
         true},
        {"a FIFO nobody reads", [](const TestHost&, const std::string& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); },
         {}, true},
        {"a directory", [](const TestHost&, const std::string& log) { makeDirectory(log); }, {}, true},
        {"a log at the file-size limit",
         [](const TestHost&, const std::string& log) { writeFile(log, std::string(4096, 'x')); },
         {"/usr/bin/prlimit", "--fsize=4096"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host(kPip);
        const std::string log = host.courtFile("OSTLIN.LOG");
        c.plant(host, log);
        host.ageHostFiles();
        const std::size_t playerSize = readFile(host.paths().playerFile).size();
        DoorCaller caller(host.paths().courtDir, host.commandLine(), driveEnvironment(host.paths()),
                          DoorCaller::Line::Local, c.wrapper);
        EXPECT_TRUE(enterAndQuit(caller));
        EXPECT_TRUE(host.playerWrittenBack());
        EXPECT_TRUE(host.dropFileWrittenBack());
        EXPECT_EQ(readFile(host.paths().playerFile).size(), playerSize);
        const auto errors = host.errorLogLines();
        if (c.named) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("OSTLIN.LOG is not a regular file"), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_EQ(readFile(log), std::string(4096, 'x'));
        }
    }
}

// The module directory given by drive letter, the way dosemu2 names it, gets
// its log line; a log that cannot be opened is named in the error log, and
// the session still ends well.
TEST(SessionLogFile, TheLogIsWrittenOnADriveLetterAndAFailedOpenIsNamed) {
    const bool traced = ::access("/usr/bin/strace", X_OK) == 0;
    const struct {
        const char* name;
        bool driveLetter;
        bool openRefused;  // strace refuses every open of the log
    } cases[] = {
        {"the module directory as C:\\COURT", true, false},
        {"the log refused on a drive letter", true, true},
        {"the log refused on a POSIX path", false, true},
    };
    for (const auto& c : cases) {
        if (c.openRefused && !traced) continue;
        SCOPED_TRACE(c.name);
        TestHost host(kPip);
        const std::string log = host.courtFile("OSTLIN.LOG");
        host.ageHostFiles();
        std::vector<std::string> environment = driveEnvironment(host.paths());
        // A sanitized door's leak check cannot stop a traced process.
        environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        std::string commandLine = host.commandLine();
        if (c.driveLetter) {
            environment.push_back("OSTLIN_DRIVE_C=" + host.paths().root);
            writeFile(host.paths().configFile, "C:\\LORD\\\r\nC:\\COURT\\\r\n");
            commandLine = "/CPC:\\COURT /N1";
        }
        std::vector<std::string> wrapper;
        if (c.openRefused) {
            wrapper = {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-P", log, "-e", "trace=open,openat",
                       "-e", "inject=open,openat:error=EACCES"};
        }
        DoorCaller caller(host.paths().courtDir, commandLine, environment, DoorCaller::Line::Local, wrapper);
        EXPECT_TRUE(enterAndQuit(caller));
        EXPECT_TRUE(host.playerWrittenBack());
        const auto errors = host.errorLogLines();
        if (c.openRefused) {
            EXPECT_FALSE(pathExists(log));
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_TRUE(errors[0].ends_with(log + " could not be opened: the session log was not written"))
                << errors[0];
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
            const std::string lines = readFile(log);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
            EXPECT_NE(lines.find("\tquit\t"), std::string::npos) << lines;
        }
    }
}

}  // namespace
}  // namespace ostlin::test
