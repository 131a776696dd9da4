// The local screen writer: escape state machine -> writer operations (clear,
// scroll, cursor) -> the cells of the video memory, inside the window.
#include "term/local_writer.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "session/basic_text.h"
#include "term/serial_channel.h"

namespace ostlin {

namespace {

using Escape = LocalWriterState::Escape;

// A value being read stops taking digits once it reaches this.
constexpr int kValueLimit = 199;
constexpr int kStoredParams = 10;
// BEL: 3140 Hz for 1.25 clock ticks.
constexpr int kBellHertz = 3140;
constexpr int kBellMs = 69;

// The control bytes the writer acts on; every other byte is drawn.
namespace control {
constexpr std::uint8_t BEL = 7;
constexpr std::uint8_t BS = 8;
constexpr std::uint8_t HT = 9;
constexpr std::uint8_t LF = 10;
constexpr std::uint8_t FF = 12;
constexpr std::uint8_t CR = 13;
constexpr std::uint8_t ESC = 27;
}  // namespace control

// The final bytes of the sequences the writer knows.
namespace final_byte {
constexpr std::uint8_t CUU = 'A';  // cursor up
constexpr std::uint8_t CUD = 'B';  // cursor down
constexpr std::uint8_t CUF = 'C';  // cursor forward
constexpr std::uint8_t CUB = 'D';  // cursor back
constexpr std::uint8_t CUP = 'H';  // cursor position
constexpr std::uint8_t HVP = 'f';  // cursor position, as CUP
constexpr std::uint8_t ED = 'J';   // erase the display (the window)
constexpr std::uint8_t EL = 'K';   // erase to the end of the line
constexpr std::uint8_t SM = 'h';   // set a mode: none is kept
constexpr std::uint8_t SGR = 'm';  // select the attribute
constexpr std::uint8_t DSR = 'n';  // report the cursor
constexpr std::uint8_t SCP = 's';  // save the cursor
constexpr std::uint8_t RCP = 'u';  // restore the cursor
}  // namespace final_byte

// The ANSI colour number -> PC colour number map, as the program keeps it.
constexpr const char* kColourMapText = " 0,4,2,6,1,5,3,7";

LocalWriterState& writer(Session& s) { return s.term.writer; }

void checkInvariants([[maybe_unused]] const LocalWriterState& w) {
    assert(w.column >= w.windowLeft && w.column <= w.windowRight);
    assert(w.row >= w.windowTop && w.row <= w.windowBottom);
}

void lineFeed(Session& s) {
    LocalWriterState& w = writer(s);
    if (++w.row > w.windowBottom) {
        w.row = w.windowBottom;
        scrollWindow(s);
    }
}

void drawGlyph(Session& s, std::uint8_t byte) {
    LocalWriterState& w = writer(s);
    s.platform.video().at(w.row, w.column) = Cell{byte, w.attribute};
    if (++w.column > w.windowRight) {
        w.column = w.windowLeft;
        lineFeed(s);
    }
    placeCursor(s);
}

void ordinaryByte(Session& s, std::uint8_t byte) {
    LocalWriterState& w = writer(s);
    switch (byte) {
        case control::FF:
            w.attribute = 7;
            clearWindow(s);
            break;
        case control::ESC:
            w.escape = Escape::AfterEsc;
            break;
        case control::CR:
            w.column = w.windowLeft;
            placeCursor(s);
            break;
        case control::LF:
            lineFeed(s);
            placeCursor(s);
            break;
        case control::BS:
            if (w.column > w.windowLeft) {
                --w.column;
                placeCursor(s);
            }
            break;
        case control::HT:
            w.column = std::min(w.column / 8 * 8 + 8, w.windowRight);
            placeCursor(s);
            break;
        case control::BEL:
            s.platform.console().tone(kBellHertz, kBellMs);
            break;
        default:
            drawGlyph(s, byte);
            break;
    }
}

void startSequence(LocalWriterState& w) {
    w.escape = Escape::InSequence;
    w.params.fill(1);
    w.paramCount = 0;
    w.value = 0;
    w.digitsSeen = false;
}

void storeParam(LocalWriterState& w) {
    if (!w.digitsSeen || w.paramCount >= kStoredParams) return;
    w.params[static_cast<std::size_t>(w.paramCount++)] = w.value;
    w.value = 0;
    w.digitsSeen = false;
}

// Parameter n (from 1) of the sequence, or `absent` when none was stored there.
int param(const LocalWriterState& w, int n, int absent) {
    return n <= w.paramCount ? w.params[static_cast<std::size_t>(n - 1)] : absent;
}

// A cursor movement's parameter: 1 when absent, and a 0 counts as 1.
int moveParam(const LocalWriterState& w, int n) { return std::max(1, param(w, n, 1)); }

void cursorPosition(Session& s) {
    LocalWriterState& w = writer(s);
    w.row = std::min(moveParam(w, 1) + w.windowTop - 1, w.windowBottom);
    w.column = std::min(moveParam(w, 2) + w.windowLeft - 1, w.windowRight);
    placeCursor(s);
}

void cursorMove(Session& s, int rowStep, int columnStep) {
    LocalWriterState& w = writer(s);
    const int n = moveParam(w, 1);
    w.row = std::clamp(w.row + rowStep * n, w.windowTop, w.windowBottom);
    w.column = std::clamp(w.column + columnStep * n, w.windowLeft, w.windowRight);
    placeCursor(s);
}

void saveCursor(LocalWriterState& w) {
    w.savedColumn = w.column;
    w.savedRow = w.row;
}

void restoreCursor(Session& s) {
    LocalWriterState& w = writer(s);
    w.column = w.savedColumn;
    w.row = w.savedRow;
    placeCursor(s);
}

void eraseToRight(Session& s) {
    const LocalWriterState& w = writer(s);
    for (int column = w.column; column <= w.windowRight; ++column) {
        s.platform.video().at(w.row, column) = Cell{' ', w.attribute};
    }
}

void applyAttribute(LocalWriterState& w, int code) {
    std::uint8_t& a = w.attribute;
    if (code == 0) {
        a = 7;
    } else if (code == 1) {
        a |= 0x08;
    } else if (code == 5) {
        a |= 0x80;
    } else if (code == 7) {
        a = static_cast<std::uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    } else if (code >= 30 && code <= 37 && !w.monochrome) {
        a = static_cast<std::uint8_t>((a & 0xF8) | w.colourMap[static_cast<std::size_t>(code - 30)]);
    } else if (code >= 40 && code <= 47 && !w.monochrome) {
        a = static_cast<std::uint8_t>((a & 0x8F) | (w.colourMap[static_cast<std::size_t>(code - 40)] << 4));
    }
}

// With no parameter stored, one 0 is assumed.
void setAttributes(LocalWriterState& w) {
    for (int n = 1; n <= std::max(1, w.paramCount); ++n) applyAttribute(w, param(w, n, 0));
}

// Digits, ";" and "?" build the parameters; true when the byte was one of
// them. A value already at the limit abandons the sequence, and the digit is
// then an ordinary byte.
bool collectParameter(Session& s, std::uint8_t b) {
    LocalWriterState& w = writer(s);
    if (b >= '0' && b <= '9') {
        if (w.value < kValueLimit) {
            w.value = w.value * 10 + (b - '0');
            w.digitsSeen = true;
        } else {
            w.escape = Escape::Normal;
            ordinaryByte(s, b);
        }
        return true;
    }
    if (b == ';') storeParam(w);
    return b == ';' || b == '?';
}

// The sequence's final byte; an unknown one is drawn.
void dispatch(Session& s, std::uint8_t b) {
    LocalWriterState& w = writer(s);
    w.escape = Escape::Normal;
    storeParam(w);
    switch (b) {
        case final_byte::SM: break;
        case final_byte::CUP: cursorPosition(s); break;
        case final_byte::HVP: cursorPosition(s); break;
        case final_byte::CUU: cursorMove(s, -1, 0); break;
        case final_byte::CUD: cursorMove(s, 1, 0); break;
        case final_byte::CUF: cursorMove(s, 0, 1); break;
        case final_byte::CUB: cursorMove(s, 0, -1); break;
        case final_byte::SCP: saveCursor(w); break;
        case final_byte::RCP: restoreCursor(s); break;
        case final_byte::ED: clearWindow(s); break;
        case final_byte::EL: eraseToRight(s); break;
        case final_byte::SGR: setAttributes(w); break;
        case final_byte::DSR: reportCursor(s); break;
        default: ordinaryByte(s, b); break;
    }
}

void sequenceByte(Session& s, std::uint8_t b) {
    if (!collectParameter(s, b)) dispatch(s, b);
}

std::string twoDigits(int value) {
    std::string text = value < 10 ? "0" : "";
    text += std::to_string(value);
    return text;
}

}  // namespace

void localWrite(Session& s, std::string_view text) {
    for (char c : text) putLocalChar(s, static_cast<std::uint8_t>(c));
}

void putLocalChar(Session& s, std::uint8_t byte) {
    LocalWriterState& w = writer(s);
    switch (w.escape) {
        case Escape::InSequence:
            sequenceByte(s, byte);
            break;
        case Escape::AfterEsc:
            if (byte == '[') {
                startSequence(w);
            } else {
                w.escape = Escape::Normal;
                ordinaryByte(s, byte);
            }
            break;
        case Escape::Normal:
            ordinaryByte(s, byte);
            break;
    }
    checkInvariants(w);
}

void clearWindow(Session& s) {
    LocalWriterState& w = writer(s);
    s.platform.video().scrollUp(w.windowTop, w.windowLeft, w.windowBottom, w.windowRight, 0, w.attribute);
    w.column = w.windowLeft;
    w.row = w.windowTop;
    placeCursor(s);
}

void scrollWindow(Session& s) {
    const LocalWriterState& w = writer(s);
    s.platform.video().scrollUp(w.windowTop, w.windowLeft, w.windowBottom, w.windowRight, 1, w.attribute);
}

// The display's cursor follows the writer only while it is shown.
void placeCursor(Session& s) {
    const LocalWriterState& w = writer(s);
    HardwareCursor& cursor = s.platform.video().cursor;
    if (w.cursorVisible) {
        cursor.row = w.row;
        cursor.column = w.column;
        cursor.visible = true;
    } else {
        cursor.visible = false;
    }
}

void setWindow(Session& s, int left, int top, int right, int bottom) {
    LocalWriterState& w = writer(s);
    const VideoMemory& video = s.platform.video();
    const int columns = video.biosColumns;
    const int rows = video.biosRowsMinusOne + 1;
    if (left == kWholeScreen) {
        w.windowLeft = 1;
        w.windowTop = 1;
        w.windowRight = columns;
        w.windowBottom = rows;
    } else if (left >= 1 && top >= 1 && right >= left && bottom >= top && right <= columns && bottom <= rows) {
        w.windowLeft = left;
        w.windowTop = top;
        w.windowRight = right;
        w.windowBottom = bottom;
    }
    w.column = w.savedColumn = w.windowLeft;
    w.row = w.savedRow = w.windowTop;
    placeCursor(s);
}

void initLocalScreen(Session& s) {
    LocalWriterState& w = writer(s);
    w.attribute = 7;
    w.escape = Escape::Normal;
    w.cursorVisible = false;
    std::string_view map = kColourMapText;
    for (std::size_t i = 0, pos = 0; i < w.colourMap.size() && pos < map.size(); ++i) {
        const std::size_t comma = std::min(map.find(',', pos), map.size());
        w.colourMap[i] = static_cast<int>(numericValue(map.substr(pos, comma - pos)));
        pos = comma + 1;
    }
    detectVideo(s);
    setWindow(s, 1, 1, 80, 24);
}

void detectVideo(Session& s) {
    const VideoMemory& video = s.platform.video();
    writer(s).monochrome = (video.biosCrtPort & 0xFF) == 0xB4 || video.videoMode == 7;
}

void reportCursor(Session& s) {
    const LocalWriterState& w = writer(s);
    serialSend(s, "\x1b[" + twoDigits(w.row) + ";" + twoDigits(w.column) + "R");
}

}  // namespace ostlin
