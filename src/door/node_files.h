// The host's drop file INFO.<node> and node data file NODE<node>.DAT.
#pragma once

#include "session/session.h"

namespace ostlin {

void readDropFile(Session& s);
void writeDropFile(Session& s);
void readNodeFile(Session& s);

}  // namespace ostlin
