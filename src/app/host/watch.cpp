// ostlin-host watch: a node's console on this terminal, the keys typed here
// sent to it as the local keyboard's.
#include <iostream>

#include "app/host/commands.h"
#include "app/host/console_sessions.h"
#include "platform/local_console.h"
#include "watch/console_client.h"

namespace ostlin::host {

namespace {

constexpr char kDetachKey = 0x1d;  // Ctrl-]

const char* kNotAllowed = "refused: only the door's own user and root may attach";

// Connects to the node's trusted session, wherever another user's socket of
// the same name lies; otherwise the outcome of the first socket that
// answered, with what it said in `why`.
ConsoleConnection::Outcome connectToNode(const std::string& dir, int node, ConsoleConnection& connection,
                                         std::string& why) {
    auto outcome = ConsoleConnection::Outcome::NoSession;
    for (const ConsoleSocket& socket : consoleSocketsFor(dir)) {
        if (socket.node != node) continue;
        std::string because;
        const auto tried = connection.connect(socket, because);
        if (tried == ConsoleConnection::Outcome::NoSession) continue;
        if (tried == ConsoleConnection::Outcome::Connected || outcome == ConsoleConnection::Outcome::NoSession) {
            outcome = tried;
            why = because;
        }
        if (tried == ConsoleConnection::Outcome::Connected) break;
    }
    return outcome;
}

// Why nothing could be watched, on stderr; the exit status 1.
int notConnected(ConsoleConnection::Outcome outcome, const std::string& dir, int node, const std::string& why) {
    std::cerr << "ostlin-host: ";
    if (outcome == ConsoleConnection::Outcome::NotTrusted) {
        std::cerr << "node " << node << ": " << why << "; nothing was sent to it\n";
    } else if (outcome == ConsoleConnection::Outcome::NotAllowed) {
        std::cerr << "node " << node << ": " << kNotAllowed << "\n";
    } else {
        std::cerr << "no session is running on node " << node << " in " << dir
                  << (why.empty() || outcome == ConsoleConnection::Outcome::NoSession ? "" : ": " + why) << "\n";
    }
    return 1;
}

// The door's first frame, which says whether it serves us: its screen into
// `video`. False, after saying why, when it refused or sent none.
bool firstScreen(ConsoleConnection& connection, VideoMemory& video, int node) {
    std::optional<Frame> first;
    for (int round = 0; round < 50 && !first; ++round) {
        if (!connection.receive(100)) break;
        first = connection.next();
    }
    if (!first || first->type == FrameType::Refused) {
        std::cerr << "ostlin-host: node " << node << ": "
                  << (first ? "refused: " + first->body : std::string("the session did not answer")) << "\n";
        return false;
    }
    if (first->type != FrameType::Screen || !decodeScreen(first->body, video)) {
        std::cerr << "ostlin-host: node " << node << ": the session's screen cannot be read\n";
        return false;
    }
    return true;
}

// Sends the keys typed so far; false once the detach key is typed (with
// `detached` set) or the door no longer takes them.
bool sendTypedKeys(Console& console, ConsoleConnection& connection, bool& detached) {
    while (console.keyWaiting()) {
        const std::string key = console.readKey();
        if (key.size() == 1 && key[0] == kDetachKey) {
            detached = true;
            return false;
        }
        if (!connection.send(FrameType::Key, key)) return false;
    }
    return true;
}

// The frames that have arrived, applied to `video`; false at one that
// cannot be read.
bool applyFrames(ConsoleConnection& connection, VideoMemory& video) {
    while (const auto frame = connection.next()) {
        const bool readable = frame->type == FrameType::Screen    ? decodeScreen(frame->body, video)
                              : frame->type == FrameType::Changes ? applyChanges(frame->body, video)
                                                                  : false;
        if (!readable) return false;
    }
    return true;
}

// Shows the session on this terminal until the sysop detaches or the
// session ends; how it ended, for the last line.
std::string showSession(ConsoleConnection& connection, VideoMemory& video, int node) {
    const std::string onNode = "node " + std::to_string(node);
    const auto console = consoleOnTerminal();
    console->present(video);
    for (;;) {
        bool detached = false;
        if (!sendTypedKeys(*console, connection, detached)) {
            return detached ? "detached from " + onNode + "; the session goes on"
                            : "the session on " + onNode + " has ended";
        }
        if (!connection.receive(-1, console->pollFd())) return "the session on " + onNode + " has ended";
        if (!applyFrames(connection, video)) return "the session on " + onNode + " sent what cannot be read";
        console->present(video);
    }
}

}  // namespace

int runWatch(const CommandValues& v) {
    const int node = v.number.value_or(0);
    ConsoleConnection connection;
    std::string why;
    const auto outcome = connectToNode(v.dir, node, connection, why);
    if (outcome != ConsoleConnection::Outcome::Connected) return notConnected(outcome, v.dir, node, why);
    connection.send(FrameType::Hello, encodeHello(HelloPurpose::Watch));

    // The first frame is awaited before the terminal is taken over.
    VideoMemory video;
    if (!firstScreen(connection, video, node)) return 1;
    if (!isTerminal()) {
        std::cerr << "ostlin-host: watch shows the console on a terminal; standard input and output are not one\n";
        return 2;
    }
    // The console gives the terminal back before the last line is printed.
    const std::string ending = showSession(connection, video, node);
    std::cout << "ostlin-host: " << ending << "\n";
    return 0;
}

}  // namespace ostlin::host
