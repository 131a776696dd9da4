// The protocol between a door's served console and the sysop's tools
// (ostlin-host watch and who): framed messages over a Unix-domain stream.
// Each frame is its type (one byte), its body length (two bytes, high byte
// first) and the body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/session_facts.h"
#include "platform/video_memory.h"

namespace ostlin {

constexpr std::uint8_t kConsoleProtocolVersion = 1;
// A longer body is malformed (a whole screen is 4003 bytes).
constexpr std::size_t kMaxFrameBody = 8192;

enum class FrameType : std::uint8_t {
    Hello = 1,    // tool -> door: version, purpose
    Refused = 2,  // door -> tool: why, as text; the door then closes
    Screen = 3,   // door -> tool: the whole screen
    Changes = 4,  // door -> tool: the cursor and the cells changed since the last frame
    Key = 5,      // tool -> door: one local key (one byte, or 0 and a scan code)
    Facts = 6,    // door -> tool: what the session publishes; the door then closes
};

enum class HelloPurpose : std::uint8_t { Watch = 1, Facts = 2 };

struct Frame {
    FrameType type;
    std::string body;
};

std::string encodeFrame(FrameType type, std::string_view body);

// Collects received bytes and takes whole frames out of them.
class FrameReader {
public:
    void append(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole frame; none when more bytes are needed or the stream
    // is malformed (an unknown type or an oversized body: malformed() then).
    std::optional<Frame> next();
    bool malformed() const { return malformed_; }

private:
    std::string buffer_;
    bool malformed_ = false;
};

std::string encodeHello(HelloPurpose purpose);
// The purpose of a hello of this version; none for any other body.
std::optional<HelloPurpose> decodeHello(std::string_view body);

// All 25 x 80 cells (character, attribute), then the cursor's row, column
// and visibility.
std::string encodeScreen(const VideoMemory& video);
bool decodeScreen(std::string_view body, VideoMemory& video);

// The cursor as in a screen, then runs of changed cells: the first cell's
// index (two bytes), the count (two bytes) and the cells. "" when nothing
// differs.
std::string encodeChanges(const VideoMemory& before, const VideoMemory& now);
bool applyChanges(std::string_view body, VideoMemory& video);

// Fields separated by tabs (none of them holds a tab or a control byte).
std::string encodeFacts(const SessionFacts& facts);
std::optional<SessionFacts> decodeFacts(std::string_view body);

}  // namespace ostlin
