// The terminal's session state: the current colour, the sent-colour memory,
// the local writer's window, cursor and escape state, and the key variable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostlin {

struct Colour {
    int foreground = 3;
    int background = 0;
    int blink = 0;
    bool operator==(const Colour&) const = default;
};

struct LocalWriterState {
    enum class Escape { Normal, AfterEsc, InSequence };

    int windowLeft = 1;
    int windowTop = 1;
    int windowRight = 80;
    int windowBottom = 24;
    int column = 1;
    int row = 1;
    int savedColumn = 1;
    int savedRow = 1;
    std::uint8_t attribute = 7;
    Escape escape = Escape::Normal;
    std::array<int, 11> params{};
    int paramCount = 0;
    int value = 0;
    bool digitsSeen = false;
    std::array<int, 8> colourMap{0, 4, 2, 6, 1, 5, 3, 7};
    bool monochrome = false;
    bool cursorVisible = false;
};

// Where the output to the caller's terminal stands, for a profile that
// changes it: inside an escape sequence nothing is translated, and a
// clear's sequence is recognised at its end.
struct TerminalOutputState {
    enum class Escape { Normal, AfterEsc, InSequence };
    Escape escape = Escape::Normal;
    std::string parameters;  // of the sequence being sent, bounded
};

// The caller's bytes on their way to becoming keys: a cursor-position
// report (ESC [ row ; column R), and where the profile says so a cursor
// key's sequence, is held while it arrives and then dropped.
struct CallerKeyScan {
    std::string held;  // a report's or a sequence's beginning
    std::string keys;  // bytes that are the caller's keys, in order
    int reports = 0;   // reports taken out so far
    int lastColumn = 0;  // the column of the last report, at most 9999
};

struct TerminalState {
    Colour current;
    int sentBlink = 0;
    int sentBackground = 0;
    LocalWriterState writer;
    std::string key;  // the key variable of the prompts and line input
    // The caller's terminal profile: its row in term's table of profiles,
    // the first (the PC's own bytes) until the start-up chooses.
    std::size_t profile = 0;
    TerminalOutputState output;
    CallerKeyScan callerInput;
};

}  // namespace ostlin
