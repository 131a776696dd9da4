// The terminal's session state: the current colour, the sent-colour memory,
// the local writer's window, cursor and escape state, and the key variable.
#pragma once

#include <array>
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

struct TerminalState {
    Colour current;
    int sentBlink = 0;
    int sentBackground = 0;
    LocalWriterState writer;
    std::string key;  // the key variable of the prompts and line input
};

}  // namespace ostlin
