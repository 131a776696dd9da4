// The served console as the sysop's tools meet it, for tests: a door
// started for a socket caller with its console served, the session's
// screen as a watcher is sent it, a watcher's tmux pane compared with it,
// and sockets another user plants in the fallback directories.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "app/sample_host.h"
#include "platform/video_memory.h"
#include "support/child_process.h"
#include "support/door_caller.h"
#include "support/host_fixture.h"

namespace ostlin::test {

class TmuxPane;

inline const std::string kWish = "What is your wish, ";

// A sample host in `dir` whose caller on `node` is remote, on COM1.
SampleHostPaths remoteHost(const std::string& dir, int node = 1, int player = kThorne);

// The path of node's socket once the door serves it; "" after 10 s.
std::string socketOf(const std::string& moduleDir, int node);

// A door started for a caller, past the ANSI probe, at the title's prompt,
// with node's console served on `socket`.
struct RunningDoor {
    explicit RunningDoor(const SampleHostPaths& paths, int node = 1);
    DoorCaller caller;
    std::string socket;
    bool started = false;
};

// The session's own cell buffer, as a new watcher is sent it.
std::optional<VideoMemory> sessionScreen(const std::string& socket);

// The shell command that runs `ostlin-host watch` on node of dir in a pane.
std::string watchCommand(const std::string& dir, int node);

// Waits until the pane shows the session's screen on all 25 rows; "" then,
// else the difference, row by row, when it never does.
std::string paneDiffers(const TmuxPane& pane, const std::string& socket);

// A raw connection to the socket that sends `first`, for watchers that
// misbehave; -1 when it cannot connect.
int rawWatcher(const std::string& socket, const std::string& first);

// The fallback directories of the console for these users: one a test's
// doors make is removed again when the test is done, if it was not there
// before and nothing is left in it.
class FallbackDirectories {
public:
    explicit FallbackDirectories(const std::vector<uid_t>& users);
    ~FallbackDirectories();
    FallbackDirectories(const FallbackDirectories&) = delete;
    FallbackDirectories& operator=(const FallbackDirectories&) = delete;

private:
    std::vector<std::string> made_;
};

// Another local user (nobody, in a forked child) listening on the names a
// door would use in that user's fallback directory, answering like a door.
// Ends when the test stops it; it counts the bytes the sysop's tools sent it.
class PlantedSessions {
public:
    static constexpr uid_t kNobody = 65534;

    PlantedSessions(const std::string& moduleDir, const std::vector<int>& nodes);
    ~PlantedSessions();
    PlantedSessions(const PlantedSessions&) = delete;
    PlantedSessions& operator=(const PlantedSessions&) = delete;
    bool listening() const { return listening_; }
    // Stops it: the bytes it was sent (at most 100), -1 when it failed.
    int bytesReceived();

private:
    int serve(int ready);

    std::vector<std::string> paths_;
    int stop_[2] = {-1, -1};
    std::optional<ChildProcess> child_;
    bool listening_ = false;
};

}  // namespace ostlin::test
