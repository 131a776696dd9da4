// The PC's code page 437 as Unicode, for screens that show UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace ostlin {

// The Unicode form of a PC code-page 437 glyph, the glyphs of the control
// bytes included (1 is U+263A, 3 is U+2665, 219 is U+2588).
char32_t cp437Glyph(std::uint8_t byte);

// The same glyph encoded in UTF-8.
std::string cp437Utf8(std::uint8_t byte);

}  // namespace ostlin
