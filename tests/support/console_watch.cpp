// The served console's test fixtures: doors with a socket caller, the
// screen a watcher gets, panes compared with it, planted sockets.
#include "support/console_watch.h"

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/host_fixture.h"
#include "support/terminal_pane.h"
#include "watch/console_address.h"
#include "watch/console_client.h"

namespace ostlin::test {

SampleHostPaths remoteHost(const std::string& dir, int node, int player) {
    SampleHostOptions options;
    options.port = 1;
    options.node = node;
    options.playerIndex = player;
    return writeSampleHost(dir, options);
}

std::string socketOf(const std::string& moduleDir, int node) {
    for (int i = 0; i < 200; ++i) {
        for (const ConsoleSocket& socket : consoleSocketsOf(moduleDir)) {
            if (socket.node == node) return socket.path;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

RunningDoor::RunningDoor(const SampleHostPaths& paths, int node)
    : caller(paths.courtDir, paths.commandLine, driveEnvironment(paths)) {
    if (caller.answerProbe() && caller.expect(kWish)) socket = socketOf(paths.courtDir, node);
    started = !socket.empty();
}

std::optional<VideoMemory> sessionScreen(const std::string& socket) {
    ConsoleConnection connection;
    std::string why;
    if (connection.connect(socket, why) != ConsoleConnection::Outcome::Connected) return std::nullopt;
    connection.send(FrameType::Hello, encodeHello(HelloPurpose::Watch));
    for (int round = 0; round < 100; ++round) {
        if (!connection.receive(100)) return std::nullopt;
        if (const auto frame = connection.next()) {
            VideoMemory video;
            if (frame->type != FrameType::Screen || !decodeScreen(frame->body, video)) return std::nullopt;
            return video;
        }
    }
    return std::nullopt;
}

std::string watchCommand(const std::string& dir, int node) {
    return "env TERM=tmux-256color LANG=C.UTF-8 " + std::string(OSTLIN_HOST_BINARY) + " watch " + dir + " " +
           std::to_string(node) + "; sleep 60";
}

std::string paneDiffers(const TmuxPane& pane, const std::string& socket) {
    std::string difference = "no screen from the session";
    for (int i = 0; i < 100; ++i) {
        const auto screen = sessionScreen(socket);
        const std::vector<std::string> rows = pane.rows();
        if (screen) {
            difference.clear();
            if (rows.size() != 25) difference = "pane has " + std::to_string(rows.size()) + " rows\n";
            for (int row = 1; row <= 25 && rows.size() == 25; ++row) {
                const std::string expected = shownRow(*screen, row);
                if (rows[static_cast<std::size_t>(row - 1)] != expected) {
                    difference += "row " + std::to_string(row) + ": pane \"" + rows[static_cast<std::size_t>(row - 1)] +
                                  "\" session \"" + expected + "\"\n";
                }
            }
            if (difference.empty()) return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return difference;
}

int rawWatcher(const std::string& socket, const std::string& first) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    if (!first.empty()) (void)!::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    return fd;
}

FallbackDirectories::FallbackDirectories(const std::vector<uid_t>& users) {
    for (const uid_t uid : users) {
        const std::string dir = kConsoleFallbackPrefix + std::to_string(uid);
        if (!std::filesystem::exists(dir)) made_.push_back(dir);
    }
}

FallbackDirectories::~FallbackDirectories() {
    // rmdir leaves a directory that still holds another door's socket.
    for (const std::string& dir : made_) ::rmdir(dir.c_str());
}

PlantedSessions::PlantedSessions(const std::string& moduleDir, const std::vector<int>& nodes) {
    for (int node : nodes) paths_.push_back(consoleFallbackPath(moduleDir, node, kNobody));
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(stop_) != 0) return;
    child_.emplace([&] {
        ::close(ready[0]);
        ::close(stop_[1]);
        return serve(ready[1]);
    });
    ::close(ready[1]);
    ::close(stop_[0]);
    char answer = 0;
    listening_ = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
}

PlantedSessions::~PlantedSessions() { ::close(stop_[1]); }

int PlantedSessions::bytesReceived() {
    ::close(stop_[1]);
    stop_[1] = -1;
    const RunResult result = child_->wait(10);
    return result.exited ? result.exitStatus : -1;
}

int PlantedSessions::serve(int ready) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 101;
    const std::string dir = paths_.front().substr(0, paths_.front().rfind('/'));
    // Another run of this test may have made it already; the test's
    // FallbackDirectories removes it when this one made it.
    ::mkdir(dir.c_str(), 0700);
    std::vector<pollfd> fds{{stop_[0], POLLIN, 0}};
    for (const std::string& path : paths_) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ::unlink(path.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
            return 102;
        }
        fds.push_back({fd, POLLIN, 0});
    }
    (void)!::write(ready, "r", 1);
    const SessionFacts fake{"", 1, "Mallory", 60, "2026-12-24 00:00:00", "fd:3"};
    const std::string answer = encodeFrame(FrameType::Facts, encodeFacts(fake));
    long received = 0;
    for (bool running = true; running && ::poll(fds.data(), fds.size(), 30'000) > 0;) {
        const std::size_t listeners = paths_.size() + 1;
        for (std::size_t i = 0; i < fds.size() && running; ++i) {
            if (fds[i].revents == 0) continue;
            char buffer[4096];
            if (i == 0) {
                running = false;
            } else if (i < listeners) {
                const int peer = ::accept(fds[i].fd, nullptr, nullptr);
                (void)!::send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
                fds.push_back({peer, POLLIN, 0});
            } else if (const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0); n > 0) {
                received += n;
            } else {
                fds[i].fd = -1;  // poll skips it from now on
            }
        }
    }
    for (const std::string& path : paths_) ::unlink(path.c_str());
    return static_cast<int>(std::min(received, 100L));
}

}  // namespace ostlin::test
