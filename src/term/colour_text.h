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
void printCoded(Session& s, std::string_view text, int lineEnd);
void printText(Session& s, int fg, int bg, int blink, std::string_view text, int lineEnd);

// The same bytes to the local screen, then to the caller.
void writeBoth(Session& s, std::string_view bytes);

}  // namespace ostlin
