// ZIVIRU.DAT: the directory lines and their failures.
#include "door/kit_config.h"
#include "door/session_exit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "session/basic_text.h"
#include "support/simulated_platform.h"
#include "support/host_fixture.h"

namespace ostlin {
namespace {

using test::TestHost;

// Reads the given configuration text; returns the message logged, or "" when
// the configuration was accepted.
struct ConfigRun {
    TestHost host;
    SimPlatform platform;
    Session s = test::makeSession(platform, host);

    std::string read(std::string_view text) {
        test::writeFile(host.paths().configFile, text);
        if (runSession(s, [&] { readKitConfig(s, host.paths().courtDir + "\\ZIVIRU.DAT"); })) {
            const auto lines = host.errorLogLines();
            return lines.empty() ? "(nothing logged)" : lines.back().substr(19);
        }
        return "";
    }
};

class DriveC {
public:
    explicit DriveC(const std::string& root) { ::setenv("OSTLIN_DRIVE_C", root.c_str(), 1); }
    ~DriveC() { ::unsetenv("OSTLIN_DRIVE_C"); }
};

TEST(KitConfig, DirectoryLinesGetTheirBackslashAndCase) {
    struct Case {
        const char* line1;
        const char* hostDir;
    };
    const Case cases[] = {
        {"c:\\lord", "C:\\LORD\\"},
        {"c:\\lord\\", "c:\\lord\\"},
        {"   c:\\lord   ", "C:\\LORD\\"},
    };
    for (const Case& c : cases) {
        ConfigRun run;
        DriveC drive(run.host.root());
        EXPECT_EQ(run.read(std::string(c.line1) + "\r\nc:\\court\r\n"), "") << c.line1;
        EXPECT_EQ(run.s.ctx.hostDir, fitField(c.hostDir, 31)) << c.line1;
        EXPECT_EQ(run.s.ctx.kitDir, fitField("C:\\COURT\\", 31));
        EXPECT_EQ(run.s.ctx.configLoaded, 1);
    }
}

TEST(KitConfig, PosixHostPathIsUpperCasedAndStillFound) {
    ConfigRun run;
    const std::string lord = run.host.paths().lordDir;
    EXPECT_EQ(run.read(lord + "\r\n" + run.host.paths().courtDir + "\r\nignored third line\r\n"), "");
    EXPECT_EQ(rtrim(run.s.ctx.hostDir), upper(lord) + "\\");
}

TEST(KitConfig, FailuresEndTheSessionWithTheirMessages) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"leading blanks before a closing backslash", "  c:\\lord\\\r\nc:\\court\r\n",
         "Invalid configuration file!!!, Terminating..."},
        {"no PLAYER.DAT there", "c:\\court\r\nc:\\court\r\n", "Invalid configuration file!!!, Terminating..."},
        {"one line only", "c:\\lord\r\n", "Program error #62, Terminating..."},
        {"empty file", "", "Program error #62, Terminating..."},
        // 31 characters: the backslash does not fit, so PLAYER.DAT is not
        // looked for where it is.
        {"31-character line", "c:\\lord\\" + std::string(23, '.') + "\r\nc:\\court\r\n",
         "Invalid configuration file!!!, Terminating..."},
    };
    for (const Case& c : cases) {
        ConfigRun run;
        DriveC drive(run.host.root());
        const auto before = run.host.lordFiles();
        EXPECT_EQ(run.read(c.text), c.message) << c.name;
        EXPECT_EQ(run.s.ctx.configLoaded, 0) << c.name;
        EXPECT_EQ(run.host.lordFiles(), before) << c.name;
    }
}

TEST(KitConfig, MissingFileIsReported) {
    ConfigRun run;
    EXPECT_EQ(runSession(run.s, [&] { readKitConfig(run.s, run.host.paths().courtDir + "\\NOWHERE\\ZIVIRU.DAT"); }),
              SaveCode::Discard);
    ASSERT_FALSE(run.host.errorLogLines().empty());
    EXPECT_EQ(run.host.errorLogLines().back().substr(19),
              "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...");
}

TEST(KitConfig, EmptySecondLineIsALoneBackslash) {
    ConfigRun run;
    DriveC drive(run.host.root());
    EXPECT_EQ(run.read("c:\\lord\r\n\r\n"), "");
    EXPECT_EQ(run.s.ctx.kitDir, fitField("\\", 31));
}

}  // namespace
}  // namespace ostlin
