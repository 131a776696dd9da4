// One door session: the state that lives for the whole run, owned by main (or
// by a test), and the exception with which a lost line unwinds it.
#pragma once

#include "session/door_context.h"
#include "session/player_record.h"
#include "session/session_outcome.h"
#include "platform/dos_files.h"
#include "platform/platform.h"
#include "session/terminal_state.h"

namespace ostlin {

struct Session {
    explicit Session(Platform& p) : platform(p) {}
    Session(Platform& p, DosFileSystem fileSystem) : platform(p), dos(std::move(fileSystem)) {}

    Platform& platform;
    DosFileSystem dos;
    DoorContext ctx;
    PlayerRecord player;
    TerminalState term;
    SessionOutcome outcome;
    // What the session last told the sysop's tools about itself.
    SessionFacts published;
};

// What a session's end does with the player: write the record and the drop
// file back, or leave the host's files as they were.
enum class SaveCode { Discard = 0, WriteBack = 1 };

// Thrown by the serial operations once the caller's line is lost (the
// carrier gone, or the line's owner asked the session to stop), while the
// door watches the line; the top of the run ends the session. Deliberately
// not a std::exception, so no handler of ordinary errors swallows it.
struct CarrierLost {};

}  // namespace ostlin
