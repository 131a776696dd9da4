// The ncursesw presenter of the video memory and the terminal's keyboard, and
// the choice between it and the headless console.
#include "platform/local_console.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

extern char** environ;

namespace ostlin {

namespace {

// Code page 437, byte -> Unicode.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// PC colour number (0-7) -> curses colour number.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::string scanKey(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// A curses function-key code as the PC keyboard gives it: 0 and a scan code.
std::string functionKey(wint_t code) {
    for (int n = 1; n <= 10; ++n) {
        if (code == static_cast<wint_t>(KEY_F(n))) return scanKey(58 + n);
    }
    switch (code) {
        case KEY_UP: return scanKey(72);
        case KEY_DOWN: return scanKey(80);
        case KEY_LEFT: return scanKey(75);
        case KEY_RIGHT: return scanKey(77);
        case KEY_HOME: return scanKey(71);
        case KEY_END: return scanKey(79);
        case KEY_PPAGE: return scanKey(73);
        case KEY_NPAGE: return scanKey(81);
        case KEY_IC: return scanKey(82);
        case KEY_DC: return scanKey(83);
        case KEY_BACKSPACE: return "\b";
        case KEY_ENTER: return "\r";
        default: return {};
    }
}

// A typed character as the byte of the code page; "" when it has none.
std::string characterKey(wint_t ch) {
    if (ch == 127) return "\b";  // most terminals send DEL for the backspace key
    if (ch < 128) return std::string(1, static_cast<char>(ch));
    for (std::size_t byte = 128; byte < kCp437.size(); ++byte) {
        if (kCp437[byte] == ch) return std::string(1, static_cast<char>(byte));
    }
    return {};
}

class CursesConsole : public Console {
public:
    CursesConsole(SCREEN* screen, std::FILE* in, std::FILE* out, bool ownFiles)
        : screen_(screen), in_(in), out_(out), ownFiles_(ownFiles) {
        set_term(screen_);
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        set_escdelay(25);
        curs_set(0);
        setUpColours();
        takeSize();
    }

    ~CursesConsole() override {
        set_term(screen_);
        curs_set(1);
        endwin();
        delscreen(screen_);
        if (ownFiles_) {
            std::fclose(in_);
            std::fclose(out_);
        }
    }

    CursesConsole(const CursesConsole&) = delete;
    CursesConsole& operator=(const CursesConsole&) = delete;

    std::string readKey() override {
        fill();
        if (pending_.empty()) return {};
        std::string key = std::move(pending_.front());
        pending_.pop_front();
        return key;
    }

    bool keyWaiting() override { return waitingKeys() > 0; }

    std::size_t waitingKeys() override {
        fill();
        return pending_.size();
    }

    void tone(int, int) override { beep(); }

    // Repaints only the cells that differ from what the terminal shows.
    void present(const VideoMemory& video) override {
        bool changed = false;
        for (int row = 1; row <= VideoMemory::kRows; ++row) {
            for (int column = 1; column <= VideoMemory::kColumns; ++column) {
                const Cell& cell = video.at(row, column);
                Shown& shown = shown_[indexOf(row, column)];
                if (shown.valid && shown.cell == cell) continue;
                shown = Shown{cell, true};
                changed = drawCell(row, column, cell) || changed;
            }
        }
        if (noticePending_) {
            showSizeNotice();
            changed = true;
        }
        if (changed || !(video.cursor == cursor_)) {
            placeCursor(video.cursor);
            refresh();
        }
    }

    int pollFd() const override { return fileno(in_); }

private:
    struct Shown {
        Cell cell;
        bool valid = false;
    };

    static std::size_t indexOf(int row, int column) {
        return static_cast<std::size_t>((row - 1) * VideoMemory::kColumns + column - 1);
    }

    // Eight colours give the bright ones through bold. With exactly 64 pairs
    // the pair of grey on black is pair 0, the terminal's default pair, set
    // to grey on black here.
    void setUpColours() {
        if (!has_colors() || start_color() == ERR) return;
        if (COLORS >= 16 && COLOR_PAIRS > 128) {
            colourCount_ = 16;
        } else if (COLOR_PAIRS >= 64) {
            colourCount_ = 8;
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        } else {
            return;
        }
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < colourCount_; ++fg) {
                const short pair = pairOf(fg, bg);
                if (pair == 0) continue;
                const short cursesFg = static_cast<short>(kCursesColour[static_cast<std::size_t>(fg % 8)] + (fg >= 8 ? 8 : 0));
                init_pair(pair, cursesFg, kCursesColour[static_cast<std::size_t>(bg)]);
            }
        }
    }

    short pairOf(int fg, int bg) const {
        if (colourCount_ == 16) return static_cast<short>(bg * 16 + fg + 1);
        return static_cast<short>(bg * 8 + (7 - fg));
    }

    // The terminal row that shows a row of the cell buffer, or -1 when it is
    // cropped: on fewer than 25 rows the status line keeps the last row and
    // the screen loses its top rows.
    int terminalRow(int row) const {
        if (lines_ >= VideoMemory::kRows) return row - 1;
        if (row == VideoMemory::kRows) return lines_ - 1;
        return row - 1 - (VideoMemory::kRows - lines_);
    }

    // False when the cell lies outside the terminal.
    bool drawCell(int row, int column, const Cell& cell) {
        const int at = terminalRow(row);
        if (at < 0 || column > columns_) return false;
        const int fg = cell.attr & 0x0F;
        const int bg = (cell.attr >> 4) & 0x07;
        attr_t attrs = (cell.attr & 0x80) != 0 ? A_BLINK : A_NORMAL;
        short pair = 0;
        if (colourCount_ == 16) {
            pair = pairOf(fg, bg);
        } else {
            if (fg >= 8) attrs |= A_BOLD;
            if (colourCount_ == 8) {
                pair = pairOf(fg & 7, bg);
            } else if (bg != 0) {
                attrs |= A_REVERSE;
            }
        }
        const wchar_t glyph[2] = {static_cast<wchar_t>(cp437Glyph(cell.ch)), L'\0'};
        cchar_t drawn;
        setcchar(&drawn, glyph, attrs, pair, nullptr);
        mvadd_wch(at, column - 1, &drawn);
        return true;
    }

    void placeCursor(const HardwareCursor& cursor) {
        cursor_ = cursor;
        const int at = terminalRow(cursor.row);
        if (cursor.visible && at >= 0 && cursor.column <= columns_) {
            move(at, cursor.column - 1);
            curs_set(1);
        } else {
            curs_set(0);
        }
    }

    // Notes the terminal's size; a terminal smaller than the screen gets a
    // notice of its size once, on its top row, until the cells beneath change.
    void takeSize() {
        getmaxyx(stdscr, lines_, columns_);
        const bool small = lines_ < VideoMemory::kRows || columns_ < VideoMemory::kColumns;
        if (small && (lines_ != noticedLines_ || columns_ != noticedColumns_)) noticePending_ = true;
        noticedLines_ = lines_;
        noticedColumns_ = columns_;
    }

    void showSizeNotice() {
        noticePending_ = false;
        const std::string text = "Console " + std::to_string(columns_) + "x" + std::to_string(lines_) +
                                 " is smaller than 80x25: top rows or right columns are cut";
        attr_set(A_REVERSE, 0, nullptr);
        mvaddnstr(0, 0, text.c_str(), columns_);
        attr_set(A_NORMAL, 0, nullptr);
    }

    // A new size: everything shown so far is drawn again at once, cropped to fit.
    void redrawForNewSize() {
        takeSize();
        clear();
        for (int row = 1; row <= VideoMemory::kRows; ++row) {
            for (int column = 1; column <= VideoMemory::kColumns; ++column) {
                const Shown& shown = shown_[indexOf(row, column)];
                if (shown.valid) drawCell(row, column, shown.cell);
            }
        }
        if (noticePending_) showSizeNotice();
        placeCursor(cursor_);
        refresh();
    }

    // Moves everything the terminal has typed into the queue of keys.
    void fill() {
        wint_t ch = 0;
        for (int kind; (kind = get_wch(&ch)) != ERR;) {
            if (kind == KEY_CODE_YES && ch == static_cast<wint_t>(KEY_RESIZE)) {
                redrawForNewSize();
                continue;
            }
            std::string key = kind == KEY_CODE_YES ? functionKey(ch) : characterKey(ch);
            if (!key.empty()) pending_.push_back(std::move(key));
        }
    }

    SCREEN* screen_;
    std::FILE* in_;
    std::FILE* out_;
    bool ownFiles_;
    int colourCount_ = 0;
    int lines_ = VideoMemory::kRows;
    int columns_ = VideoMemory::kColumns;
    int noticedLines_ = VideoMemory::kRows;
    int noticedColumns_ = VideoMemory::kColumns;
    bool noticePending_ = false;
    std::array<Shown, VideoMemory::kColumns * VideoMemory::kRows> shown_{};
    HardwareCursor cursor_;
    std::deque<std::string> pending_;
};

bool callerOnStdio() {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view setting = *entry;
        const std::size_t eq = setting.find('=');
        if (!setting.starts_with("OSTLIN_COM") || eq == std::string_view::npos) continue;
        const std::string_view endpoint = setting.substr(eq + 1);
        if (endpoint == "stdio" || endpoint.starts_with("stdio,")) return true;
    }
    return false;
}

// Wide glyphs need a UTF-8 character type; the numeric locale stays "C".
void useUtf8Characters() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A Linux virtual console (/dev/tty1 and the like: major 4, minors below 64).
bool isVirtualConsole(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) == 4 && minor(info.st_rdev) < 64;
}

// The terminal type: TERM, or for a named device with TERM unset, the type a
// device like it has.
const char* terminalType(int fd, bool named) {
    const char* term = std::getenv("TERM");
    if (term != nullptr && *term != '\0') return term;
    if (!named) return nullptr;
    return isVirtualConsole(fd) ? "linux" : "xterm-256color";
}

std::unique_ptr<Console> cursesOn(std::FILE* in, std::FILE* out, bool ownFiles) {
    useUtf8Characters();
    SCREEN* screen = newterm(terminalType(fileno(out), ownFiles), out, in);
    if (screen == nullptr) {
        if (ownFiles) {
            std::fclose(in);
            std::fclose(out);
        }
        return std::make_unique<HeadlessConsole>();
    }
    return std::make_unique<CursesConsole>(screen, in, out, ownFiles);
}

}  // namespace

char32_t cp437Glyph(std::uint8_t byte) { return kCp437[byte]; }

std::string cp437Utf8(std::uint8_t byte) {
    // Every glyph of the code page lies below U+10000: one to three bytes.
    const char32_t c = kCp437[byte];
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::unique_ptr<Console> makeLocalConsole() {
    const char* setting = std::getenv("OSTLIN_CONSOLE");
    const std::string_view named = setting == nullptr ? std::string_view{} : std::string_view(setting);
    if (named == "none") return std::make_unique<HeadlessConsole>();
    // A named terminal device serves even when the caller is on stdio.
    if (!named.empty()) {
        std::FILE* in = std::fopen(setting, "r");
        std::FILE* out = in == nullptr ? nullptr : std::fopen(setting, "w");
        if (out == nullptr || !isatty(fileno(in))) {
            if (in != nullptr) std::fclose(in);
            if (out != nullptr) std::fclose(out);
            return std::make_unique<HeadlessConsole>();
        }
        return cursesOn(in, out, true);
    }
    // The controlling terminal belongs to a caller on stdio.
    if (callerOnStdio()) return std::make_unique<HeadlessConsole>();
    return consoleOnTerminal();
}

bool isTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<Console> consoleOnTerminal() {
    if (!isTerminal()) return std::make_unique<HeadlessConsole>();
    return cursesOn(stdin, stdout, false);
}

bool sysopTerminalOnStderr() { return isatty(STDERR_FILENO) == 1 && !callerOnStdio(); }

}  // namespace ostlin
