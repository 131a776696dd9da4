// Fuzzes the served console's frames as a door or a tool reads them: any
// bytes give whole frames until the stream is found malformed; a screen that
// decodes encodes back to the same body; changes that apply leave the cursor
// on the screen, and the changes between that screen and the one before
// rebuild it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/fuzz_host.h"
#include "watch/console_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostlin;
    FrameReader reader;
    reader.append(std::string_view(reinterpret_cast<const char*>(data), size));
    VideoMemory screen;
    std::size_t taken = 0;
    while (const auto frame = reader.next()) {
        taken += 3 + frame->body.size();
        fuzz::check(frame->body.size() <= kMaxFrameBody, "a frame's body is never oversized");
        const VideoMemory before = screen;
        bool changed = false;
        switch (frame->type) {
            case FrameType::Screen:
                changed = decodeScreen(frame->body, screen);
                if (changed) fuzz::check(encodeScreen(screen) == frame->body, "a screen encodes back to its body");
                break;
            case FrameType::Changes:
                changed = applyChanges(frame->body, screen);
                if (!changed) fuzz::check(screen == before && screen.cursor == before.cursor, "refused changes change nothing");
                break;
            case FrameType::Hello:
                if (const auto purpose = decodeHello(frame->body)) {
                    fuzz::check(encodeHello(*purpose) == frame->body, "a hello encodes back to its body");
                }
                break;
            case FrameType::Facts:
                if (const auto facts = decodeFacts(frame->body)) {
                    fuzz::check(decodeFacts(encodeFacts(*facts)) == facts, "facts read back as they were");
                }
                break;
            case FrameType::Refused:
            case FrameType::Key:
                break;
        }
        if (!changed) continue;
        fuzz::check(screen.cursor.row >= 1 && screen.cursor.row <= VideoMemory::kRows && screen.cursor.column >= 1 &&
                        screen.cursor.column <= VideoMemory::kColumns,
                    "the cursor stays on the screen");
        VideoMemory rebuilt = before;
        const std::string changes = encodeChanges(before, screen);
        fuzz::check(changes.empty() || applyChanges(changes, rebuilt), "a screen's own changes apply");
        if (!changes.empty()) fuzz::check(rebuilt == screen && rebuilt.cursor == screen.cursor, "changes rebuild the screen");
    }
    fuzz::check(taken <= size, "frames come only from the bytes given");
    return 0;
}
