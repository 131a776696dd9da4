// The caller's terminal profile: the OSTLIN_TERMINAL setting, what a telnet
// client's terminal type says, and the choice between them.
#pragma once

#include <optional>
#include <string_view>

#include "session/session.h"

namespace ostlin {

// OSTLIN_TERMINAL: bbs, modern, auto, or unset for the line's default
// (auto on a telnet line the door owns, bbs everywhere else).
enum class ProfileSetting { LineDefault, Bbs, Modern, Auto };

// Nothing for a value that names no profile.
std::optional<ProfileSetting> parseProfileSetting(std::string_view value);

// The session's setting; one that names no profile ends the session.
ProfileSetting readProfileSetting(Session& s);

// What a telnet terminal type says about the terminal: a modern one (UTF-8,
// the xterm family and its kin), a BBS terminal (CP437), or nothing.
enum class TerminalFamily { Unknown, Modern, Bbs };
TerminalFamily terminalFamily(std::string_view terminalType);

// The word for the profile in the session log.
std::string_view profileWord(TerminalProfile profile);

}  // namespace ostlin
