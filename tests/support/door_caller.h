// The built ostlin as a child process with a remote caller on a socket
// (COM1 as an inherited descriptor), driven key by key: each key is sent
// only once the door is asleep waiting for it, so no key is lost to the
// type-ahead the door throws away before every key wait.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/caller_line.h"
#include "support/child_process.h"

namespace ostlin::test {

class DoorCaller {
public:
    using Line = CallerSocket;

    // Starts `ostlin <commandLine>` in `courtDir` with a headless console,
    // under `wrapper` when one is given (see startOstlin).
    DoorCaller(const std::string& courtDir, const std::string& commandLine,
               const std::vector<std::string>& environment = {}, Line line = Line::Local,
               const std::vector<std::string>& wrapper = {});
    ~DoorCaller();
    DoorCaller(const DoorCaller&) = delete;
    DoorCaller& operator=(const DoorCaller&) = delete;

    // Reads until `text` arrives after everything expected so far; false
    // when the door closes the line or the timeout passes first.
    bool expect(std::string_view text, int timeoutMs = 30'000);
    // Waits until the door sleeps (in its key wait), then sends the bytes.
    void send(std::string_view bytes);
    // Waits until the door sleeps in its key wait, for a key that comes
    // another way (the console, a watcher).
    void awaitKeyWait() const;
    // expect(text), then send(key); false when the text never came.
    bool answer(std::string_view text, std::string_view key);
    // The terminal answers the start-up's ANSI probe; false when it never came.
    bool answerProbe();
    // Waits for the door to end; true when it exited with status 0.
    bool exitedCleanly(int timeoutSeconds = 60);

    // Everything the caller has received.
    const std::string& received() const { return received_; }
    // What arrived between the previous expected text and the last one.
    const std::string& lastStretch() const { return lastStretch_; }

private:
    bool sleeping() const;
    int fd_ = -1;
    bool wrapped_ = false;
    std::optional<ChildProcess> door_;
    std::string received_;
    std::size_t mark_ = 0;
    std::string lastStretch_;
};

}  // namespace ostlin::test
