// Screen control on both screens at once: clearing and cursor moves.
#pragma once

#include "session/session.h"

namespace ostlin {

void clearScreen(Session& s);
void moveCursor(Session& s, int row, int column);

}  // namespace ostlin
