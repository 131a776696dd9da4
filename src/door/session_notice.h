// What a running session tells the sysop's tools (ostlin-host who and watch):
// its node, player, minutes left, start and the caller's endpoint.
#pragma once

#include "session/session.h"

namespace ostlin {

// Tells everything afresh; the first time also starts serving the console.
void announceSession(Session& s);
// Tells the minutes left when they changed since they were last told.
void announceMinutesLeft(Session& s);

}  // namespace ostlin
