// The start-up sequence in-process on a sample host: the command line, the
// player check, and what a finished start-up leaves behind.
#include "door/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <iterator>
#include <optional>
#include <random>

#include "session/basic_text.h"
#include "support/simulated_platform.h"
#include "support/host_fixture.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

using test::TestHost;

TEST(Startup, CommandLineForms) {
    struct Case {
        const char* name;
        std::string lead;       // in front of "/CP"
        std::string via;        // a path, under a scratch directory, that leads to the module's directory; "" for its own
        std::string arguments;  // behind "/CP" + the module's directory
        int node;
        int handshake;
        int stats;
    };
    const Case cases[] = {
        {"plain", "", "", " /N1", 1, 0, 0},
        {"switches", "", "", " /N1 /HS2 /DB /M", 1, 2, 1},
        {"lower-case switches behind blanks", "  ", "", " /n1 /hs3 /db", 1, 3, 1},
        {"node then more", "", "", " /N1/DB", 1, 0, 1},
        {"a path holding /Nodes/ and /mnt", "", "srv/bbs/Nodes/mnt/court", " /N1", 1, 0, 0},
        {"a path holding every switch's letters", "", "Nodes/HS7/DB/mnt/CP/court", " /N1 /HS1", 1, 1, 0},
        {"a path holding /N, with switches behind", "", "nina/court", " /N1/DB /M", 1, 0, 1},
    };
    for (const Case& c : cases) {
        TestHost host;
        test::TempDir scratch;
        std::string moduleDir = host.paths().courtDir;
        if (!c.via.empty()) {
            moduleDir = scratch / c.via;
            test::makeDirectory(moduleDir.substr(0, moduleDir.rfind('/')));
            ASSERT_EQ(::symlink(host.paths().courtDir.c_str(), moduleDir.c_str()), 0) << c.name;
        }
        SimPlatform platform;
        Session s = test::makeSession(platform, host);
        const std::string line = c.lead + "/CP" + moduleDir + c.arguments;
        ASSERT_TRUE(test::startSessionReturns(s, line))
            << c.name << ": " << lastLogged(host);
        EXPECT_EQ(s.ctx.moduleDir, upper(moduleDir)) << c.name;
        EXPECT_EQ(s.ctx.node, c.node) << c.name;
        EXPECT_EQ(s.ctx.handshake, c.handshake) << c.name;
        EXPECT_EQ(s.ctx.statsStatusLine, c.stats) << c.name;
    }
}

// The command line alone, read as the start-up reads it: the module
// directory ends at the first "/N" that begins a word, and no switch is
// looked for inside it.
TEST(Startup, SwitchesAreReadOutsideTheModulePath) {
    struct Case {
        const char* line;
        std::optional<std::string> moduleDir;
        int node;
        int handshake;
        bool stats;
        bool fixedCrt;
    };
    const Case cases[] = {
        {"/CPC:\\COURT /N12 /DB", "C:\\COURT", 12, 0, true, false},
        {"/cpc:\\court /n1 /hs2 /m", "C:\\COURT", 1, 2, false, true},
        {"/CPC:\\COURT/N1", "C:\\COUR", 1, 0, false, false},
        {"/CPC:\\COURT /N123", "C:\\COURT", 12, 0, false, false},
        {"/CPC:\\COURT /NX", "C:\\COURT", 0, 0, false, false},
        {"/CP/srv/bbs/Nodes/court /N1", "/SRV/BBS/NODES/COURT", 1, 0, false, false},
        {"/CP/mnt/DB/HS7/court /N2 /HS1", "/MNT/DB/HS7/COURT", 2, 1, false, false},
        {"/CP/srv/court /N1/DB/M", "/SRV/COURT", 1, 0, true, true},
        {"/HS3 /DB /CP/srv/Nodes /N4", "/SRV/NODES", 4, 3, true, false},
        {"/CP/srv/Mnt/court", std::nullopt, 0, 0, false, false},
        {"/CP", std::nullopt, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        const CommandLineSwitches sw = parseCommandLine(c.line);
        EXPECT_TRUE(sw.hasPath) << c.line;
        EXPECT_EQ(sw.moduleDir, c.moduleDir) << c.line;
        EXPECT_EQ(sw.node, c.node) << c.line;
        EXPECT_EQ(sw.handshake, c.handshake) << c.line;
        EXPECT_EQ(sw.statsStatusLine, c.stats) << c.line;
        EXPECT_EQ(sw.fixedCrtPort, c.fixedCrt) << c.line;
    }
    const CommandLineSwitches noPath = parseCommandLine("/N1 /DB");
    EXPECT_FALSE(noPath.hasPath);
    EXPECT_EQ(noPath.node, 1);
    EXPECT_TRUE(noPath.statsStatusLine);
}

// The line a host is given for a module directory and a node reads back to
// them, with no other switch.
TEST(Startup, TheCommandLineForADirectoryAndNodeReadsBackToThem) {
    for (const auto& [dir, node] : {std::pair{"/srv/bbs/court", 1}, std::pair{"/srv/bbs/Nodes/court", 12},
                                    std::pair{"/mnt/DB/HS7/court", 99}, std::pair{"C:\\COURT", 0}}) {
        const std::string line = commandLineFor(dir, node);
        const CommandLineSwitches sw = parseCommandLine(line);
        EXPECT_EQ(sw.moduleDir, upper(dir)) << line;
        EXPECT_EQ(sw.node, node) << line;
        EXPECT_EQ(sw.handshake, 0) << line;
        EXPECT_FALSE(sw.statsStatusLine || sw.fixedCrtPort) << line;
    }
}

TEST(Startup, LowerCaseSwitchesAndPathWork) {
    TestHost host;
    SimPlatform platform;
    Session s = test::makeSession(platform, host);
    std::string lower;
    for (char c : "/cp" + host.paths().courtDir + " /n1") lower += static_cast<char>(std::tolower(c));
    ASSERT_TRUE(test::startSessionReturns(s, lower)) << lastLogged(host);
    EXPECT_EQ(s.ctx.moduleDir, upper(host.paths().courtDir));
    EXPECT_EQ(s.dos.currentDirectory(), host.paths().courtDir);
}

TEST(Startup, CommandLineFailures) {
    struct Case {
        const char* name;
        std::string line;  // "@" stands for the module's directory
        std::string message;  // "@" stands for the host directory as configured
    };
    const Case cases[] = {
        {"no /CP", "/N1", "Invalid Path Data on CommandLine!!!, Terminating..."},
        {"no /N", "/CP@", "Program error #5, Terminating..."},
        {"/CP alone", "/CP", "Program error #5, Terminating..."},
        {"/N glued to the path loses its last character", "/CP@/N1",
         "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating..."},
        {"three digits give the first two", "/CP@ /N123", "@INFO.12 NOT FOUND!!!, Terminating..."},
        {"a letter gives node 0", "/CP@ /NX", "@INFO.0 NOT FOUND!!!, Terminating..."},
        {"wrong module directory", "/CP/tmp /N1",
         "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating..."},
    };
    for (const Case& c : cases) {
        TestHost host;
        SimPlatform platform;
        Session s = test::makeSession(platform, host);
        const auto before = host.lordFiles();
        std::string line = c.line;
        if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, host.paths().courtDir);
        std::string message = c.message;
        if (const auto at = message.find('@'); at != std::string::npos) {
            message.replace(at, 1, upper(host.paths().lordDir) + "\\");
        }
        EXPECT_FALSE(test::startSessionReturns(s, line)) << c.name;
        EXPECT_EQ(lastLogged(host), message) << c.name;
        EXPECT_EQ(host.lordFiles(), before) << c.name;
    }
}

TEST(Startup, BlankDoorNameIsFatal) {
    TestHost host;
    SimPlatform platform;
    Session s = test::makeSession(platform, host);
    s.ctx.doorVersion = "   ";
    EXPECT_FALSE(test::startSessionReturns(s, host.commandLine()));
    EXPECT_EQ(lastLogged(host), "DoorName or version not defined!!!, Terminating...");
}

TEST(Startup, DropNameMustMatchTheRecordIgnoringCaseOnly) {
    struct Case {
        const char* dropName;
        bool starts;
    };
    const Case cases[] = {{"THORNE", true}, {"thorne   ", true}, {" Thorne", false}, {"Thorn", false}};
    for (const Case& c : cases) {
        TestHost host;
        std::string drop = sampleDropFile({});
        drop.replace(drop.find("Thorne"), 6, c.dropName);
        host.writeDropFile(drop);
        SimPlatform platform;
        Session s = test::makeSession(platform, host);
        EXPECT_EQ(test::startSessionReturns(s, host.commandLine()), c.starts) << c.dropName;
        if (!c.starts) {
            EXPECT_EQ(lastLogged(host), "Lord PLAYER.DAT Corrupt!!!, Terminating...") << c.dropName;
        }
    }
}

TEST(Startup, RecordIndexPastTheEndIsProgramError5) {
    for (const char* index : {"6", "99"}) {
        TestHost host;
        std::string drop = sampleDropFile({});
        drop.replace(0, 1, index);
        host.writeDropFile(drop);
        SimPlatform platform;
        Session s = test::makeSession(platform, host);
        const auto before = host.lordFiles();
        EXPECT_FALSE(test::startSessionReturns(s, host.commandLine())) << index;
        EXPECT_EQ(lastLogged(host), "Program error #5, Terminating...") << index;
        EXPECT_EQ(host.lordFiles(), before);
    }
}

TEST(Startup, FinishedStartLoadsThePlayerAndNamesIt) {
    SampleHostOptions options;
    options.playerIndex = 1;  // "`#Lady Wren"
    options.ansi = false;     // no ANSI: the colour codes are removed
    TestHost host(options);
    SimPlatform platform;
    Session s = test::makeSession(platform, host);
    ASSERT_TRUE(test::startSessionReturns(s, host.commandLine())) << lastLogged(host);
    EXPECT_EQ(s.player, samplePlayers()[1].record);
    EXPECT_EQ(s.ctx.playerRecordNumber, 2);
    EXPECT_EQ(s.ctx.displayName, "Lady Wren");
    EXPECT_EQ(s.ctx.statusName, fitField(samplePlayers()[1].record.longName, 50));
    EXPECT_EQ(s.ctx.fairy, 1);
    EXPECT_EQ(s.ctx.minutesLeft, 60);
    EXPECT_EQ(s.ctx.local, 1);
    EXPECT_EQ(s.ctx.configLoaded, 1);
    EXPECT_EQ(s.ctx.irq, 4);
    EXPECT_TRUE(platform.simSerial().opens.empty());
    EXPECT_TRUE(platform.simSerial().sent.empty());
    EXPECT_EQ(s.dos.currentDirectory(), host.paths().courtDir);
    EXPECT_FALSE(test::pathExists(host.paths().errorLog));
}

TEST(Startup, PlayerNameWithTrailingBlanksInItsLengthStillMatches) {
    SampleHostOptions options;
    options.playerIndex = 2;  // "Pip   "
    TestHost host(options);
    SimPlatform platform;
    Session s = test::makeSession(platform, host);
    ASSERT_TRUE(test::startSessionReturns(s, host.commandLine())) << lastLogged(host);
    EXPECT_EQ(s.player.name, fitField("Pip", 20));
    EXPECT_EQ(s.ctx.displayName, "Pip");
}

// Damaged drop files of random bytes and lines: each start either succeeds
// or ends with a logged message, and the host's files stay as they were.
TEST(Startup, DamagedDropFilesNeverCrashOrTouchTheHost) {
    std::mt19937 random(7);
    const std::string pieces[] = {"\r\n", "\n", "\r", "0", "9", "-", ".", "99999", " ", "YES", "\x1A", std::string(1, '\0'), "\xFF", "Thorne"};
    for (int round = 0; round < 60; ++round) {
        TestHost host;
        std::string drop;
        const int count = static_cast<int>(random() % 120);
        for (int i = 0; i < count; ++i) drop += pieces[random() % std::size(pieces)];
        host.writeDropFile(drop);
        const auto before = host.lordFiles();
        SimPlatform platform;
        Session s = test::makeSession(platform, host);
        if (!test::startSessionReturns(s, host.commandLine())) {
            EXPECT_EQ(host.errorLogLines().size(), 1u) << "round " << round;
        }
        EXPECT_EQ(host.lordFiles(), before) << "round " << round;
    }
}

}  // namespace
}  // namespace ostlin
