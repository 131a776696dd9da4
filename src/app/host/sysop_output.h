// What the ostlin-host commands print for the sysop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace ostlin::host {

// "ostlin-host: " and the reason on stderr; returns the exit status 1.
int refuse(const std::string& why);

std::string dosErrorText(const DosError& e);

// Text a player or a file brought (a name, a log's message, a board line)
// made safe for the sysop's terminal. It is code page 437, as the door keeps
// it: the control bytes 0x00-0x1F and 0x7F become '?'; the bytes 0x80-0xFF
// become their glyphs (0x80 Ç, 0x9B ¢) in UTF-8 when the locale's character
// type is UTF-8, and '?' otherwise. So no C1 control (0x80-0x9F, raw or as
// UTF-8 C2 80-9F) and no escape ever reaches the terminal.
std::string sysopText(std::string_view cp437);

// `text` and blanks to make `width` characters, a UTF-8 glyph counting one.
std::string padded(const std::string& text, std::size_t width);

}  // namespace ostlin::host
