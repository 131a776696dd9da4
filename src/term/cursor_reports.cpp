// Taking cursor-position reports out of the caller's input.
#include "term/cursor_reports.h"

#include <algorithm>

#include "term/serial_channel.h"

namespace ostlin {

namespace {

constexpr char kEsc = '\x1b';
// A report's numbers are a few digits; a longer run is no report, and its
// bytes are keys as they always were.
constexpr std::size_t kMaxReportLength = 32;
constexpr int kMaxColumn = 9999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `c` continues the report begun in `held`.
bool continuesReport(const std::string& held, char c) {
    if (held.size() == 1) return c == '[';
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

}  // namespace

void scanCallerByte(CursorReportScan& scan, std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    if (scan.held.empty()) {
        if (c == kEsc) {
            scan.held = c;
        } else {
            scan.keys += c;
        }
        return;
    }
    if (!continuesReport(scan.held, c) || scan.held.size() >= kMaxReportLength) {
        scan.keys += scan.held;
        scan.held.clear();
        scanCallerByte(scan, byte);  // an ESC here may begin the next report
        return;
    }
    if (c != 'R') {
        scan.held += c;
        return;
    }
    scan.lastColumn = columnOf(scan.held);
    ++scan.reports;
    scan.held.clear();
}

namespace {

// Scans the caller's bytes while `more` finds one and no key has come.
bool scanForKey(Session& s, bool (*more)(Session&)) {
    CursorReportScan& scan = s.term.callerInput;
    while (scan.keys.empty() && more(s)) scanCallerByte(scan, serialRead(s));
    return !scan.keys.empty();
}

}  // namespace

bool callerKeyWaiting(Session& s) { return scanForKey(s, serialWaiting); }

bool callerKeyReceived(Session& s) { return scanForKey(s, serialReceived); }

std::uint8_t readCallerKey(Session& s) {
    std::string& keys = s.term.callerInput.keys;
    if (keys.empty()) return 0;
    const auto key = static_cast<std::uint8_t>(keys.front());
    keys.erase(0, 1);
    return key;
}

}  // namespace ostlin
