// What the ostlin-host commands print for the sysop.
#include "app/host/sysop_output.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

#include "platform/cp437.h"
#include "platform/printable.h"

namespace ostlin::host {

namespace {

// The locale's character type as the C library picks it: LC_ALL, then
// LC_CTYPE, then LANG, the first one set.
bool localeIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string v(value);
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
        return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
    }
    return false;
}

}  // namespace

int refuse(const std::string& why) {
    std::cerr << "ostlin-host: " << why << "\n";
    return 1;
}

std::string dosErrorText(const DosError& e) { return "DOS error " + std::to_string(e.number()); }

std::string sysopText(std::string_view cp437) {
    const bool utf8 = localeIsUtf8();
    std::string out;
    for (const char c : printable(cp437)) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            out += c;
        } else if (utf8) {
            out += cp437Utf8(byte);
        } else {
            out += '?';
        }
    }
    return out;
}

std::string padded(const std::string& text, std::size_t width) {
    const auto glyphs = static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    return glyphs >= width ? text : text + std::string(width - glyphs, ' ');
}

}  // namespace ostlin::host
