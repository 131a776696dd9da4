// The caller's bytes as keys, with cursor-position reports taken out: a
// terminal that answers the start-up's position request late, or in the
// same packet as a key, must not have its answer read as keys.
#pragma once

#include <cstdint>

#include "session/session.h"

namespace ostlin {

// One byte from the caller through the scan: a report (ESC [ row ; column R)
// is held while it arrives and dropped when complete; every other byte, a
// held beginning that turns out to be no report included, becomes a key.
void scanCallerByte(CursorReportScan& scan, std::uint8_t byte);

// True when a key of the caller's is waiting; reads the line as far as it
// takes to find one.
bool callerKeyWaiting(Session& s);
// Like callerKeyWaiting, for bytes already received only: reads nothing
// from the line.
bool callerKeyReceived(Session& s);
// The caller's next key byte; 0 when none is waiting.
std::uint8_t readCallerKey(Session& s);

}  // namespace ostlin
