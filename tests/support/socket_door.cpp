// The door started on one end of a socket pair, the test on the other.
#include "support/socket_door.h"

#include <unistd.h>

#include "support/host_fixture.h"
#include "support/key_wait.h"
#include "support/run_binary.h"

namespace ostlin::test {

namespace {

// Starts the door on one end of a new pair; the other is the caller's.
ChildProcess startOnPair(const TestHost& host, std::vector<std::string> environment, CallerSocket kind,
                         bool bbsKeepsItsEnd, int& caller, int& bbsEnd) {
    int fds[2];
    callerSocketPair(kind, fds);
    environment.insert(environment.begin(), "OSTLIN_COM1=fd:3");
    ChildProcess door = startDoor(host, environment, {{fds[0], 3}});
    if (bbsKeepsItsEnd) bbsEnd = ::dup(fds[0]);
    ::close(fds[0]);
    caller = fds[1];
    return door;
}

}  // namespace

SocketDoor::SocketDoor(const TestHost& host, const std::vector<std::string>& environment, CallerSocket kind,
                       bool bbsKeepsItsEnd)
    : door(startOnPair(host, environment, kind, bbsKeepsItsEnd, caller, bbsEnd)) {}

SocketDoor::~SocketDoor() {
    hangUp();
    if (bbsEnd >= 0) ::close(bbsEnd);
}

bool SocketDoor::readPrompt(std::string_view prompt, std::string& got) {
    return test::readPrompt(caller, door.pid(), prompt, got);
}

void SocketDoor::hangUp() {
    if (caller >= 0) ::close(caller);
    caller = -1;
}

}  // namespace ostlin::test
