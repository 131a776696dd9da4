// The player's 236-byte record of the host's PLAYER.DAT, field by field.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace ostlin {

struct PlayerRecord {
    std::string name;      // string[20], blank-padded to 20
    std::string longName;  // string[50]
    std::int16_t hitPoints = 0;
    std::int16_t hostInt74 = 0;
    std::int16_t hostInt76 = 0;
    std::int16_t maxHitPoints = 0;
    std::int16_t weaponNumber = 0;
    std::string weaponName;  // string[20]
    std::int16_t hostInt103 = 0;
    std::int16_t forestFights = 0;
    std::int16_t playerFights = 0;
    std::int32_t gold = 0;
    std::int32_t bank = 0;
    std::int16_t defense = 0;
    std::int16_t strength = 0;
    std::int16_t charm = 0;
    std::int16_t hostInt123 = 0;
    std::int16_t hostInt125 = 0;
    std::int16_t level = 0;
    std::int16_t hostInt129 = 0;
    std::string armorName;  // string[20]
    std::int16_t armorNumber = 0;
    std::uint8_t hostByte154 = 0;
    std::uint8_t hostByte155 = 0;
    std::int16_t gems = 0;
    std::int32_t experience = 0;
    std::uint8_t sex = 0;  // 5 = female
    std::uint8_t hostByte163 = 0;
    std::int16_t hostInt164 = 0;
    std::int16_t hostInt166 = 0;
    std::int16_t hostInt168 = 0;
    std::uint8_t hostByte170 = 0;
    std::int16_t hostInt171 = 0;
    std::string hostText173;  // string[5]
    std::uint8_t hostByte179 = 0;
    std::int16_t horse = 0;
    std::string hostText182;  // string[25]
    std::int16_t hostInt208 = 0;
    std::int16_t children = 0;
    std::int16_t hostInt212 = 0;
    std::uint8_t hostByte214 = 0;
    std::uint8_t hostByte215 = 0;
    std::array<std::uint8_t, 4> hostBytes216{};
    std::uint8_t hostByte220 = 0;
    std::int16_t hostInt221 = 0;
    std::int32_t hostLong223 = 0;
    std::int16_t hostInt227 = 0;
    std::int16_t hostInt229 = 0;
    std::uint8_t hostByte231 = 0;
    std::uint8_t hostByte232 = 0;
    std::uint8_t hostByte233 = 0;
    std::uint8_t hostByte234 = 0;
    std::uint8_t hostByte235 = 0;

    bool operator==(const PlayerRecord&) const = default;
};

// Every field of the record in stored order, with its name: the one list that
// reading, writing and printing the record follow. The visitor is called as
// visit(name, field) for numbers and byte arrays and visit(name, field,
// width) for text fields, whose stored form is a length byte and `width`
// characters. The name field alone is the record's key.
template <typename Record, typename Visitor>
void forEachPlayerField(Record& r, Visitor&& visit) {
    visit("name", r.name, 20);
    visit("longName", r.longName, 50);
    visit("hitPoints", r.hitPoints);
    visit("hostInt74", r.hostInt74);
    visit("hostInt76", r.hostInt76);
    visit("maxHitPoints", r.maxHitPoints);
    visit("weaponNumber", r.weaponNumber);
    visit("weaponName", r.weaponName, 20);
    visit("hostInt103", r.hostInt103);
    visit("forestFights", r.forestFights);
    visit("playerFights", r.playerFights);
    visit("gold", r.gold);
    visit("bank", r.bank);
    visit("defense", r.defense);
    visit("strength", r.strength);
    visit("charm", r.charm);
    visit("hostInt123", r.hostInt123);
    visit("hostInt125", r.hostInt125);
    visit("level", r.level);
    visit("hostInt129", r.hostInt129);
    visit("armorName", r.armorName, 20);
    visit("armorNumber", r.armorNumber);
    visit("hostByte154", r.hostByte154);
    visit("hostByte155", r.hostByte155);
    visit("gems", r.gems);
    visit("experience", r.experience);
    visit("sex", r.sex);
    visit("hostByte163", r.hostByte163);
    visit("hostInt164", r.hostInt164);
    visit("hostInt166", r.hostInt166);
    visit("hostInt168", r.hostInt168);
    visit("hostByte170", r.hostByte170);
    visit("hostInt171", r.hostInt171);
    visit("hostText173", r.hostText173, 5);
    visit("hostByte179", r.hostByte179);
    visit("horse", r.horse);
    visit("hostText182", r.hostText182, 25);
    visit("hostInt208", r.hostInt208);
    visit("children", r.children);
    visit("hostInt212", r.hostInt212);
    visit("hostByte214", r.hostByte214);
    visit("hostByte215", r.hostByte215);
    visit("hostBytes216", r.hostBytes216);
    visit("hostByte220", r.hostByte220);
    visit("hostInt221", r.hostInt221);
    visit("hostLong223", r.hostLong223);
    visit("hostInt227", r.hostInt227);
    visit("hostInt229", r.hostInt229);
    visit("hostByte231", r.hostByte231);
    visit("hostByte232", r.hostByte232);
    visit("hostByte233", r.hostByte233);
    visit("hostByte234", r.hostByte234);
    visit("hostByte235", r.hostByte235);
}

// Each field's name and its value as text: numbers in decimal, text in
// double quotes with its padding, the byte array's bytes between blanks.
std::vector<std::pair<std::string, std::string>> playerFieldTexts(const PlayerRecord& r);

// One "name value" line a field, for messages.
std::ostream& operator<<(std::ostream& out, const PlayerRecord& r);

}  // namespace ostlin
