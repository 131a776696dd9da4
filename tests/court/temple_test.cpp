// The temple: the chant with its three pauses, six instruments and two
// screams on both sides of their chances, and the three daily limits.
#include <gtest/gtest.h>

#include <functional>

#include "support/court_fixture.h"

namespace ostlin::test {
namespace {

const std::string kToday = "12-22-2026";

// The visit's draws, in order: chant, music, scream, scream experience.
// 0.74 gives 75 and 0.75 gives 76; 0.59 gives 60 and 0.60 gives 61.
constexpr double kChantWins = 0.74;
constexpr double kChantLoses = 0.75;
constexpr double kWins = 0.59;
constexpr double kLoses = 0.60;

CourtDayState storedDay(const TestHost& host) {
    return decodeDayRecord(host.storedDayRecord(), "Ostlin", kToday).value_or(CourtDayState{});
}

TEST(Temple, TheChantPausesThreeTimesAndWinsAt75) {
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        TestHost host(kPip);
        const PlayerRecord before = host.storedPlayer();
        CourtRun run(host);
        run.platform.simRandom().draws = {won ? kChantWins : kChantLoses, 0.5, 0.5, 0.5};
        run.keys("ETC QQ");
        const std::string& sent = run.run();

        const auto& pauses = run.platform.pauses;
        ASSERT_GE(pauses.size(), 3u);
        const std::size_t first = pauses.size() - 3;
        const std::string prayer = "You chant a little prayer you thought up on the spot and";
        EXPECT_TRUE(sent.substr(0, pauses[first].second).ends_with(prayer + "\x1b[1;32m"));
        for (std::size_t i = first; i < pauses.size(); ++i) {
            EXPECT_EQ(pauses[i].first, 1);
            const std::size_t end = i + 1 < pauses.size() ? pauses[i + 1].second : sent.find(" \r\n", pauses[i].second);
            EXPECT_EQ(sent.substr(pauses[i].second, end - pauses[i].second), ".");
        }
        const std::string outcome = won ? "You receive 1 charm point!"
                                        : "You lose 1 charm point for annoying the monks with your silly chant!";
        EXPECT_NE(sent.find("... \r\n \r\n\x1b[1;37m" + outcome + "\r\n \r\nPress a key ..."), std::string::npos);
        EXPECT_EQ(host.storedPlayer().charm, before.charm + (won ? 1 : -1));
        EXPECT_EQ(storedDay(host).chantedToday, 1);
    }
}

TEST(Temple, EachInstrumentWinsAt60AndLosesAt61) {
    using Field = std::function<std::int64_t(const PlayerRecord&)>;
    const Field charm = [](const PlayerRecord& p) { return p.charm; };
    const Field defense = [](const PlayerRecord& p) { return p.defense; };
    const Field strength = [](const PlayerRecord& p) { return p.strength; };
    const Field maxHp = [](const PlayerRecord& p) { return p.maxHitPoints; };
    const Field experience = [](const PlayerRecord& p) { return p.experience; };
    const Field gold = [](const PlayerRecord& p) { return p.gold; };
    const struct {
        char key;
        const char* gain;
        Field field;
        std::int64_t amount;
    } instruments[] = {
        {'T', "1 charm point!", charm, 1},         {'c', "1 defense point!", defense, 1},
        {'B', "1 strength point!", strength, 1},   {'o', "1 hitpoint!", maxHp, 1},
        {'F', "500 experience points!", experience, 500}, {'g', "1000 gold!", gold, 1000},
    };
    for (const auto& instrument : instruments) {
        for (const bool won : {true, false}) {
            SCOPED_TRACE(std::string(1, instrument.key) + (won ? " won" : " lost"));
            TestHost host(kThorne);  // enough of everything to lose some
            const PlayerRecord before = host.storedPlayer();
            CourtRun run(host);
            run.platform.simRandom().draws = {0.5, won ? kWins : kLoses, 0.5, 0.5};
            run.keys(std::string("ETP") + instrument.key + " QQ");
            run.run();
            const std::string message = std::string(won ? "Your music was beautiful. You receive "
                                                        : "Your music was off-key. You lose ") +
                                        instrument.gain;
            EXPECT_NE(plainText(run.screenWith("Play which instrument")).find(" \n \n" + message + "\n"),
                      std::string::npos);
            const PlayerRecord after = host.storedPlayer();
            EXPECT_EQ(instrument.field(after), instrument.field(before) + (won ? 1 : -1) * instrument.amount);
            EXPECT_EQ(storedDay(host).playedToday, 1);
            EXPECT_EQ(run.screenNames(),
                      (std::vector<std::string>{"title", "court", "temple", "instruments", "temple", "court", "quit"}));
        }
    }
}

TEST(Temple, InstrumentLossesStopAtTheFloorAndTheOrganCarriesHitPoints) {
    const struct {
        const char* name;
        std::function<void(PlayerRecord&)> setUp;
        char key;
        double music;
        std::function<bool(const PlayerRecord&)> check;
    } cases[] = {
        {"a lost gong with 300 gold", [](PlayerRecord& p) { p.gold = 300; }, 'G', kLoses,
         [](const PlayerRecord& p) { return p.gold == 0; }},
        {"a lost flute with 200 experience", [](PlayerRecord& p) { p.experience = 200; }, 'F', kLoses,
         [](const PlayerRecord& p) { return p.experience == 0; }},
        {"a won organ at 20 of 20", [](PlayerRecord& p) { p.hitPoints = 20, p.maxHitPoints = 20; }, 'O', kWins,
         [](const PlayerRecord& p) { return p.maxHitPoints == 21 && p.hitPoints == 21; }},
        {"a won organ at 7 of 20", [](PlayerRecord& p) { p.hitPoints = 7, p.maxHitPoints = 20; }, 'O', kWins,
         [](const PlayerRecord& p) { return p.maxHitPoints == 21 && p.hitPoints == 8; }},
        {"a lost organ at 1 of 1", [](PlayerRecord& p) { p.hitPoints = 1, p.maxHitPoints = 1; }, 'O', kLoses,
         [](const PlayerRecord& p) { return p.maxHitPoints == 1 && p.hitPoints == 0; }},
    };
    for (const auto& c : cases) {
        TestHost host(kPip);
        PlayerRecord pip = host.storedPlayer();
        c.setUp(pip);
        host.storePlayer(pip);
        CourtRun run(host);
        run.platform.simRandom().draws = {0.5, c.music, 0.5, 0.5};
        run.keys(std::string("ETP") + c.key + " QQ");
        run.run();
        EXPECT_TRUE(c.check(host.storedPlayer())) << c.name;
    }
}

TEST(Temple, EachScreamWinsAt60AndLosesAt61) {
    const struct {
        char key;
        bool won;
        std::vector<std::string> lines;
        std::int16_t charmChange;
        std::int32_t experienceChange;
    } cases[] = {
        {'O', true, {"You sure do know how to clear out a room!", "You receive 100 experience points!"}, 0, 100},
        {'e', true,
         {"You send the monks out of the Temple crying because of ear aches!", "You receive 100 experience points!"},
         0, 100},
        {'o', false, {"You lose 2 charm points for being SO rude!"}, -2, 0},
        {'E', false,
         {"You scream SO loudly that parts of the Temple fall from the ceiling and",
          "land on your head!  You lose 2 charm points for the nasty bump it left!"},
         -2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + (c.won ? " won" : " lost"));
        TestHost host(kSelene);  // level 7, charm 6
        PlayerRecord selene = host.storedPlayer();
        selene.level = 4;
        host.storePlayer(selene);
        CourtRun run(host);
        // 0.6 for the experience gives floor(0.6 * 26 + 10) = 25 times the level.
        run.platform.simRandom().draws = {0.5, 0.5, c.won ? kWins : kLoses, 0.6};
        run.keys(std::string("ETS") + c.key + " QQ");
        run.run();
        std::string expected = " \n \n";
        for (const std::string& line : c.lines) expected += line + "\n";
        EXPECT_NE(plainText(run.screenWith("mischievious")).find(expected + " \nPress a key ..."), std::string::npos);
        const PlayerRecord after = host.storedPlayer();
        EXPECT_EQ(after.charm, selene.charm + c.charmChange);
        EXPECT_EQ(after.experience, selene.experience + c.experienceChange);
        EXPECT_EQ(storedDay(host).screamedToday, 1);
    }
}

TEST(Temple, ScreamExperienceIsTenToThirtyFiveTimesTheLevel) {
    for (const auto& [draw, expected] : {std::pair{0.0, 40}, std::pair{0.9999, 140}}) {
        TestHost host(kPip);
        PlayerRecord pip = host.storedPlayer();
        pip.level = 4;
        host.storePlayer(pip);
        CourtRun run(host);
        run.platform.simRandom().draws = {0.5, 0.5, kWins, draw};
        run.keys("ETSO QQ");
        run.run();
        EXPECT_EQ(host.storedPlayer().experience, pip.experience + expected) << draw;
    }
}

TEST(Temple, EachThingOnceADayIndependentlyAndTheWaysOutLeaveTheFlags) {
    TestHost host(kThorne);
    CourtDayState flirted;
    flirted.flirtedToday = 1;
    flirted.gemsInStock = 48;
    host.storeDayRecord(encodeDayRecord(flirted, 1, "Ostlin", kToday));
    const PlayerRecord before = host.storedPlayer();
    CourtRun run(host);
    // The second visit's draws win everything.
    run.platform.simRandom().draws = {0.5, 0.5, 0.5, 0.5, kChantWins, kWins, kWins, 0.0};
    // N at the instruments stays in the temple; C at the screams leaves it.
    run.keys("ETPN" "SC" "T" "C " "C " "PT " "P " "SO " "S " "QQ");
    run.run();
    const std::string text = plainText(run.platform.simSerial().sent);
    for (const char* refusal : {"Let's not bug the monks anymore today, ok?",
                                "Your not THAT talented, now. Give it a rest!",
                                "You decide against screaming anymore today."}) {
        const std::size_t first = text.find(refusal);
        EXPECT_NE(first, std::string::npos) << refusal;
        EXPECT_EQ(text.find(refusal, first + 1), std::string::npos) << refusal;
    }
    const PlayerRecord after = host.storedPlayer();
    EXPECT_EQ(after.charm, before.charm + 2);  // the chant and the tuba
    EXPECT_EQ(after.experience, before.experience + 10 * before.level);
    EXPECT_EQ(storedDay(host), (CourtDayState{1, 1, 1, 1, 48}));
    EXPECT_EQ(run.screenNames(),
              (std::vector<std::string>{"title", "court", "temple", "instruments", "temple", "screams", "court",
                                        "temple", "temple", "temple", "instruments", "temple", "temple", "screams",
                                        "temple", "temple", "court", "quit"}));
    EXPECT_EQ(run.platform.simRandom().seeds.size(), 2u) << "each visit reseeds";
}

}  // namespace
}  // namespace ostlin::test
