// The marketplace's rules: prices from the level, the daily gem stock, the
// order of the refusals, and where each outcome lands.
#include <gtest/gtest.h>

#include <optional>

#include "support/court_fixture.h"

namespace ostlin::test {
namespace {

const std::string kToday = "12-22-2026";

struct Wallet {
    std::int16_t level;
    std::int32_t gold;
    std::int16_t gems;
    std::int16_t horse;
    bool fairy;
};

struct After {
    std::int32_t gold;
    std::int16_t gems;
    std::int16_t horse;
    bool fairy;
    std::int16_t stock;
};

struct ShopCase {
    const char* name;
    Wallet before;
    std::optional<std::int16_t> stock;  // today's stored stock; none: a fresh day
    const char* keys;                    // played from the shops menu, ending there
    std::vector<std::string> messages;   // in the order they appear
    After after;
    std::vector<std::string> places;     // the screens between entering and leaving the shops
};

// Pip, set up as the case says, to enter the shops, play the keys, and quit.
struct ShopRun {
    explicit ShopRun(const ShopCase& c) : host(kPip) {
        PlayerRecord pip = host.storedPlayer();
        pip.level = c.before.level;
        pip.gold = c.before.gold;
        pip.gems = c.before.gems;
        pip.horse = c.before.horse;
        host.storePlayer(pip);
        if (c.before.fairy) {
            std::string drop = readFile(host.paths().dropFile);
            drop.replace(drop.find("FAIRY NO"), 8, "FAIRY YES");
            writeFile(host.paths().dropFile, drop);
        }
        if (c.stock) {
            CourtDayState day;
            day.gemsInStock = *c.stock;
            host.storeDayRecord(encodeDayRecord(day, 3, "Ostlin", kToday));
        }
        run.keys(std::string("EME") + c.keys + "QQQ");
    }
    TestHost host{kPip};
    CourtRun run{host};
};

TEST(Marketplace, EveryOutcomeChangesExactlyWhatItShouldAndLandsWhereItShould) {
    const ShopCase cases[] = {
        {"a fresh level-1 stock of 4 sells five and goes to -1", {1, 10000, 3, 0, false}, std::nullopt, "gb ",
         {"Thank you for purchasing my fine gems!"}, {5000, 8, 0, false, -1}, {"gems", "shops"}},
        {"the next purchase finds no stock and puts it back to 0", {1, 20000, 3, 0, false}, std::nullopt,
         "gb gb q", {"Thank you for purchasing my fine gems!", "Sorry, I'm all out of gems for the day."},
         {15000, 8, 0, false, 0}, {"gems", "shops", "gems", "gems", "shops"}},
        {"a stock of -3 is put back to 0 by the refusal", {1, 20000, 3, 0, false}, -3, "GB q",
         {"Sorry, I'm all out of gems for the day."}, {20000, 3, 0, false, 0}, {"gems", "gems", "shops"}},
        {"a sale raises the stock, so five more can be bought", {1, 4600, 3, 0, false}, 0, "gs gb ",
         {"Thanks for the gem, Pip", "Thank you for purchasing my fine gems!"}, {100, 7, 0, false, -4},
         {"gems", "shops", "gems", "shops"}},
        {"exactly the price of five gems suffices", {2, 10000, 0, 0, false}, std::nullopt, "GB ",
         {"Thank you for purchasing my fine gems!"}, {0, 5, 0, false, 3}, {"gems", "shops"}},
        {"one gold short of five gems", {2, 9999, 0, 0, false}, std::nullopt, "GB q",
         {"You don't have enough money for them!"}, {9999, 0, 0, false, 8}, {"gems", "gems", "shops"}},
        {"no gems to sell", {2, 50, 0, 0, false}, std::nullopt, "GS \r", {"You don't have any gems!"},
         {50, 0, 0, false, 8}, {"gems", "gems", "shops"}},
        {"gems stop at 32767 while the full price is paid", {1, 5000, 32765, 0, false}, std::nullopt, "GB ",
         {"Thank you for purchasing my fine gems!"}, {0, 32767, 0, false, -1}, {"gems", "shops"}},
        {"too little gold comes before owning a horse already", {3, 14999, 0, 1, false}, std::nullopt, "HB q",
         {"You don't have enough money!"}, {14999, 0, 1, false, 12}, {"horse", "horse", "shops"}},
        {"one horse is enough", {3, 15000, 0, 1, false}, std::nullopt, "HB q", {"You already have a horse!"},
         {15000, 0, 1, false, 12}, {"horse", "horse", "shops"}},
        {"a horse for exactly its price", {3, 15000, 0, 0, false}, std::nullopt, "hb q",
         {"Here is your fine young mount!"}, {0, 0, 1, false, 12}, {"horse", "horse", "shops"}},
        {"a horse sold at level 3 pays the 7500 it names", {3, 0, 0, 1, false}, std::nullopt, "hs q",
         {"Well, it looks pretty shabby, but I suppose. Here's your 7500 gold."}, {7500, 0, 0, false, 12},
         {"horse", "horse", "shops"}},
        {"no horse to sell", {3, 0, 0, 0, false}, std::nullopt, "HS Q", {"You don't have a horse!"},
         {0, 0, 0, false, 12}, {"horse", "horse", "shops"}},
        {"a fairy for exactly its price", {1, 125000, 0, 0, false}, std::nullopt, "fb q", {"Here is your fairy!"},
         {0, 0, 0, true, 4}, {"fairy", "fairy", "shops"}},
        {"too little gold comes before owning a fairy already", {1, 124999, 0, 0, true}, std::nullopt, "FB q",
         {"You don't have enough money!"}, {124999, 0, 0, true, 4}, {"fairy", "fairy", "shops"}},
        {"one fairy is enough", {1, 125000, 0, 0, true}, std::nullopt, "FB q", {"You already have a fairy!"},
         {125000, 0, 0, true, 4}, {"fairy", "fairy", "shops"}},
        {"a fairy sold back", {2, 10, 0, 0, true}, std::nullopt, "FS q",
         {"Well, I suppose. But you must remember to take better care of Fairies",
          "in the future!\", it scouls at you."},
         {125010, 0, 0, false, 8}, {"fairy", "fairy", "shops"}},
        {"no fairy to sell", {2, 10, 0, 0, false}, std::nullopt, "FS Q", {"You don't have a fairy!"},
         {10, 0, 0, false, 8}, {"fairy", "fairy", "shops"}},
        {"a level of 33 keeps the shops open", {33, 165000, 0, 0, false}, std::nullopt, "HQGB ",
         {"sell for 165000 gold", "selling 5 for 165000 gold", "Thank you for purchasing my fine gems!"},
         {0, 5, 0, false, 127}, {"horse", "shops", "gems", "shops"}},
    };
    for (const ShopCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShopRun shop(c);
        const std::string text = plainText(shop.run.run());
        std::size_t at = 0;
        for (const std::string& message : c.messages) {
            at = text.find(message, at);
            EXPECT_NE(at, std::string::npos) << message;
            if (at == std::string::npos) break;
        }
        EXPECT_EQ(text.find("Program error"), std::string::npos);

        const PlayerRecord pip = shop.host.storedPlayer();
        EXPECT_EQ(pip.gold, c.after.gold);
        EXPECT_EQ(pip.gems, c.after.gems);
        EXPECT_EQ(pip.horse, c.after.horse);
        EXPECT_NE(readFile(shop.host.paths().dropFile).find(c.after.fairy ? "FAIRY YES" : "FAIRY NO"),
                  std::string::npos);
        const auto day = decodeDayRecord(shop.host.storedDayRecord(), "Ostlin", kToday);
        EXPECT_EQ(day.value_or(CourtDayState{}).gemsInStock, c.after.stock);

        std::vector<std::string> places{"title", "court", "market", "shops"};
        places.insert(places.end(), c.places.begin(), c.places.end());
        places.insert(places.end(), {"market", "court", "quit"});
        EXPECT_EQ(shop.run.screenNames(), places);
    }
}

// The shopkeepers' lines, byte for byte as the caller gets them.
TEST(Marketplace, SaleAndPurchaseLinesAreExact) {
    const std::string green = "\x1b[0;32m";
    const std::string bright = "\x1b[1;32m";
    const std::string magenta = "\x1b[1;35m";
    {
        ShopCase c{"", {1, 5000, 1, 1, false}, std::nullopt, "GB GS HS ", {}, {}, {}};
        ShopRun shop(c);
        const std::string& sent = shop.run.run();
        EXPECT_NE(sent.find(" \r\n \r\n" + bright + "\"" + magenta + "Thank you for purchasing my fine gems!" +
                            bright + "\", says the shopkeeper." + green + " \r\n \r\n\x1b[1;37mPress a key ...\r\n"),
                  std::string::npos);
        EXPECT_NE(sent.find(" \r\n \r\n" + bright + "\"" + magenta + "Thanks for the gem, Pip" + bright +
                            "\", says the shopkeeper." + green + " \r\n \r\n\x1b[1;37mPress a key ...\r\n"),
                  std::string::npos);
        EXPECT_NE(sent.find(" \r\n \r\n" + bright + "\"" + magenta +
                            "Well, it looks pretty shabby, but I suppose. Here's your 2500 gold." + bright + "\"" +
                            green + "\r\n \r\n\x1b[1;37mPress a key ...\r\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace ostlin::test
