// ostlin-host free: whether a node of a module directory is free, for a
// node's start script that must not start a second session on it.
#include <iostream>
#include <system_error>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "door/node_claim.h"
#include "platform/node_lock.h"

namespace ostlin::host {

int runFree(const CommandValues& v) {
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    const int node = v.number.value_or(0);
    const std::string path = *moduleDir + "/" + nodeLockFileName(node);
    int error = 0;
    const std::optional<bool> held = nodeLockHeld(path, error);
    if (!held) {
        return refuse("whether node " + std::to_string(node) + " is free cannot be told: " + path + ": " +
                      std::generic_category().message(error));
    }
    if (*held) {
        std::cout << "node " << node << " is in use\n";
        return kNodeInUseExitStatus;
    }
    std::cout << "node " << node << " is free\n";
    return 0;
}

}  // namespace ostlin::host
