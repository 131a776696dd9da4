// The session log through the built ostlin when something hostile stands in
// OSTLIN.LOG's place: the session still ends well, the player is written
// back, no other file gets the line, and the error log names the log once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
        std::vector<std::string> environment;
        if (!host.paths().driveSetting.empty()) environment.push_back(host.paths().driveSetting);
        DoorCaller caller(host.paths().courtDir, host.commandLine(), environment, DoorCaller::Line::Local, c.wrapper);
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

}  // namespace
}  // namespace ostlin::test
