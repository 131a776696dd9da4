// What DIR means to ostlin-host: the module directory, a sample host's root,
// or a LORD directory standing for the module directories beside it that
// name it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/host_fixture.h"
#include "support/run_binary.h"

namespace ostlin::test {
namespace {

TEST(HostDir, EachFormOfDirFindsTheSameModuleDirectory) {
    TestHost host;
    writeFile(host.courtFile("TALK.DAT"), "`%Pip:\r\nHello\r\n");
    for (const std::string& dir : {host.root(), host.paths().courtDir, host.paths().lordDir}) {
        SCOPED_TRACE(dir);
        const RunResult board = runOstlinHost({"board", dir});
        EXPECT_EQ(board.exitStatus, 0) << board.output;
        EXPECT_NE(board.output.find("Conversation board " + host.courtFile("TALK.DAT")), std::string::npos)
            << board.output;
        const RunResult player = runOstlinHost({"player", dir, "1"});
        EXPECT_NE(player.output.find("Record 1 of " + host.paths().playerFile), std::string::npos) << player.output;
    }
}

TEST(HostDir, ADirThatNamesNoneOrSeveralIsRefusedWithWhy) {
    TestHost host;
    const RunResult none = runOstlinHost({"log", host.root() + "/nowhere"});
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_NE(none.output.find("is no module directory (no ZIVIRU.DAT), no sample host's root and no LORD directory"),
              std::string::npos)
        << none.output;

    // A second module directory beside the LORD directory, naming it too.
    const std::string second = host.root() + "/court2";
    std::filesystem::create_directory(second);
    std::filesystem::copy_file(host.paths().configFile, second + "/ZIVIRU.DAT");
    const RunResult several = runOstlinHost({"day", host.paths().lordDir});
    EXPECT_EQ(several.exitStatus, 1);
    EXPECT_NE(several.output.find("is the LORD directory of 2 module directories; give one of them:"),
              std::string::npos)
        << several.output;
    EXPECT_NE(several.output.find(second), std::string::npos) << several.output;
}

}  // namespace
}  // namespace ostlin::test
