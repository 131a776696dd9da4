// The player's record read from a real PLAYER.DAT: which records a file
// holds, and a missing file.
#include "door/player_file.h"

#include <gtest/gtest.h>

#include "support/simulated_platform.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

using test::TempDir;
using test::writeFile;

class PlayerFile : public ::testing::Test {
protected:
    TempDir dir;
    SimPlatform platform;
    Session s{platform, DosFileSystem(dir.path())};

    // The DOS error reading record `number` raised, 0 when it read.
    int readError(int number) {
        try {
            readPlayer(s, "PLAYER.DAT", number);
            return 0;
        } catch (const DosError& e) {
            return e.number();
        }
    }
};

TEST_F(PlayerFile, ARecordPastTheRoundedCountIsIllegalFunctionCall) {
    struct Case {
        std::size_t length;
        int record;
        int error;
    };
    const Case cases[] = {
        {236, 1, 0},       {236, 2, 5},      {236 + 119, 2, 0}, {236 + 117, 2, 5},
        {236 + 118, 2, 0},  // 1.5 rounds to 2
        {118, 1, 5},        // 0.5 rounds to 0
        {2 * 236 + 118, 3, 5},  // 2.5 rounds to 2
    };
    for (const Case& c : cases) {
        writeFile(dir / "PLAYER.DAT", std::string(c.length, 'A'));
        EXPECT_EQ(readError(c.record), c.error) << c.length << " bytes, record " << c.record;
    }
}

TEST_F(PlayerFile, AMissingFileReadsNoRecordAndCreatesNothing) {
    EXPECT_EQ(readError(1), 5);
    EXPECT_FALSE(test::pathExists(dir / "PLAYER.DAT"));
}

}  // namespace
}  // namespace ostlin
