#include "platform/output_stall.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace ostlin {

std::optional<int> stallLimitSetting(std::string& setting) {
    const char* value = std::getenv(kStallSetting);
    setting = value != nullptr ? value : "";
    if (value == nullptr) return kDefaultStallSeconds;
    const std::string_view text = setting;
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int seconds = std::atoi(value);
    if (seconds < 1 || seconds > kMaxStallSeconds) return std::nullopt;
    return seconds;
}

// A look a second (a quarter of a shorter limit) keeps the stall's end within
// a second of the limit.
OutputStall::OutputStall(std::int64_t limitMs)
    : limitMs_(limitMs), lookEveryMs_(std::clamp<std::int64_t>(limitMs / 4, 1, 1000)) {}

void OutputStall::offered(std::size_t bytes, std::int64_t nowMs) {
    if (!pending_) {
        pending_ = true;
        progressMs_ = nowMs;
        nextLookMs_ = nowMs + lookEveryMs_;
    }
    accepted_ += static_cast<std::int64_t>(bytes);
}

// Progress is measured from one look to the next: on a line that counts its
// queue in buffers rather than bytes (a local socket) the figure can fall
// when we send, but it rises whenever the caller takes more than we added.
bool OutputStall::look(std::int64_t queued, bool held, bool windowClosed, std::int64_t nowMs) {
    const std::int64_t taken = accepted_ - queued;
    const bool progress = taken > taken_;
    const std::int64_t read = (nowMs - lastLookMs_) * kSlowestReaderBytesPerSecond / 1000;
    unread_ = std::max<std::int64_t>(0, unread_ - read) + std::max<std::int64_t>(0, taken - taken_);
    taken_ = taken;
    lastLookMs_ = nowMs;
    const bool wasPending = pending_;
    pending_ = queued > 0 || held;
    if (!pending_) return false;
    if (progress || !wasPending) {
        progressMs_ = nowMs;
        graceMs_ = std::min(limitMs_, unread_ * 1000 / kSlowestReaderBytesPerSecond);
    }
    nextLookMs_ = nowMs + lookEveryMs_;
    return nowMs - progressMs_ >= limitMs_ + (windowClosed ? graceMs_ : 0);
}

std::int64_t OutputStall::msToNextLook(std::int64_t nowMs) const {
    return pending_ ? std::max<std::int64_t>(0, nextLookMs_ - nowMs) : -1;
}

}  // namespace ostlin
