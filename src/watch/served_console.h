// The local console together with its served copy: what the local console
// shows also goes to the watchers, and their keys join the local keys. The
// program gives it the session's facts; the first facts start the serving.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "watch/console_server.h"

namespace ostlin {

class ServedConsole : public Console, public SessionFactsReceiver {
public:
    explicit ServedConsole(std::unique_ptr<Console> local) : local_(std::move(local)) {}

    std::string readKey() override;
    bool keyWaiting() override;
    bool keyBuffered() const override { return !remoteKeys_.empty() || local_->keyBuffered(); }
    std::size_t waitingKeys() override;
    void tone(int hertz, int milliseconds) override { local_->tone(hertz, milliseconds); }
    void present(const VideoMemory& video) override;
    // The local keyboard's descriptor; once served, one descriptor for it,
    // the listening socket and the watchers.
    int pollFd() const override { return server_.started() ? server_.pollFd() : local_->pollFd(); }

    // Hears the session's facts from the platform that holds this console,
    // and serves its video memory (the screen a new watcher is first sent).
    // Nothing is served before.
    void attachTo(Platform& platform) {
        screen_ = &platform.video();
        platform.setFactsReceiver(this);
    }
    // The first facts start serving on the node's socket; from then on, a
    // query is answered with the latest.
    void receive(const SessionFacts& facts) override;

private:
    // Starts serving, once; a socket that cannot be had is not tried again.
    void serve(const std::string& socketPath, const VideoMemory& video);

    std::unique_ptr<Console> local_;
    ConsoleServer server_;
    std::deque<std::string> remoteKeys_;
    const VideoMemory* screen_ = nullptr;
    bool tried_ = false;
};

}  // namespace ostlin
