// The title screen, the court's main menu, the marketplace's entry menu and
// the normal quit back to LORD.
#include "court/court_day.h"
#include "court/court_locations.h"

#include "court/court_menu.h"
#include "court/court_screens.h"
#include "session/basic_text.h"
#include "door/session_exit.h"

namespace ostlin {

namespace {

// "-+" 36 times and a final "-".
const std::string kTitleRule = [] {
    std::string rule;
    for (int i = 0; i < 36; ++i) rule += "-+";
    return rule + "-";
}();

Screen titleScreen(const Session& s) {
    return {
        step::clear(),
        step::coded("`%Ostlin's Court `#" + rtrim(s.ctx.doorVersion) + "`2 by the Ostlin's Court team"),
        step::coded("`0A town to visit from LORD, the Legend of the Red Dragon"),
        step::plain(2, "Written for Linux, door kit and all, by the Ostlin's Court team"),
        step::plain(2, "LORD is the host game: your player goes back to it when you leave"),
        step::plain(10, kTitleRule),
        step::empty(),
        step::coded("(`0E`2)nter `@Ostlin's Court`2"),
        step::coded("(`0Q`2)uit to LORD"),
        step::empty(),
        step::plain(10, kTitleRule),
        step::empty(),
        // No colour code of its own: it starts in the green left above.
        step::codedOpen("What is your wish, `#" + promptName(s) + "`2? "),
    };
}

Screen courtScreen(const Session& s) {
    return {
        step::clear(),
        step::coded("`0" + dq + "`#Boy, does this place smell RANK!!!`0" + dq +
                    ", you think to yourself. As you wander"),
        step::coded("`0around this putrid place,  you notice a few little shops to the West.  Off"),
        step::coded("`0to the East, you notice the Inn. To the South, the Temple."),
        step::empty(),
        step::empty(),
        step::coded("   (`5I`2)nn of Ostlin"),
        step::coded("   (`5M`2)arketplace"),
        step::coded("   (`5T`2)emple of Daelamar"),
        step::coded("   (`5Y`2)our stats"),
        step::coded("   (`5Q`2)uit"),
        step::empty(),
        step::empty(),
        wishPrompt(s),
    };
}

Screen marketplaceScreen(const Session& s) {
    return {
        step::clear(),
        step::empty(),
        step::coded("`0You let out a loud chuckle when you enter the Marketplace. " + dq + "`#They call"),
        step::coded("`#THIS  a Marketplace???`0" + dq + ",  you say under your breath.  Neverless,  you"),
        step::coded("`0decide to take a quick look around to see what they have."),
        step::empty(),
        step::empty(),
        step::coded("   (`5E`2)nter the shops"),
        step::coded("   (`5Y`2)our stats"),
        step::coded("   (`5Q`2)uit to the main Court"),
        step::empty(),
        step::empty(),
        wishPrompt(s),
    };
}

}  // namespace

void runTitleScreen(CourtSession& court) {
    Session& s = court.s;
    runMenu(s, {[&] { return titleScreen(s); },
                {
                    {"Q", stay([&] { quitToHost(court); })},
                    {"E", stay([&] { runCourtMenu(court); })},
                },
                OtherKey::Complain});
}

void runCourtMenu(CourtSession& court) {
    Session& s = court.s;
    runMenu(s, {[&] { return courtScreen(s); },
                {
                    {"T", stay([&] { runTemple(court); })},
                    {"M", stay([&] { runMarketplaceMenu(court); })},
                    {"I", stay([&] { runInn(court); })},
                    {"Y", stay([&] { showPlayerStats(s); })},
                    {"Q", stay([&] { quitToHost(court); })},
                },
                OtherKey::Complain});
}

void runMarketplaceMenu(CourtSession& court) {
    Session& s = court.s;
    runMenu(s, {[&] { return marketplaceScreen(s); },
                {
                    {"E", stay([&] { runShopsMenu(court); })},
                    {"Y", stay([&] { showPlayerStats(s); })},
                    {"Q", leave()},
                },
                OtherKey::Complain});
}

void quitToHost(CourtSession& court) {
    Session& s = court.s;
    show(s, {step::clear(), step::empty(), step::plain(15, "Returning to LORD...")});
    s.outcome.ending = SessionEnding::Quit;
    // The day record lands with the player's record or not at all, so the
    // gem shop's stock never falls for gems the record did not get.
    throw SessionExit{SaveCode::WriteBack, {courtDayWrite(court)}};
}

}  // namespace ostlin
