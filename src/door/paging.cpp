// The pausing prompts, "<More>" and "Press a key ...", and text files shown
// on both screens with paging.
#include "door/paging.h"

#include <string>
#include <vector>

#include "door/file_access.h"
#include "door/key_input.h"
#include "term/colour_text.h"
#include "term/screen_control.h"

namespace ostlin {

namespace {

// A "<More>" pause comes before every 24th line counted: 23 lines a page.
constexpr int kPauseAtLine = 24;
const std::string kBlanking(74, ' ');

// The file to show: a name with a dot as it stands, otherwise the first of
// .RIP (RIP on), .CLR (ANSI on) and .BBS that exists. Empty when none does.
std::string chooseFile(Session& s, std::string_view name) {
    std::vector<std::string> candidates;
    if (name.find('.') != std::string_view::npos) {
        candidates.emplace_back(name);
    } else {
        if (s.ctx.rip) candidates.push_back(std::string(name) + ".RIP");
        if (s.ctx.ansi) candidates.push_back(std::string(name) + ".CLR");
        candidates.push_back(std::string(name) + ".BBS");
    }
    for (const std::string& path : candidates) {
        if (fileExists(s, path)) return path;
    }
    return {};
}

// After the key at "<More>", the next line is written over the prompt.
void removeMorePrompt(Session& s) {
    if (s.ctx.ansi) {
        moveCursor(s, s.term.writer.row, 1);
        printText(s, kKeepColour, kBlanking, LineEnd::Yes);
        moveCursor(s, s.term.writer.row - 1, 1);
    } else {
        // Without ANSI only plain bytes may reach the caller.
        writeBoth(s, "\r" + kBlanking + "\r");
    }
}

// Reads the next line through the shared file access; false at the end of
// the file. A read that the error report skipped gives no line.
bool nextLine(Session& s, DosFile& file, std::string& line, bool& got) {
    bool atEnd = false;
    got = false;
    fileStep(s, [&] {
        if (file.atEnd()) {
            atEnd = true;
        } else {
            line = file.readLine();
            got = true;
        }
    });
    return !atEnd;
}

}  // namespace

void morePrompt(Session& s) {
    const Colour noted = s.term.current;
    setColour(s, 15, 0, 0);
    writeBoth(s, "<More>");
    setColour(s, noted.foreground, noted.background, noted.blink);
    getKey(s, s.term.key);
}

void pressAKey(Session& s) {
    const Colour noted = s.term.current;
    printText(s, {noted.foreground, noted.background, 0}, "", LineEnd::Yes);
    printText(s, {15, 0, 0}, "Press a key ...", LineEnd::Yes);
    setColour(s, noted.foreground, noted.background, noted.blink);
    getKey(s, s.term.key);
}

void showTextFile(Session& s, std::string_view name, ClearFirst clear, Paging paging, int& found) {
    const std::string path = chooseFile(s, name);
    found = path.empty() ? 0 : 1;
    if (found == 1) {
        if (clear == ClearFirst::Yes) clearScreen(s);
        DosFile file;
        openShared(s, path, file, DosFile::kTextRead);
        int counter = 0;
        std::string line;
        bool got = false;
        while (nextLine(s, file, line, got)) {
            if (!got) continue;
            if (++counter == kPauseAtLine && paging == Paging::On && !s.ctx.rip) {
                counter = 1;
                morePrompt(s);
                removeMorePrompt(s);
            }
            if (line.find('`') != std::string::npos) expandCodes(s, line);
            printText(s, kKeepColour, line, LineEnd::Yes);
        }
    }
    const Colour current = s.term.current;
    setColour(s, current.foreground, current.background, current.blink);
}

}  // namespace ostlin
