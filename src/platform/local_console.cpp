// The ncursesw presenter of the video memory and the terminal's keyboard, and
// the choice between it and the headless console.
#include "platform/local_console.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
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
    for (int byte = 128; byte < 256; ++byte) {
        if (cp437Glyph(static_cast<std::uint8_t>(byte)) == static_cast<char32_t>(ch)) {
            return std::string(1, static_cast<char>(byte));
        }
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
    bool keyBuffered() const override { return !pending_.empty(); }

    std::size_t waitingKeys() override {
        fill();
        return pending_.size();
    }

    void tone(int, int) override { beep(); }

    // Repaints only the cells that differ from what the terminal shows.
    void present(const VideoMemory& video) override {
        bool changed = false;
        if (noticeWidth_ > 0 && changedBeneathNotice(video)) eraseNotice();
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
    // notice of its size once, on its top row, until a cell beneath changes.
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
        noticeWidth_ = std::min(static_cast<int>(text.size()), columns_);
    }

    // The row of the cell buffer that the terminal's top row shows.
    int topBufferRow() const {
        int row = 1;
        while (row < VideoMemory::kRows && terminalRow(row) != 0) ++row;
        return row;
    }

    bool changedBeneathNotice(const VideoMemory& video) const {
        const int row = topBufferRow();
        for (int column = 1; column <= noticeWidth_; ++column) {
            const Shown& shown = shown_[indexOf(row, column)];
            if (!shown.valid || !(shown.cell == video.at(row, column))) return true;
        }
        return false;
    }

    // The notice goes as a whole: every cell it covered is drawn again, not
    // only those that changed, so no end of it stays behind.
    void eraseNotice() {
        const int row = topBufferRow();
        for (int column = 1; column <= noticeWidth_; ++column) shown_[indexOf(row, column)].valid = false;
        noticeWidth_ = 0;
    }

    // A new size: everything shown so far is drawn again at once, cropped to fit.
    void redrawForNewSize() {
        takeSize();
        clear();
        noticeWidth_ = 0;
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
    int noticeWidth_ = 0;  // the columns of the top row the notice covers; 0 when none shows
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
