// Choosing how the caller's terminal is spoken to.
#include "door/terminal_profile.h"

#include <array>
#include <cstdlib>
#include <string>

#include "door/file_access.h"

namespace ostlin {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Terminal types are case-blind (clients send "XTERM" as often as "xterm").
// The prefixes name families whose members add a suffix ("xterm-256color",
// "screen.xterm", "putty-256color", "vt220").
constexpr std::array<std::string_view, 5> kModernPrefixes{"xterm", "screen", "tmux", "putty", "vt"};
constexpr std::array<std::string_view, 1> kModernNames{"linux"};
constexpr std::array<std::string_view, 4> kBbsNames{"ansi-bbs", "ansi", "syncterm", "cp437"};

}  // namespace

std::optional<ProfileSetting> parseProfileSetting(std::string_view value) {
    const std::string word = lowerCase(value);
    if (word.empty()) return ProfileSetting::LineDefault;
    if (word == "bbs") return ProfileSetting::Bbs;
    if (word == "modern") return ProfileSetting::Modern;
    if (word == "auto") return ProfileSetting::Auto;
    return std::nullopt;
}

ProfileSetting readProfileSetting(Session& s) {
    const char* value = std::getenv("OSTLIN_TERMINAL");
    const std::string_view text = value == nullptr ? std::string_view{} : std::string_view(value);
    const std::optional<ProfileSetting> setting = parseProfileSetting(text);
    if (!setting) {
        std::string shown;
        for (char c : text.substr(0, 40)) shown += static_cast<unsigned char>(c) < ' ' || c == '\x7f' ? '?' : c;
        failSession(s, "Invalid setting OSTLIN_TERMINAL=\"" + shown + "\": expected bbs, modern or auto, Terminating...",
                    SaveCode::Discard);
    }
    return *setting;
}

TerminalFamily terminalFamily(std::string_view terminalType) {
    const std::string type = lowerCase(terminalType);
    for (std::string_view name : kBbsNames) {
        if (type == name) return TerminalFamily::Bbs;
    }
    for (std::string_view name : kModernNames) {
        if (type == name) return TerminalFamily::Modern;
    }
    for (std::string_view prefix : kModernPrefixes) {
        // A VT52 knows no ANSI sequences.
        if (type.starts_with(prefix) && type != "vt52") return TerminalFamily::Modern;
    }
    return TerminalFamily::Unknown;
}

std::string_view profileWord(TerminalProfile profile) {
    return profile == TerminalProfile::Modern ? "modern" : "bbs";
}

}  // namespace ostlin
