// The served console: local keys first, then the watchers' keys in arrival
// order; the server is attended whenever the keyboard is looked at.
#include "platform/served_console.h"

namespace ostlin {

bool ServedConsole::serve(const std::string& socketPath, const VideoMemory& video) {
    if (tried_) return server_.started();
    tried_ = true;
    if (!server_.start(socketPath, video)) return false;
    server_.alsoWatch(local_->pollFd());
    return true;
}

std::string ServedConsole::readKey() {
    server_.service(remoteKeys_);
    std::string key = local_->readKey();
    if (key.empty() && !remoteKeys_.empty()) {
        key = std::move(remoteKeys_.front());
        remoteKeys_.pop_front();
    }
    return key;
}

bool ServedConsole::keyWaiting() {
    server_.service(remoteKeys_);
    return local_->keyWaiting() || !remoteKeys_.empty();
}

std::size_t ServedConsole::waitingKeys() {
    server_.service(remoteKeys_);
    return local_->waitingKeys() + remoteKeys_.size();
}

void ServedConsole::present(const VideoMemory& video) {
    local_->present(video);
    server_.present(video);
}

}  // namespace ostlin
