// The attribute adjustments: every field kept between its floor and its cap.
#include <gtest/gtest.h>

#include "court/attribute_adjustments.h"

namespace ostlin {
namespace {

constexpr AdjustMode kAdd = AdjustMode::Add;
constexpr AdjustMode kSubtract = AdjustMode::Subtract;
const AdjustMode kModeTwo = static_cast<AdjustMode>(2);

template <typename Field>
struct AdjustCase {
    const char* name;
    Field PlayerRecord::*field;
    void (*adjust)(PlayerRecord&, AdjustMode, Field);
    AdjustMode mode;
    Field amount;
    Field before;
    Field after;
};

template <typename Field>
void runCases(std::initializer_list<AdjustCase<Field>> cases) {
    for (const AdjustCase<Field>& c : cases) {
        PlayerRecord p;
        p.*c.field = c.before;
        c.adjust(p, c.mode, c.amount);
        EXPECT_EQ(p.*c.field, c.after) << c.name;
    }
}

TEST(AttributeAdjustments, SixteenBitFieldsAreCappedAndFloored) {
    using R = PlayerRecord;
    runCases<std::int16_t>({
        {"charm +1 at the cap", &R::charm, adjustCharm, kAdd, 1, 32767, 32767},
        {"charm +10 near the cap", &R::charm, adjustCharm, kAdd, 10, 32760, 32767},
        {"charm +1", &R::charm, adjustCharm, kAdd, 1, 9, 10},
        {"charm -2 from 1", &R::charm, adjustCharm, kSubtract, 2, 1, 0},
        {"charm -1 from a damaged -7", &R::charm, adjustCharm, kSubtract, 1, -7, 0},
        {"charm +1 to a damaged -7", &R::charm, adjustCharm, kAdd, 1, -7, -6},
        {"charm with mode 2", &R::charm, adjustCharm, kModeTwo, 5, 9, 9},
        {"defense +1 at the cap", &R::defense, adjustDefense, kAdd, 1, 32767, 32767},
        {"defense -1 from 0", &R::defense, adjustDefense, kSubtract, 1, 0, 0},
        {"gems -5 from 3", &R::gems, adjustGems, kSubtract, 5, 3, 0},
        {"gems +5 from 32765", &R::gems, adjustGems, kAdd, 5, 32765, 32767},
        {"gems -1 from 41", &R::gems, adjustGems, kSubtract, 1, 41, 40},
        {"strength +1 at the cap", &R::strength, adjustStrength, kAdd, 1, 32767, 32767},
        {"strength -1", &R::strength, adjustStrength, kSubtract, 1, 70, 69},
        {"strength with mode 2", &R::strength, adjustStrength, kModeTwo, 1, 70, 70},
    });
}

TEST(AttributeAdjustments, ThirtyTwoBitFieldsAreCappedAndFloored) {
    using R = PlayerRecord;
    runCases<std::int32_t>({
        {"gold +1000 near the cap", &R::gold, adjustGold, kAdd, 1000, 2147483000, 2147483647},
        {"gold -1000 from 400", &R::gold, adjustGold, kSubtract, 1000, 400, 0},
        {"gold -5000 from exactly 5000", &R::gold, adjustGold, kSubtract, 5000, 5000, 0},
        {"gold with mode 2", &R::gold, adjustGold, kModeTwo, 5, 90, 90},
        {"experience -500 from 200", &R::experience, adjustExperience, kSubtract, 500, 200, 0},
        {"experience +1 at the cap", &R::experience, adjustExperience, kAdd, 1, 2147483647, 2147483647},
        {"experience +40 to a damaged -100", &R::experience, adjustExperience, kAdd, 40, -100, -60},
        {"experience -1 from a damaged -100", &R::experience, adjustExperience, kSubtract, 1, -100, 0},
    });
}

TEST(AttributeAdjustments, MaximumHitPointsCarryTheCurrentOnes) {
    const struct {
        const char* name;
        AdjustMode mode;
        std::int16_t maxBefore, hpBefore, amount, maxAfter, hpAfter;
    } cases[] = {
        {"-1 from 20 of 20", kSubtract, 20, 20, 1, 19, 19},
        {"-1 from 7 of 20", kSubtract, 20, 7, 1, 19, 6},
        {"-1 from 1 of 1 keeps a maximum of 1", kSubtract, 1, 1, 1, 1, 0},
        {"-5 from 3 of 3", kSubtract, 3, 3, 5, 1, 0},
        {"+1 to 12 of 20", kAdd, 20, 12, 1, 21, 13},
        {"+1 to 20 of 20", kAdd, 20, 20, 1, 21, 21},
        {"+1 at the cap raises only the current ones", kAdd, 32767, 32700, 1, 32767, 32701},
        {"+1 at the cap with full hit points", kAdd, 32767, 32767, 1, 32767, 32767},
        {"mode 2 changes nothing", kModeTwo, 20, 12, 1, 20, 12},
    };
    for (const auto& c : cases) {
        PlayerRecord p;
        p.maxHitPoints = c.maxBefore;
        p.hitPoints = c.hpBefore;
        adjustMaxHitPoints(p, c.mode, c.amount);
        EXPECT_EQ(p.maxHitPoints, c.maxAfter) << c.name;
        EXPECT_EQ(p.hitPoints, c.hpAfter) << c.name;
    }
}

TEST(AttributeAdjustments, CurrentHitPointsStayBetweenZeroAndTheMaximum) {
    PlayerRecord p;
    p.maxHitPoints = 30;
    p.hitPoints = 25;
    raiseHitPoints(p, 10);
    EXPECT_EQ(p.hitPoints, 30);
    lowerHitPoints(p, 45);
    EXPECT_EQ(p.hitPoints, 0);
    p.maxHitPoints = 32767;
    p.hitPoints = 32760;
    raiseHitPoints(p, 100);
    EXPECT_EQ(p.hitPoints, 32767);
}

}  // namespace
}  // namespace ostlin
