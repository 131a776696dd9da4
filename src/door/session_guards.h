// The session guards: time left, keyboard time-out and the status line.
#pragma once

#include "session/session.h"

namespace ostlin {

void drawStatusLine(Session& s);
void updateMinutesLeft(Session& s);
// Reason 1: time expired; 2: keyboard time-out. Both end the session.
void guardExit(Session& s, int reason);

}  // namespace ostlin
