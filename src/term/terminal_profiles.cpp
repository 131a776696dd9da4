// The table of the caller's terminal profiles.
#include "term/terminal_profiles.h"

#include <array>
#include <string>

#include "session/basic_text.h"

namespace ostlin {

namespace {

// Clients send "XTERM" as often as "xterm", so types are compared
// upper-cased; a family's members add a suffix ("xterm-256color",
// "screen.xterm", "putty-256color", "vt220").
constexpr std::array<std::string_view, 4> kBbsTypes{"ANSI-BBS", "ANSI", "SYNCTERM", "CP437"};
constexpr std::array<std::string_view, 6> kModernTypes{"XTERM*", "SCREEN*", "TMUX*", "PUTTY*", "VT*", "LINUX"};
// Types that name no profile although a pattern above takes them: a VT52
// knows no ANSI sequences.
constexpr std::array<std::string_view, 1> kTypesOfNoProfile{"VT52"};

constexpr std::array<TerminalProfile, 2> kProfiles{{
    // A BBS terminal, or a BBS in between: the PC's bytes exactly.
    {"bbs", OutputCoding::Cp437, false, '\b', CursorKeys::Bytes, kBbsTypes},
    // A modern terminal reads UTF-8, leaves the cursor where it was on a
    // clear, and its Backspace key sends DEL.
    {"modern", OutputCoding::Utf8, true, 0x7f, CursorKeys::Ignored, kModernTypes},
}};

bool typeMatches(std::string_view type, std::string_view pattern) {
    if (pattern.ends_with('*')) return type.starts_with(pattern.substr(0, pattern.size() - 1));
    return type == pattern;
}

}  // namespace

std::span<const TerminalProfile> terminalProfiles() { return kProfiles; }

const TerminalProfile* findTerminalProfile(std::string_view name) {
    const std::string word = upper(name);
    for (const TerminalProfile& profile : kProfiles) {
        if (word == upper(profile.name)) return &profile;
    }
    return nullptr;
}

const TerminalProfile* profileForTerminalType(std::string_view terminalType) {
    const std::string type = upper(terminalType);
    for (std::string_view excluded : kTypesOfNoProfile) {
        if (type == excluded) return nullptr;
    }
    for (const TerminalProfile& profile : kProfiles) {
        for (std::string_view pattern : profile.terminalTypes) {
            if (typeMatches(type, pattern)) return &profile;
        }
    }
    return nullptr;
}

const TerminalProfile& automaticProfile(const TerminalProfile* namedByType, bool readsUtf8) {
    if (namedByType != nullptr) return *namedByType;
    if (readsUtf8) {
        for (const TerminalProfile& profile : kProfiles) {
            if (profile.output == OutputCoding::Utf8) return profile;
        }
    }
    return kProfiles.front();
}

const TerminalProfile& callerProfile(const Session& s) { return kProfiles.at(s.term.profile); }

void useProfile(Session& s, const TerminalProfile& profile) {
    s.term.profile = static_cast<std::size_t>(&profile - kProfiles.data());
}

}  // namespace ostlin
