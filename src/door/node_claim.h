// One session per node: the node's lock taken at start-up, before any host
// file is read, and the refusal of a door whose node is in use.
#pragma once

#include <string>

#include "session/session.h"

namespace ostlin {

// The lock file of node `node` in the module directory; a name of the
// module's own, apart from the host's files.
std::string nodeLockFileName(int node);

// The exit status of a door that found its node in use, so that the script
// that started it can try another node.
inline constexpr int kNodeInUseExitStatus = 3;

// Thrown by claimNode when the node is in use; the program then ends with
// kNodeInUseExitStatus. Not a std::exception, like SessionExit.
struct NodeInUse {};

// Takes the node's lock for the rest of the run. A node in use is refused
// at once: one line in the error log naming the node, the same line on the
// local screen and to the caller, the caller's line closed, nothing else
// written; then NodeInUse is thrown. A lock file that cannot be used ends
// the session through the fatal path.
void claimNode(Session& s);

}  // namespace ostlin
