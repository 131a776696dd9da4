// The caller's bytes as keys. A terminal that answers the start-up's
// position request late, or in the same packet as a key, must not have its
// answer read as keys; and a terminal whose profile takes a cursor key as
// one ignored key must not have the key's sequence read as letters.
#pragma once

#include <cstdint>

#include "session/session.h"
#include "term/terminal_profiles.h"

namespace ostlin {

// One byte from the caller through the scan. A cursor-position report
// (ESC [ row ; column R) is held while it arrives and dropped when
// complete; so is a cursor key's sequence (ESC [ or ESC O, parameters, a
// final byte) when `cursorKeys` says it is ignored. Every other byte, a
// held beginning that turns out to be neither included, becomes a key.
void scanCallerByte(CallerKeyScan& scan, CursorKeys cursorKeys, std::uint8_t byte);

// The end of the bytes received so far: where the caller's cursor keys are
// one key, an ESC that nothing followed is the caller's Escape key.
void endOfReceived(CallerKeyScan& scan, CursorKeys cursorKeys);

// True when a key of the caller's is waiting; reads the line as far as it
// takes to find one.
bool callerKeyWaiting(Session& s);
// Like callerKeyWaiting, for bytes already received only: reads nothing
// from the line.
bool callerKeyReceived(Session& s);
// The caller's next key byte; 0 when none is waiting.
std::uint8_t readCallerKey(Session& s);

}  // namespace ostlin
