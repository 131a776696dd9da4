// Whose served console the sysop's tools believe. Any local user can listen
// on a node's name in their own fallback directory, so a socket is believed
// only when the user serving it could have served the node as its door.
#pragma once

#include "watch/console_address.h"

namespace ostlin {

// True for root or a user who may write the module directory (its owner,
// or a member of its group when the group may write it), who, when the
// socket lies in a fallback directory, owns that directory.
bool trustedServer(unsigned uid, const ConsoleSocket& socket);

}  // namespace ostlin
