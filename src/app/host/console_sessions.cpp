// The sessions running in a DIR, as their console sockets show them.
#include "app/host/console_sessions.h"

#include <algorithm>

#include "app/host/host_dir.h"
#include "watch/console_client.h"

namespace ostlin::host {

std::vector<ConsoleSocket> consoleSocketsFor(const std::string& dir) {
    std::vector<ConsoleSocket> sockets;
    for (const std::string& moduleDir : moduleDirsFor(dir)) {
        for (ConsoleSocket& socket : consoleSocketsOf(moduleDir)) {
            const bool seen = std::any_of(sockets.begin(), sockets.end(),
                                          [&](const ConsoleSocket& known) { return known.path == socket.path; });
            if (!seen) sockets.push_back(std::move(socket));
        }
    }
    std::stable_sort(sockets.begin(), sockets.end(), [](const auto& a, const auto& b) { return a.node < b.node; });
    return sockets;
}

std::vector<LiveSession> liveSessionsOf(const std::string& moduleDir) {
    std::vector<LiveSession> sessions;
    for (const ConsoleSocket& socket : consoleSocketsOf(moduleDir)) {
        ConsoleConnection::Outcome outcome{};
        LiveSession session{socket.node, std::nullopt, {}};
        const auto facts = querySessionFacts(socket, outcome, session.why);
        // Left by a door that was killed, or served by a user who could not
        // have served the node: no session.
        if (outcome == ConsoleConnection::Outcome::NoSession || outcome == ConsoleConnection::Outcome::NotTrusted) {
            continue;
        }
        if (facts) session.playerName = facts->playerName;
        sessions.push_back(session);
    }
    return sessions;
}

}  // namespace ostlin::host
