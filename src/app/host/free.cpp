// ostlin-host free: whether a node of a module directory is free, for a
// node's start script that must not start a second session on it.
#include <iostream>

#include "app/host/commands.h"
#include "app/host/console_sessions.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "door/node_claim.h"

namespace ostlin::host {

int runFree(const CommandValues& v) {
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    const int node = v.number.value_or(0);
    for (const NodeInSession& held : nodesInSessionOf(*moduleDir)) {
        if (held.node != node) continue;
        if (!held.known) return refuse("whether node " + std::to_string(node) + " is free cannot be told: " + held.why);
        std::cout << "node " << node << " is in use\n";
        return kNodeInUseExitStatus;
    }
    std::cout << "node " << node << " is free\n";
    return 0;
}

}  // namespace ostlin::host
