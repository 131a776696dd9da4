// The inn: each flirt on both sides of its chance for both sexes, the once-a-
// day limit, and the dice drawn on entry.
#include <gtest/gtest.h>

#include "support/court_fixture.h"
#include "support/gtest/expect_golden.h"

namespace ostlin::test {
namespace {

const std::string kToday = "12-22-2026";

// r = 0.74 gives a chance of 75 (a win), 0.75 gives 76 (a loss); r' = 0.5
// gives 11 times the level in experience.
constexpr double kWin = 0.74;
constexpr double kLose = 0.75;
constexpr double kElevenTimes = 0.5;

TEST(Inn, EachFlirtWinsAt75AndLosesAt76) {
    const struct {
        SamplePlayerIndex player;
        char key;
        bool won;
        const char* reaction;
        const char* result;
        std::int16_t charmChange;
    } cases[] = {
        {kPip, 'W', true, "She winked back!", "You recieve 11 experience!", 0},
        {kPip, 'b', true, "She blew a kiss back!", "You recieve 11 experience!", 0},
        {kPip, 'K', true, "She kissed you back!", "You recieve 11 experience!", 0},
        {kPip, 't', true, "You both head to the back room, and have a great time together!",
         "You recieve 11 experience and 1 charm point!", 1},
        {kPip, 'w', false, "She wasn't interested in your advances!", "You lose 11 experience for being too outgoing!", 0},
        {kPip, 'B', false, "She wasn't interested in your advances!", "You lose 11 experience for being too outgoing!", 0},
        {kPip, 'k', false, "She wasn't interested in your advances!", "You lose 11 experience for being too outgoing!", 0},
        {kPip, 'T', false, "She wasn't interested in your advances!",
         "You lose 11 experience and 2 charm points for being too outgoing!", -2},
        {kLadyWren, 'W', true, "He winked back!", "You recieve 440 experience!", 0},
        {kLadyWren, 'B', true, "He blew a kiss back!", "You recieve 440 experience!", 0},
        {kLadyWren, 'K', true, "He kissed you back!", "You recieve 440 experience!", 0},
        {kLadyWren, 'T', true, "You both head to the back room, and have a great time together!",
         "You recieve 440 experience and 1 charm point!", 1},
        {kLadyWren, 'W', false, "He wasn't interested in your advances!",
         "You lose 440 experience for being too outgoing!", 0},
        {kLadyWren, 'T', false, "He wasn't interested in your advances!",
         "You lose 440 experience and 2 charm points for being too outgoing!", -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + (c.won ? " won by " : " lost by ") + std::to_string(c.player));
        TestHost host(c.player);
        const PlayerRecord before = host.storedPlayer();
        CourtRun run(host);
        run.platform.simRandom().draws = {c.won ? kWin : kLose, kElevenTimes};
        run.keys(std::string("EIF") + c.key + " QQ");
        run.run();
        const std::string text = plainText(run.screenWith("step into the INN"));
        EXPECT_NE(text.find(std::string(" \n \n") + c.reaction + "\n" + c.result + "\n \nPress a key ..."),
                  std::string::npos)
            << text;
        const PlayerRecord after = host.storedPlayer();
        const std::int32_t amount = 11 * before.level;
        EXPECT_EQ(after.experience, before.experience + (c.won ? amount : -amount));
        EXPECT_EQ(after.charm, before.charm + c.charmChange);
        EXPECT_EQ(decodeDayRecord(host.storedDayRecord(), "Ostlin", kToday).value_or(CourtDayState{}).flirtedToday, 1);
        // The visit's dice were drawn once, from a generator reseeded on entry.
        EXPECT_EQ(run.platform.simRandom().seeds.size(), 1u);
    }
}

TEST(Inn, TheBackRoomLinesAreExact) {
    TestHost host(kPip);
    CourtRun run(host);
    run.platform.simRandom().draws = {kWin, kElevenTimes};
    run.keys("EIFT QQ");
    const std::string& sent = run.run();
    EXPECT_NE(sent.find("\x1b[1;32m \r\n \r\nYou both head to the back room, and have a great time together!\r\n"
                        "\x1b[1;32mYou recieve\x1b[1;37m 11\x1b[1;32m experience and \x1b[1;37m1 \x1b[1;32mcharm "
                        "point!\x1b[1;32m\r\n"),
              std::string::npos)
        << readableBytes(sent);
}

TEST(Inn, ALostBackRoomTakesTheLastCharmAndStillSaysTwo) {
    TestHost host(kPip);
    PlayerRecord pip = host.storedPlayer();
    pip.charm = 1;
    pip.experience = 4;
    host.storePlayer(pip);
    CourtRun run(host);
    run.platform.simRandom().draws = {kLose, kElevenTimes};
    run.keys("EIFT QQ");
    run.run();
    EXPECT_NE(plainText(run.screenWith("step into the INN")).find("You lose 11 experience and 2 charm points"),
              std::string::npos);
    EXPECT_EQ(host.storedPlayer().charm, 0);
    EXPECT_EQ(host.storedPlayer().experience, 0);
}

TEST(Inn, OneFlirtADayAndNevermindKeepsItAvailable) {
    TestHost host(kPip);
    const PlayerRecord before = host.storedPlayer();
    CourtRun run(host);
    run.platform.simRandom().draws = {kWin, kElevenTimes, kLose, 0.0};
    // N and another key leave flirting open; the flirt made after them uses
    // the visit's dice; a second try in the same visit and on a later visit
    // the same day is refused.
    run.keys("EIFN" "FX" "FW " "F " "Q" "IF " "QQ");
    const std::string text = plainText(run.run());
    std::size_t refusals = 0;
    for (std::size_t at = text.find("Better not flirt anymore right now."); at != std::string::npos;
         at = text.find("Better not flirt anymore right now.", at + 1)) {
        ++refusals;
    }
    EXPECT_EQ(refusals, 2u);
    EXPECT_NE(text.find("She winked back!"), std::string::npos);
    EXPECT_EQ(host.storedPlayer().experience, before.experience + 11);
    EXPECT_EQ(run.platform.simRandom().seeds.size(), 2u) << "each visit reseeds";
}

TEST(Inn, TheGeneratorIsReseededFromTheSecondsSinceMidnightOnEntry) {
    std::vector<std::uint32_t> seeds;
    for (const std::int64_t wait : {5000, 12000}) {
        TestHost host(kPip);
        CourtRun run(host, {2026, 12, 22, 13, 30, 0, 0});
        run.keys("E").keys("I", wait).keys("QQ");
        run.run();
        ASSERT_EQ(run.platform.simRandom().seeds.size(), 1u);
        seeds.push_back(run.platform.simRandom().seeds[0]);
    }
    EXPECT_GE(seeds[0], 13u * 3600 + 30 * 60);
    EXPECT_LT(seeds[0], 13u * 3600 + 31 * 60);
    EXPECT_EQ(seeds[1] - seeds[0], 7u);
}

TEST(Inn, ExperienceIsOneToTwentyTimesTheLevel) {
    for (const auto& [draw, expected] : {std::pair{0.0, 10}, std::pair{0.9999, 200}, std::pair{0.37, 80}}) {
        TestHost host(kPip);
        PlayerRecord pip = host.storedPlayer();
        pip.level = 10;
        pip.experience = 1000;
        host.storePlayer(pip);
        CourtRun run(host);
        run.platform.simRandom().draws = {kWin, draw};
        run.keys("EIFK QQ");
        run.run();
        EXPECT_EQ(host.storedPlayer().experience, 1000 + expected) << draw;
    }
}

}  // namespace
}  // namespace ostlin::test
