// The served console: a listening Unix-domain socket owner-only, peers
// checked by their credentials, every descriptor non-blocking and watched
// through one epoll descriptor, so the door's wait gains one descriptor.
#include "watch/console_server.h"

#include "platform/monotonic_clock.h"
#include "watch/console_address.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ostlin {

namespace {

// Output a watcher has not taken beyond this is dropped; it gets a whole
// screen once it has caught up.
constexpr std::size_t kMaxBehind = 64 * 1024;
// At most this much is read from one tool per service, so a flood cannot
// hold the door.
constexpr std::size_t kMaxReadPerService = 16 * 1024;
constexpr std::size_t kMaxQueuedKeys = 64;
// A watcher types at most this fast, with this much in one burst (a paste);
// one that sends keys faster is closed. Local keys come before the caller's,
// so a flood of keys would otherwise keep the caller's from being read and
// the door from sleeping.
constexpr double kKeysPerSecond = 100;
constexpr double kKeyBurst = 256;

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when a server answers at the path.
bool answers(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return live;
}

// The fallback directory of a long path must be ours and closed to others.
bool prepareDirectory(const std::string& path) {
    if (path.rfind(kConsoleFallbackPrefix, 0) != 0) return true;
    const std::string dir = path.substr(0, path.rfind('/'));
    ::mkdir(dir.c_str(), 0700);
    return closedFallbackDirectory(dir, ::geteuid());
}

bool mayAttach(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
    return peer.uid == 0 || peer.uid == ::geteuid();
}

}  // namespace

// The name is removed only while it is still the socket this server made:
// another door's socket there now is that door's, and stays. It goes before
// the listener closes, so no door finds it unanswered and takes it meanwhile.
ConsoleServer::~ConsoleServer() {
    for (auto& peer : peers_) ::close(peer->fd);
    if (listener_ >= 0) {
        struct stat now {};
        if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == madeDevice_ && now.st_ino == madeInode_) {
            ::unlink(path_.c_str());
        }
        ::close(listener_);
    }
    if (epoll_ >= 0) ::close(epoll_);
}

bool ConsoleServer::start(const std::string& path, const VideoMemory& video) {
    sockaddr_un address{};
    if (listener_ >= 0 || !fillAddress(path, address) || !prepareDirectory(path)) return false;
    if (answers(address)) return false;
    // Nothing answers: a socket left by a door that was killed. Anything
    // else of that name is not ours to remove.
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) return false;
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Owner-only from its creation on.
    const mode_t mask = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    struct stat made {};
    if (!bound || ::lstat(path.c_str(), &made) != 0 || ::listen(fd, 8) != 0) {
        if (bound) ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = nullptr;
    if (epoll_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
        if (epoll_ >= 0) ::close(epoll_);
        epoll_ = -1;
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    listener_ = fd;
    path_ = path;
    madeDevice_ = made.st_dev;
    madeInode_ = made.st_ino;
    video_ = &video;
    return true;
}

void ConsoleServer::alsoWatch(int fd) {
    if (epoll_ < 0 || fd < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = this;  // neither the listener nor a peer
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
}

std::size_t ConsoleServer::watchers() const {
    return static_cast<std::size_t>(
        std::count_if(peers_.begin(), peers_.end(), [](const auto& peer) { return peer->watching; }));
}

void ConsoleServer::service(std::deque<std::string>& keys) {
    if (listener_ < 0) return;
    epoll_event events[16];
    const int count = ::epoll_wait(epoll_, events, 16, 0);
    for (int i = 0; i < count; ++i) {
        void* owner = events[i].data.ptr;
        if (owner == nullptr) {
            accept();
        } else if (owner != this) {
            serve(*static_cast<Peer*>(owner), events[i].events, keys);
        }
    }
    removeClosed();
}

void ConsoleServer::accept() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!mayAttach(fd)) {
            refuse(fd, "only the door's own user and root may attach");
            continue;
        }
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->keyAllowance = kKeyBurst;
        peer->allowanceAtMs = monotonicMs();
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = peer.get();
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            continue;
        }
        peers_.push_back(std::move(peer));
    }
}

void ConsoleServer::refuse(int fd, const std::string& why) {
    const std::string frame = encodeFrame(FrameType::Refused, why);
    (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
}

void ConsoleServer::serve(Peer& peer, unsigned events, std::deque<std::string>& keys) {
    if (peer.fd < 0) return;
    if ((events & EPOLLIN) != 0) readFrom(peer, keys);
    if (peer.fd >= 0 && (events & EPOLLOUT) != 0) flush(peer);
    if (peer.fd >= 0 && (events & (EPOLLERR | EPOLLHUP)) != 0 && (events & EPOLLIN) == 0) drop(peer);
}

void ConsoleServer::readFrom(Peer& peer, std::deque<std::string>& keys) {
    char buffer[4096];
    for (std::size_t total = 0; total < kMaxReadPerService && peer.fd >= 0;) {
        const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            drop(peer);
            return;
        }
        if (n < 0) return;
        total += static_cast<std::size_t>(n);
        peer.reader.append(std::string_view(buffer, static_cast<std::size_t>(n)));
        while (peer.fd >= 0) {
            const auto frame = peer.reader.next();
            if (!frame) break;
            handle(peer, *frame, keys);
        }
        if (peer.fd >= 0 && peer.reader.malformed()) drop(peer);
    }
}

// A tool's frame: a hello, then keys from a watcher; anything else closes it.
void ConsoleServer::handle(Peer& peer, const Frame& frame, std::deque<std::string>& keys) {
    const bool greeted = peer.watching || peer.closing;
    if (frame.type == FrameType::Hello && !greeted) {
        const auto purpose = decodeHello(frame.body);
        if (!purpose) {
            queue(peer, encodeFrame(FrameType::Refused, "protocol version " +
                                                            std::to_string(kConsoleProtocolVersion) + " only"));
            peer.closing = true;
        } else if (*purpose == HelloPurpose::Facts) {
            queue(peer, encodeFrame(FrameType::Facts, encodeFacts(facts_)));
            peer.closing = true;
        } else {
            if (!sentValid_) {
                sent_ = *video_;
                sentValid_ = true;
            }
            peer.watching = true;
            queue(peer, encodeFrame(FrameType::Screen, encodeScreen(sent_)));
        }
        flush(peer);
        return;
    }
    const bool key = frame.type == FrameType::Key && peer.watching && !frame.body.empty() && frame.body.size() <= 2 &&
                     (frame.body.size() == 1 || frame.body[0] == '\0');
    if (!key) {
        drop(peer);
        return;
    }
    if (!mayType(peer)) {
        drop(peer);
        return;
    }
    if (keys.size() < kMaxQueuedKeys) keys.push_back(frame.body);
}

bool ConsoleServer::mayType(Peer& peer) {
    const long long now = monotonicMs();
    peer.keyAllowance =
        std::min(kKeyBurst, peer.keyAllowance + static_cast<double>(now - peer.allowanceAtMs) * kKeysPerSecond / 1000);
    peer.allowanceAtMs = now;
    if (peer.keyAllowance < 1) return false;
    peer.keyAllowance -= 1;
    return true;
}

void ConsoleServer::present(const VideoMemory& video) {
    if (!sentValid_) return;
    const std::string changes = encodeChanges(sent_, video);
    if (changes.empty()) return;
    const std::string frame = encodeFrame(FrameType::Changes, changes);
    sent_ = video;
    for (auto& peer : peers_) {
        if (!peer->watching || peer->fd < 0) continue;
        if (peer->behind || peer->outbox.size() + frame.size() > kMaxBehind) {
            peer->behind = true;
        } else {
            peer->outbox += frame;
        }
        flush(*peer);
    }
    removeClosed();
}

void ConsoleServer::queue(Peer& peer, const std::string& frame) { peer.outbox += frame; }

// Sends what the socket takes now; the rest waits for the socket to become
// writable. A watcher that has caught up after dropped output gets the
// whole screen.
void ConsoleServer::flush(Peer& peer) {
    for (int round = 0; round < 2 && peer.fd >= 0; ++round) {
        while (!peer.outbox.empty()) {
            const ssize_t n = ::send(peer.fd, peer.outbox.data(), peer.outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                peer.outbox.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            drop(peer);
            return;
        }
        if (!peer.outbox.empty() || !peer.behind) break;
        peer.behind = false;
        peer.outbox = encodeFrame(FrameType::Screen, encodeScreen(sent_));
    }
    if (peer.outbox.empty() && peer.closing) {
        drop(peer);
        return;
    }
    const bool wantsWrite = !peer.outbox.empty();
    if (wantsWrite != peer.wantsWrite) {
        epoll_event event{};
        event.events = EPOLLIN | (wantsWrite ? EPOLLOUT : 0u);
        event.data.ptr = &peer;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, peer.fd, &event);
        peer.wantsWrite = wantsWrite;
    }
}

void ConsoleServer::drop(Peer& peer) {
    if (peer.fd < 0) return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, peer.fd, nullptr);
    ::close(peer.fd);
    peer.fd = -1;
    peer.watching = false;
}

void ConsoleServer::removeClosed() {
    std::erase_if(peers_, [](const auto& peer) { return peer->fd < 0; });
    if (watchers() == 0) sentValid_ = false;
}

}  // namespace ostlin
