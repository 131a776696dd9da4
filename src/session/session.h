// One door session: the state that lives for the whole run, owned by main (or
// by a test), and the exception that unwinds a finished session to main.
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
    // The carrier-lost handler, installed when the serial channel is opened;
    // run by the serial operations as soon as the driver raises the event.
    void (*carrierLostHandler)(Session&) = nullptr;
    // What the session last told the sysop's tools about itself.
    SessionFacts published;
};

// What a session's end does with the player: write the record and the drop
// file back, or leave the host's files as they were.
enum class SaveCode { Discard = 0, WriteBack = 1 };

// Thrown by endSession once the session is over; caught in main (or a test),
// which then returns 0. Deliberately not a std::exception, so no handler of
// ordinary errors swallows it.
struct SessionEnded {
    SaveCode code = SaveCode::Discard;
};

}  // namespace ostlin
