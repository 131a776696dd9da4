// The marketplace's shops: gems from a daily stock, a horse and a fairy, all
// priced from the player's level.
#include "court/court_locations.h"

#include "court/attribute_adjustments.h"
#include "court/court_menu.h"
#include "court/court_screens.h"
#include "session/basic_text.h"
#include "platform/dos_files.h"

namespace ostlin {

namespace {

// Prices are formed wide enough for any level, so no level closes a shop; a
// price the gold field cannot hold is never paid (see paid()).
struct Prices {
    std::int64_t gemUnit;
    std::int64_t fiveGems;
    std::int64_t gemBuyBack;
    std::int64_t horse;
    std::int64_t horseBuyBack;
    std::int64_t fairy;
    std::int64_t fairyBuyBack;
};

Prices pricesFor(std::int16_t level) {
    Prices p{};
    p.gemUnit = std::int64_t{level} * 1000;
    p.fiveGems = p.gemUnit * 5;
    p.gemBuyBack = p.gemUnit / 2;
    p.horse = std::int64_t{level} * 5000;
    p.horseBuyBack = p.horse / 2;
    p.fairy = std::int64_t{level} * 125000;
    p.fairyBuyBack = p.fairy / 2;
    return p;
}

Screen shopsScreen(const Session& s) {
    return {
        step::clear(),
        step::empty(),
        step::coded("`0You see a few small shops scattered about in this little part of town."),
        step::coded("`0So, you decide to browse a while."),
        step::empty(),
        step::empty(),
        step::coded("   (`5G`2)ems Galore"),
        step::coded("   (`5H`2)orse Heaven"),
        step::coded("   (`5F`2)airies `R` Us"),
        step::empty(),
        step::coded("   (`5Y`2)our stats"),
        step::coded("   (`5Q`2)uit to the main Court"),
        step::empty(),
        step::empty(),
        wishPrompt(s),
    };
}

Screen gemShopScreen(const Session& s, const Prices& p) {
    return {
        step::clear(),
        step::empty(),
        step::coded("`0" + dq + "`#So, you're interested in my gems, eh?`0" + dq + ", asks the shopkeeper. " + dq +
                    "`#Well, I'm"),
        step::coded("`# selling 5 for`%" + str(p.fiveGems) + " `#gold and buying for`%" + str(p.gemBuyBack) +
                    " `#gold per gem.`0" + dq),
        step::empty(),
        step::empty(),
        step::coded("   (`5B`2)uy gems"),
        step::coded("   (`5S`2)ell gems"),
        step::coded("   (`5Q`2)uit"),
        step::empty(),
        step::empty(),
        wishPrompt(s),
    };
}

Screen horseShopScreen(const Session& s, const Prices& p) {
    return {
        step::clear(),
        step::empty(),
        step::coded("`0" + dq + "`#Howdy!`0" + dq + ", shouts the stablemaster. `0" + dq +
                    "`#We got us some fine, young horses here!`0" + dq),
        step::coded("`0You see a sign stating that horses  sell for`%" + str(p.horse) +
                    "`0 gold and are bought for"),
        step::coded("`%" + trimStr(p.horseBuyBack) + "`0 gold."),
        step::empty(),
        step::empty(),
        step::coded("   (`5B`2)uy a horse"),
        step::coded("   (`5S`2)ell your horse"),
        step::coded("   (`5Q`2)uit"),
        step::empty(),
        step::empty(),
        wishPrompt(s),
    };
}

Screen fairyShopScreen(const Session& s, const Prices& p) {
    return {
        step::clear(),
        step::empty(),
        step::coded("`0" + dq + "`#Hehehehe`0" + dq +
                    ", laughs the, well, not quite sure who (or WHAT) is behind"),
        step::coded("`0the counter. " + dq + "`#What can I do for you?`0" + dq + ", asks the, um, it."),
        step::empty(),
        step::coded("`0You see a sign that says:"),
        step::empty(),
        step::coded("`#         We buy Fairies for`%" + str(p.fairyBuyBack) + "`# gold and sell them for`%" +
                    str(p.fairy) + "`# gold."),
        step::empty(),
        step::empty(),
        step::coded("   (`5B`2)uy a fairy"),
        step::coded("   (`5S`2)ell your fairy"),
        step::coded("   (`5Q`2)uit"),
        step::empty(),
        step::empty(),
        wishPrompt(s),
    };
}

// An amount of gold changing hands. Only a damaged, negative level can ask
// for one the gold field cannot hold: that is the overflow run-time error.
std::int32_t paid(std::int64_t amount) {
    if (amount < INT32_MIN || amount > INT32_MAX) throw DosError(6);
    return static_cast<std::int32_t>(amount);
}

// A refusal: two empty lines, the reason, a key.
void refuse(Session& s, int colour, std::string text) {
    show(s, {step::empty(), step::empty(), step::plain(colour, std::move(text)), step::press()});
}

std::int16_t raisedStock(std::int16_t stock, int by) {
    const int value = stock + by;
    if (value < INT16_MIN || value > INT16_MAX) throw DosError(6);
    return static_cast<std::int16_t>(value);
}

// Five gems; true when they were sold.
bool buyGems(CourtSession& court, const Prices& p) {
    Session& s = court.s;
    if (court.day.gemsInStock < 1) {
        court.day.gemsInStock = 0;
        show(s, {step::empty(), step::empty(),
                 step::coded("`0" + dq + "`#Sorry, I'm all out of gems for the day.`0" + dq + ", says the shopkeeper."),
                 step::press()});
        return false;
    }
    if (p.fiveGems > s.player.gold) {
        refuse(s, 2, "You don't have enough money for them!");
        return false;
    }
    show(s, {step::empty(), step::empty(),
             step::codedOpen("`0" + dq + "`#Thank you for purchasing my fine gems!`0" + dq + ", says the shopkeeper."),
             step::empty()});
    court.day.gemsInStock = raisedStock(court.day.gemsInStock, -5);
    adjustGold(s.player, AdjustMode::Subtract, paid(p.fiveGems));
    adjustGems(s.player, AdjustMode::Add, 5);
    show(s, {step::press()});
    return true;
}

// One gem; true when it was bought back.
bool sellGem(CourtSession& court, const Prices& p) {
    Session& s = court.s;
    if (s.player.gems < 1) {
        show(s, {step::empty(), step::empty(), step::plain(2, "You don't have any gems!"), step::empty(),
                 step::press()});
        return false;
    }
    show(s, {step::empty(), step::empty(),
             step::codedOpen("`0" + dq + "`#Thanks for the gem, " + promptName(s) + "`0" + dq +
                             ", says the shopkeeper."),
             step::empty()});
    court.day.gemsInStock = raisedStock(court.day.gemsInStock, 1);
    adjustGold(s.player, AdjustMode::Add, paid(p.gemBuyBack));
    adjustGems(s.player, AdjustMode::Subtract, 1);
    show(s, {step::press()});
    return true;
}

void buyHorse(Session& s, const Prices& p) {
    if (s.player.gold < p.horse) return refuse(s, 10, "You don't have enough money!");
    if (s.player.horse == 1) return refuse(s, 10, "You already have a horse!");
    show(s, {step::empty(), step::empty(), step::plain(2, "Here is your fine young mount!")});
    s.player.horse = 1;
    adjustGold(s.player, AdjustMode::Subtract, paid(p.horse));
    show(s, {step::press()});
}

// The stablemaster names the gold he really pays.
void sellHorse(Session& s, const Prices& p) {
    if (s.player.horse == 0) return refuse(s, 10, "You don't have a horse!");
    show(s, {step::empty(), step::empty(),
             step::coded("`0" + dq + "`#Well, it looks pretty shabby, but I suppose. Here's your" +
                         str(p.horseBuyBack) + " gold.`0" + dq)});
    adjustGold(s.player, AdjustMode::Add, paid(p.horseBuyBack));
    s.player.horse = 0;
    show(s, {step::press()});
}

void buyFairy(Session& s, const Prices& p) {
    if (s.player.gold < p.fairy) return refuse(s, 10, "You don't have enough money!");
    if (s.ctx.fairy) return refuse(s, 10, "You already have a fairy!");
    show(s, {step::empty(), step::empty(), step::plain(2, "Here is your fairy!")});
    s.ctx.fairy = true;
    adjustGold(s.player, AdjustMode::Subtract, paid(p.fairy));
    show(s, {step::press()});
}

void sellFairy(Session& s, const Prices& p) {
    if (!s.ctx.fairy) return refuse(s, 10, "You don't have a fairy!");
    show(s, {step::empty(), step::empty(),
             step::coded("`0" + dq + "`#Well, I suppose. But you must remember to take better care of Fairies"),
             step::coded("`#in the future!`0" + dq + ", it scouls at you.")});
    adjustGold(s.player, AdjustMode::Add, paid(p.fairyBuyBack));
    s.ctx.fairy = false;
    show(s, {step::press()});
}

}  // namespace

void runShopsMenu(CourtSession& court) {
    Session& s = court.s;
    runMenu(s, {[&] { return shopsScreen(s); },
                {
                    {"G", stay([&] { runGemShop(court); })},
                    {"H", stay([&] { runHorseShop(court); })},
                    {"F", stay([&] { runFairyShop(court); })},
                    {"Y", stay([&] { showPlayerStats(s); })},
                    {"Q", leave()},
                },
                OtherKey::Complain});
}

// The shopkeeper sends the player off after one good deal.
void runGemShop(CourtSession& court) {
    Session& s = court.s;
    const auto leaveOnceDone = [](bool done) { return done ? After::Leave : After::Stay; };
    runMenu(s, {[&] { return gemShopScreen(s, pricesFor(s.player.level)); },
                {
                    {"B", [&] { return leaveOnceDone(buyGems(court, pricesFor(s.player.level))); }},
                    {"S", [&] { return leaveOnceDone(sellGem(court, pricesFor(s.player.level))); }},
                },
                OtherKey::Leave});
}

void runHorseShop(CourtSession& court) {
    Session& s = court.s;
    runMenu(s, {[&] { return horseShopScreen(s, pricesFor(s.player.level)); },
                {
                    {"B", stay([&] { buyHorse(s, pricesFor(s.player.level)); })},
                    {"S", stay([&] { sellHorse(s, pricesFor(s.player.level)); })},
                },
                OtherKey::Leave});
}

void runFairyShop(CourtSession& court) {
    Session& s = court.s;
    runMenu(s, {[&] { return fairyShopScreen(s, pricesFor(s.player.level)); },
                {
                    {"B", stay([&] { buyFairy(s, pricesFor(s.player.level)); })},
                    {"S", stay([&] { sellFairy(s, pricesFor(s.player.level)); })},
                },
                OtherKey::Leave});
}

}  // namespace ostlin
