// Whether the caller still takes our output. What the line has accepted from
// us, less what it still holds unsent, is what the caller has taken: a stall
// is the limit passing while output is pending and that figure stands still.
// A caller who takes a single byte in that time is alive, however slow.
//
// On TCP "taken" means taken by the caller's system, which holds it until
// the caller reads it. Once its receive window is closed it shows nothing
// more until it frees a whole receive buffer, and a slow reader may need
// longer than the limit for that. So a closed window gets, on top of the
// limit, the time a 300-baud reader needs for what the caller's system may
// still hold unread, at most one more limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ostlin {

// The setting that names the stall limit.
inline constexpr const char* kStallSetting = "OSTLIN_STALL_SECONDS";
constexpr int kDefaultStallSeconds = 120;
constexpr int kMaxStallSeconds = 86'400;
// The slowest reader the grace of a closed window is measured for: 300 baud.
constexpr std::int64_t kSlowestReaderBytesPerSecond = 30;

// The stall limit of OSTLIN_STALL_SECONDS in seconds (the default when
// unset); nothing when the setting is not a whole number from 1 to
// kMaxStallSeconds. `setting` receives the setting's text.
std::optional<int> stallLimitSetting(std::string& setting);

class OutputStall {
public:
    explicit OutputStall(std::int64_t limitMs = kDefaultStallSeconds * 1000LL);

    // Output was offered to the line, which accepted `bytes` of it (perhaps
    // none): from now on output is pending until a look finds none.
    void offered(std::size_t bytes, std::int64_t nowMs);
    // A look at the line: `queued` bytes it accepted but the caller has not
    // taken yet, `held` whether we still hold output it did not accept,
    // `windowClosed` whether the caller's system holds all it can take (a
    // TCP receive window closed). True when the caller has taken nothing for
    // the limit (and, with the window closed, the grace).
    bool look(std::int64_t queued, bool held, bool windowClosed, std::int64_t nowMs);
    bool lookDue(std::int64_t nowMs) const { return pending_ && nowMs >= nextLookMs_; }
    // Until the next look is due; -1 while no output is pending.
    std::int64_t msToNextLook(std::int64_t nowMs) const;

private:
    std::int64_t limitMs_;
    std::int64_t lookEveryMs_;
    std::int64_t accepted_ = 0;  // every byte the line accepted
    std::int64_t taken_ = 0;     // accepted less queued, at the last look
    bool pending_ = false;
    std::int64_t progressMs_ = 0;  // when the caller was last seen taking output
    std::int64_t nextLookMs_ = 0;
    std::int64_t lastLookMs_ = 0;
    std::int64_t unread_ = 0;   // taken that a 300-baud reader may not have read yet
    std::int64_t graceMs_ = 0;  // its reading time at the last progress, capped at the limit
};

}  // namespace ostlin
