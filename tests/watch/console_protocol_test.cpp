// The served console's frames: screens and changes that rebuild the sender's
// cell buffer exactly, and malformed input refused whole.
#include <gtest/gtest.h>

#include "watch/console_protocol.h"

namespace ostlin::test {
namespace {

VideoMemory sampleScreen() {
    VideoMemory video;
    video.putText(1, 1, "Ostlin's \x03\xdb", 0x1E);
    video.putText(25, 67, "TimeLeft: 42", 0x2F);
    video.putText(24, 80, "Z", 0x8C);
    video.cursor = HardwareCursor{12, 30, true};
    return video;
}

TEST(ConsoleProtocol, AWholeScreenRebuildsCellsAndCursor) {
    const VideoMemory sent = sampleScreen();
    VideoMemory received;
    ASSERT_TRUE(decodeScreen(encodeScreen(sent), received));
    EXPECT_EQ(received, sent);
    EXPECT_EQ(received.cursor, sent.cursor);
}

TEST(ConsoleProtocol, ChangesCarryOnlyTheChangedCellsAndRebuildTheScreen) {
    const VideoMemory before = sampleScreen();
    VideoMemory now = before;
    EXPECT_EQ(encodeChanges(before, now), "");
    now.putText(1, 80, "a", 7);
    now.putText(2, 1, "b", 7);  // the next cell: one run across the row's end
    now.putText(20, 5, "xyz", 0x4F);
    now.cursor.visible = false;
    const std::string changes = encodeChanges(before, now);
    EXPECT_EQ(changes.size(), 21u) << "the cursor, then two runs of two and three cells";
    VideoMemory rebuilt = before;
    ASSERT_TRUE(applyChanges(changes, rebuilt));
    EXPECT_EQ(rebuilt, now);
    EXPECT_EQ(rebuilt.cursor, now.cursor);
}

TEST(ConsoleProtocol, FramesSplitAnywhereComeOutWhole) {
    const std::string stream = encodeFrame(FrameType::Key, "a") + encodeFrame(FrameType::Screen, encodeScreen(sampleScreen()));
    FrameReader reader;
    std::vector<Frame> frames;
    for (char byte : stream) {
        reader.append(std::string_view(&byte, 1));
        while (auto frame = reader.next()) frames.push_back(*frame);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, FrameType::Key);
    EXPECT_EQ(frames[0].body, "a");
    EXPECT_EQ(frames[1].body, encodeScreen(sampleScreen()));
    EXPECT_FALSE(reader.malformed());
}

TEST(ConsoleProtocol, MalformedInputIsRefusedWhole) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"unknown type", std::string("\x09\x00\x01x", 4)},
                          Case{"type zero", std::string("\x00\x00\x00", 3)},
                          Case{"oversized body", std::string("\x05\x20\x01", 3)}}) {
        FrameReader reader;
        reader.append(c.bytes);
        EXPECT_FALSE(reader.next().has_value()) << c.what;
        EXPECT_TRUE(reader.malformed()) << c.what;
    }
    const VideoMemory before = sampleScreen();
    const std::string cursor = "\x0c\x1e\x01";
    for (const Case& c : {Case{"no cursor", "\x01"}, Case{"cursor row 26", "\x1a\x01\x00" + std::string()},
                          Case{"run past the end", cursor + std::string("\x07\xcf\x00\x02" "abcd", 8)},
                          Case{"run of no cells", cursor + std::string("\x00\x00\x00\x00", 4)},
                          Case{"cells cut short", cursor + std::string("\x00\x00\x00\x02" "ab", 6)},
                          Case{"half a run header", cursor + std::string("\x00\x01", 2)}}) {
        VideoMemory video = before;
        EXPECT_FALSE(applyChanges(c.bytes, video)) << c.what;
        EXPECT_EQ(video, before) << c.what;
    }
    VideoMemory video;
    EXPECT_FALSE(decodeScreen(encodeScreen(before).substr(1), video));
    EXPECT_FALSE(decodeHello(std::string("\x02\x01", 2)).has_value()) << "another version";
    EXPECT_FALSE(decodeHello(std::string("\x01\x07", 2)).has_value()) << "unknown purpose";
    EXPECT_EQ(decodeHello(encodeHello(HelloPurpose::Watch)), HelloPurpose::Watch);
}

TEST(ConsoleProtocol, FactsRoundTripWithTabsAndControlsKeptOut) {
    const SessionFacts facts{"/srv/bbs/court", 3, "Thorne", 57, "2026-12-23 21:57:11", "fd:3"};
    EXPECT_EQ(decodeFacts(encodeFacts(facts)), facts);
    SessionFacts odd = facts;
    odd.playerName = "Tab\there";
    const auto decoded = decodeFacts(encodeFacts(odd));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->playerName, "Tab?here");
    const auto escaped = decodeFacts("/d\t1\t\x1b[2JEvil\t5\ts\te");
    ASSERT_TRUE(escaped.has_value());
    EXPECT_EQ(escaped->playerName, "?[2JEvil") << "no control byte reaches the sysop's terminal";
    const auto deleted = decodeFacts("/d\t1\tEvil\x7f\x80\t5\ts\te");
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(deleted->playerName, "Evil?\x80") << "DEL is a control byte; a CP437 letter is not";
    EXPECT_FALSE(decodeFacts("1\t2\t3").has_value());
    EXPECT_FALSE(decodeFacts("/d\tx\tn\t1\ts\te").has_value());
}

}  // namespace
}  // namespace ostlin::test
