// Fuzzes printCoded on a remote session: any text, in any current colour,
// with ANSI on or off, leaves the current colour as it was, the writer's
// cursor inside its window and row 25 untouched; with ANSI off no colour
// code survives (only a final backquote is text) and no ESC is made up; with
// ANSI on a coded text ends in the current colour's foreground.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/fuzz_host.h"
#include "term/colour_text.h"

namespace {

// The ANSI foreground that ends the sequence of PC colour `fg`.
std::string foregroundPart(int fg) {
    static const char* const kParts[] = {"30m", "34m", "32m", "36m", "31m", "35m", "33m", "37m"};
    return kParts[fg % 8];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostlin;
    if (size < 2) return 0;
    const bool ansi = (data[0] & 1) != 0;
    const LineEnd lineEnd = (data[0] & 2) != 0 ? LineEnd::Yes : LineEnd::No;
    const Colour colour{data[1] % 16, (data[1] >> 4) % 8, (data[0] >> 2) & 1};
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    fuzz::BareSession t(ansi);
    t.s.term.current = colour;
    VideoMemory& video = t.platform.video();
    video.putText(25, 1, "STATUS LINE", 0x2F);
    const VideoMemory before = video;

    printCoded(t.s, text, lineEnd);
    std::string sent = t.platform.simSerial().sent;
    fuzz::check(t.s.term.current == colour, "the current colour is the same after the call");
    fuzz::check(fuzz::cursorInWindow(t.s), "the cursor is inside the window");
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
        fuzz::check(video.at(25, column) == before.at(25, column), "row 25 is untouched");
    }

    const bool coded = text.find('`') != std::string::npos;
    // A text of pipe codes with ANSI on sends the colour back after its line end.
    if (lineEnd == LineEnd::Yes && (coded || !ansi)) {
        fuzz::check(sent.ends_with("\r\n"), "a line end is sent last");
        sent.resize(sent.size() - 2);
    }
    if (!ansi) {
        if (text.find('\x1b') == std::string::npos) fuzz::check(sent.find('\x1b') == std::string::npos, "no ESC with ANSI off");
        if (coded) {
            const std::size_t quote = sent.find('`');
            fuzz::check(quote == std::string::npos ||
                            (quote == sent.find_last_of('`') && quote == sent.find_last_not_of(' ')),
                        "with ANSI off only a final backquote is left");
        }
    } else if (coded) {
        fuzz::check(sent.ends_with(foregroundPart(colour.foreground)), "a coded text ends in the current colour");
    }
    return 0;
}
