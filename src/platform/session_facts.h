// What a running session tells about itself, and the interface of whatever
// the program gives it to (the sysop's tools hear of the session that way).
#pragma once

#include <string>

namespace ostlin {

struct SessionFacts {
    std::string moduleDir;  // the POSIX path of the module directory
    int node = 0;
    std::string playerName;
    int minutesLeft = 0;
    std::string started;   // "yyyy-mm-dd hh:mm:ss"
    std::string endpoint;  // the caller's endpoint ("local", "fd:3", "listen:127.0.0.1:2323")
    bool operator==(const SessionFacts&) const = default;
};

class SessionFactsReceiver {
public:
    virtual ~SessionFactsReceiver() = default;
    // The facts afresh, each time any of them changed.
    virtual void receive(const SessionFacts& facts) = 0;
};

}  // namespace ostlin
