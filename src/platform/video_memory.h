// The PC's colour text-mode video memory: 80 x 25 cells of character and
// attribute, the BIOS values the local writer reads, window scroll and clear,
// and the hardware cursor.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace ostlin {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

struct HardwareCursor {
    int row = 1;  // 1-based
    int column = 1;
    bool visible = false;
    bool operator==(const HardwareCursor&) const = default;
};

class VideoMemory {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    // BIOS data area values.
    int biosColumns = kColumns;          // 0x40:0x4A
    int biosRowsMinusOne = kRows - 1;    // 0x40:0x84
    int biosCrtPort = 0x3D4;             // 0x40:0x63
    int videoMode = 3;                   // 80 x 25 colour text

    HardwareCursor cursor;

    Cell& at(int row, int column);  // 1-based
    const Cell& at(int row, int column) const;

    // Scrolls the window up by `lines`; 0 clears it. Vacated cells get a
    // blank in `attr`. Coordinates are 1-based and inclusive.
    void scrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t attr);
    void clearAll(std::uint8_t attr);

    // Writes text at a position without interpreting anything (BIOS-style
    // direct writes, used for row 25). Stops at the right edge.
    void putText(int row, int column, std::string_view text, std::uint8_t attr);

    // The characters of one row, trailing blanks removed.
    std::string rowText(int row) const;

    // Bumped on every change, so a presenter can skip unchanged frames.
    std::uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

    bool operator==(const VideoMemory& other) const { return cells_ == other.cells_; }

private:
    std::array<Cell, kColumns * kRows> cells_{};
    std::uint64_t generation_ = 0;
};

std::ostream& operator<<(std::ostream& out, const VideoMemory& video);

}  // namespace ostlin
