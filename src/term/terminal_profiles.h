// The caller's terminal profiles, one descriptor each: everything that
// differs between the terminals the door speaks to is a field here, and the
// layers above ask the session's descriptor instead of naming a profile.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "session/session.h"

namespace ostlin {

// The bytes the caller's screen is sent: the PC's own (CP437), or UTF-8.
enum class OutputCoding { Cp437, Utf8 };

// What a cursor key's sequence from the caller is (ESC [ or ESC O, maybe
// parameters, a final byte): its bytes, each a key as on the PC's line, or
// one key that the door ignores.
enum class CursorKeys { Bytes, Ignored };

struct TerminalProfile {
    std::string_view name;  // OSTLIN_TERMINAL's word and the session log's
    OutputCoding output;
    bool homeAfterClear;        // a clear is followed by ESC[H
    std::uint8_t backspaceKey;  // what its Backspace key sends; BS erases everywhere
    CursorKeys cursorKeys;
    // The telnet terminal types that choose it under auto, upper-case; a
    // trailing '*' stands for any suffix ("XTERM*": "XTERM-256COLOR").
    std::span<const std::string_view> terminalTypes;
};

// Every profile; the first is the PC's own bytes, what a BBS in between
// expects, and every session's profile until the start-up chooses.
std::span<const TerminalProfile> terminalProfiles();

// The profile of that name, case-blind; nullptr when none has it.
const TerminalProfile* findTerminalProfile(std::string_view name);

// The profile a telnet terminal type names; nullptr for a type that names
// none.
const TerminalProfile* profileForTerminalType(std::string_view terminalType);

// What auto chooses: the profile the terminal's type named, else the first
// one that sends UTF-8 when the terminal showed it reads UTF-8, else the
// first.
const TerminalProfile& automaticProfile(const TerminalProfile* namedByType, bool readsUtf8);

// The session's profile, and choosing it.
const TerminalProfile& callerProfile(const Session& s);
void useProfile(Session& s, const TerminalProfile& profile);

}  // namespace ostlin
