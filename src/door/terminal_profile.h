// The OSTLIN_TERMINAL setting: which of the caller's terminal profiles the
// sysop asked for.
#pragma once

#include <optional>
#include <string_view>

#include "session/session.h"
#include "term/terminal_profiles.h"

namespace ostlin {

// A profile's name, auto (the terminal's answers choose), or unset for the
// line's default: auto on a telnet line the door owns, the first profile
// (the PC's own bytes) everywhere else.
struct ProfileSetting {
    enum class Choice { LineDefault, Auto, Named };
    Choice choice = Choice::LineDefault;
    const TerminalProfile* named = nullptr;  // the profile a Named setting names
};

// Nothing for a value that names no profile.
std::optional<ProfileSetting> parseProfileSetting(std::string_view value);

// The session's setting; one that names no profile ends the session.
ProfileSetting readProfileSetting(Session& s);

}  // namespace ostlin
