// A Unix-domain stream connection to a door's served console.
#include "watch/console_client.h"

#include "watch/console_trust.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ostlin {

ConsoleConnection::~ConsoleConnection() {
    if (fd_ >= 0) ::close(fd_);
}

ConsoleConnection::Outcome ConsoleConnection::connect(const std::string& path, std::string& why) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        why = "socket path too long";
        return Outcome::Failed;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        why = std::strerror(errno);
        return Outcome::Failed;
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return Outcome::Connected;
    const int error = errno;
    why = std::strerror(error);
    ::close(fd_);
    fd_ = -1;
    if (error == ECONNREFUSED || error == ENOENT) return Outcome::NoSession;
    if (error == EACCES || error == EPERM) return Outcome::NotAllowed;
    return Outcome::Failed;
}

ConsoleConnection::Outcome ConsoleConnection::connect(const ConsoleSocket& socket, std::string& why) {
    const Outcome outcome = connect(socket.path, why);
    if (outcome != Outcome::Connected) return outcome;
    ucred server{};
    socklen_t length = sizeof server;
    const bool known = ::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &server, &length) == 0;
    if (known && trustedServer(server.uid, socket)) return Outcome::Connected;
    why = known ? "not trusted: served by uid " + std::to_string(server.uid) : "not trusted: its user cannot be told";
    ::close(fd_);
    fd_ = -1;
    return Outcome::NotTrusted;
}

bool ConsoleConnection::send(FrameType type, std::string_view body) {
    const std::string frame = encodeFrame(type, body);
    std::string_view rest = frame;
    while (!rest.empty()) {
        const ssize_t n = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ConsoleConnection::receive(int timeoutMs, int alsoWakeFd) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {alsoWakeFd, POLLIN, 0}};
    const int ready = ::poll(p, 2, timeoutMs);
    if (ready < 0) return errno == EINTR;
    if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return true;
    char buffer[16384];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) return false;
    reader_.append(std::string_view(buffer, static_cast<std::size_t>(n)));
    return !reader_.malformed();
}

std::optional<SessionFacts> querySessionFacts(const ConsoleSocket& socket, ConsoleConnection::Outcome& outcome,
                                              std::string& why) {
    ConsoleConnection connection;
    outcome = connection.connect(socket, why);
    if (outcome != ConsoleConnection::Outcome::Connected) return std::nullopt;
    // A door that refuses us may have closed before the hello went out; its
    // refusal is still there to be read, so read on either way.
    const bool sent = connection.send(FrameType::Hello, encodeHello(HelloPurpose::Facts));
    // The door answers at its next wait, which is at most a second away.
    for (int round = 0; round < 50; ++round) {
        const bool open = connection.receive(100);
        while (const auto frame = connection.next()) {
            if (frame->type == FrameType::Refused) {
                outcome = ConsoleConnection::Outcome::NotAllowed;
                why = frame->body;
                return std::nullopt;
            }
            if (frame->type == FrameType::Facts) {
                auto facts = decodeFacts(frame->body);
                if (!facts) why = "the session's answer cannot be read";
                return facts;
            }
        }
        if (!open) break;
    }
    why = sent ? "the session did not answer" : "the session closed the connection";
    return std::nullopt;
}

}  // namespace ostlin
