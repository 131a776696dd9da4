// ostlin-host who: the running sessions of a DIR.
#include <cstdio>
#include <iostream>

#include "app/host/commands.h"
#include "app/host/console_sessions.h"
#include "app/host/sysop_output.h"
#include "watch/console_client.h"

namespace ostlin::host {

// A socket served by a user who could not have served the node is shown as
// not trusted and is no session; nothing is sent to it.
int runWho(const CommandValues& v) {
    const std::string& dir = v.dir;
    int listed = 0;
    bool headed = false;
    for (const ConsoleSocket& socket : consoleSocketsFor(dir)) {
        ConsoleConnection::Outcome outcome{};
        std::string why;
        const auto facts = querySessionFacts(socket, outcome, why);
        if (outcome == ConsoleConnection::Outcome::NoSession) continue;  // left by a door that was killed
        if (!headed) std::printf("%-5s %-20s %5s  %-19s  %s\n", "node", "player", "left", "started", "caller");
        headed = true;
        if (outcome != ConsoleConnection::Outcome::NotTrusted) ++listed;
        if (!facts) {
            std::printf("%-5d (%s)\n", socket.node,
                        outcome == ConsoleConnection::Outcome::NotAllowed ? "another user's session" : sysopText(why).c_str());
            continue;
        }
        std::printf("%-5d %s %5d  %-19s  %s\n", facts->node, padded(sysopText(facts->playerName), 20).c_str(),
                    facts->minutesLeft, sysopText(facts->started).c_str(), sysopText(facts->endpoint).c_str());
    }
    if (listed == 0) {
        std::cerr << "ostlin-host: no session is running in " << dir << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ostlin::host
