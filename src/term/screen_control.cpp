// Screen control on both screens: clearing and cursor moves.
#include "term/screen_control.h"

#include <algorithm>
#include <string>

#include "term/local_writer.h"
#include "term/serial_channel.h"

namespace ostlin {

void clearScreen(Session& s) {
    clearWindow(s);
    serialSend(s, s.ctx.ansi ? "\x1b[2J" : "\f");
    s.term.writer.row = 1;
    s.term.writer.column = 1;
}

void moveCursor(Session& s, int row, int column) {
    LocalWriterState& w = s.term.writer;
    w.row = std::clamp(row, w.windowTop, w.windowBottom);
    w.column = std::clamp(column, w.windowLeft, w.windowRight);
    const std::string sequence = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    serialSend(s, sequence);
    localWrite(s, sequence);
}

}  // namespace ostlin
