// The built door on a test host with its caller on a socket as COM1, the
// way a BBS hands a door its caller (OSTLIN_COM1=fd:3).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/caller_line.h"
#include "support/child_process.h"

namespace ostlin::test {

class TestHost;

class SocketDoor {
public:
    // With `bbsKeepsItsEnd` the test holds a copy of the door's end, as a
    // BBS does that takes its caller back when the door is done.
    explicit SocketDoor(const TestHost& host, const std::vector<std::string>& environment = {},
                        CallerSocket kind = CallerSocket::Local, bool bbsKeepsItsEnd = false);
    ~SocketDoor();
    SocketDoor(const SocketDoor&) = delete;
    SocketDoor& operator=(const SocketDoor&) = delete;

    // Reads the caller's end into `got` until `prompt` has come and the door
    // sleeps in its key wait; false when the prompt never came.
    bool readPrompt(std::string_view prompt, std::string& got);
    // The caller hangs up: the caller's end is closed.
    void hangUp();

    int caller = -1;  // the caller's end
    int bbsEnd = -1;  // the BBS's copy of the door's end, with bbsKeepsItsEnd
    ChildProcess door;
};

}  // namespace ostlin::test
