// The day state: OSTLIN.DAT's records, and the once-a-day limits kept across
// sessions by the normal quit only.
#include <gtest/gtest.h>

#include "court/court_day_state.h"
#include "support/court_fixture.h"

namespace ostlin::test {
namespace {

const std::string kToday = "12-22-2026";

CourtDayState dayWith(std::int16_t flirted, std::int16_t chanted, std::int16_t played, std::int16_t screamed,
                      std::int16_t stock) {
    CourtDayState day;
    day.flirtedToday = flirted;
    day.chantedToday = chanted;
    day.playedToday = played;
    day.screamedToday = screamed;
    day.gemsInStock = stock;
    return day;
}

TEST(DayRecord, IsLaidOutByteForByte) {
    const std::string expected = std::string("\x03\x00" "\x01\x00" "\x00\x00" "\x01\x00" "\x00\x00", 10) +
                                 "Ostlin" + "07-04-1996" + std::string("\xFF\xFF", 2) + std::string(72, ' ');
    EXPECT_EQ(encodeDayRecord(dayWith(0, 1, 1, 0, -1), 3, "Ostlin", "07-04-1996"), expected);
    EXPECT_EQ(dayDateText({1996, 7, 4, 23, 59, 59, 0}), "07-04-1996");
}

TEST(DayRecord, ReadsBackOnlyAWholeMarkedRecordOfTheSameDate) {
    const CourtDayState day = dayWith(1, 0, 1, 1, -32768);
    const std::string bytes = encodeDayRecord(day, 7, "Ostlin", kToday);
    EXPECT_EQ(decodeDayRecord(bytes, "Ostlin", kToday), day);

    std::string lowerCase = bytes;
    lowerCase[10] = 'o';
    std::string otherMarker = bytes;
    otherMarker[15] = 'N';
    const struct {
        const char* name;
        std::string bytes;
    } fresh[] = {
        {"a marker differing only in case", lowerCase},
        {"another marker", otherMarker},
        {"another date", encodeDayRecord(day, 7, "Ostlin", "12-21-2026")},
        {"a record cut before its stock", bytes.substr(0, 27)},
        {"no record at all", ""},
        {"zero bytes", std::string(100, '\0')},
    };
    for (const auto& c : fresh) EXPECT_FALSE(decodeDayRecord(c.bytes, "Ostlin", kToday).has_value()) << c.name;
}

// The tools read a marked record whatever its date, and a reset blanks only
// the date, so the next visit starts a fresh day with the rest kept.
TEST(DayRecord, ToolsReadAnyDateAndAResetBlanksOnlyTheDate) {
    const CourtDayState day = dayWith(1, 0, 0, 1, 9);
    const std::string bytes = encodeDayRecord(day, 2, kGameWord, "12-21-2026");
    const std::optional<StoredDay> stored = readStoredDay(bytes, kGameWord);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->dateText, "12-21-2026");
    EXPECT_EQ(stored->state, day);
    EXPECT_FALSE(readStoredDay(std::string(100, '\0'), kGameWord));

    const std::string reset = undatedDayRecord(bytes);
    std::string expected = bytes;
    expected.replace(16, 10, std::string(10, ' '));
    EXPECT_EQ(reset, expected);
    EXPECT_EQ(readStoredDay(reset, kGameWord)->dateText, std::string(10, ' '));
}

TEST(DayRecord, RoundTripsAnyState) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(seed >> 8);
    };
    for (int i = 0; i < 200; ++i) {
        const CourtDayState day = dayWith(next(), next(), next(), next(), next());
        EXPECT_EQ(decodeDayRecord(encodeDayRecord(day, next(), "Ostlin", kToday), "Ostlin", kToday), day);
    }
}

TEST(CourtDay, FirstVisitStartsFreshAndTheQuitWritesTheRecordInPlace) {
    TestHost host(kPip);  // record 3, level 1
    ASSERT_FALSE(pathExists(host.courtFile("OSTLIN.DAT")));
    CourtRun run(host);
    run.keys("q");
    run.run();
    const std::string file = readFile(host.courtFile("OSTLIN.DAT"));
    ASSERT_EQ(file.size(), 300u);
    EXPECT_EQ(file.substr(0, 200), std::string(200, '\0'));
    EXPECT_EQ(file.substr(200), encodeDayRecord(dayWith(0, 0, 0, 0, 4), 3, "Ostlin", kToday));
}

TEST(CourtDay, SameDayReturnKeepsTheFlagsAndANegativeStock) {
    TestHost host(kThorne);  // level 12
    host.storeDayRecord(encodeDayRecord(dayWith(1, 0, 0, 0, -1), 1, "Ostlin", kToday));
    CourtRun run(host);
    // The inn refuses a second flirt; the gem shop is out and puts its stock
    // back to 0, which the quit stores.
    run.keys("EIF QMEGB QQQQ");
    run.run();
    EXPECT_NE(plainText(run.screenWith("step into the INN")).find("Better not flirt anymore right now."),
              std::string::npos);
    EXPECT_NE(run.screenWith("interested in my gems").find("Sorry, I'm all out of gems for the day."),
              std::string::npos);
    EXPECT_EQ(decodeDayRecord(host.storedDayRecord(), "Ostlin", kToday), dayWith(1, 0, 0, 0, 0));
}

TEST(CourtDay, AnotherDateAWrongMarkerOrAShortFileIsAFreshDay) {
    const CourtDayState done = dayWith(1, 1, 1, 1, -3);
    for (const std::string& stored : {encodeDayRecord(done, 1, "Ostlin", "12-21-2026"),
                                      encodeDayRecord(done, 1, "OSTLIN", kToday),
                                      encodeDayRecord(done, 1, "Ostlin", kToday).substr(0, 27)}) {
        TestHost host(kThorne);
        host.storeDayRecord(stored);
        CourtRun run(host);
        run.platform.simRandom().draws = {0.10, 0.0};  // the flirt wins
        run.keys("EIFW QQ");
        run.run();
        EXPECT_NE(plainText(run.screenWith("step into the INN")).find("She winked back!"), std::string::npos);
        EXPECT_EQ(decodeDayRecord(host.storedDayRecord(), "Ostlin", kToday), dayWith(1, 0, 0, 0, 48));
    }
}

TEST(CourtDay, ASessionOverMidnightStoresTheNewDateWithTheFlagsOfTheOldDay) {
    TestHost host(kPip);
    CourtRun run(host, {2026, 12, 22, 23, 59, 0, 0});
    run.platform.simRandom().draws = {0.99, 0.0};  // the flirt fails
    run.keys("EIFW ");
    run.keys("Q", 90'000);
    run.keys("Q");
    run.run();
    EXPECT_EQ(decodeDayRecord(host.storedDayRecord(), "Ostlin", "12-23-2026"), dayWith(1, 0, 0, 0, 4));
}

TEST(CourtDay, ASessionEndedByCarrierLossOrTimeOutLeavesTheRecordAsItWas) {
    for (const bool hangUp : {true, false}) {
        SCOPED_TRACE(hangUp ? "carrier lost" : "keyboard time-out");
        TestHost host(kThorne);
        const std::string stored = encodeDayRecord(dayWith(0, 0, 0, 0, 7), 1, "Ostlin", kToday);
        host.storeDayRecord(stored);
        CourtRun run(host);
        run.platform.simRandom().draws = {0.10, 0.0};
        run.keys("EIFW ");  // flirts, then stays in the inn
        if (hangUp) run.platform.hangUp(5000);
        run.run();
        EXPECT_EQ(host.storedDayRecord(), stored);
        EXPECT_GT(host.storedPlayer().experience, 144000) << "the player record was written back";
    }
}

}  // namespace
}  // namespace ostlin::test
