// The player record's stored form: field offsets, byte-exact round trips and
// text re-padding.
#include "door/player_codec.h"

#include <gtest/gtest.h>

#include <random>

#include "app/sample_host.h"
#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace ostlin {
namespace {

std::string bytesAt(const std::string& record, std::size_t offset, std::size_t width) {
    return record.substr(offset, width);
}

TEST(PlayerRecordLayout, FieldsLandAtTheirOffsets) {
    PlayerRecord p;
    p.name = "Thorne";
    p.hitPoints = 0x0102;
    p.weaponNumber = 7;
    p.gold = 0x0A0B0C0D;
    p.bank = -2;
    p.level = 40;
    p.gems = -1;
    p.experience = 0x11223344;
    p.sex = 5;
    p.horse = 1;
    p.hostText182 = "carried";
    p.children = 3;
    p.hostBytes216 = {1, 2, 3, 4};
    p.hostLong223 = 0x55667788;
    p.hostByte235 = 0xEE;
    const std::string r = encodePlayer(p);
    ASSERT_EQ(r.size(), 236u);

    struct Expect {
        const char* field;
        std::size_t offset;
        std::string bytes;
    };
    const Expect table[] = {
        {"name", 0, std::string("\x06Thorne", 7) + std::string(14, ' ')},
        {"longName (empty)", 21, std::string(1, '\0') + std::string(50, ' ')},
        {"hitPoints", 72, "\x02\x01"},
        {"weaponNumber", 80, std::string("\x07\x00", 2)},
        {"gold", 109, "\x0D\x0C\x0B\x0A"},
        {"bank", 113, "\xFE\xFF\xFF\xFF"},
        {"level", 127, std::string("\x28\x00", 2)},
        {"gems", 156, "\xFF\xFF"},
        {"experience", 158, "\x44\x33\x22\x11"},
        {"sex", 162, "\x05"},
        {"horse", 180, std::string("\x01\x00", 2)},
        {"hostText182", 182, "\x07" "carried" + std::string(18, ' ')},
        {"children", 210, std::string("\x03\x00", 2)},
        {"hostBytes216", 216, "\x01\x02\x03\x04"},
        {"hostLong223", 223, "\x88\x77\x66\x55"},
        {"hostByte235", 235, "\xEE"},
    };
    for (const Expect& e : table) EXPECT_EQ(bytesAt(r, e.offset, e.bytes.size()), e.bytes) << e.field;
}

// Text fields of the record: offset of the length byte and width.
constexpr std::pair<std::size_t, std::size_t> kTexts[] = {{0, 20},  {21, 50}, {82, 20},
                                                          {131, 20}, {173, 5}, {182, 25}};

// What a record must look like after it was read and written back: every
// byte as it was, except that each text's characters behind its length
// become blanks and its length byte counts up to the last non-blank one.
std::string repadded(std::string record) {
    for (const auto& [offset, width] : kTexts) {
        const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[offset]), width);
        std::string text = record.substr(offset + 1, length);
        text.erase(text.find_last_not_of(' ') + 1);
        record[offset] = static_cast<char>(text.size());
        record.replace(offset + 1, width, text + std::string(width - text.size(), ' '));
    }
    return record;
}

TEST(PlayerRecordLayout, RandomRecordsComeBackByteForByteApartFromTextPadding) {
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        std::string record(236, '\0');
        for (char& c : record) c = static_cast<char>(byte(random));
        // Some length bytes within the width, some above it, some zero.
        for (const auto& [offset, width] : kTexts) {
            if (round % 3 == 0) record[offset] = static_cast<char>(byte(random) % (width + 1));
        }
        const PlayerRecord p = decodePlayer(record);
        EXPECT_EQ(encodePlayer(p), repadded(record)) << "round " << round;
    }
}

TEST(PlayerRecordLayout, TextsArePaddedInMemoryAndCutAtTheirWidth) {
    std::string record(236, '\0');
    record[0] = 3;
    record.replace(1, 5, "Pip\0\0", 5);
    record[21] = static_cast<char>(200);  // length byte above the width of 50
    record.replace(22, 50, std::string(50, 'L'));
    record[72] = 'X';  // the byte behind longName is not part of it
    const PlayerRecord p = decodePlayer(record);
    EXPECT_EQ(p.name, "Pip" + std::string(17, ' '));
    EXPECT_EQ(p.longName, std::string(50, 'L'));
    const std::string back = encodePlayer(p);
    EXPECT_EQ(back.substr(0, 21), "\x03Pip" + std::string(17, ' '));
    EXPECT_EQ(static_cast<unsigned char>(back[21]), 50);
}

TEST(PlayerRecordLayout, EmptyRecordIsAnIllegalFunctionCall) {
    try {
        decodePlayer("");
        FAIL() << "no error";
    } catch (const DosError& e) {
        EXPECT_EQ(e.number(), 5);
    }
}

TEST(PlayerRecordLayout, SamplePlayersSurviveEncoding) {
    for (const SamplePlayer& sp : samplePlayers()) {
        const std::string r = encodePlayer(sp.record);
        EXPECT_EQ(decodePlayer(r), sp.record) << sp.record.name;
    }
}

TEST(PlayerRecordLayout, RecordCountIsTheQuotientRoundedHalfToEven) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0},   {117, 0}, {118, 0} /* 0.5 */, {119, 1},         {236, 1},
        {354, 2} /* 1.5 */, {353, 1},          {590, 2} /* 2.5 */, {591, 3},
    };
    for (const auto& [length, records] : cases) EXPECT_EQ(playerRecordCount(length), records) << length << " bytes";
}

// A file of the sample players and a part of a record more than half one:
// each number reads its own player, the part counts, and nothing lies past.
TEST(PlayerRecordFile, RecordNIsTheNthPlayerAndNoneLiesPastTheCount) {
    test::TempDir dir;
    const std::vector<SamplePlayer> players = samplePlayers();
    std::string bytes;
    for (const SamplePlayer& p : players) bytes += encodePlayer(p.record);
    bytes += encodePlayer(players[0].record).substr(0, kPlayerRecordLength / 2 + 1);
    test::writeFile(dir / "PLAYER.DAT", bytes);
    DosFile file;
    file.openRegular(DosFileSystem(dir.path()), "PLAYER.DAT", DosFile::kBinaryRead,
                     static_cast<int>(kPlayerRecordLength));
    for (std::size_t n = 1; n <= players.size(); ++n) {
        EXPECT_EQ(readPlayerRecord(file, static_cast<int>(n)), players[n - 1].record) << "record " << n;
    }
    const int part = static_cast<int>(players.size()) + 1;
    ASSERT_TRUE(readPlayerRecord(file, part).has_value()) << "a part of more than half a record counts";
    EXPECT_EQ(readPlayerRecord(file, part)->name, players[0].record.name);
    EXPECT_FALSE(readPlayerRecord(file, part + 1).has_value());
    try {
        readPlayerRecord(file, 0);
        FAIL() << "record 0 read";
    } catch (const DosError& e) {
        EXPECT_EQ(e.number(), 63);
    }
}

}  // namespace
}  // namespace ostlin
