// Colour-code text output: colour sequences built against the sent-colour
// memory, backquote and pipe codes, and plain text in a colour.
#include "term/colour_text.h"

#include <array>
#include <cmath>
#include <vector>

#include "session/basic_text.h"
#include "term/local_writer.h"
#include "term/serial_channel.h"

namespace ostlin {

namespace {

// PC colour number (0-7) -> the ANSI background and foreground parts.
constexpr std::array<const char*, 8> kBackgroundParts{"40;", "44;", "42;", "46;", "41;", "45;", "43;", "47;"};
constexpr std::array<const char*, 8> kForegroundParts{"30m", "34m", "32m", "36m", "31m", "35m", "33m", "37m"};

// The colour number of a backquote code character, or -1 when it has none.
int codeColour(char c) {
    if (c >= '1' && c <= '9') return c - '0';
    switch (c) {
        case '0': return 10;
        case '!': return 11;
        case '@': return 12;
        case '#': return 13;
        case '$': return 14;
        case '%': return 15;
        default: return -1;
    }
}

// Positions of the backquotes that start a code. A backquote followed only
// by blanks is text; a backquote used as a code character starts the next code.
std::vector<std::size_t> codeStarts(std::string_view w) {
    std::vector<std::size_t> starts;
    for (std::size_t from = 0;;) {
        const std::size_t i = w.find('`', from);
        if (i == std::string_view::npos || w.find_first_not_of(' ', i + 1) == std::string_view::npos) break;
        starts.push_back(i);
        from = i + 1;
    }
    return starts;
}

void restoreColour(Session& s, const Colour& noted) {
    if (!(s.term.current == noted)) setColour(s, noted.foreground, noted.background, noted.blink);
}

// Pipe codes such as |14|: each sets the foreground, the text after it runs
// to the next pipe. A pipe that opens no code starts plain text to the end.
void printPiped(Session& s, std::string_view text) {
    std::size_t p = text.find('|');
    if (p == std::string_view::npos) {
        writeBoth(s, text);
        return;
    }
    if (p > 0) writeBoth(s, text.substr(0, p));
    for (;;) {
        const std::size_t q = text.find('|', p + 1);
        if (q == std::string_view::npos || q - p > 3) {
            writeBoth(s, text.substr(p));
            return;
        }
        const double n = roundHalfEven(numericValue(text.substr(p + 1, q - p - 1)));
        const std::size_t e = std::min(text.find('|', q + 1), text.size());
        // Only the sixteen colours exist; any other number keeps the colour.
        if (n >= 0 && n <= 15) setColour(s, static_cast<int>(n), 0, 0);
        writeBoth(s, text.substr(q + 1, e - q - 1));
        if (e == text.size()) return;
        p = e;
    }
}

// The text with its line end completed: a lone CR or LF gets its partner.
std::string completeLine(std::string_view text) {
    if (text.empty()) return " \r\n";
    if (text.ends_with("\r\n")) return std::string(text);
    if (text.back() == '\r') return std::string(text) + '\n';
    if (text.back() == '\n') return std::string(text) + '\r';
    return std::string(text) + "\r\n";
}

}  // namespace

std::string colourSequence(Session& s, int fg, int bg, int blink) {
    // Only the sixteen colours have a foreground part; no unterminated
    // sequence is ever built.
    if (fg < 0 || fg > 15) return {};
    TerminalState& t = s.term;
    std::string sequence = "\x1b[";
    if (blink != t.sentBlink) {
        sequence += blink == 1 ? "0;5;" : "0;";
        t.sentBlink = blink;
    }
    if (fg >= 8) {
        sequence += "1;";
    } else if (sequence.find("0;") == std::string::npos) {
        sequence += "0;";
    }
    if (bg != t.sentBackground && bg >= 0 && bg <= 7) sequence += kBackgroundParts[static_cast<std::size_t>(bg)];
    t.sentBackground = bg;
    sequence += kForegroundParts[static_cast<std::size_t>(fg % 8)];
    return sequence;
}

void setColour(Session& s, int fg, int bg, int blink) {
    s.term.current = Colour{fg, bg, blink};
    if (s.ctx.ansi) writeBoth(s, colourSequence(s, fg, bg, blink));
}

void expandCodes(Session& s, std::string& text) {
    if (text.find('`') == std::string::npos) return;
    const Colour noted = s.term.current;
    const std::string w = text;
    const std::vector<std::size_t> starts = codeStarts(w);
    std::string r = w.substr(0, starts.empty() ? w.size() : starts.front());
    int c = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t i = starts[k];
        if (const int colour = codeColour(w[i + 1]); colour >= 0) c = colour;
        if (s.ctx.ansi) r += colourSequence(s, c, 0, 0);
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : w.size();
        if (end > i + 2) r += w.substr(i + 2, end - (i + 2));
    }
    if (s.ctx.ansi) r += colourSequence(s, noted.foreground, noted.background, noted.blink);
    text = std::move(r);
}

void printCoded(Session& s, std::string_view text, LineEnd lineEnd) {
    const Colour noted = s.term.current;
    if (text.find('`') != std::string_view::npos) {
        std::string w(text);
        expandCodes(s, w);
        writeBoth(s, w);
    } else {
        printPiped(s, text);
    }
    if (lineEnd == LineEnd::Yes) writeBoth(s, s.ctx.crlf);
    restoreColour(s, noted);
}

void printText(Session& s, Colour colour, std::string_view text, LineEnd lineEnd) {
    if (!(colour == kKeepColour) && !(colour == s.term.current)) setColour(s, colour.foreground, colour.background, colour.blink);
    // A lone BS is a destructive backspace and never gets a line end.
    const std::string output = text == "\b" ? std::string("\b \b") : lineEnd == LineEnd::Yes ? completeLine(text) : std::string(text);
    writeBoth(s, output);
}

void writeBoth(Session& s, std::string_view bytes) {
    localWrite(s, bytes);
    serialSend(s, bytes);
}

}  // namespace ostlin
