// A modern terminal speaks UTF-8 and leaves the cursor where it was on a
// clear; what the door sends is translated byte by byte, the way the local
// screen writer reads it: the controls it acts on go through as they are,
// every other byte (the control range included) is shown as its CP437
// glyph, and nothing inside an escape sequence is touched.
#include "term/modern_terminal.h"

#include "platform/cp437.h"

namespace ostlin {

namespace {

using Escape = ModernOutputState::Escape;

constexpr char kEsc = '\x1b';
constexpr char kFormFeed = '\f';
// Enough for any parameter list the door or a screen file sends; a longer
// one is no clear.
constexpr std::size_t kMaxParameters = 16;

bool isControlActedOn(char c) {
    switch (c) {
        case '\a': case '\b': case '\t': case '\n': case '\r': return true;
        default: return false;
    }
}

void ordinaryByte(ModernOutputState& state, char c, std::string& out) {
    if (c == kEsc) {
        state.escape = Escape::AfterEsc;
        out += c;
    } else if (c == kFormFeed) {
        // A modern terminal takes FF for a line feed; the PC clears.
        out += "\x1b[2J\x1b[H";
    } else if (isControlActedOn(c)) {
        out += c;
    } else {
        out += cp437Utf8(static_cast<std::uint8_t>(c));
    }
}

void afterEscape(ModernOutputState& state, char c, std::string& out) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '[') {
        state.escape = Escape::InSequence;
        state.parameters.clear();
        out += c;
    } else if (b >= 0x20 && b <= 0x7e) {
        state.escape = Escape::Normal;  // a two-byte escape
        out += c;
    } else {
        state.escape = Escape::Normal;
        ordinaryByte(state, c, out);
    }
}

// Parameter and intermediate bytes, then one final byte; a control byte
// inside is acted on by the terminal and goes through, and a byte past
// ASCII ends the sequence and is text.
void inSequence(ModernOutputState& state, char c, std::string& out) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b <= 0x3f) {
        if (state.parameters.size() < kMaxParameters) state.parameters += c;
        out += c;
    } else if (b >= 0x40 && b <= 0x7e) {
        state.escape = Escape::Normal;
        out += c;
        if (c == 'J' && state.parameters == "2") out += "\x1b[H";
    } else if (c == kEsc) {
        state.escape = Escape::AfterEsc;
        out += c;
    } else if (b < 0x20) {
        out += c;
    } else {
        state.escape = Escape::Normal;
        ordinaryByte(state, c, out);
    }
}

}  // namespace

std::string forModernTerminal(ModernOutputState& state, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes) {
        switch (state.escape) {
            case Escape::Normal: ordinaryByte(state, c, out); break;
            case Escape::AfterEsc: afterEscape(state, c, out); break;
            case Escape::InSequence: inSequence(state, c, out); break;
        }
    }
    return out;
}

}  // namespace ostlin
