// The exact caller bytes of every screen of the court, from its clear to the
// next one, compared with the golden files.
#include <gtest/gtest.h>

#include "support/court_fixture.h"
#include "support/gtest/expect_golden.h"

namespace ostlin::test {
namespace {

struct GoldenScreen {
    const char* golden;
    const char* marker;  // a text only that screen shows
};

// Pip (level 1, no fairy, horse or children) walks through every place:
// the title, the court, the marketplace and its shops, the stats, the inn
// with the flirt menu (Nevermind), the temple, its instruments (None) and
// its screams (changing his mind), then quits.
TEST(GoldenScreens, EveryPlaceOfTheCourt) {
    TestHost host(kPip);
    CourtRun run(host);
    run.keys("EME" "GQ" "HQ" "FQ" "Y " "QQ" "IFNQ" "TPN" "SC" "Q");
    run.run();
    const GoldenScreen screens[] = {
        {"title", "nter "}, {"court", "smell RANK"}, {"marketplace", "loud chuckle"},
        {"shops", "browse a while"}, {"gem_shop", "interested in my gems"}, {"horse_shop", "stablemaster"},
        {"fairy_shop", "Hehehehe"}, {"stats_plain", "Stats ..."}, {"inn_xena", "step into the INN"},
        {"temple", "large wooden doors"}, {"instruments", "Play which instrument"}, {"screams", "mischievious"},
    };
    for (const GoldenScreen& screen : screens) {
        SCOPED_TRACE(screen.golden);
        expectGolden(screen.golden, run.screenWith(screen.marker));
    }
    EXPECT_NE(run.screens().back().find("Returning to LORD..."), std::string::npos);
}

// Lady Wren is female, has a fairy and one child: the inn offers Hercules.
TEST(GoldenScreens, InnAndStatsOfAFemalePlayerWithAFairyAndAChild) {
    TestHost host(kLadyWren);
    CourtRun run(host);
    run.keys("EIFNY Q" "Q");
    run.run();
    expectGolden("inn_hercules", run.screenWith("step into the INN"));
    expectGolden("stats_fairy_child", run.screenWith("Stats ..."));
}

// Thorne rides a horse and has two children.
TEST(GoldenScreens, StatsOfAPlayerOnHorsebackWithChildren) {
    TestHost host(kThorne);
    CourtRun run(host);
    run.keys("EY Q");
    run.run();
    expectGolden("stats_horse_children", run.screenWith("Stats ..."));
}

}  // namespace
}  // namespace ostlin::test
