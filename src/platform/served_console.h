// The local console together with its served copy: what the local console
// shows also goes to the watchers, and their keys join the local keys.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/console_server.h"
#include "platform/platform.h"

namespace ostlin {

class ServedConsole : public Console {
public:
    explicit ServedConsole(std::unique_ptr<Console> local) : local_(std::move(local)) {}

    std::string readKey() override;
    bool keyWaiting() override;
    std::size_t waitingKeys() override;
    void tone(int hertz, int milliseconds) override { local_->tone(hertz, milliseconds); }
    void present(const VideoMemory& video) override;
    // The local keyboard's descriptor; once served, one descriptor for it,
    // the listening socket and the watchers.
    int pollFd() const override { return server_.started() ? server_.pollFd() : local_->pollFd(); }

    // Starts serving, once (false when the socket cannot be had); the facts are
    // what a query is answered with from then on.
    bool serve(const std::string& socketPath, const VideoMemory& video);
    void publish(const SessionFacts& facts) { server_.publish(facts); }

private:
    std::unique_ptr<Console> local_;
    ConsoleServer server_;
    std::deque<std::string> remoteKeys_;
    bool tried_ = false;
};

}  // namespace ostlin
