// The built door with a caller on a real endpoint: a sample host with a
// remote drop file, the door started as a child process with descriptors of
// the test's choosing, and the caller's side read with timeouts.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace ostlin::test {

// A host made by `ostlin-host init`, its drop file turned remote (COM1).
struct RemoteHost {
    explicit RemoteHost(const std::string& rate = "38400", bool fossil = false);
    std::string lordDir() const { return dir / "lord"; }
    std::string courtDir() const { return dir / "court"; }
    std::string playerFile() const { return dir / "lord/PLAYER.DAT"; }
    std::string dropFile() const { return dir / "lord/INFO.1"; }
    std::string errorLog() const { return dir / "court/ZIVIRU.ERR"; }
    std::string commandLine() const { return "/CP" + courtDir() + " /N1"; }
    // Dates the player and drop files back, so a write-back shows.
    void ageHostFiles() const;
    bool playerWrittenBack() const;
    bool dropFileWrittenBack() const;

    TempDir dir;
};

struct DoorRun {
    bool exited = false;
    int exitStatus = -1;
    bool timedOut = false;
};

class DoorProcess {
public:
    // `fds` maps descriptors of the test to descriptors of the door (for
    // stdio the door's 0 and 1). Unmapped 0, 1 and 2 go to /dev/null.
    DoorProcess(const RemoteHost& host, const std::vector<std::string>& environment,
                const std::vector<std::pair<int, int>>& fds);
    ~DoorProcess();
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    // Waits for the door to end; kills it after the timeout.
    DoorRun wait(int timeoutSeconds = 60);
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Reads from `fd` until `needle` has arrived (true), or the peer has closed
// or `timeoutMs` has passed (false). Everything read is appended to `got`.
bool readUntil(int fd, std::string_view needle, std::string& got, int timeoutMs = 20'000);
// Reads until nothing has come for `quietMs`.
std::string readUntilQuiet(int fd, int quietMs = 300);
// Reads until the peer closes or `timeoutMs` passes.
std::string readToEnd(int fd, int timeoutMs = 20'000);
void writeBytes(int fd, std::string_view bytes);

// A loopback port that was free a moment ago.
int freeLoopbackPort();
// Waits until something listens on the IPv4 port, without connecting to it.
bool waitUntilListening(int port, int timeoutMs = 20'000);
// Connects to 127.0.0.1:port, retrying while the door is not yet listening.
int connectLoopback(int port, int timeoutMs = 20'000);

}  // namespace ostlin::test
