// The inn of Ostlin: its menu, the conversation board, and flirting with
// Hercules (for a female character) or Xena, once a day.
#include "court/court_locations.h"

#include "court/attribute_adjustments.h"
#include "court/court_dice.h"
#include "court/court_menu.h"
#include "court/court_screens.h"
#include "session/basic_text.h"

namespace ostlin {

namespace {

constexpr int kFlirtWinsUpTo = 75;

// Drawn on entry and kept for the whole visit.
struct InnVisit {
    std::int32_t flirtChance = 0;
    std::int32_t flirtExperience = 0;
};

bool flirtsWithHercules(const Session& s) { return s.player.sex == 5; }

Screen innScreen(const Session& s) {
    return {
        step::clear(),
        step::empty(),
        step::coded("`0As you step into the INN, you vaguely remember hearing that this is the"),
        step::coded("`0place the legendary Hercules and Xena frequently visited. Suddenly, the"),
        step::coded("`0bartender shouts, " + dq + "`#" + rtrim(s.ctx.displayName) + ", what can I do for you?`0" + dq),
        step::empty(),
        step::empty(),
        step::coded("   (`5C`2)onverse with the Ostlinians"),
        step::coded(flirtsWithHercules(s) ? "   (`5F`2)lirt with Hercules" : "   (`5F`2)lirt with Xena"),
        step::coded("   (`5Y`2)our stats"),
        step::coded("   (`5Q`2)uit to the main Court"),
        step::empty(),
        step::empty(),
        wishPrompt(s),
    };
}

// Printed below the inn menu, without clearing it.
Screen flirtMenu(const Session& s) {
    if (flirtsWithHercules(s)) {
        return {step::empty(), step::empty(), step::coded("`2(`5W`2)ink"), step::coded("`2(`5B`2)low him a kiss"),
                step::coded("`2(`5K`2)iss him"), step::coded("`2(`5T`2)ake him to the back room"),
                step::coded("`2(`5N`2)evermind"), step::empty(),
                step::codedOpen("`2What do you do to him, `#" + promptName(s) + "`2? ")};
    }
    return {step::empty(), step::empty(), step::coded("`2(`5W`2)ink"), step::coded("`2(`5B`2)low her a kiss"),
            step::coded("`2(`5K`2)iss her "), step::coded("`2(`5T`2)ake her to the back room"),
            step::coded("`2(`5N`2)evermind"), step::empty(),
            step::codedOpen("`2What do you do to her, `#" + promptName(s) + "`2? ")};
}

std::string reaction(const Session& s, const std::string& key, bool won) {
    const bool him = flirtsWithHercules(s);
    if (!won) return him ? "He wasn't interested in your advances!" : "She wasn't interested in your advances!";
    if (key == "W") return him ? "He winked back!" : "She winked back!";
    if (key == "B") return him ? "He blew a kiss back!" : "She blew a kiss back!";
    if (key == "K") return him ? "He kissed you back!" : "She kissed you back!";
    return "You both head to the back room, and have a great time together!";
}

std::string resultLine(const std::string& key, bool won, std::int32_t experience) {
    const std::string amount = str(experience);
    if (key == "T") {
        return won ? "`0You recieve`%" + amount + "`0 experience and `%1 `0charm point!"
                   : "`0You lose`%" + amount + "`0 experience and `%2 `0charm points for being too outgoing!";
    }
    return won ? "`0You recieve" + amount + " experience!"
               : "`0You lose" + amount + " experience for being too outgoing!";
}

void flirt(CourtSession& court, const InnVisit& visit) {
    Session& s = court.s;
    if (court.day.flirtedToday == 1) {
        show(s, {step::blank(10), step::empty(), step::plain(10, "Better not flirt anymore right now."),
                 step::press()});
        return;
    }
    show(s, flirtMenu(s));
    const std::string key = readChoice(s);
    if (key != "W" && key != "B" && key != "K" && key != "T") return;

    const bool won = visit.flirtChance <= kFlirtWinsUpTo;
    show(s, {step::blank(10), step::blank(10), step::plain(10, reaction(s, key, won)),
             step::coded(resultLine(key, won, visit.flirtExperience))});
    if (key == "T") {
        if (won) {
            adjustCharm(s.player, AdjustMode::Add, 1);
        } else {
            adjustCharm(s.player, AdjustMode::Subtract, 2);
        }
    }
    adjustExperience(s.player, won ? AdjustMode::Add : AdjustMode::Subtract, visit.flirtExperience);
    court.day.flirtedToday = 1;
    show(s, {step::press()});
}

}  // namespace

void runInn(CourtSession& court) {
    Session& s = court.s;
    InnVisit visit;
    reseedFromTimeOfDay(s);
    visit.flirtChance = drawChance(s);
    visit.flirtExperience = drawWhole(s, 20, 1) * s.player.level;
    runMenu(s, {[&] { return innScreen(s); },
                {
                    {"F", stay([&] { flirt(court, visit); })},
                    {"C", stay([&] { runTalkBoard(court); })},
                    {"Y", stay([&] { showPlayerStats(s); })},
                    {"Q", leave()},
                },
                OtherKey::Complain});
}

}  // namespace ostlin
