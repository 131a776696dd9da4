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

}  // namespace

int runWatch(const CommandValues& v) {
    const int node = v.number.value_or(0);
    const std::string& dir = v.dir;
    // The node's trusted session, wherever another user's socket of the same
    // name lies; otherwise what the first socket that answered said.
    ConsoleConnection connection;
    auto outcome = ConsoleConnection::Outcome::NoSession;
    std::string why;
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
    if (outcome == ConsoleConnection::Outcome::NotTrusted) {
        std::cerr << "ostlin-host: node " << node << ": " << why << "; nothing was sent to it\n";
        return 1;
    }
    if (outcome == ConsoleConnection::Outcome::NotAllowed) {
        std::cerr << "ostlin-host: node " << node << ": " << kNotAllowed << "\n";
        return 1;
    }
    if (outcome != ConsoleConnection::Outcome::Connected) {
        std::cerr << "ostlin-host: no session is running on node " << node << " in " << dir
                  << (why.empty() || outcome == ConsoleConnection::Outcome::NoSession ? "" : ": " + why) << "\n";
        return 1;
    }
    connection.send(FrameType::Hello, encodeHello(HelloPurpose::Watch));

    // The first frame says whether the door serves us, before the terminal
    // is taken over.
    VideoMemory video;
    std::optional<Frame> first;
    for (int round = 0; round < 50 && !first; ++round) {
        if (!connection.receive(100)) break;
        first = connection.next();
    }
    if (!first || first->type == FrameType::Refused) {
        std::cerr << "ostlin-host: node " << node << ": "
                  << (first ? "refused: " + first->body : std::string("the session did not answer")) << "\n";
        return 1;
    }
    if (first->type != FrameType::Screen || !decodeScreen(first->body, video)) {
        std::cerr << "ostlin-host: node " << node << ": the session's screen cannot be read\n";
        return 1;
    }
    if (!isTerminal()) {
        std::cerr << "ostlin-host: watch shows the console on a terminal; standard input and output are not one\n";
        return 2;
    }
    std::string ending = "the session on node " + std::to_string(node) + " has ended";
    {
        const auto console = consoleOnTerminal();
        console->present(video);
        for (;;) {
            bool open = true;
            while (console->keyWaiting()) {
                const std::string key = console->readKey();
                if (key.size() == 1 && key[0] == kDetachKey) {
                    open = false;
                    ending = "detached from node " + std::to_string(node) + "; the session goes on";
                    break;
                }
                if (!connection.send(FrameType::Key, key)) open = false;
            }
            if (!open) break;
            if (!connection.receive(-1, console->pollFd())) break;
            bool readable = true;
            while (const auto frame = connection.next()) {
                readable = frame->type == FrameType::Screen    ? decodeScreen(frame->body, video)
                           : frame->type == FrameType::Changes ? applyChanges(frame->body, video)
                                                               : false;
                if (!readable) break;
            }
            if (!readable) {
                ending = "the session on node " + std::to_string(node) + " sent what cannot be read";
                break;
            }
            console->present(video);
        }
    }
    std::cout << "ostlin-host: " << ending << "\n";
    return 0;
}

}  // namespace ostlin::host
