// Whose console the sysop's tools believe, by the module directory's owner,
// group and mode and the serving user's id and groups.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"
#include "watch/console_trust.h"

namespace ostlin::test {
namespace {

constexpr unsigned kNobody = 65534;  // its own group is 65534 too

struct TrustCase {
    const char* what;
    unsigned server;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool trusted;
};

TEST(ConsoleTrust, AServerIsBelievedWhenItCouldServeTheModuleDirectory) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the directory owners";
    const TrustCase cases[] = {
        {"root, whoever owns it", 0, kNobody, kNobody, 0700, true},
        {"the owner", kNobody, kNobody, 0, 0500, true},
        {"another user", kNobody, 0, 0, 0755, false},
        {"a member of a group that may write", kNobody, 0, kNobody, 0775, true},
        {"a member of a group that may not write", kNobody, 0, kNobody, 0755, false},
        {"anyone, where everyone may write", kNobody, 0, 0, 0777, false},
    };
    for (const TrustCase& c : cases) {
        TempDir dir;
        ASSERT_EQ(::chown(dir.path().c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.mode), 0);
        const ConsoleSocket socket{1, dir.path() + "/CONSOLE.1", dir.path()};
        EXPECT_EQ(trustedServer(c.server, socket), c.trusted) << c.what;
    }
}

TEST(ConsoleTrust, AMissingModuleDirectoryTrustsOnlyRoot) {
    const ConsoleSocket socket{1, "/nonexistent/court/CONSOLE.1", "/nonexistent/court"};
    EXPECT_FALSE(trustedServer(kNobody, socket));
    EXPECT_TRUE(trustedServer(0, socket));
}

}  // namespace
}  // namespace ostlin::test
