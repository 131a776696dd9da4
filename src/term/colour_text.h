// Colour-code text output: the host game's colour codes turned into ANSI
// colour sequences, written to the local screen first and the caller second.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace ostlin {

std::string colourSequence(Session& s, int fg, int bg, int blink);
void setColour(Session& s, int fg, int bg, int blink);
void expandCodes(Session& s, std::string& text);
// Whether a text is followed by the session's line end.
enum class LineEnd { No, Yes };

// printText's colour that keeps the current colour as it is.
inline constexpr Colour kKeepColour{0, 0, 0};

void printCoded(Session& s, std::string_view text, LineEnd lineEnd);
// Plain text in a colour (kKeepColour: the current one).
void printText(Session& s, Colour colour, std::string_view text, LineEnd lineEnd);

// The same bytes to the local screen, then to the caller.
void writeBoth(Session& s, std::string_view bytes);

}  // namespace ostlin
