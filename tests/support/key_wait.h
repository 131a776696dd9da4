// The door's key wait as the caller's end meets it: once a prompt has come,
// the door flushes its output, throws away any type-ahead and sleeps until a
// key arrives. A key is sent only once the door sleeps there, so none is
// lost, however slowly the door gets to its wait.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace ostlin::test {

// True while process `pid` sleeps (its state in /proc is S).
bool asleep(pid_t pid);
// Waits until process `pid` sleeps; false when it has not after `timeoutMs`.
bool waitUntilAsleep(pid_t pid, int timeoutMs = 30'000);

// The doors' own processes: `holder` itself when it runs ostlin, else every
// ostlin among its descendants (under a wrapper, a BBS's script, a pty
// relay, a listener that starts one door per caller).
std::vector<pid_t> doorProcesses(pid_t holder);
// The first of them; `holder` when there is none.
pid_t doorProcess(pid_t holder);

// Reads from `fd` into `got` until `prompt` has come and the door `door`
// sleeps in its key wait, then takes what else the door sent; false when
// the prompt never came.
bool readPrompt(int fd, pid_t door, std::string_view prompt, std::string& got, int timeoutMs = 20'000);

}  // namespace ostlin::test
