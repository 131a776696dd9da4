#include "support/simulated_platform.h"

#include <algorithm>
#include <chrono>

namespace ostlin {

namespace {
constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;
}

VirtualClock::VirtualClock(ClockReading start) { set(start); }

void VirtualClock::set(const ClockReading& r) {
    using namespace std::chrono;
    const sys_days days{year{r.year} / month{static_cast<unsigned>(r.month)} / day{static_cast<unsigned>(r.day)}};
    baseDays_ = days.time_since_epoch().count();
    nowMs_ = ((r.hour * 60LL + r.minute) * 60 + r.second) * 1000 + r.millisecond;
}

void VirtualClock::advance(std::int64_t milliseconds) {
    const std::int64_t step = std::max<std::int64_t>(0, milliseconds);
    nowMs_ += step;
    steadyMs_ += step;
}

void VirtualClock::advanceTo(const ClockReading& reading) {
    using namespace std::chrono;
    const sys_days days{year{reading.year} / month{static_cast<unsigned>(reading.month)} /
                        day{static_cast<unsigned>(reading.day)}};
    const std::int64_t target = (days.time_since_epoch().count() - baseDays_) * kMsPerDay +
                                ((reading.hour * 60LL + reading.minute) * 60 + reading.second) * 1000 +
                                reading.millisecond;
    advance(target - nowMs_);
}

ClockReading VirtualClock::now() {
    using namespace std::chrono;
    const std::int64_t dayOffset = nowMs_ / kMsPerDay;
    const std::int64_t ms = nowMs_ % kMsPerDay;
    const year_month_day ymd{sys_days{days{baseDays_ + dayOffset}}};
    ClockReading r;
    r.year = static_cast<int>(ymd.year());
    r.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    r.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    r.hour = static_cast<int>(ms / 3'600'000);
    r.minute = static_cast<int>(ms / 60'000 % 60);
    r.second = static_cast<int>(ms / 1000 % 60);
    r.millisecond = static_cast<int>(ms % 1000);
    return r;
}

std::string SimConsole::readKey() {
    if (keys.empty()) return {};
    std::string key = keys.front();
    keys.pop_front();
    return key;
}

bool SimSerial::open(int port, int& irqResult, int dataBits, int parity, std::int32_t rate, int flowControl,
                     bool fossil) {
    opens.push_back({port, irqResult, dataBits, parity, rate, flowControl, fossil});
    if (port == 0) return true;
    if (fossil) {
        const bool rateOk = rate == 0 || rate == 300 || rate == 1200 || rate == 2400 || rate == 4800 ||
                            rate == 9600 || rate == 19200 || rate == 38400;
        irqResult = openSucceeds && rateOk ? fossilAnswer : 0;
        open_ = irqResult == 0x1954;
        return open_;
    }
    open_ = openSucceeds;
    return open_;
}

void SimSerial::noticeCarrier() {
    if (watchMode == 2 && !carrierPresent) carrierLost_ = true;
}

void SimSerial::send(std::string_view bytes) {
    if (!open_ || carrierLost_) return;
    for (char c : bytes) {
        noticeCarrier();
        if (carrierLost_) return;
        sent += c;
        if (dropAfterSentBytes >= 0 && static_cast<std::int64_t>(sent.size()) >= dropAfterSentBytes) {
            carrierPresent = false;
        }
    }
    noticeCarrier();
}

void SimSerial::flush() {
    if (nextFlushStallMs > 0 && clock != nullptr) clock->advance(nextFlushStallMs);
    nextFlushStallMs = 0;
    if (stallEndsInHangUp) carrierPresent = false;
    stallEndsInHangUp = false;
    noticeCarrier();
}

bool SimSerial::waiting() {
    if (!open_) return false;
    noticeCarrier();
    if (carrierLost_) return false;
    return !received.empty();
}

std::uint8_t SimSerial::read() {
    if (!open_ || received.empty()) return 0;
    const std::uint8_t b = received.front();
    received.pop_front();
    return b;
}

void SimSerial::setDtr(bool on) {
    if (!open_) return;
    dtr = on;
}

void SimRandom::reseed(std::uint32_t seed) {
    seeds.push_back(seed);
    state_ = seed + 1;
}

double SimRandom::next() {
    if (!draws.empty()) {
        const double d = draws.front();
        draws.pop_front();
        return d;
    }
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53);
}

void SimPlatform::localKey(std::string key, std::int64_t delayMs) {
    events_.push_back({EventKind::LocalKey, std::move(key), delayMs});
}

void SimPlatform::localKeys(std::string_view keys, std::int64_t delayMs) {
    for (char c : keys) localKey(std::string(1, c), delayMs);
}

void SimPlatform::functionKey(int scanCode, std::int64_t delayMs) {
    localKey(std::string{'\0', static_cast<char>(scanCode)}, delayMs);
}

void SimPlatform::callerBytes(std::string bytes, std::int64_t delayMs) {
    events_.push_back({EventKind::CallerBytes, std::move(bytes), delayMs});
}

void SimPlatform::hangUp(std::int64_t delayMs) { events_.push_back({EventKind::HangUp, {}, delayMs}); }

std::int64_t SimPlatform::nextDueMs() const { return lastEventMs_ + events_.front().delayMs; }

bool SimPlatform::deliverNextBy(std::int64_t deadlineMs, EventKind& kind) {
    if (events_.empty() || nextDueMs() > deadlineMs) return false;
    const std::int64_t due = nextDueMs();
    if (due > clock_.elapsedMs()) clock_.advance(due - clock_.elapsedMs());
    lastEventMs_ = clock_.elapsedMs();
    Event event = std::move(events_.front());
    events_.pop_front();
    kind = event.kind;
    switch (event.kind) {
        case EventKind::LocalKey:
            console_.keys.push_back(std::move(event.bytes));
            break;
        case EventKind::CallerBytes:
            for (char c : event.bytes) serial_.received.push_back(static_cast<std::uint8_t>(c));
            break;
        case EventKind::HangUp:
            serial_.dropCarrier();
            break;
    }
    return true;
}

void SimPlatform::anchorScript() {
    if (scriptAnchored_) return;
    scriptAnchored_ = true;
    lastEventMs_ = clock_.elapsedMs();
}

InputReady SimPlatform::waitForInput(std::chrono::milliseconds timeout) {
    ++waits;
    anchorScript();
    console_.present(video());
    const auto ready = [&] { return InputReady{console_.keyBuffered(), !serial_.received.empty()}; };
    if (stop || ready().keyboard || ready().caller) return ready();
    const std::int64_t deadline = clock_.elapsedMs() + std::max<std::int64_t>(0, timeout.count());
    EventKind kind{};
    if (!deliverNextBy(deadline, kind)) clock_.advance(deadline - clock_.elapsedMs());
    return ready();
}

void SimPlatform::pause(int seconds) {
    ++waits;
    anchorScript();
    console_.present(video());
    const std::int64_t deadline = clock_.elapsedMs() + std::max(0, seconds) * 1000LL;
    const std::size_t keysBefore = console_.waitingKeys();
    while (!stop && console_.waitingKeys() <= keysBefore) {
        EventKind kind{};
        if (!deliverNextBy(deadline, kind)) {
            clock_.advance(deadline - clock_.elapsedMs());
            return;
        }
    }
}

}  // namespace ostlin
