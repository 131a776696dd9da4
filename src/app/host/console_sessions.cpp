// The console sockets of the sessions running in a DIR.
#include "app/host/console_sessions.h"

#include "app/host/host_dir.h"
#include "platform/console_address.h"

namespace ostlin::host {

std::map<int, std::string> consoleSocketsFor(const std::string& dir) {
    std::map<int, std::string> sockets;
    for (const std::string& moduleDir : moduleDirsFor(dir)) sockets.merge(consoleSocketsOf(moduleDir));
    return sockets;
}

}  // namespace ostlin::host
