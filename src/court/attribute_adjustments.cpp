// The attribute adjustments: one rule for adding (capped at the field's
// largest value) and one for subtracting (never below 0), shared by all.
#include "court/attribute_adjustments.h"

#include <limits>

#include "platform/dos_files.h"

namespace ostlin {

namespace {

// A result that does not fit its field is the overflow run-time error.
template <typename Field>
Field fitted(std::int64_t value) {
    if (value < std::numeric_limits<Field>::min() || value > std::numeric_limits<Field>::max()) throw DosError(6);
    return static_cast<Field>(value);
}

// Written as limit - amount against the value, so the test itself never
// leaves the field's range for an amount of 0 or more.
template <typename Field>
void addCapped(Field& field, Field amount) {
    const std::int64_t limit = std::numeric_limits<Field>::max();
    if (limit - amount < field) {
        field = static_cast<Field>(limit);
    } else {
        field = fitted<Field>(std::int64_t{field} + amount);
    }
}

// A larger amount is cut to the value, so the field ends at 0; a damaged
// negative field ends at 0 too.
template <typename Field>
void subtractFloored(Field& field, Field amount) {
    if (amount > field) amount = field;
    field = fitted<Field>(std::int64_t{field} - amount);
}

template <typename Field>
void adjust(Field& field, AdjustMode mode, Field amount) {
    if (mode == AdjustMode::Add) {
        addCapped(field, amount);
    } else if (mode == AdjustMode::Subtract) {
        subtractFloored(field, amount);
    }
}

}  // namespace

void adjustCharm(PlayerRecord& p, AdjustMode mode, std::int16_t amount) { adjust(p.charm, mode, amount); }
void adjustDefense(PlayerRecord& p, AdjustMode mode, std::int16_t amount) { adjust(p.defense, mode, amount); }
void adjustGems(PlayerRecord& p, AdjustMode mode, std::int16_t amount) { adjust(p.gems, mode, amount); }
void adjustGold(PlayerRecord& p, AdjustMode mode, std::int32_t amount) { adjust(p.gold, mode, amount); }
void adjustStrength(PlayerRecord& p, AdjustMode mode, std::int16_t amount) { adjust(p.strength, mode, amount); }
void adjustExperience(PlayerRecord& p, AdjustMode mode, std::int32_t amount) {
    adjust(p.experience, mode, amount);
}

void adjustMaxHitPoints(PlayerRecord& p, AdjustMode mode, std::int16_t amount) {
    if (mode == AdjustMode::Subtract) {
        if (amount >= p.maxHitPoints) amount = p.maxHitPoints;
        p.maxHitPoints = fitted<std::int16_t>(std::int64_t{p.maxHitPoints} - amount);
        // A player keeps at least one hit point of maximum.
        if (p.maxHitPoints == 0) p.maxHitPoints = 1;
        lowerHitPoints(p, amount);
    } else if (mode == AdjustMode::Add) {
        addCapped(p.maxHitPoints, amount);
        raiseHitPoints(p, amount);
    }
}

void raiseHitPoints(PlayerRecord& p, std::int16_t amount) {
    addCapped(p.hitPoints, amount);
    if (p.hitPoints > p.maxHitPoints) p.hitPoints = p.maxHitPoints;
}

void lowerHitPoints(PlayerRecord& p, std::int16_t amount) {
    const std::int64_t lowered = std::int64_t{p.hitPoints} - amount;
    p.hitPoints = fitted<std::int16_t>(lowered < 0 ? 0 : lowered);
}

}  // namespace ostlin
