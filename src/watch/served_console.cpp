// The served console: local keys first, then the watchers' keys in arrival
// order; the server is attended whenever the keyboard is looked at.
#include "watch/served_console.h"

#include "watch/console_address.h"

namespace ostlin {

void ServedConsole::serve(const std::string& socketPath, const VideoMemory& video) {
    if (tried_) return;
    tried_ = true;
    if (server_.start(socketPath, video)) server_.alsoWatch(local_->pollFd());
}

// A socket that cannot be had (a live session on the node, a directory
// that refuses it) leaves the session unwatched; it never fails the session.
void ServedConsole::receive(const SessionFacts& facts) {
    if (screen_ == nullptr) return;
    serve(consoleSocketPath(facts.moduleDir, facts.node), *screen_);
    server_.publish(facts);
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
