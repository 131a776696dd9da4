// What the door sends is translated byte by byte, the way the local screen
// writer reads it: for a UTF-8 terminal the controls the writer acts on go
// through as they are and every other byte (the control range included) is
// shown as its CP437 glyph; nothing inside an escape sequence is touched;
// and a terminal that leaves the cursor where it was on a clear is sent it
// home after one.
#include "term/terminal_output.h"

#include <utility>

#include "platform/cp437.h"

namespace ostlin {

namespace {

using Escape = TerminalOutputState::Escape;

constexpr char kEsc = '\x1b';
constexpr char kFormFeed = '\f';
constexpr std::string_view kClear = "\x1b[2J";
constexpr std::string_view kHome = "\x1b[H";
// Enough for any parameter list the door or a screen file sends; a longer
// one is no clear.
constexpr std::size_t kMaxParameters = 16;

// One translation: what the profile asks, where the output stands, the
// bytes so far.
struct Output {
    OutputCoding coding;
    bool homeAfterClear;
    TerminalOutputState& state;
    std::string bytes;
};

bool isControlActedOn(char c) {
    switch (c) {
        case '\a': case '\b': case '\t': case '\n': case '\r': return true;
        default: return false;
    }
}

void cleared(Output& out) {
    if (out.homeAfterClear) out.bytes += kHome;
}

void ordinaryByte(Output& out, char c) {
    if (c == kEsc) {
        out.state.escape = Escape::AfterEsc;
        out.bytes += c;
    } else if (out.coding == OutputCoding::Cp437) {
        out.bytes += c;
    } else if (c == kFormFeed) {
        // A UTF-8 terminal takes FF for a line feed; the PC clears.
        out.bytes += kClear;
        cleared(out);
    } else if (isControlActedOn(c)) {
        out.bytes += c;
    } else {
        out.bytes += cp437Utf8(static_cast<std::uint8_t>(c));
    }
}

void afterEscape(Output& out, char c) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '[') {
        out.state.escape = Escape::InSequence;
        out.state.parameters.clear();
        out.bytes += c;
    } else if (b >= 0x20 && b <= 0x7e) {
        out.state.escape = Escape::Normal;  // a two-byte escape
        out.bytes += c;
    } else {
        out.state.escape = Escape::Normal;
        ordinaryByte(out, c);
    }
}

// Parameter and intermediate bytes, then one final byte; a control byte
// inside is acted on by the terminal and goes through, and a byte past
// ASCII ends the sequence and is text.
void inSequence(Output& out, char c) {
    TerminalOutputState& state = out.state;
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b <= 0x3f) {
        if (state.parameters.size() < kMaxParameters) state.parameters += c;
        out.bytes += c;
    } else if (b >= 0x40 && b <= 0x7e) {
        state.escape = Escape::Normal;
        out.bytes += c;
        if (c == 'J' && state.parameters == "2") cleared(out);
    } else if (c == kEsc) {
        state.escape = Escape::AfterEsc;
        out.bytes += c;
    } else if (b < 0x20) {
        out.bytes += c;
    } else {
        state.escape = Escape::Normal;
        ordinaryByte(out, c);
    }
}

}  // namespace

bool changesOutput(const TerminalProfile& profile) {
    return profile.output != OutputCoding::Cp437 || profile.homeAfterClear;
}

std::string forTerminal(const TerminalProfile& profile, TerminalOutputState& state, std::string_view bytes) {
    Output out{profile.output, profile.homeAfterClear, state, {}};
    out.bytes.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes) {
        switch (state.escape) {
            case Escape::Normal: ordinaryByte(out, c); break;
            case Escape::AfterEsc: afterEscape(out, c); break;
            case Escape::InSequence: inSequence(out, c); break;
        }
    }
    return std::move(out.bytes);
}

}  // namespace ostlin
