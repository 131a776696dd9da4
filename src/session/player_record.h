// The player's 236-byte record of the host's PLAYER.DAT, field by field.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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

}  // namespace ostlin
