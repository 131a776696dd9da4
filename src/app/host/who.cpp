// ostlin-host who: the running sessions of a DIR.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <utility>
#include <vector>

#include "app/host/commands.h"
#include "app/host/console_sessions.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "watch/console_client.h"

namespace ostlin::host {

namespace {

struct Row {
    int node;
    std::string text;
    bool session;  // counts as a running session
};

// A node's row that says, in brackets, why it shows no session's facts.
std::string noteRow(int node, const std::string& note) {
    char line[512];
    std::snprintf(line, sizeof line, "%-5d (%s)", node, note.c_str());
    return line;
}

// The rows of one module directory: each console socket that is not dead,
// then each node in session whose console no trusted session serves.
void addRows(const std::string& moduleDir, std::set<std::string>& seenSockets, std::vector<Row>& rows) {
    std::set<int> served;
    for (const ConsoleSocket& socket : consoleSocketsOf(moduleDir)) {
        if (!seenSockets.insert(socket.path).second) continue;
        ConsoleConnection::Outcome outcome{};
        std::string why;
        const auto facts = querySessionFacts(socket, outcome, why);
        if (outcome == ConsoleConnection::Outcome::NoSession) continue;  // left by a door that was killed
        const bool trusted = outcome != ConsoleConnection::Outcome::NotTrusted;
        if (trusted) served.insert(socket.node);
        if (!facts) {
            const std::string note =
                outcome == ConsoleConnection::Outcome::NotAllowed ? "another user's session" : sysopText(why);
            rows.push_back({socket.node, noteRow(socket.node, note), trusted});
            continue;
        }
        char line[512];
        std::snprintf(line, sizeof line, "%-5d %s %5d  %-19s  %s", facts->node,
                      padded(sysopText(facts->playerName), 20).c_str(), facts->minutesLeft,
                      sysopText(facts->started).c_str(), sysopText(facts->endpoint).c_str());
        rows.push_back({socket.node, line, trusted});
    }
    for (const NodeInSession& held : nodesInSessionOf(moduleDir)) {
        if (!held.known || served.contains(held.node)) continue;
        rows.push_back({held.node, noteRow(held.node, "a session without a console"), true});
    }
}

}  // namespace

// A socket served by a user who could not have served the node is shown as
// not trusted and is no session; nothing is sent to it. A node whose lock a
// session holds is a session even when no trusted console answers for it.
int runWho(const CommandValues& v) {
    const std::string& dir = v.dir;
    std::set<std::string> seenSockets;
    std::vector<Row> rows;
    for (const std::string& moduleDir : moduleDirsFor(dir)) addRows(moduleDir, seenSockets, rows);
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.node < b.node; });
    if (!rows.empty()) std::printf("%-5s %-20s %5s  %-19s  %s\n", "node", "player", "left", "started", "caller");
    for (const Row& row : rows) std::printf("%s\n", row.text.c_str());
    if (std::none_of(rows.begin(), rows.end(), [](const Row& r) { return r.session; })) {
        std::cerr << "ostlin-host: no session is running in " << dir << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ostlin::host
