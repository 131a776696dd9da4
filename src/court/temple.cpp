// The Temple of Daelamar: chanting with the monks, six instruments and two
// screams, each once a day and each won or lost by the visit's dice.
#include "court/court_locations.h"

#include "court/attribute_adjustments.h"
#include "court/court_dice.h"
#include "court/court_menu.h"
#include "court/court_screens.h"
#include "session/basic_text.h"
#include "term/colour_text.h"

namespace ostlin {

namespace {

constexpr int kChantWinsUpTo = 75;
constexpr int kMusicWinsUpTo = 60;
constexpr int kScreamWinsUpTo = 60;

// Drawn on entry, in this order, and kept for the whole visit.
struct TempleVisit {
    std::int32_t chantChance = 0;
    std::int32_t musicChance = 0;
    std::int32_t screamChance = 0;
    std::int32_t screamExperience = 0;
};

Screen templeScreen(const Session& s) {
    return {
        step::clear(),
        step::empty(),
        step::empty(),
        step::coded("`0As you enter through the large wooden doors, you notice several monks"),
        step::coded("`0praying at the alter."),
        step::empty(),
        step::empty(),
        step::coded("   (`5C`2)hant with the monks"),
        step::coded("   (`5P`2)lay an instrument"),
        step::coded("   (`5S`2)cream loudly"),
        step::coded("   (`5Y`2)our stats"),
        step::coded("   (`5Q`2)uit to the main Court"),
        step::empty(),
        step::empty(),
        wishPrompt(s),
    };
}

void refuse(Session& s, std::string text) {
    show(s, {step::blank(10), step::blank(10), step::plain(10, std::move(text)), step::press()});
}

void chant(CourtSession& court, const TempleVisit& visit) {
    Session& s = court.s;
    if (court.day.chantedToday == 1) return refuse(s, "Let's not bug the monks anymore today, ok?");
    show(s, {step::blank(10), step::blank(10),
             step::codedOpen("`0You chant a little prayer you thought up on the spot and")});
    for (int i = 0; i < 3; ++i) {
        s.platform.pause(1);
        printText(s, {10, 0, 0}, ".", LineEnd::No);
    }
    show(s, {step::blank(10), step::blank(10)});
    if (visit.chantChance <= kChantWinsUpTo) {
        show(s, {step::plain(15, "You receive 1 charm point!")});
        adjustCharm(s.player, AdjustMode::Add, 1);
    } else {
        show(s, {step::plain(15, "You lose 1 charm point for annoying the monks with your silly chant!")});
        adjustCharm(s.player, AdjustMode::Subtract, 1);
    }
    court.day.chantedToday = 1;
    show(s, {step::press()});
}

// The instruments' adjustments through one signature; the 16-bit ones get
// amounts of 1, which always fit.
void tuba(PlayerRecord& p, AdjustMode mode, std::int32_t amount) {
    adjustCharm(p, mode, static_cast<std::int16_t>(amount));
}
void chimes(PlayerRecord& p, AdjustMode mode, std::int32_t amount) {
    adjustDefense(p, mode, static_cast<std::int16_t>(amount));
}
void bells(PlayerRecord& p, AdjustMode mode, std::int32_t amount) {
    adjustStrength(p, mode, static_cast<std::int16_t>(amount));
}
void organ(PlayerRecord& p, AdjustMode mode, std::int32_t amount) {
    adjustMaxHitPoints(p, mode, static_cast<std::int16_t>(amount));
}

struct Instrument {
    const char* key;
    const char* gain;  // what the message names after the amount
    void (*adjust)(PlayerRecord&, AdjustMode, std::int32_t);
    std::int32_t amount;
};

constexpr Instrument kInstruments[] = {
    {"T", "charm point!", tuba, 1},
    {"C", "defense point!", chimes, 1},
    {"B", "strength point!", bells, 1},
    {"O", "hitpoint!", organ, 1},
    {"F", "experience points!", adjustExperience, 500},
    {"G", "gold!", adjustGold, 1000},
};

void playInstrument(CourtSession& court, const TempleVisit& visit) {
    Session& s = court.s;
    if (court.day.playedToday == 1) return refuse(s, "Your not THAT talented, now. Give it a rest!");
    show(s, {step::clear(), step::empty(), step::empty(),
             step::plain(10, "Not being from this part of town, you don't know exactly what playing"),
             step::plain(10, "an instrument is supposed to do, but you feel the urge to try it anyway."),
             step::empty(), step::empty(), step::coded("   (`5T`2)uba               (`5O`2)rgan"),
             step::coded("   (`5C`2)himes             (`5F`2)lute"),
             step::coded("   (`5B`2)ells              (`5G`2)ong"), step::coded("   (`5N`2)one of them"),
             step::empty(), step::empty(),
             step::codedOpen("`2Play which instrument, `#" + promptName(s) + "`2? ")});
    const std::string key = readChoice(s);
    for (const Instrument& instrument : kInstruments) {
        if (key != instrument.key) continue;
        const bool won = visit.musicChance <= kMusicWinsUpTo;
        const std::string amount = "`%" + trimStr(instrument.amount) + " `0" + instrument.gain;
        show(s, {step::empty(), step::empty(),
                 step::coded(won ? "`0Your music was beautiful. You receive " + amount
                                 : "`0Your music was off-key. You lose " + amount)});
        court.day.playedToday = 1;
        instrument.adjust(s.player, won ? AdjustMode::Add : AdjustMode::Subtract, instrument.amount);
        show(s, {step::press()});
        return;
    }
}

// Changing one's mind leaves the temple altogether.
After scream(CourtSession& court, const TempleVisit& visit) {
    Session& s = court.s;
    if (court.day.screamedToday == 1) {
        refuse(s, "You decide against screaming anymore today.");
        return After::Stay;
    }
    show(s, {step::clear(), step::empty(), step::empty(),
             step::coded("`0Exploring your mischievious side, you decide to let out a loud scream"),
             step::coded("`0to see what would happen."), step::empty(), step::empty(),
             step::coded("   (`5O`2)bsene scream"), step::coded("   (`5E`2)ar-peircing scream"),
             step::coded("   (`5C`2)hange your mind and be quite"), step::empty(), step::empty(), wishPrompt(s)});
    const std::string key = readChoice(s);
    if (key != "O" && key != "E") return After::Leave;

    show(s, {step::empty(), step::empty()});
    if (visit.screamChance <= kScreamWinsUpTo) {
        show(s, {step::coded(key == "O" ? "`0You sure do know how to clear out a room!"
                                        : "`0You send the monks out of the Temple crying because of ear aches!"),
                 step::coded("`0You receive`%" + str(visit.screamExperience) + "`0 experience points!")});
        court.day.screamedToday = 1;
        adjustExperience(s.player, AdjustMode::Add, visit.screamExperience);
    } else {
        if (key == "O") {
            show(s, {step::coded("`0You lose `%2 `0charm points for being SO rude!")});
        } else {
            show(s, {step::coded("`0You scream SO loudly that parts of the Temple fall from the ceiling and"),
                     step::coded("`0land on your head!  You lose `%2 `0charm points for the nasty bump it left!")});
        }
        court.day.screamedToday = 1;
        adjustCharm(s.player, AdjustMode::Subtract, 2);
    }
    show(s, {step::press()});
    return After::Stay;
}

}  // namespace

void runTemple(CourtSession& court) {
    Session& s = court.s;
    TempleVisit visit;
    reseedFromTimeOfDay(s);
    visit.chantChance = drawChance(s);
    visit.musicChance = drawChance(s);
    visit.screamChance = drawChance(s);
    visit.screamExperience = drawWhole(s, 26, 10) * s.player.level;
    runMenu(s, {[&] { return templeScreen(s); },
                {
                    {"Y", stay([&] { showPlayerStats(s); })},
                    {"C", stay([&] { chant(court, visit); })},
                    {"P", stay([&] { playInstrument(court, visit); })},
                    {"S", [&] { return scream(court, visit); }},
                    {"Q", leave()},
                },
                OtherKey::Complain});
}

}  // namespace ostlin
