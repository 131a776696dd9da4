// The stats screen: the two columns, and the lines for a fairy, children and
// a horse.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "support/court_fixture.h"

namespace ostlin::test {
namespace {

// The stats screen's lines as the caller reads them, Pip changed first.
std::vector<std::string> statsLines(const std::function<void(PlayerRecord&)>& change, bool fairy = false) {
    TestHost host(kPip);
    PlayerRecord pip = host.storedPlayer();
    change(pip);
    host.storePlayer(pip);
    if (fairy) {
        std::string drop = readFile(host.paths().dropFile);
        drop.replace(drop.find("FAIRY NO"), 8, "FAIRY YES");
        writeFile(host.paths().dropFile, drop);
    }
    CourtRun run(host);
    run.keys("EY Q");
    run.run();
    std::istringstream text(plainText(run.screenWith("Stats ...")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

TEST(PlayerStats, RightHandLabelsStartAtColumn34WhateverTheValues) {
    const std::function<void(PlayerRecord&)> changes[] = {
        [](PlayerRecord&) {},
        [](PlayerRecord& p) {
            p.level = -8192;  // the gem stock, four per level, still fits 16 bits
            p.forestFights = -1;
            p.gold = INT32_MIN;
            p.charm = -32768;
        },
        [](PlayerRecord& p) {
            p.level = 8191;
            p.forestFights = 32767;
            p.gold = INT32_MAX;
            p.charm = 0;
        },
        [](PlayerRecord& p) {
            p.weaponName = "Seventeen Letters   ";
            p.armorName = "A";
        },
    };
    for (const auto& change : changes) {
        const std::vector<std::string> lines = statsLines(change);
        ASSERT_GE(lines.size(), 10u);
        const std::pair<int, const char*> rows[] = {{4, "Hitpoints"},      {5, "Player Fights"},
                                                    {6, "Gold in Bank"},   {7, "Attack Strength"},
                                                    {8, "Defensive Strength"}, {9, "Gems"}};
        for (const auto& [row, label] : rows) EXPECT_EQ(lines[row].find(label), 33u) << lines[row];
    }
}

TEST(PlayerStats, RowsReadAsTheirFigures) {
    const std::vector<std::string> lines = statsLines([](PlayerRecord& p) {
        p.experience = -5;
        p.hitPoints = 20;
        p.maxHitPoints = 20;
        p.gold = INT32_MIN;
        p.weaponName = "Twenty Letters Sword";
        p.armorName = "Eighteen Letters A  ";
    });
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[1], " Pip's Stats ...");
    EXPECT_EQ(lines[2], "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    EXPECT_EQ(lines[3], " Experience   :-5");
    EXPECT_EQ(lines[4], " Level        : 1                Hitpoints          : (20 of 20)");
    EXPECT_EQ(lines[6], " Gold in Hand :-2147483648       Gold in Bank       : 2000");
    // Names of 18 to 20 characters are shown whole, the label right behind.
    EXPECT_EQ(lines[7], " Weapon       : Twenty Letters SwordAttack Strength    : 15");
    EXPECT_EQ(lines[8], " Armor        : Eighteen Letters ADefensive Strength : 5");
}

TEST(PlayerStats, FairyChildrenAndHorseLinesOnlyWhenTheyApply) {
    const std::string fairyLine = " You have a fairy in your pocket...";
    const std::string horseLine = " You are on horseback...";
    const struct {
        const char* name;
        bool fairy;
        std::int16_t children;
        std::int16_t horse;
        std::vector<std::string> extra;  // the lines between the last figures and the key prompt
    } cases[] = {
        {"nothing", false, 0, 0, {" "}},
        {"negative children, a horse flag of 2", false, -3, 2, {" "}},
        {"one child", false, 1, 0, {" ", " You have 1 child..."}},
        {"two children", false, 2, 0, {" ", " You have 2 children..."}},
        {"a fairy", true, 0, 0, {" ", fairyLine, " "}},
        {"a horse", false, 0, 1, {" ", " ", horseLine}},
        {"everything", true, 12, 1, {" ", fairyLine, " ", " You have 12 children...", " ", horseLine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = statsLines(
            [&](PlayerRecord& p) {
                p.children = c.children;
                p.horse = c.horse;
            },
            c.fairy);
        // After the ten lines of figures: the extras, then pressAKey's blank line and prompt.
        std::vector<std::string> extra(lines.begin() + 10, lines.end());
        std::vector<std::string> expected = c.extra;
        expected.insert(expected.end(), {" ", "Press a key ..."});
        EXPECT_EQ(extra, expected);
    }
}

}  // namespace
}  // namespace ostlin::test
