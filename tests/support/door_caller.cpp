// The remote caller of the built door: a socketpair, and /proc for the
// door's sleeping state.
#include "support/door_caller.h"

#include <poll.h>
#include <unistd.h>

#include "support/ansi_probe.h"
#include "support/caller_line.h"
#include "support/key_wait.h"
#include "support/run_binary.h"

namespace ostlin::test {

DoorCaller::DoorCaller(const std::string& courtDir, const std::string& commandLine,
                       const std::vector<std::string>& environment, Line line,
                       const std::vector<std::string>& wrapper)
    : wrapped_(!wrapper.empty()) {
    int fds[2];
    callerSocketPair(line, fds);
    std::vector<std::string> settings{"OSTLIN_COM1=fd:3"};
    settings.insert(settings.end(), environment.begin(), environment.end());
    door_.emplace(startOstlin(commandLine, courtDir, settings, {{fds[0], 3}}, wrapper));
    ::close(fds[0]);
    fd_ = fds[1];
}

DoorCaller::~DoorCaller() {
    if (fd_ >= 0) ::close(fd_);
}

bool DoorCaller::expect(std::string_view text, int timeoutMs) {
    const std::size_t at = readUntilAt(fd_, text, received_, mark_, timeoutMs);
    if (at == std::string::npos) return false;
    lastStretch_ = received_.substr(mark_, at + text.size() - mark_);
    mark_ = at + text.size();
    return true;
}

bool DoorCaller::sleeping() const { return asleep(wrapped_ ? doorProcess(door_->pid()) : door_->pid()); }

void DoorCaller::awaitKeyWait() const {
    const long long deadline = monotonicMs() + 30'000;
    while (!sleeping() && monotonicMs() < deadline) ::usleep(1000);
}

void DoorCaller::send(std::string_view bytes) {
    awaitKeyWait();
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool DoorCaller::answer(std::string_view text, std::string_view key) {
    if (!expect(text)) return false;
    send(key);
    return true;
}

bool DoorCaller::answerProbe() { return answer(kAnsiProbe, kProbeAnswer); }

bool DoorCaller::exitedCleanly(int timeoutSeconds) {
    // Keep reading, so the door never blocks on a full line.
    const RunResult run = door_->wait(timeoutSeconds, [&] {
        pollfd p{fd_, POLLIN, 0};
        char buffer[4096];
        const ssize_t n = ::poll(&p, 1, 10) > 0 ? ::read(fd_, buffer, sizeof buffer) : 0;
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
        } else {
            ::usleep(10'000);
        }
    });
    return run.exited && run.exitStatus == 0;
}

}  // namespace ostlin::test
