// The video memory's BIOS-style services: window scroll and clear, direct
// writes, and values that compare.
#include <gtest/gtest.h>

#include <string>

#include "platform/video_memory.h"

namespace ostlin::test {
namespace {

VideoMemory numbered() {
    VideoMemory video;
    for (int row = 1; row <= VideoMemory::kRows; ++row) {
        video.putText(row, 1, std::string(80, static_cast<char>('A' + row - 1)), 7);
    }
    return video;
}

TEST(VideoMemory, ScrollMovesOnlyTheWindow) {
    VideoMemory video = numbered();
    video.scrollUp(2, 11, 4, 20, 1, 0x17);
    EXPECT_EQ(video.rowText(1), std::string(80, 'A'));
    EXPECT_EQ(video.rowText(2), std::string(10, 'B') + std::string(10, 'C') + std::string(60, 'B'));
    EXPECT_EQ(video.rowText(3), std::string(10, 'C') + std::string(10, 'D') + std::string(60, 'C'));
    EXPECT_EQ(video.rowText(4), std::string(10, 'D') + std::string(10, ' ') + std::string(60, 'D'));
    EXPECT_EQ(video.at(4, 11), (Cell{' ', 0x17}));
    EXPECT_EQ(video.at(4, 21), (Cell{'D', 7}));
    EXPECT_EQ(video.rowText(5), std::string(80, 'E'));
}

TEST(VideoMemory, ZeroOrTooManyLinesClearTheWindow) {
    for (int lines : {0, 3, 99}) {
        VideoMemory video = numbered();
        video.scrollUp(1, 1, 3, 80, lines, 0x40);
        EXPECT_EQ(video.rowText(3), "") << lines;
        EXPECT_EQ(video.at(2, 5).attr, 0x40);
        EXPECT_EQ(video.rowText(4), std::string(80, 'D'));
    }
}

TEST(VideoMemory, DirectWritesStopAtTheEdge) {
    VideoMemory video;
    video.putText(25, 75, "TimeLeft: 30", 0x2F);
    EXPECT_EQ(video.rowText(25), std::string(74, ' ') + "TimeLe");
    video.putText(26, 1, "off the screen", 7);
    video.putText(0, 1, "off the screen", 7);
    EXPECT_EQ(video, [] {
        VideoMemory expected;
        expected.putText(25, 75, "TimeLe", 0x2F);
        return expected;
    }());
}

}  // namespace
}  // namespace ostlin::test
