// The door's console served on a Unix-domain socket to the sysop's tools:
// watchers get the whole screen, then the changed cells at every present, and
// send local keys; a facts query gets what the session published. Only the
// door's own user and root are served.
#pragma once

#include <sys/types.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/video_memory.h"
#include "watch/console_protocol.h"

namespace ostlin {

class ConsoleServer {
public:
    ConsoleServer() = default;
    ~ConsoleServer();
    ConsoleServer(const ConsoleServer&) = delete;
    ConsoleServer& operator=(const ConsoleServer&) = delete;

    // Listens at `path`, replacing a socket nothing answers on; false when a
    // server answers there or the socket cannot be made. The caller holds
    // the node's lock, so no other door takes the same name meanwhile.
    // `video` is the screen a new watcher is sent; it must outlive the server.
    bool start(const std::string& path, const VideoMemory& video);
    bool started() const { return listener_ >= 0; }
    // One descriptor that becomes readable when anything needs serving.
    int pollFd() const { return epoll_; }
    // Adds a descriptor (the local keyboard) to what pollFd() reports.
    void alsoWatch(int fd);

    // Accepts tools, reads their keys into `keys`, sends what waits; never blocks.
    void service(std::deque<std::string>& keys);
    // Sends every watcher the cells changed since the last present.
    void present(const VideoMemory& video);
    void publish(const SessionFacts& facts) { facts_ = facts; }
    std::size_t watchers() const;

private:
    struct Peer {
        int fd = -1;
        bool watching = false;
        bool closing = false;  // close once everything queued is sent
        bool behind = false;   // output was dropped: a whole screen is due
        bool wantsWrite = false;
        double keyAllowance = 0;  // keys it may still send now
        long long allowanceAtMs = 0;
        FrameReader reader;
        std::string outbox;
    };

    void accept();
    void serve(Peer& peer, unsigned events, std::deque<std::string>& keys);
    void readFrom(Peer& peer, std::deque<std::string>& keys);
    void handle(Peer& peer, const Frame& frame, std::deque<std::string>& keys);
    bool mayType(Peer& peer);
    void queue(Peer& peer, const std::string& frame);
    void flush(Peer& peer);
    void refuse(int fd, const std::string& why);
    void drop(Peer& peer);
    void removeClosed();

    int listener_ = -1;
    int epoll_ = -1;
    std::string path_;
    // The socket file this server made at path_, by device and inode.
    dev_t madeDevice_ = 0;
    ino_t madeInode_ = 0;
    const VideoMemory* video_ = nullptr;
    // The screen every watcher was last brought to; valid while one watches.
    VideoMemory sent_;
    bool sentValid_ = false;
    SessionFacts facts_;
    std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace ostlin
