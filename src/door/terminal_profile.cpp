// Choosing how the caller's terminal is spoken to.
#include "door/terminal_profile.h"

#include <array>
#include <cstdlib>
#include <string>

#include "door/session_failure.h"
#include "platform/printable.h"
#include "session/basic_text.h"

namespace ostlin {

namespace {

// Terminal types are case-blind (clients send "XTERM" as often as "xterm"),
// so they are compared upper-cased. The prefixes name families whose
// members add a suffix ("xterm-256color", "screen.xterm", "putty-256color",
// "vt220").
constexpr std::array<std::string_view, 5> kModernPrefixes{"XTERM", "SCREEN", "TMUX", "PUTTY", "VT"};
constexpr std::array<std::string_view, 1> kModernNames{"LINUX"};
constexpr std::array<std::string_view, 4> kBbsNames{"ANSI-BBS", "ANSI", "SYNCTERM", "CP437"};

}  // namespace

std::optional<ProfileSetting> parseProfileSetting(std::string_view value) {
    const std::string word = upper(value);
    if (word.empty()) return ProfileSetting::LineDefault;
    if (word == "BBS") return ProfileSetting::Bbs;
    if (word == "MODERN") return ProfileSetting::Modern;
    if (word == "AUTO") return ProfileSetting::Auto;
    return std::nullopt;
}

ProfileSetting readProfileSetting(Session& s) {
    const char* value = std::getenv("OSTLIN_TERMINAL");
    const std::string_view text = value == nullptr ? std::string_view{} : std::string_view(value);
    const std::optional<ProfileSetting> setting = parseProfileSetting(text);
    if (!setting) {
        failSession(s,
                    "Invalid setting OSTLIN_TERMINAL=\"" + printable(text.substr(0, 40)) +
                        "\": expected bbs, modern or auto, Terminating...",
                    SaveCode::Discard);
    }
    return *setting;
}

TerminalFamily terminalFamily(std::string_view terminalType) {
    const std::string type = upper(terminalType);
    for (std::string_view name : kBbsNames) {
        if (type == name) return TerminalFamily::Bbs;
    }
    for (std::string_view name : kModernNames) {
        if (type == name) return TerminalFamily::Modern;
    }
    for (std::string_view prefix : kModernPrefixes) {
        // A VT52 knows no ANSI sequences.
        if (type.starts_with(prefix) && type != "VT52") return TerminalFamily::Modern;
    }
    return TerminalFamily::Unknown;
}

std::string_view profileWord(TerminalProfile profile) {
    return profile == TerminalProfile::Modern ? "modern" : "bbs";
}

}  // namespace ostlin
