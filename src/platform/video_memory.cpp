#include "platform/video_memory.h"

#include <algorithm>

namespace ostlin {

Cell& VideoMemory::at(int row, int column) {
    ++generation_;
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

const Cell& VideoMemory::at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

void VideoMemory::scrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t attr) {
    top = std::clamp(top, 1, kRows);
    bottom = std::clamp(bottom, 1, kRows);
    left = std::clamp(left, 1, kColumns);
    right = std::clamp(right, 1, kColumns);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines >= height) lines = height;
    for (int row = top; row <= bottom; ++row) {
        const int source = row + lines;
        for (int column = left; column <= right; ++column) {
            at(row, column) = source <= bottom ? at(source, column) : Cell{' ', attr};
        }
    }
}

void VideoMemory::clearAll(std::uint8_t attr) { scrollUp(1, 1, kRows, kColumns, 0, attr); }

void VideoMemory::putText(int row, int column, std::string_view text, std::uint8_t attr) {
    if (row < 1 || row > kRows) return;
    for (char c : text) {
        if (column < 1 || column > kColumns) break;
        at(row, column++) = Cell{static_cast<std::uint8_t>(c), attr};
    }
}

std::string VideoMemory::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(at(row, column).ch);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::ostream& operator<<(std::ostream& out, const VideoMemory& video) {
    for (int row = 1; row <= VideoMemory::kRows; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << video.rowText(row) << "\n";
    }
    return out;
}

}  // namespace ostlin
