// Key and line input: the one waiting point of the program, running the
// session guards and the operator's F1-F4 on every pass, and sleeping in the
// platform's wait between passes.
#include "door/key_input.h"

#include <algorithm>
#include <chrono>

#include "door/session_exit.h"
#include "door/session_guards.h"
#include "door/session_notice.h"
#include "term/colour_text.h"
#include "term/caller_keys.h"
#include "term/local_writer.h"
#include "term/screen_control.h"
#include "term/serial_channel.h"
#include "term/terminal_profiles.h"

namespace ostlin {

namespace {

constexpr int kMaxMinutes = 999;
constexpr int kOperatorStep = 5;
// The idle limit: this many clock-minute changes during one key wait.
constexpr int kIdleMinutes = 3;
constexpr int kMinMinutes = 3;
// A remote caller's line never grows past this.
constexpr std::size_t kMaxLineLength = 255;

constexpr char kF1 = 59;
constexpr char kF2 = 60;
constexpr char kF3 = 61;
constexpr char kF4 = 62;
constexpr char kBackspace = 8;

// Until the minutes left can next change; the platform wakes earlier for
// input, a hangup or a stop signal.
std::chrono::milliseconds timeToNextPass(Session& s) {
    return std::chrono::milliseconds(std::max<std::int64_t>(msToNextMinute(s), 1));
}

// One key from the local keyboard or, failing that, one byte from the
// caller. Only the sources the last wait found ready are read; of the others
// only what was already taken from them counts. The byte the caller's
// terminal sends for its Backspace key is the backspace key.
std::string takeKey(Session& s, InputReady ready) {
    Console& console = s.platform.console();
    std::string key = ready.keyboard || console.keyBuffered() ? console.readKey() : std::string();
    if (key.empty() && (ready.caller ? callerKeyWaiting(s) : callerKeyReceived(s))) {
        const std::uint8_t byte = readCallerKey(s);
        key = std::string(1, byte == callerProfile(s).backspaceKey ? kBackspace : static_cast<char>(byte));
    }
    return key;
}

// The operator changes the minutes left; the idle reference moves with them,
// so the change never counts as idle time.
void adjustMinutes(Session& s, int newMinutes, int& idleReference) {
    idleReference += newMinutes - s.ctx.minutesLeft;
    s.ctx.minutesLeft = static_cast<std::int16_t>(newMinutes);
}

[[noreturn]] void returnToHost(Session& s) {
    clearScreen(s);
    printText(s, {15, 0, 0}, "The SysOp is Returning you to LORD!!", LineEnd::Yes);
    s.platform.pause(2);
    s.outcome.ending = SessionEnding::SysopReturn;
    throw SessionExit{SaveCode::WriteBack, {}};
}

// An operator's function key; every other key is ignored.
void operatorKey(Session& s, char last, int& idleReference) {
    const int minutes = s.ctx.minutesLeft;
    switch (last) {
        case kF1:
            // Adding time never lowers a count that is already past the cap.
            adjustMinutes(s, std::max(minutes, std::min(minutes + kOperatorStep, kMaxMinutes)), idleReference);
            break;
        case kF2:
            adjustMinutes(s, std::max(minutes - kOperatorStep, 1), idleReference);
            break;
        case kF3:
            returnToHost(s);
        case kF4:
            serialSetDtr(s, false);
            s.outcome.ending = SessionEnding::SysopHangUp;
            throw SessionExit{SaveCode::WriteBack, {}};
        default:
            break;
    }
}

// The polling passes of a key wait, until a key is accepted. A lost carrier
// is acted on before the guards, so a caller who hung up is never timed out.
// The first pass takes what has already been read; anything that arrives
// ends the platform's one wait at once and is read in the pass after it.
void waitForKey(Session& s, std::string& key, int idleReference) {
    InputReady ready;
    for (;;) {
        checkLine(s);
        drawStatusLine(s);
        updateMinutesLeft(s);
        announceMinutesLeft(s);
        if (s.ctx.minutesLeft < kMinMinutes) guardExit(s, GuardReason::TimeExpired);
        if (s.ctx.minutesLeft <= idleReference - kIdleMinutes) guardExit(s, GuardReason::KeyboardTimeOut);
        key = takeKey(s, ready);
        ready = {};
        if (key.empty()) {
            // Row 25 shows the minutes just counted before the door sleeps
            // until the next change, as the next pass would have drawn them.
            drawStatusLine(s);
            ready = s.platform.waitForInput(timeToNextPass(s));
            continue;
        }
        const auto first = static_cast<unsigned char>(key[0]);
        if (key.size() == 1 && first >= ' ' && first <= 'z') return;
        if (key == "\r") {
            key.clear();
            return;
        }
        if (key == "\b") return;
        operatorKey(s, key.back(), idleReference);
    }
}

// A key wait: the current colour sent again with blink off, the display
// cursor placed, all output put on the line, type-ahead thrown away when
// asked, then the passes. The idle time starts once the caller has all the
// output: time spent waiting for a slow reader is not the caller's idleness.
void readKey(Session& s, std::string& key, bool flushTypeAhead) {
    const Colour current = s.term.current;
    setColour(s, current.foreground, current.background, 0);
    placeCursor(s);
    updateMinutesLeft(s);
    serialFlush(s);
    if (flushTypeAhead) {
        if (s.platform.console().keyWaiting()) s.platform.console().readKey();
        std::string discarded;
        drainRemote(s, discarded);
    }
    key.clear();
    checkLine(s);
    updateMinutesLeft(s);
    waitForKey(s, key, s.ctx.minutesLeft);
}

}  // namespace

void getKey(Session& s, std::string& key) { readKey(s, key, true); }

void getLine(Session& s, std::string_view prompt, std::string& result) {
    result.clear();
    std::string discarded;
    drainRemote(s, discarded);
    s.term.writer.cursorVisible = true;
    if (s.platform.console().keyWaiting()) s.platform.console().readKey();
    const Colour current = s.term.current;
    printText(s, current, prompt, LineEnd::No);
    // Type-ahead was thrown away once above; every key typed from here on
    // belongs to the line.
    for (;;) {
        readKey(s, s.term.key, false);
        const std::string& key = s.term.key;
        if (key.empty()) break;
        if (key == "\b") {
            if (!result.empty()) {
                result.pop_back();
                writeBoth(s, "\b \b");
            }
        } else if (result.size() < kMaxLineLength) {
            writeBoth(s, key);
            result += key;
        }
    }
    writeBoth(s, s.ctx.crlf);
    s.term.writer.cursorVisible = false;
}

void drainRemote(Session& s, std::string& text) {
    text.clear();
    while (callerKeyWaiting(s)) text += static_cast<char>(readCallerKey(s));
}

}  // namespace ostlin
