// The player's record read from and written to a real PLAYER.DAT: which
// records a file holds, a missing file, and a write that grows the file.
#include "door/player_file.h"

#include <gtest/gtest.h>

#include "app/sample_host.h"
#include "door/player_codec.h"
#include "support/simulated_platform.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

using test::readFile;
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

TEST_F(PlayerFile, WriteReplacesOneRecordAndGrowsTheFile) {
    writeFile(dir / "PLAYER.DAT", std::string(236, 'A') + std::string(236, 'B'));
    const PlayerRecord pip = samplePlayers()[2].record;
    writePlayer(s, "player.dat", 2, pip);
    EXPECT_EQ(readFile(dir / "PLAYER.DAT"), std::string(236, 'A') + encodePlayer(pip));
    EXPECT_EQ(readPlayer(s, "PLAYER.DAT", 2), pip);

    writePlayer(s, "PLAYER.DAT", 4, pip);
    const std::string grown = readFile(dir / "PLAYER.DAT");
    EXPECT_EQ(grown.size(), 4u * 236);
    EXPECT_EQ(grown.substr(2 * 236, 236), std::string(236, '\0')) << "the gap holds no record";
}

}  // namespace
}  // namespace ostlin
