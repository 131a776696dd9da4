// The built ostlin at a shell: --help and --version, a failed start-up told
// on a terminal, and a module directory given as a POSIX path.
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/key_wait.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

bool isEmptyDirectory(const std::string& dir) { return std::filesystem::is_empty(dir); }

// Runs ostlin with standard output alone captured (standard error dropped).
test::RunResult stdoutOf(const std::string& argument, const std::string& cwd) {
    return test::runBinary("/bin/sh", {"-c", std::string("exec \"$0\" \"$1\" 2>/dev/null"), OSTLIN_BINARY, argument},
                           cwd);
}

TEST(OstlinProgram, HelpAndVersionPrintOnStdoutAndWriteNothing) {
    struct Case {
        const char* argument;
        const char* starts;
    };
    const Case cases[] = {
        {"--help", "Usage: ostlin /CP<module directory> /N<node> [/HS<digit>] [/DB] [/M]\n"},
        {"-h", "Usage: ostlin /CP<module directory> /N<node> [/HS<digit>] [/DB] [/M]\n"},
        {"--version", "ostlin (Ostlin's Court) v2.0\n"},
    };
    for (const Case& c : cases) {
        test::TempDir cwd;
        const test::RunResult run = stdoutOf(c.argument, cwd.path());
        EXPECT_EQ(run.exitStatus, 0) << c.argument;
        EXPECT_TRUE(run.output.starts_with(c.starts)) << c.argument << ":\n" << run.output;
        EXPECT_TRUE(isEmptyDirectory(cwd.path())) << c.argument;
    }
    test::TempDir cwd;
    const std::string help = stdoutOf("--help", cwd.path()).output;
    for (const char* named : {"OSTLIN_COM<n>", "OSTLIN_CONSOLE", "OSTLIN_DRIVE_<L>", "ZIVIRU.ERR", "ZIVIRU1.DAT"}) {
        EXPECT_NE(help.find(named), std::string::npos) << named;
    }
}

// Anything else is the host's command line: "--help" with more words is not
// a request for help, and "--HELP" is a command line without "/CP".
TEST(OstlinProgram, OtherCommandLinesAreTheHostsAndFailAsBefore) {
    for (const char* line : {"--help /N1", "--HELP", ""}) {
        test::TempDir cwd;
        const test::RunResult run = test::runOstlin(line, cwd.path());
        EXPECT_EQ(run.exitStatus, 0) << line;
        EXPECT_EQ(run.output, "") << line;  // standard error is no terminal here
        const std::string log = test::readFile(cwd / "ZIVIRU.ERR");
        EXPECT_TRUE(log.ends_with("Invalid Path Data on CommandLine!!!, Terminating...\r\n")) << line << ": " << log;
    }
}

// A bare ostlin with standard error on a terminal: the message stays there
// after the console has gone.
TEST(OstlinProgram, FailedStartUpIsToldOnAStandardErrorTerminal) {
    test::TempDir cwd;
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    test::ChildProcess door = test::startOstlin("", cwd.path(), {}, {{slave, 2}});
    close(slave);
    const test::RunResult run = door.wait();
    EXPECT_TRUE(run.exited && run.exitStatus == 0);
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<std::size_t>(n));
    close(master);
    EXPECT_NE(told.find("ostlin: Invalid Path Data on CommandLine!!!, Terminating..."), std::string::npos) << told;
    EXPECT_NE(told.find("ostlin --help"), std::string::npos) << told;
    EXPECT_TRUE(test::readFile(cwd / "ZIVIRU.ERR").ends_with("Invalid Path Data on CommandLine!!!, Terminating...\r\n"));
}

// A host under /Nodes/ and /mnt, named with slashes as written, with the
// /DB switch behind: a caller on standard input and output plays the title
// and quits.
TEST(OstlinProgram, PosixModulePathHoldingSwitchLettersStartsASession) {
    test::TempDir dir;
    const std::string root = dir / "srv/Nodes/mnt";
    ASSERT_EQ(test::runOstlinHost({"init", root}).exitStatus, 0);
    std::string drop = test::readFile(root + "/lord/INFO.1");
    std::size_t line9 = 0;
    for (int i = 0; i < 8; ++i) line9 = drop.find("\r\n", line9) + 2;
    drop.replace(line9, drop.find("\r\n", line9) - line9, "1");  // COM1: a remote caller
    test::writeFile(root + "/lord/INFO.1", drop);
    const std::string court = root + "/court";
    int line[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
    test::ChildProcess door = test::startOstlin("/CP" + court + " /N1 /DB", court,
                                                {"OSTLIN_DRIVE_L=" + root, "OSTLIN_COM1=stdio"},
                                                {{line[0], 0}, {line[0], 1}});
    close(line[0]);
    std::string got;
    ASSERT_TRUE(test::answerProbe(line[1], got)) << got;
    ASSERT_TRUE(test::readPrompt(line[1], door.pid(), "What is your wish, ", got)) << got;
    test::writeBytes(line[1], "q");
    const std::string farewell = test::readToEnd(line[1]);
    close(line[1]);
    EXPECT_NE(farewell.find("Returning to LORD..."), std::string::npos) << farewell;
    EXPECT_EQ(door.wait().exitStatus, 0);
    EXPECT_FALSE(test::pathExists(court + "/ZIVIRU.ERR")) << test::readFile(court + "/ZIVIRU.ERR");
}

}  // namespace
}  // namespace ostlin
