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

constexpr int kBytesPerRow = 160;
// A value being read stops taking digits once it reaches this.
constexpr int kValueLimit = 199;
constexpr int kStoredParams = 10;
// BEL: 3140 Hz for 1.25 clock ticks.
constexpr int kBellHertz = 3140;
constexpr int kBellMs = 69;

// The ANSI colour number -> PC colour number map, as the program keeps it.
constexpr const char* kColourMapText = " 0,4,2,6,1,5,3,7";

LocalWriterState& writer(Session& s) { return s.term.writer; }

void checkInvariants([[maybe_unused]] const LocalWriterState& w) {
    assert(w.column >= w.windowLeft && w.column <= w.windowRight);
    assert(w.row >= w.windowTop && w.row <= w.windowBottom);
}

// The display's cursor follows the writer only while it is shown.
void updateDisplayCursor(Session& s) {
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
    w.cellOffset += 2;
    if (++w.column > w.windowRight) {
        w.column = w.windowLeft;
        lineFeed(s);
        placeCursor(s);
    } else {
        updateDisplayCursor(s);
    }
}

void ordinaryByte(Session& s, std::uint8_t byte) {
    LocalWriterState& w = writer(s);
    switch (byte) {
        case 12:
            w.attribute = 7;
            clearWindow(s);
            break;
        case 27:
            w.escape = Escape::AfterEsc;
            break;
        case 13:
            w.column = w.windowLeft;
            placeCursor(s);
            break;
        case 10:
            lineFeed(s);
            placeCursor(s);
            break;
        case 8:
            if (w.column > w.windowLeft) {
                --w.column;
                placeCursor(s);
            }
            break;
        case 9:
            w.column = std::min(w.column / 8 * 8 + 8, w.windowRight);
            placeCursor(s);
            break;
        case 7:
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

// Parameter n (1-based) of a cursor movement: 1 when absent, and 0 counts as 1.
int moveParam(const LocalWriterState& w, int n) {
    return std::max(1, w.params[static_cast<std::size_t>(n - 1)]);
}

void cursorPosition(Session& s) {
    LocalWriterState& w = writer(s);
    storeParam(w);
    w.row = std::min(moveParam(w, 1) + w.windowTop - 1, w.windowBottom);
    w.column = std::min(moveParam(w, 2) + w.windowLeft - 1, w.windowRight);
    placeCursor(s);
}

void cursorMove(Session& s, int rowStep, int columnStep) {
    LocalWriterState& w = writer(s);
    storeParam(w);
    const int n = moveParam(w, 1);
    w.row = std::clamp(w.row + rowStep * n, w.windowTop, w.windowBottom);
    w.column = std::clamp(w.column + columnStep * n, w.windowLeft, w.windowRight);
    placeCursor(s);
}

void eraseToRight(Session& s) {
    const LocalWriterState& w = writer(s);
    for (int column = w.column; column <= w.windowRight; ++column) {
        s.platform.video().at(w.row, column) = Cell{' ', w.attribute};
    }
}

void applyAttribute(LocalWriterState& w, int param) {
    std::uint8_t& a = w.attribute;
    if (param == 0) {
        a = 7;
    } else if (param == 1) {
        a |= 0x08;
    } else if (param == 5) {
        a |= 0x80;
    } else if (param == 7) {
        a = static_cast<std::uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a >> 4) & 0x07));
    } else if (param >= 30 && param <= 37 && !w.monochrome) {
        a = static_cast<std::uint8_t>((a & 0xF8) | w.colourMap[static_cast<std::size_t>(param - 30)]);
    } else if (param >= 40 && param <= 47 && !w.monochrome) {
        a = static_cast<std::uint8_t>((a & 0x8F) | (w.colourMap[static_cast<std::size_t>(param - 40)] << 4));
    }
}

void setAttributes(LocalWriterState& w) {
    storeParam(w);
    if (w.paramCount == 0) {
        applyAttribute(w, 0);
        return;
    }
    for (int i = 0; i < w.paramCount; ++i) applyAttribute(w, w.params[static_cast<std::size_t>(i)]);
}

void sequenceByte(Session& s, std::uint8_t b) {
    LocalWriterState& w = writer(s);
    if (b >= '0' && b <= '9') {
        if (w.value < kValueLimit) {
            w.value = w.value * 10 + (b - '0');
            w.digitsSeen = true;
        } else {
            w.escape = Escape::Normal;
            ordinaryByte(s, b);
        }
        return;
    }
    if (b == ';') {
        storeParam(w);
        return;
    }
    if (b == '?') return;
    w.escape = Escape::Normal;
    switch (b) {
        case 'h':
            break;
        case 'H':
        case 'f':
            cursorPosition(s);
            break;
        case 'A':
            cursorMove(s, -1, 0);
            break;
        case 'B':
            cursorMove(s, 1, 0);
            break;
        case 'C':
            cursorMove(s, 0, 1);
            break;
        case 'D':
            cursorMove(s, 0, -1);
            break;
        case 's':
            w.savedColumn = w.column;
            w.savedRow = w.row;
            break;
        case 'u':
            w.column = w.savedColumn;
            w.row = w.savedRow;
            placeCursor(s);
            break;
        case 'J':
            clearWindow(s);
            break;
        case 'K':
            eraseToRight(s);
            break;
        case 'm':
            setAttributes(w);
            break;
        case 'n':
            reportCursor(s);
            break;
        default:
            ordinaryByte(s, b);
            break;
    }
}

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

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

void placeCursor(Session& s) {
    LocalWriterState& w = writer(s);
    w.cellOffset = w.pageStart + (w.row - 1) * kBytesPerRow + (w.column - 1) * 2;
    updateDisplayCursor(s);
}

void setWindow(Session& s, int page, int left, int top, int right, int bottom) {
    LocalWriterState& w = writer(s);
    const VideoMemory& video = s.platform.video();
    w.pageStart = page == kShownPage ? video.biosPageStart : page * video.biosPageSize;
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
    w.crtPort = s.ctx.fixedCrtPort == 1 ? 0x3D4 : s.platform.video().biosCrtPort;
    setWindow(s, kShownPage, 1, 1, 80, 24);
}

int detectVideo(Session& s) {
    LocalWriterState& w = writer(s);
    const VideoMemory& video = s.platform.video();
    w.monochrome = (video.biosCrtPort & 0xFF) == 0xB4 || video.videoMode == 7;
    w.segment = w.monochrome ? 0xB000 : 0xB800;
    return w.segment;
}

void reportCursor(Session& s) {
    const LocalWriterState& w = writer(s);
    serialSend(s, "\x1b[" + twoDigits(w.row) + ";" + twoDigits(w.column) + "R");
}

}  // namespace ostlin
