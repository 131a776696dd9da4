// ostlin-host who and watch, on the door's served console.
#include "app/host_watch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "platform/dos_files.h"
#include "platform/local_console.h"
#include "watch/console_address.h"
#include "watch/console_client.h"

namespace ostlin {

namespace {

constexpr char kDetachKey = 0x1d;  // Ctrl-]

// The LORD directory a module directory's ZIVIRU.DAT names on its first
// line, as a canonical POSIX path; "" without one.
std::string lordDirOf(const std::filesystem::path& moduleDir) {
    std::ifstream config(moduleDir / "ZIVIRU.DAT");
    std::string line;
    if (!std::getline(config, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return canonicalDirectory(DosFileSystem(moduleDir.string()).resolve(line));
}

// The module directories DIR may mean: itself, the court/ of a sample host,
// and, for a LORD directory, the module directories beside it whose
// configuration names it.
std::vector<std::string> moduleDirsOf(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> dirs{dir};
    std::error_code error;
    if (fs::is_directory(fs::path(dir) / "court", error)) dirs.push_back(dir + "/court");
    const fs::path canonical = canonicalDirectory(dir);
    for (const auto& sibling : fs::directory_iterator(canonical.parent_path(), error)) {
        if (sibling.path() != canonical && sibling.is_directory(error) && lordDirOf(sibling.path()) == canonical) {
            dirs.push_back(sibling.path().string());
        }
    }
    return dirs;
}

// Every socket of every module directory DIR may mean, by node.
std::vector<ConsoleSocket> socketsOf(const std::string& dir) {
    std::vector<ConsoleSocket> sockets;
    for (const std::string& moduleDir : moduleDirsOf(dir)) {
        for (ConsoleSocket& socket : consoleSocketsOf(moduleDir)) {
            const bool seen = std::any_of(sockets.begin(), sockets.end(),
                                          [&](const ConsoleSocket& known) { return known.path == socket.path; });
            if (!seen) sockets.push_back(std::move(socket));
        }
    }
    std::stable_sort(sockets.begin(), sockets.end(), [](const auto& a, const auto& b) { return a.node < b.node; });
    return sockets;
}

const char* kNotAllowed = "refused: only the door's own user and root may attach";

}  // namespace

// A socket served by a user who could not have served the node is shown as
// not trusted and is no session; nothing is sent to it.
int hostWho(const std::string& dir) {
    int listed = 0;
    bool headed = false;
    for (const ConsoleSocket& socket : socketsOf(dir)) {
        ConsoleConnection::Outcome outcome{};
        std::string why;
        const auto facts = querySessionFacts(socket, outcome, why);
        if (outcome == ConsoleConnection::Outcome::NoSession) continue;  // left by a door that was killed
        if (!headed) std::printf("%-5s %-20s %5s  %-19s  %s\n", "node", "player", "left", "started", "caller");
        headed = true;
        if (outcome != ConsoleConnection::Outcome::NotTrusted) ++listed;
        if (!facts) {
            std::printf("%-5d (%s)\n", socket.node,
                        outcome == ConsoleConnection::Outcome::NotAllowed ? "another user's session" : why.c_str());
            continue;
        }
        std::printf("%-5d %-20s %5d  %-19s  %s\n", facts->node, facts->playerName.c_str(), facts->minutesLeft,
                    facts->started.c_str(), facts->endpoint.c_str());
    }
    if (listed == 0) {
        std::cerr << "ostlin-host: no session is running in " << dir << "\n";
        return 1;
    }
    return 0;
}

int hostWatch(const std::string& dir, const std::string& nodeText) {
    int node = -1;
    try {
        std::size_t used = 0;
        node = std::stoi(nodeText, &used);
        if (used != nodeText.size() || node < 0) node = -1;
    } catch (const std::exception&) {
    }
    if (node < 0) {
        std::cerr << "ostlin-host: a node number, not \"" << nodeText << "\"\n";
        return 2;
    }
    // The node's trusted session, wherever another user's socket of the same
    // name lies; otherwise what the first socket that answered said.
    ConsoleConnection connection;
    auto outcome = ConsoleConnection::Outcome::NoSession;
    std::string why;
    for (const ConsoleSocket& socket : socketsOf(dir)) {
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

}  // namespace ostlin
