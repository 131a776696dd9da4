// The stats screen: the player's figures in two columns, the right-hand one
// starting at screen column 34 whatever the left-hand values are.
#include "court/court_locations.h"

#include "court/court_screens.h"
#include "session/basic_text.h"

namespace ostlin {

namespace {

// "-=" 36 times and a final "-".
const std::string kStatsRule = [] {
    std::string rule;
    for (int i = 0; i < 36; ++i) rule += "-=";
    return rule + "-";
}();

// A left-hand value filled with blanks to `width`; a longer one (a weapon
// name of 18 to 20 characters) is shown whole and the next label follows it.
std::string padded(const std::string& value, std::size_t width) {
    return value.size() >= width ? value : value + std::string(width - value.size(), ' ');
}

}  // namespace

void showPlayerStats(Session& s) {
    const PlayerRecord& p = s.player;
    Screen screen{
        step::clear(),
        step::empty(),
        step::coded(" `0" + s.ctx.displayName + "'s `2Stats ..."),
        step::plain(10, kStatsRule),
        step::coded(" `2Experience   :`0" + str(p.experience)),
        step::coded(" `2Level        :`0" + padded(str(p.level), 18) + "`2Hitpoints          : (`0" +
                    trimStr(p.hitPoints) + "`2 of`0" + str(p.maxHitPoints) + "`2)"),
        step::coded(" `2Forest Fights:`0" + padded(str(p.forestFights), 18) + "`2Player Fights      :`0" +
                    str(p.playerFights)),
        step::coded(" `2Gold in Hand :`0" + padded(str(p.gold), 18) + "`2Gold in Bank       :`0" + str(p.bank)),
        step::coded(" `2Weapon       : `0" + padded(rtrim(p.weaponName), 17) + "`2Attack Strength    :`0" +
                    str(p.strength)),
        step::coded(" `2Armor        : `0" + padded(rtrim(p.armorName), 17) + "`2Defensive Strength :`0" +
                    str(p.defense)),
        step::coded(" `2Charm        :`0" + padded(str(p.charm), 18) + "`2Gems               :`0" + str(p.gems)),
        step::empty(),
    };
    if (s.ctx.fairy) {
        screen.push_back(step::coded(" `2You have a `#fairy `2in your pocket..."));
        screen.push_back(step::empty());
    }
    if (p.children == 1) screen.push_back(step::coded(" `2You have `%1 `2child..."));
    if (p.children > 1) screen.push_back(step::coded(" `2You have `%" + trimStr(p.children) + " `2children..."));
    if (p.horse == 1) {
        screen.push_back(step::empty());
        screen.push_back(step::coded(" `2You are on `%horseback`2..."));
    }
    screen.push_back(step::press());
    show(s, screen);
}

}  // namespace ostlin
