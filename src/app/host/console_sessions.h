// The sessions running in a DIR, as their node locks and console sockets
// show them.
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

// A node of a module directory whose lock is held by a session, or whose
// lock this user cannot ask about (`why` then says why).
struct NodeInSession {
    int node = 0;
    bool known = true;
    std::string why;
};
// The nodes in session in `moduleDir`, by node, from the lock files there.
std::vector<NodeInSession> nodesInSessionOf(const std::string& moduleDir);

}  // namespace ostlin::host
