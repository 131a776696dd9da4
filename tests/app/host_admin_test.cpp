// ostlin-host's tools on a host: the install check on a sound host and on
// broken ones, the board's and the day file's changes and their refusals,
// and the session log as the door writes it and the tool prints it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "support/court_fixture.h"
#include "support/child_process.h"
#include "session/basic_text.h"
#include "support/run_binary.h"

namespace ostlin::test {
namespace {

std::vector<std::string> problemLines(const std::string& output) {
    std::vector<std::string> problems;
    std::size_t at = 0;
    for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = output.substr(at, end - at);
        if (line.starts_with("  problem: ")) problems.push_back(line);
    }
    return problems;
}

// Every file under `dir`, path -> bytes, but the board's lock: an empty
// file that taking the lock creates, as the inn's add does.
std::map<std::string, std::string> filesUnder(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename() != "TALK.LCK") {
            files[entry.path().string()] = readFile(entry.path().string());
        }
    }
    return files;
}

TEST(InstallCheck, ASoundHostPassesAndShowsTheNodesCommandLine) {
    TestHost host;
    const RunResult run = runOstlinHost({"check", host.paths().courtDir});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(problemLines(run.output).empty()) << run.output;
    EXPECT_NE(run.output.find("The install is sound."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ostlin /CP" + host.paths().courtDir + " /N1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("INFO.1          record 1, player \"Thorne\", 60 minutes"), std::string::npos)
        << run.output;
    // The sample host's root finds its module directory.
    EXPECT_EQ(runOstlinHost({"check", host.root()}).exitStatus, 0);
}

TEST(InstallCheck, EachBrokenInstallIsNamedInOneLine) {
    const std::string longDir = "/srv/a-rather-long/path/to/the/lord";  // 36 with its backslash
    const struct {
        const char* name;
        std::function<void(const TestHost&)> breakIt;
        const char* problem;
    } cases[] = {
        {"no ZIVIRU.DAT", [](const TestHost& h) { std::filesystem::remove(h.paths().configFile); },
         "no ZIVIRU.DAT in"},
        {"one line", [](const TestHost& h) { writeFile(h.paths().configFile, h.paths().lordDir + "\r\n"); },
         "ZIVIRU.DAT has 1 line(s)"},
        {"long path",
         [&](const TestHost& h) { writeFile(h.paths().configFile, longDir + "\r\n" + h.paths().courtDir + "\r\n"); },
         "(LORD dir) is 36 characters with its closing backslash; the door keeps 31: \"/SRV/A-RATHER-LONG/PATH/TO/THE/\""},
        {"relative path",
         [](const TestHost& h) { writeFile(h.paths().configFile, "lord\r\n" + h.paths().courtDir + "\r\n"); },
         "\"LORD\\\" is relative"},
        {"blanks before a line kept as written",
         [](const TestHost& h) { writeFile(h.paths().configFile, "  /\\\r\n" + h.paths().courtDir + "\r\n"); },
         "(LORD dir) starts with blanks, which the door keeps in a line that ends in a backslash"},
        {"no PLAYER.DAT", [](const TestHost& h) { std::filesystem::remove(h.paths().playerFile); },
         "no PLAYER.DAT in"},
        {"short drop file", [](const TestHost& h) { h.writeDropFile("0\r\n3\r\n"); },
         "INFO.1 has 2 lines; the door reads 14"},
        {"wrong name",
         [](const TestHost& h) {
             std::string drop = readFile(h.paths().dropFile);
             drop.replace(drop.find("Thorne"), 6, "Thorny");
             h.writeDropFile(drop);
         },
         "INFO.1 names player \"Thorny\", but record 1 of PLAYER.DAT is \"Thorne\""},
        {"record past the end",
         [](const TestHost& h) {
             std::string drop = readFile(h.paths().dropFile);
             h.writeDropFile("6" + drop.substr(1));
         },
         "INFO.1 names record 7, but PLAYER.DAT holds 6"},
        {"no node file", [](const TestHost& h) { std::filesystem::remove(h.paths().nodeFile); },
         "no node data file NODE1.DAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        c.breakIt(host);
        const RunResult run = runOstlinHost({"check", host.paths().courtDir});
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        const std::vector<std::string> problems = problemLines(run.output);
        ASSERT_EQ(problems.size(), 1u) << run.output;
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

// A "/N" after a blank inside the module's path ends the path there under
// any reading of the command line; written with backslashes it is a path
// again.
TEST(InstallCheck, AModulePathTheCommandLineWouldMisreadIsAProblem) {
    TempDir dir;
    const SampleHostPaths paths = writeSampleHost(dir / "door /Nodes");
    const RunResult run = runBinary(OSTLIN_HOST_BINARY, {"check", paths.courtDir}, "/tmp", {paths.driveSetting});
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    const std::vector<std::string> problems = problemLines(run.output);
    ASSERT_EQ(problems.size(), 1u) << run.output;
    std::string backslashed = paths.courtDir;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_NE(problems[0].find("the command line /CP" + paths.courtDir + " /N1 is misread: the door takes module "
                               "directory \"" + upper(dir / "door") + "\""),
              std::string::npos)
        << problems[0];
    EXPECT_NE(problems[0].find(paths.driveSetting + " ostlin '/CP" + backslashed + "' /N1"), std::string::npos)
        << problems[0];
}

// Root reads every file, so the check runs as an unprivileged user on a host
// that user owns.
TEST(InstallCheck, APlayerFileThisUserCannotReadIsAProblem) {
    TestHost host;
    const std::string output = host.root() + "/check.out";
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(host.root().c_str(), 0755), 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(host.root())) {
            ASSERT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chown(host.root().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(host.paths().playerFile.c_str(), 0), 0);
    const ProgramCopy program(OSTLIN_HOST_BINARY);
    ChildProcess check([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 100;
        if (std::freopen(output.c_str(), "w", stdout) == nullptr) return 101;
        ::execl(program.path().c_str(), "ostlin-host", "check", host.paths().courtDir.c_str(), nullptr);
        return 102;
    });
    const RunResult run = check.wait();
    const std::string printed = readFile(output);
    EXPECT_EQ(run.exitStatus, 1) << printed;
    const std::vector<std::string> problems = problemLines(printed);
    ASSERT_EQ(problems.size(), 1u) << printed;
    EXPECT_EQ(problems[0], "  problem: " + host.paths().playerFile + " is not readable and writable by this user");
}

// The door's message that the check's one problem quotes after `says`,
// against what the door, run on the same host, logs.
void expectTheDoorLogsWhatTheCheckQuotes(const TestHost& host, const std::string& says) {
    const RunResult check = runOstlinHost({"check", host.root()});
    const std::vector<std::string> problems = problemLines(check.output);
    ASSERT_EQ(problems.size(), 1u) << check.output;
    const std::string lead = says + " \"";
    const std::size_t quote = problems[0].find(lead);
    ASSERT_NE(quote, std::string::npos) << problems[0];
    const std::size_t at = quote + lead.size();
    const std::string message = problems[0].substr(at, problems[0].size() - at - 1);
    EXPECT_EQ(runOstlin(host.commandLine(), host.paths().courtDir).exitStatus, 0);
    ASSERT_FALSE(host.errorLogLines().empty());
    EXPECT_EQ(host.errorLogLines().back().substr(19), message);
}

// The check quotes the door's own message: the door, run on the same host,
// logs just that.
TEST(InstallCheck, AMissingHostFileIsNamedByTheDoorsOwnMessage) {
    for (const bool dropFile : {true, false}) {
        SCOPED_TRACE(dropFile ? "drop file" : "node file");
        TestHost host;
        std::filesystem::remove(dropFile ? host.paths().dropFile : host.paths().nodeFile);
        expectTheDoorLogsWhatTheCheckQuotes(host, "the door ends with");
    }
}

// A record the door cannot read, past the end or below the first: the
// check quotes the error the door, run on the same host, logs.
TEST(InstallCheck, ARecordTheDoorCannotReadIsNamedByTheDoorsOwnError) {
    for (const std::string index : {"6", "-1"}) {
        SCOPED_TRACE("drop-file index " + index);
        TestHost host;
        const std::string drop = readFile(host.paths().dropFile);
        host.writeDropFile(index + drop.substr(drop.find('\r')));
        expectTheDoorLogsWhatTheCheckQuotes(host, "the door stops with");
    }
}

// Files that are not what they should be: each is named, and the check
// neither waits on a FIFO nor holds a huge file.
TEST(InstallCheck, HostileFilesAreProblemsNeverAHang) {
    const struct {
        const char* name;
        std::function<std::string(const TestHost&)> path;  // the file made a FIFO or a directory
        bool directory;
        std::string problem;
    } cases[] = {
        {"drop file FIFO", [](const TestHost& h) { return h.paths().dropFile; }, false, "is a FIFO, not a regular file"},
        {"node file FIFO", [](const TestHost& h) { return h.paths().nodeFile; }, false, "is a FIFO, not a regular file"},
        {"configuration FIFO", [](const TestHost& h) { return h.paths().configFile; }, false,
         "is a FIFO, not a regular file: the door ends with \"Configfile NOT FOUND"},
        {"log FIFO", [](const TestHost& h) { return h.courtFile("OSTLIN.LOG"); }, false, "is a FIFO, not a regular file"},
        {"player file directory", [](const TestHost& h) { return h.paths().playerFile; }, true,
         "is a directory, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        const std::string path = c.path(host);
        std::filesystem::remove(path);
        ASSERT_EQ(c.directory ? ::mkdir(path.c_str(), 0700) : ::mkfifo(path.c_str(), 0600), 0);
        const RunResult run = runBinary(OSTLIN_HOST_BINARY, {"check", host.root()}, "/tmp", {}, 20);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        const std::vector<std::string> problems = problemLines(run.output);
        ASSERT_EQ(problems.size(), 1u) << run.output;
        EXPECT_TRUE(problems[0].starts_with("  problem: " + path + " " + c.problem)) << problems[0];
    }
}

// 64 MB of empty lines behind the drop file's 14: the check reads the 14
// and stops, as the door does.
TEST(InstallCheck, AHugeDropFileIsReadOnlyAsFarAsTheDoorReads) {
    TestHost host;
    // Appended a megabyte at a time, so the test itself stays small: a child
    // forked from a large test process would count its pages as the check's.
    {
        std::FILE* drop = std::fopen(host.paths().dropFile.c_str(), "ab");
        ASSERT_NE(drop, nullptr);
        const std::string blankLines(1 << 20, '\n');
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(std::fwrite(blankLines.data(), 1, blankLines.size(), drop), blankLines.size());
        }
        ASSERT_EQ(std::fclose(drop), 0);
    }
    const RunResult run = runOstlinHost({"check", host.root()});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    struct rusage usage {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "kilobytes at most in a child";
}

// The drop file's port against OSTLIN_COM<n>, and the drive letters against
// OSTLIN_DRIVE_<L>, as the check's environment gives them.
TEST(InstallCheck, PortAndDriveSettingsTheDoorWouldRefuseAreProblems) {
    const struct {
        const char* name;
        int port;
        std::vector<std::string> environment;
        std::string problem;  // "" for a sound install
        std::string info;
    } cases[] = {
        {"local drop file, remote caller", 0, {"OSTLIN_COM1=fd:3"},
         "INFO.1 says port 0, a local session, but OSTLIN_COM1=\"fd:3\" names a caller's line", ""},
        {"malformed setting", 1, {"OSTLIN_COM1=tcp:1.2.3.4"}, "OSTLIN_COM1=\"tcp:1.2.3.4\" cannot be read (expected", ""},
        {"missing device", 1, {"OSTLIN_COM1=/dev/no-such-tty"},
         "OSTLIN_COM1=\"/dev/no-such-tty\": there is no /dev/no-such-tty", ""},
        {"not a device", 1, {"OSTLIN_COM1=/etc/passwd"}, "/etc/passwd is a regular file, not a serial device", ""},
        {"inherited socket", 1, {"OSTLIN_COM1=fd:3"}, "", "  COM1            fd:3 (OSTLIN_COM1=\"fd:3\")\n"},
        {"stall limit the door refuses", 1, {"OSTLIN_COM1=fd:3", "OSTLIN_STALL_SECONDS=0"},
         "OSTLIN_STALL_SECONDS=\"0\" is not a whole number of seconds from 1 to 86400", ""},
        {"stall limit set", 1, {"OSTLIN_COM1=fd:3", "OSTLIN_STALL_SECONDS=600"}, "", ""},
        {"listening", 1, {"OSTLIN_COM1=listen:127.0.0.1:2323,telnet"}, "",
         "  COM1            listen:127.0.0.1:2323 (OSTLIN_COM1=\"listen:127.0.0.1:2323,telnet\")\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleHostOptions options;
        options.port = c.port;
        TestHost host(options);
        const RunResult run = runBinary(OSTLIN_HOST_BINARY, {"check", host.root()}, "/tmp", c.environment);
        const std::vector<std::string> problems = problemLines(run.output);
        EXPECT_EQ(run.exitStatus, c.problem.empty() ? 0 : 1) << run.output;
        ASSERT_EQ(problems.size(), c.problem.empty() ? 0u : 1u) << run.output;
        if (!c.problem.empty()) {
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
        EXPECT_NE(run.output.find(c.info), std::string::npos) << run.output;
    }

    // A drive letter without its mapping.
    TempDir dir;
    const SampleHostPaths deep = writeSampleHost(dir / "a/rather/deep/path/for/the/host");
    ASSERT_FALSE(deep.driveSetting.empty());
    const RunResult unmapped = runOstlinHost({"check", deep.courtDir});
    EXPECT_EQ(unmapped.exitStatus, 1);
    EXPECT_NE(unmapped.output.find("  problem: ZIVIRU.DAT line 1 (LORD dir) \"L:\\LORD\\\" is on drive L:, but "
                                   "OSTLIN_DRIVE_L is not set, so the door takes the drive as /"),
              std::string::npos)
        << unmapped.output;
    EXPECT_EQ(runBinary(OSTLIN_HOST_BINARY, {"check", deep.courtDir}, "/tmp", {deep.driveSetting}).exitStatus, 0);
}

const std::string kBoard = "`%Thorne:\r\nWell met!\r\n`%Pip:\r\nHello\r\n`%Lady Wren:\r\nGood day\r\n";

TEST(BoardTools, ClearAndRemoveRewriteTheBoard) {
    TestHost host;
    const std::string board = host.courtFile("TALK.DAT");
    writeFile(board, "Heading\r\n" + kBoard);
    RunResult run = runOstlinHost({"board", host.root(), "remove", "2"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(readFile(board), "Heading\r\n`%Thorne:\r\nWell met!\r\n`%Lady Wren:\r\nGood day\r\n");
    run = runOstlinHost({"board", host.paths().courtDir});
    EXPECT_NE(run.output.find("     1         Heading\n     2      1  `%Thorne:\n"), std::string::npos) << run.output;

    // Clearing takes every entry and keeps the sysop's own lines.
    writeFile(board, "Heading\r\n" + kBoard + "-- the end --\r\n");
    EXPECT_EQ(runOstlinHost({"board", host.paths().courtDir, "clear"}).exitStatus, 0);
    EXPECT_EQ(readFile(board), "Heading\r\n-- the end --\r\n");
    EXPECT_FALSE(pathExists(host.courtFile("TALK.TMP")));
}

TEST(AdminTools, MissingOrDamagedFilesAreLeftAsTheyAreWithAReason) {
    const struct {
        const char* name;
        std::string file;   // in the module directory; "" for none
        std::string bytes;
        std::vector<std::string> args;  // after the module directory
        const char* why;
    } cases[] = {
        {"no board", "", "", {"board", "clear"}, "no TALK.DAT in"},
        {"no board to remove from", "", "", {"board", "remove", "1"}, "no TALK.DAT in"},
        {"board with NULs", "TALK.DAT", std::string("`%Pip:\r\nHi\0\0\r\n", 12), {"board", "clear"},
         "holds NUL bytes"},
        {"entry out of range", "TALK.DAT", kBoard, {"board", "remove", "4"},
         "the board holds 3 entries, so there is no entry 4"},
        {"no day file", "", "", {"day", "reset"}, "no OSTLIN.DAT in"},
        {"torn day file", "OSTLIN.DAT", std::string(150, 'x'), {"day", "reset"},
         "is 150 bytes, not whole 100-byte day records"},
        {"no such day record", "OSTLIN.DAT", std::string(200, '\0'), {"day", "reset", "3"},
         "holds 2 day records, none for record 3"},
        {"no log", "", "", {"log"}, "no OSTLIN.LOG in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost host;
        if (!c.file.empty()) writeFile(host.courtFile(c.file), c.bytes);
        const auto before = filesUnder(host.root());
        std::vector<std::string> args = {c.args[0], host.paths().courtDir};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        const RunResult run = runOstlinHost(args);
        EXPECT_EQ(run.exitStatus, 1) << run.output;
        EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
        EXPECT_EQ(filesUnder(host.root()), before);
    }
}

// Pip (record 3) chants, is refused the same day, and chants again once
// the sysop has reset the day.
TEST(DayTools, AResetDayLetsThePlayerChantAgain) {
    const std::string prayer = "You chant a little prayer you thought up on the spot and";
    const std::string refusal = "Let's not bug the monks anymore today, ok?";
    TestHost host(kPip);
    auto chant = [&] {
        CourtRun run(host);
        run.keys("ETC QQ");
        return plainText(run.run());
    };
    EXPECT_NE(chant().find(prayer), std::string::npos);
    EXPECT_NE(chant().find(refusal), std::string::npos);
    const std::string neverSaved(100, '\0');  // records 1 and 2
    const std::string saved = host.storedDayRecord();
    const RunResult run = runOstlinHost({"day", host.paths().courtDir, "reset", "3"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("Reset 1 day record(s)"), std::string::npos) << run.output;
    EXPECT_EQ(host.storedDayRecord(), saved.substr(0, 16) + std::string(10, ' ') + saved.substr(26));
    EXPECT_EQ(readFile(host.courtFile("OSTLIN.DAT")).substr(0, 100), neverSaved);
    const std::string after = chant();
    EXPECT_NE(after.find(prayer), std::string::npos);
    EXPECT_EQ(after.find(refusal), std::string::npos);
}

TEST(DayTools, ResetWithoutARecordResetsEverySavedDay) {
    TestHost host;
    const std::string day = encodeDayRecord({1, 1, 1, 1, 7}, 1, "Ostlin", "12-22-2026");
    writeFile(host.courtFile("OSTLIN.DAT"), day + std::string(100, '\0') + day);
    const RunResult run = runOstlinHost({"day", host.root(), "reset"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("Reset 2 day record(s)"), std::string::npos) << run.output;
    const std::string reset = day.substr(0, 16) + std::string(10, ' ') + day.substr(26);
    EXPECT_EQ(readFile(host.courtFile("OSTLIN.DAT")), reset + std::string(100, '\0') + reset);
    EXPECT_FALSE(decodeDayRecord(reset, "Ostlin", "12-22-2026"));
}

// Pip (record 3) is in a session: the quit would write today's day back over
// a reset, so his record is left until he has gone; the others are reset.
TEST(DayTools, ARecordWhosePlayerIsPlayingIsNotReset) {
    TestHost host(kPip, false);
    const std::string day = encodeDayRecord({1, 1, 1, 1, 7}, 1, "Ostlin", "12-22-2026");
    const std::string reset = day.substr(0, 16) + std::string(10, ' ') + day.substr(26);
    writeFile(host.courtFile("OSTLIN.DAT"), day + day + day);
    ChildProcess door = startDoor(host);
    RunResult who;
    for (int i = 0; i < 100 && who.output.find(" Pip ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        who = runOstlinHost({"who", host.root()});
    }
    ASSERT_NE(who.output.find(" Pip "), std::string::npos) << who.output;

    RunResult run = runOstlinHost({"day", host.root(), "reset", "3"});
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find("record 3 (Pip) is playing on node 1"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(host.courtFile("OSTLIN.DAT")), day + day + day);

    run = runOstlinHost({"day", host.root(), "reset"});
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find("Reset 2 day record(s)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("record 3 (Pip) is playing on node 1"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(host.courtFile("OSTLIN.DAT")), reset + reset + day);

    ::kill(door.pid(), SIGTERM);
    EXPECT_TRUE(door.wait().exited);
    run = runOstlinHost({"day", host.root(), "reset", "3"});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(readFile(host.courtFile("OSTLIN.DAT")), reset + reset + reset);
}

// Through the built door: a start-up that fails on the player's name, then
// the log as ostlin-host prints it.
TEST(SessionLogTools, TheDoorsLineAndItsPrintedForm) {
    TestHost host;
    std::string drop = readFile(host.paths().dropFile);
    drop.replace(drop.find("Thorne"), 6, "Thorny");
    host.writeDropFile(drop);
    const RunResult door = runOstlin(host.commandLine(), host.paths().courtDir);
    EXPECT_EQ(door.exitStatus, 0) << door.output;
    const std::string log = readFile(host.courtFile("OSTLIN.LOG"));
    const std::string tail = "\t1\tThorne\t0\terror\tLord PLAYER.DAT Corrupt!!!, Terminating...\tlocal\n";
    ASSERT_TRUE(log.ends_with(tail)) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;

    const RunResult printed = runOstlinHost({"log", host.root()});
    EXPECT_EQ(printed.exitStatus, 0) << printed.output;
    const std::string stamp = log.substr(0, 19);
    EXPECT_NE(printed.output.find("  " + stamp + "     1        0  Thorne                local     error: Lord "
                                  "PLAYER.DAT Corrupt!!!, Terminating...\n"),
              std::string::npos)
        << printed.output;
}

}  // namespace
}  // namespace ostlin::test
