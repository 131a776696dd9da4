// The sessions running in a DIR, as their console sockets show them.
#include "app/host/console_sessions.h"

#include "app/host/host_dir.h"
#include "watch/console_address.h"
#include "watch/console_client.h"

namespace ostlin::host {

std::map<int, std::string> consoleSocketsFor(const std::string& dir) {
    std::map<int, std::string> sockets;
    for (const std::string& moduleDir : moduleDirsFor(dir)) sockets.merge(consoleSocketsOf(moduleDir));
    return sockets;
}

std::vector<LiveSession> liveSessionsOf(const std::string& moduleDir) {
    std::vector<LiveSession> sessions;
    for (const auto& [node, path] : consoleSocketsOf(moduleDir)) {
        ConsoleConnection::Outcome outcome{};
        LiveSession session{node, std::nullopt, {}};
        const auto facts = querySessionFacts(path, outcome, session.why);
        if (outcome == ConsoleConnection::Outcome::NoSession) continue;  // left by a door that was killed
        if (facts) session.playerName = facts->playerName;
        sessions.push_back(session);
    }
    return sessions;
}

}  // namespace ostlin::host
