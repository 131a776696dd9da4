// ostlin-host's command line: --help and --version on stdout, and each
// command's own usage on stderr when its arguments are wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace ostlin::test {
namespace {

struct Streams {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// The built ostlin-host with its stdout and stderr kept apart.
Streams runHost(const std::vector<std::string>& args) {
    TempDir dir;
    const std::string outPath = dir / "out", errPath = dir / "err";
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildProcess child({OSTLIN_HOST_BINARY, args, dir.path(), {}, {{out, 1}, {err, 2}}});
    ::close(out);
    ::close(err);
    const RunResult run = child.wait();
    return {run.exited ? run.exitStatus : -1, readFile(outPath), readFile(errPath)};
}

const std::vector<std::string> kUsages = {
    "ostlin-host init DIR",          "ostlin-host check DIR [NODE]",      "ostlin-host player DIR RECORD",
    "ostlin-host day DIR",           "ostlin-host day DIR reset [RECORD]", "ostlin-host board DIR",
    "ostlin-host board DIR clear",   "ostlin-host board DIR remove ENTRY", "ostlin-host log DIR",
    "ostlin-host who DIR",           "ostlin-host watch DIR NODE",        "ostlin-host free DIR NODE",
    "ostlin-host trial DIR NODES",
};

TEST(HostCommands, HelpListsEveryCommandOnStdout) {
    for (const char* help : {"--help", "-h"}) {
        const Streams run = runHost({help});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.err, "");
        for (const std::string& usage : kUsages) {
            EXPECT_NE(run.out.find("  " + usage + "  "), std::string::npos) << usage << "\n" << run.out;
        }
    }
    const Streams version = runHost({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "ostlin-host 2.0\n");
}

TEST(HostCommands, BadArgumentsShowTheCommandsOwnUsage) {
    const struct {
        std::vector<std::string> args;
        std::string err;  // all of stderr
    } cases[] = {
        {{"init"}, "usage: ostlin-host init DIR\n"},
        {{"who", "/tmp", "1"}, "usage: ostlin-host who DIR\n"},
        {{"log"}, "usage: ostlin-host log DIR\n"},
        {{"player", "/tmp"}, "usage: ostlin-host player DIR RECORD\n"},
        {{"player", "/tmp", "x"},
         "ostlin-host: RECORD is a whole number from 1 to 32767, not \"x\"\nusage: ostlin-host player DIR RECORD\n"},
        {{"player", "/tmp", "0"},
         "ostlin-host: RECORD is a whole number from 1 to 32767, not \"0\"\nusage: ostlin-host player DIR RECORD\n"},
        {{"check", "/tmp", "1", "2"}, "usage: ostlin-host check DIR [NODE]\n"},
        {{"check", "/tmp", "+1"},
         "ostlin-host: NODE is a whole number from 0 to 99, not \"+1\"\nusage: ostlin-host check DIR [NODE]\n"},
        {{"watch", "/tmp", "100"},
         "ostlin-host: NODE is a whole number from 0 to 99, not \"100\"\nusage: ostlin-host watch DIR NODE\n"},
        {{"trial", "/tmp", "2-1"},
         "ostlin-host: NODES runs from its first node to its last, not \"2-1\"\nusage: ostlin-host trial DIR NODES\n"},
        {{"trial", "/tmp", "1-100"},
         "ostlin-host: NODE is a whole number from 0 to 99, not \"100\"\nusage: ostlin-host trial DIR NODES\n"},
        {{"day", "/tmp", "reset", ""},
         "ostlin-host: RECORD is a whole number from 1 to 32767, not \"\"\nusage: ostlin-host day DIR reset [RECORD]\n"},
        {{"day", "/tmp", "rest"}, "usage: ostlin-host day DIR\n       ostlin-host day DIR reset [RECORD]\n"},
        {{"board", "/tmp", "remove"},
         "usage: ostlin-host board DIR\n       ostlin-host board DIR clear\n"
         "       ostlin-host board DIR remove ENTRY\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " with " + std::to_string(c.args.size() - 1) + " argument(s)");
        const Streams run = runHost(c.args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(HostCommands, NoOrAnUnknownCommandListsThemAllOnStderr) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"frobnicate"}}) {
        const Streams run = runHost(args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find("ostlin-host: no command \"frobnicate\"") == 0, !args.empty()) << run.err;
        for (const std::string& usage : kUsages) EXPECT_NE(run.err.find(usage), std::string::npos) << usage;
    }
}

}  // namespace
}  // namespace ostlin::test
