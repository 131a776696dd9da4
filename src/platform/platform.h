// The services of the PC and its BIOS that the door relies on, as interfaces:
// clock, local console (keyboard, speaker, presenter), serial driver layer,
// random source, the one blocking wait of the program, and where the session
// tells its facts.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/node_lock.h"
#include "platform/session_facts.h"
#include "platform/video_memory.h"

namespace ostlin {

struct ClockReading {
    int year = 1996;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // The wall clock: date and time of day, which the sysop or NTP may set.
    virtual ClockReading now() = 0;
    // Real elapsed time in milliseconds from a fixed start; setting the wall
    // clock or daylight saving never moves it.
    virtual std::int64_t steadyMs() = 0;
};

// The local console: keyboard, speaker and the presenter of the video memory.
class Console {
public:
    virtual ~Console() = default;
    // One key without waiting: "" when none, one byte, or byte 0 and a scan
    // code for function and cursor keys (F1..F4 are scan codes 59..62).
    virtual std::string readKey() = 0;
    virtual bool keyWaiting() = 0;
    // A key already taken from the keyboard and not yet read: readKey()
    // returns it without looking at the keyboard again.
    virtual bool keyBuffered() const { return false; }
    // How many keys are waiting to be read.
    virtual std::size_t waitingKeys() = 0;
    virtual void tone(int hertz, int milliseconds) = 0;
    // Shows the cells that changed since the last call.
    virtual void present(const VideoMemory& video) = 0;
    // Descriptor that becomes readable when a key may be waiting, or -1.
    virtual int pollFd() const = 0;
};

// What the caller's line tells of the terminal at its far end.
struct CallerLine {
    // A telnet line the door owns (listen:, or a telnet socket handed over
    // as a descriptor): no BBS stands between to translate for the terminal.
    bool ownTelnet = false;
    // The terminal type the telnet client named, "" when none.
    std::string terminalType;
    bool operator==(const CallerLine&) const = default;
};

// The serial driver layer: the caller's line, whatever endpoint it leads to.
class SerialDriver {
public:
    virtual ~SerialDriver() = default;
    // Port 0 leaves the channel closed. With fossil, irqResult receives the
    // driver's answer: 0x1954 when the driver is present and initialised.
    // Returns false when the port could not be opened (direct mode).
    virtual bool open(int port, int& irqResult, int dataBits, int parity, std::int32_t rate,
                      int flowControl, bool fossil) = 0;
    virtual void watchCarrier(int mode) = 0;
    // Sends every byte in order; stops and raises the carrier-lost event when
    // the carrier is found gone. A driver may hold the bytes until flush().
    virtual void send(std::string_view bytes) = 0;
    // Puts everything sent so far on the line. The platform calls it before
    // every wait, so output is never later than the next key wait.
    virtual void flush() {}
    virtual bool waiting() = 0;
    // Like waiting(), but for bytes already received only: nothing is read
    // from the line, and the carrier is watched as in waiting().
    virtual bool received() { return waiting(); }
    virtual std::uint8_t read() = 0;
    virtual void setDtr(bool on) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The pending carrier-lost event.
    virtual bool carrierLost() const = 0;
    // Descriptor to wait on for received bytes or a hangup, or -1.
    virtual int pollFd() const = 0;
    // Until the driver must look at the line again even while nothing
    // arrives (a modem's DCD, output the caller has not yet taken), or -1.
    virtual std::int64_t msToNextCheck() const { return -1; }
    // A short description of the endpoint for messages ("listen:127.0.0.1:2323").
    virtual std::string describe() const = 0;
    // After open: what the line told of the caller's terminal.
    virtual CallerLine callerLine() const { return {}; }
    // After a failed open: why it failed, naming the port and its endpoint.
    virtual std::string openFailure() const { return {}; }
    // After a failed open: the port's endpoint setting could not be understood.
    virtual bool settingMalformed() const { return false; }
    // What open(port) will wait for before it returns ("" when it returns at
    // once), so the local console can say so beforehand.
    virtual std::string openNotice(int /*port*/) const { return {}; }
    // The console that an open waiting for a caller keeps attending (its
    // resizes, and whatever else its key reads look after), or nullptr.
    virtual void attendDuringOpen(Console* /*console*/) {}
};

// The random generator behind the court's dice.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseed(std::uint32_t seed) = 0;
    // A uniform number in [0, 1).
    virtual double next() = 0;
};

// What a wait found: the sources that may have input to read now.
struct InputReady {
    bool keyboard = false;  // the console's keys (the watchers' too)
    bool caller = false;    // the caller's line: bytes, a hangup or an error
};

// Everything the door needs of the machine. Files are reached through the
// DOS file layer (dos_files.h), which works on real files in both the real and
// the simulated platform.
class Platform {
public:
    virtual ~Platform() = default;
    virtual Clock& clock() = 0;
    virtual Console& console() = 0;
    virtual SerialDriver& serial() = 0;
    virtual RandomSource& random() = 0;
    VideoMemory& video() { return video_; }
    // Blocks until a local key or caller input may be waiting, the caller
    // hangs up, a stop is requested, or the timeout passes, in one wait on
    // every source; returns at once when a key or caller byte has already
    // been read. Puts pending caller output on the line and presents the
    // video memory first. Says which sources to look at.
    virtual InputReady waitForInput(std::chrono::milliseconds timeout) = 0;
    // A pause of whole seconds that a local key pressed during it ends early;
    // a key already waiting does not, and every key stays waiting.
    virtual void pause(int seconds) = 0;
    // Gives the session's facts to the receiver the program set, if any.
    void publishSession(const SessionFacts& facts) {
        if (factsReceiver_ != nullptr) factsReceiver_->receive(facts);
    }
    // The receiver must outlive the platform's last publishSession.
    void setFactsReceiver(SessionFactsReceiver* receiver) { factsReceiver_ = receiver; }
    // The line's owner has asked the session to end (a hangup or stop
    // signal): the session ends as if the carrier were lost.
    virtual bool stopRequested() = 0;
    // Takes the session's node lock on the lock file at posixPath (see
    // NodeLock::take for the result) and keeps it for the platform's life.
    // The platform outlives the console it holds, so a node's console socket
    // is gone before another session can take the node.
    int lockNode(const std::string& posixPath) {
        // An earlier session's lock goes first: closing its descriptor after
        // the new one is taken would drop the new lock too.
        nodeLock_ = NodeLock();
        return nodeLock_.take(posixPath);
    }

private:
    VideoMemory video_;
    NodeLock nodeLock_;
    SessionFactsReceiver* factsReceiver_ = nullptr;
};

}  // namespace ostlin
