// Output for a modern terminal: CP437 as UTF-8, escape sequences whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "term/terminal_output.h"
#include "term/terminal_profiles.h"

namespace ostlin {
namespace {

struct ModernCase {
    const char* what;
    std::vector<std::string> sends;  // the door's texts, one send each
    std::string terminal;            // what the modern terminal receives
};

TEST(ModernTerminal, ShowsThePcScreenInUtf8) {
    const ModernCase cases[] = {
        {"ASCII as it is", {"Hello, World!"}, "Hello, World!"},
        {"a board heading's double frame", {"\xc9\xcd\xcd\xbb"}, "╔══╗"},
        {"block, shade and accents", {"\xdb\xb0\x82\x9b\xe1"}, "█░é¢ß"},
        {"the last code points", {"\xfe\xff"}, "■\u00a0"},
        {"DEL is the house", {"\x7f"}, "⌂"},
        {"control bytes the PC draws", {std::string("\x01\x03\x0e\x1a\x00", 5)}, "☺♥♫→ "},
        {"controls the PC acts on go through", {"a\r\n\b\t\ab"}, "a\r\n\b\t\ab"},
        {"colour sequences untouched", {"\x1b[1;37m\xb2\x1b[0m"}, "\x1b[1;37m▓\x1b[0m"},
        {"a clear homes the cursor", {"\x1b[2J"}, "\x1b[2J\x1b[H"},
        {"only a whole-screen clear does", {"\x1b[J\x1b[0J\x1b[22J\x1b[K"}, "\x1b[J\x1b[0J\x1b[22J\x1b[K"},
        {"a form feed clears and homes", {"\f"}, "\x1b[2J\x1b[H"},
        {"a sequence split between sends", {"\x1b", "[2", "J\xc4"}, "\x1b[2J\x1b[H─"},
        {"a control byte inside a sequence is left alone", {"\x1b[1\x08;2H"}, "\x1b[1\x08;2H"},
        {"a high byte ends a broken sequence and is text", {"\x1b[1\xcd"}, "\x1b[1═"},
        {"ESC before a high byte", {"\x1b\xcd"}, "\x1b═"},
        {"a two-byte escape", {"\x1b" "7x"}, "\x1b" "7x"},
        {"ESC ESC [", {"\x1b\x1b[2J"}, "\x1b\x1b[2J\x1b[H"},
        {"an endless parameter list is no clear", {"\x1b[" + std::string(40, '2') + "J"},
         "\x1b[" + std::string(40, '2') + "J"},
    };
    const TerminalProfile& modern = *findTerminalProfile("modern");
    for (const ModernCase& c : cases) {
        TerminalOutputState state;
        std::string got;
        for (const std::string& send : c.sends) got += forTerminal(modern, state, send);
        EXPECT_EQ(got, c.terminal) << c.what;
    }
}

// Every code point becomes its glyph's UTF-8 form, and never a 0xFF byte
// that telnet would have to double or a byte that starts an escape.
TEST(ModernTerminal, EveryCodePointIsOneWholeCharacter) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::string utf8 = cp437Utf8(byte);
        ASSERT_FALSE(utf8.empty()) << b;
        EXPECT_EQ(utf8.find('\xff'), std::string::npos) << b;
        EXPECT_EQ(utf8.find('\x1b'), std::string::npos) << b;
        // The lead byte says the length.
        const auto lead = static_cast<unsigned char>(utf8[0]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : 3;
        EXPECT_EQ(utf8.size(), length) << b;
    }
}

}  // namespace
}  // namespace ostlin
