// The sessions running in a DIR, as their console sockets show them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostlin::host {

// Node -> console socket of every session found in the module directories
// DIR stands for; live, or left by a door that was killed.
std::map<int, std::string> consoleSocketsFor(const std::string& dir);

// A session that is running in a module directory: its node, and who plays
// there (the name as PLAYER.DAT holds it); none, with the reason, when the
// session cannot be asked (another user's).
struct LiveSession {
    int node = 0;
    std::optional<std::string> playerName;
    std::string why;
};
std::vector<LiveSession> liveSessionsOf(const std::string& moduleDir);

}  // namespace ostlin::host
