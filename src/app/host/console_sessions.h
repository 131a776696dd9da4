// The sessions running in a DIR, as their console sockets show them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "watch/console_address.h"

namespace ostlin::host {

// Every socket that may serve a node of the module directories DIR stands
// for, by node: live, left by a door that was killed, or planted by a user
// its client will not believe.
std::vector<ConsoleSocket> consoleSocketsFor(const std::string& dir);

// A trusted session that is running in a module directory: its node, and
// who plays there (the name as PLAYER.DAT holds it); none, with the reason,
// when the session cannot be asked (another user's).
struct LiveSession {
    int node = 0;
    std::optional<std::string> playerName;
    std::string why;
};
std::vector<LiveSession> liveSessionsOf(const std::string& moduleDir);

}  // namespace ostlin::host
