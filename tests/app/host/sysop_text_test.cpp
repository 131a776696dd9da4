// A player's name full of control bytes, through the built programs: who,
// player and log print it without a single control byte, its CP437 letters
// as UTF-8 glyphs in a UTF-8 locale and as '?' in any other.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "session/basic_text.h"
#include "support/host_fixture.h"
#include "support/run_binary.h"

namespace ostlin::test {
namespace {

// ESC [2J, the C1 CSI raw (0x9B) and as UTF-8 (C2 9B), BEL, DEL, and 0x80
// (CP437 C-cedilla).
const std::string kHostileName = "\x1b[2J\x9b" "1m\xc2\x9b\x07\x7f\x80";
const std::string kShownUtf8 = "?[2J\xc2\xa2" "1m\xe2\x94\xac\xc2\xa2??\xc3\x87";  // ?[2J¢1m┬¢??Ç
const std::string kShownAscii = "?[2J?1m?????";

RunResult host(const std::vector<std::string>& args, const std::string& locale) {
    return runBinary(OSTLIN_HOST_BINARY, args, "/tmp", {"LC_ALL=" + locale});
}

// No byte below 0x20 but the line ends, no DEL, and no C1 control: neither
// a raw byte 0x80-0x9F outside a UTF-8 sequence nor the code points
// U+0080-U+009F.
bool terminalSafe(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7F) return false;
        if (b < 0x80) continue;
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return false;
        if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length - 1;
    }
    return true;
}

TEST(SysopText, AHostileNameComesOutOfWhoPlayerAndLogWithoutControlBytes) {
    TestHost h;
    PlayerRecord p = h.storedPlayer();
    p.name = fitField(kHostileName, 20);
    h.storePlayer(p);
    std::string drop = readFile(h.paths().dropFile);
    drop.replace(drop.find("Thorne"), 6, kHostileName);
    h.writeDropFile(drop);

    for (const auto& [locale, shown] : {std::pair{"C.UTF-8", kShownUtf8}, std::pair{"C", kShownAscii}}) {
        SCOPED_TRACE(locale);
        const RunResult player = host({"player", h.root(), "1"}, locale);
        EXPECT_EQ(player.exitStatus, 0) << player.output;
        EXPECT_TRUE(terminalSafe(player.output)) << player.output;
        EXPECT_NE(player.output.find("name           \"" + shown), std::string::npos) << player.output;
    }

    ChildProcess door = startDoor(h);
    RunResult who;
    for (int i = 0; i < 100 && who.exitStatus != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        who = host({"who", h.paths().courtDir}, "C.UTF-8");
    }
    ASSERT_EQ(who.exitStatus, 0) << who.output;
    EXPECT_TRUE(terminalSafe(who.output)) << who.output;
    // The name is padded to its column by glyphs, not by bytes.
    EXPECT_NE(who.output.find("\n1     " + kShownUtf8 + std::string(8, ' ') + " "), std::string::npos) << who.output;

    ::kill(door.pid(), SIGTERM);
    EXPECT_TRUE(door.wait().exited);
    for (const auto& [locale, shown] : {std::pair{"C.UTF-8", kShownUtf8}, std::pair{"C", kShownAscii}}) {
        SCOPED_TRACE(locale);
        const RunResult log = host({"log", h.root()}, locale);
        EXPECT_EQ(log.exitStatus, 0) << log.output;
        EXPECT_TRUE(terminalSafe(log.output)) << log.output;
        EXPECT_NE(log.output.find(shown + std::string(8, ' ') + "  local     carrier lost"), std::string::npos) << log.output;
    }
}

}  // namespace
}  // namespace ostlin::test
