// The simulated platform for tests: scripted local keys and caller bytes that
// arrive while the program waits, a virtual clock that moves only while the
// program waits, captured caller output, tones and open video memory.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ostlin {

class VirtualClock : public Clock {
public:
    explicit VirtualClock(ClockReading start = {});
    ClockReading now() override;
    std::int64_t steadyMs() override { return steadyMs_; }
    // Sets the wall clock, as the sysop, NTP or daylight saving would; real
    // elapsed time does not move.
    void set(const ClockReading& reading);
    // Real time passes: both clocks move on.
    void advance(std::int64_t milliseconds);
    // Real time passes until the wall clock reads `reading` (not earlier).
    void advanceTo(const ClockReading& reading);
    std::int64_t elapsedMs() const { return steadyMs_; }

private:
    std::int64_t baseDays_ = 0;   // days since the civil epoch of the start date
    std::int64_t nowMs_ = 0;      // milliseconds since midnight of the start date
    std::int64_t steadyMs_ = 0;   // real time passed since the clock was made
};

class SimConsole : public Console {
public:
    std::string readKey() override;
    bool keyWaiting() override { return !keys.empty(); }
    // Every scripted key arrives already taken from the keyboard.
    bool keyBuffered() const override { return !keys.empty(); }
    std::size_t waitingKeys() override { return keys.size(); }
    void tone(int hertz, int milliseconds) override { tones.push_back({hertz, milliseconds}); }
    void present(const VideoMemory& video) override {
        ++presents;
        presentedStatus.push_back(video.rowText(25));
    }
    int pollFd() const override { return -1; }

    struct Tone {
        int hertz;
        int milliseconds;
        bool operator==(const Tone&) const = default;
    };
    std::deque<std::string> keys;  // each entry one key: one byte, or "\0" + scan
    std::vector<Tone> tones;
    int presents = 0;
    std::vector<std::string> presentedStatus;  // row 25 at each present, in order
};

class SimSerial : public SerialDriver {
public:
    bool open(int port, int& irqResult, int dataBits, int parity, std::int32_t rate, int flowControl,
              bool fossil) override;
    void watchCarrier(int mode) override { watchMode = mode; }
    void send(std::string_view bytes) override;
    void flush() override;
    bool waiting() override;
    std::uint8_t read() override;
    void setDtr(bool on) override;
    void close() override { open_ = false; ++closes; }
    bool isOpen() const override { return open_; }
    bool carrierLost() const override { return carrierLost_; }
    int pollFd() const override { return -1; }
    std::string describe() const override { return "simulated"; }
    CallerLine callerLine() const override { return line; }
    std::string openFailure() const override { return failureText; }
    bool settingMalformed() const override { return malformedSetting; }
    std::string openNotice(int) const override { return noticeText; }

    void dropCarrier() { carrierPresent = false; }

    // Settings a test may change before the session opens the port.
    bool openSucceeds = true;
    int fossilAnswer = 0x1954;
    std::string failureText;     // what openFailure() reports
    bool malformedSetting = false;
    std::string noticeText;      // what openNotice() reports
    CallerLine line;             // what callerLine() reports
    // When set, the carrier drops once this many bytes have been sent.
    std::int64_t dropAfterSentBytes = -1;
    // A caller who stops reading: the next flush takes this long on the
    // clock, and with stallEndsInHangUp the caller hangs up meanwhile.
    std::int64_t nextFlushStallMs = 0;
    bool stallEndsInHangUp = false;
    VirtualClock* clock = nullptr;

    // What happened, for inspection.
    std::string sent;
    std::deque<std::uint8_t> received;
    bool carrierPresent = true;
    bool dtr = true;
    int watchMode = 0;
    int closes = 0;
    struct OpenCall {
        int port;
        int irq;
        int dataBits;
        int parity;
        std::int32_t rate;
        int flowControl;
        bool fossil;
    };
    std::vector<OpenCall> opens;

private:
    void noticeCarrier();
    bool open_ = false;
    bool carrierLost_ = false;
};

class SimRandom : public RandomSource {
public:
    void reseed(std::uint32_t seed) override;
    // The scripted draws first, in order; then a fixed generator.
    double next() override;
    std::deque<double> draws;
    std::vector<std::uint32_t> seeds;

private:
    std::uint64_t state_ = 1;
};

class SimPlatform : public Platform {
public:
    SimPlatform() { serial_.clock = &clock_; }
    explicit SimPlatform(ClockReading start) : clock_(start) { serial_.clock = &clock_; }
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    Clock& clock() override { return clock_; }
    Console& console() override { return console_; }
    SerialDriver& serial() override { return serial_; }
    RandomSource& random() override { return random_; }
    InputReady waitForInput(std::chrono::milliseconds timeout) override;
    void pause(int seconds) override;
    bool stopRequested() override { return stop; }

    // Set by a test: a stop signal has arrived.
    bool stop = false;

    // Script: each event arrives `delayMs` after the previous one arrived (the
    // first after the program's first wait began), but only while the program
    // waits.
    void localKey(std::string key, std::int64_t delayMs = 0);
    void localKeys(std::string_view keys, std::int64_t delayMs = 0);  // one event per byte
    void functionKey(int scanCode, std::int64_t delayMs = 0);
    void callerBytes(std::string bytes, std::int64_t delayMs = 0);
    void hangUp(std::int64_t delayMs = 0);
    bool scriptDone() const { return events_.empty(); }

    VirtualClock& virtualClock() { return clock_; }
    SimConsole& simConsole() { return console_; }
    SimSerial& simSerial() { return serial_; }
    SimRandom& simRandom() { return random_; }
    int waits = 0;

private:
    enum class EventKind { LocalKey, CallerBytes, HangUp };
    struct Event {
        EventKind kind;
        std::string bytes;
        std::int64_t delayMs;
    };
    // Delivers the next event if it is due by `deadlineMs`; returns its kind.
    bool deliverNextBy(std::int64_t deadlineMs, EventKind& kind);
    std::int64_t nextDueMs() const;
    // The script's delays count from the clock at the first wait.
    void anchorScript();

    VirtualClock clock_;
    SimConsole console_;
    SimSerial serial_;
    SimRandom random_;
    std::deque<Event> events_;
    std::int64_t lastEventMs_ = 0;
    bool scriptAnchored_ = false;
};

}  // namespace ostlin
