// Taking cursor-position reports, and cursor keys where the profile ignores
// them, out of the caller's input.
#include "term/caller_keys.h"

#include <algorithm>

#include "term/serial_channel.h"

namespace ostlin {

namespace {

constexpr char kEsc = '\x1b';
// A report's numbers and a key's parameters are a few digits; a longer run
// is neither, and its bytes are keys as they always were.
constexpr std::size_t kMaxHeldLength = 32;
constexpr int kMaxColumn = 9999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `held` is a report's beginning: ESC [, digits, at most one ';'.
// A cursor key's parameters can hold other bytes.
bool beginsReport(const std::string& held) {
    return held[1] == '[' && held.find_first_not_of("0123456789;", 2) == std::string::npos &&
           std::count(held.begin(), held.end(), ';') <= 1;
}

// Whether `c` continues the report begun in `held`.
bool continuesReport(const std::string& held, char c) {
    if (held.size() == 1) return c == '[';
    if (!beginsReport(held)) return false;
    const std::size_t semicolon = held.find(';');
    if (semicolon == std::string::npos) return isDigit(c) || (c == ';' && held.size() > 2);
    return isDigit(c) || (c == 'R' && held.size() > semicolon + 1);
}

int columnOf(const std::string& report) {
    int column = 0;
    for (std::size_t i = report.find(';') + 1; i < report.size(); ++i) {
        column = std::min(column * 10 + (report[i] - '0'), kMaxColumn);
    }
    return column;
}

// What `c` does to the cursor key's sequence begun in `held`: ESC, then
// [ or O, then parameter and intermediate bytes, then the final byte.
enum class KeyStep { Continues, Ends, NoKey };

KeyStep cursorKeyStep(const std::string& held, char c) {
    const auto b = static_cast<unsigned char>(c);
    if (held.size() == 1) return c == '[' || c == 'O' ? KeyStep::Continues : KeyStep::NoKey;
    if (b >= 0x20 && b <= 0x3f) return KeyStep::Continues;
    if (b >= 0x40 && b <= 0x7e) return KeyStep::Ends;
    return KeyStep::NoKey;
}

// Takes `c` into the held report or key; false when it continues neither.
bool holds(CallerKeyScan& scan, CursorKeys cursorKeys, char c) {
    if (scan.held.size() >= kMaxHeldLength) return false;
    if (continuesReport(scan.held, c)) {
        if (c == 'R') {
            scan.lastColumn = columnOf(scan.held);
            ++scan.reports;
            scan.held.clear();
        } else {
            scan.held += c;
        }
        return true;
    }
    if (cursorKeys != CursorKeys::Ignored) return false;
    switch (cursorKeyStep(scan.held, c)) {
        case KeyStep::Continues: scan.held += c; return true;
        case KeyStep::Ends: scan.held.clear(); return true;
        case KeyStep::NoKey: return false;
    }
    return false;
}

}  // namespace

void scanCallerByte(CallerKeyScan& scan, CursorKeys cursorKeys, std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    if (scan.held.empty()) {
        if (c == kEsc) {
            scan.held = c;
        } else {
            scan.keys += c;
        }
        return;
    }
    if (holds(scan, cursorKeys, c)) return;
    scan.keys += scan.held;
    scan.held.clear();
    scanCallerByte(scan, cursorKeys, byte);  // an ESC here may begin the next report
}

void endOfReceived(CallerKeyScan& scan, CursorKeys cursorKeys) {
    if (cursorKeys == CursorKeys::Ignored && scan.held.size() == 1) {
        scan.keys += scan.held;
        scan.held.clear();
    }
}

namespace {

// Scans the caller's bytes while `more` finds one and no key has come.
bool scanForKey(Session& s, bool (*more)(Session&)) {
    CallerKeyScan& scan = s.term.callerInput;
    const CursorKeys cursorKeys = callerProfile(s).cursorKeys;
    while (scan.keys.empty() && more(s)) scanCallerByte(scan, cursorKeys, serialRead(s));
    return !scan.keys.empty();
}

}  // namespace

bool callerKeyWaiting(Session& s) {
    if (scanForKey(s, serialWaiting)) return true;
    // The line has nothing more for now, so a lone ESC held came alone.
    endOfReceived(s.term.callerInput, callerProfile(s).cursorKeys);
    return !s.term.callerInput.keys.empty();
}

bool callerKeyReceived(Session& s) { return scanForKey(s, serialReceived); }

std::uint8_t readCallerKey(Session& s) {
    std::string& keys = s.term.callerInput.keys;
    if (keys.empty()) return 0;
    const auto key = static_cast<std::uint8_t>(keys.front());
    keys.erase(0, 1);
    return key;
}

}  // namespace ostlin
