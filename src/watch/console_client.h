// The sysop's tools' end of a served console: connects to a node's socket,
// greets, sends keys and takes the door's frames.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "watch/console_address.h"
#include "watch/console_protocol.h"

namespace ostlin {

class ConsoleConnection {
public:
    enum class Outcome { Connected, NoSession, NotAllowed, NotTrusted, Failed };

    ConsoleConnection() = default;
    ~ConsoleConnection();
    ConsoleConnection(const ConsoleConnection&) = delete;
    ConsoleConnection& operator=(const ConsoleConnection&) = delete;

    // NoSession when nothing answers there (a door that was killed left it).
    Outcome connect(const std::string& path, std::string& why);
    // Connects and checks who serves there before anything is sent:
    // NotTrusted (why names the user) closes the connection again.
    Outcome connect(const ConsoleSocket& socket, std::string& why);
    bool send(FrameType type, std::string_view body);
    // Reads what has arrived, waiting up to `timeoutMs` (-1: no limit) or
    // until `alsoWakeFd` (a keyboard) becomes readable; false once the door
    // has closed the connection or sent something malformed.
    bool receive(int timeoutMs, int alsoWakeFd = -1);
    std::optional<Frame> next() { return reader_.next(); }

private:
    int fd_ = -1;
    FrameReader reader_;
};

// What the session on the socket publishes; none (with why) when it cannot
// be asked or is not trusted.
std::optional<SessionFacts> querySessionFacts(const ConsoleSocket& socket, ConsoleConnection::Outcome& outcome,
                                              std::string& why);

}  // namespace ostlin
