// The sessions running in a DIR, as their node locks and console sockets
// show them.
#include "app/host/console_sessions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/host/host_dir.h"
#include "door/node_claim.h"
#include "platform/node_lock.h"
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

namespace {

// The node of a lock file's name, as the door writes it; -1 for any other.
int lockedNodeOf(const std::string& name) {
    for (int node = 0; node <= 99; ++node) {
        if (name == nodeLockFileName(node)) return node;
    }
    return -1;
}

}  // namespace

std::vector<NodeInSession> nodesInSessionOf(const std::string& moduleDir) {
    std::vector<NodeInSession> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(moduleDir, error)) {
        const int node = lockedNodeOf(entry.path().filename().string());
        if (node < 0) continue;
        int why = 0;
        const std::optional<bool> held = nodeLockHeld(entry.path().string(), why);
        if (!held) {
            nodes.push_back({node, false, entry.path().string() + ": " + std::generic_category().message(why)});
        } else if (*held) {
            nodes.push_back({node, true, {}});
        }
    }
    std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.node < b.node; });
    return nodes;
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
