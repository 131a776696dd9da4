// The inn's conversation board TALK.DAT: shown with paging, and one entry
// added at a time by rewriting the board under a lock of its own.
#include "court/talk_board.h"

#include "court/court_locations.h"

#include <optional>
#include <vector>

#include "court/court_screens.h"
#include "door/paging.h"
#include "session/basic_text.h"
#include "door/error_log.h"
#include "door/file_access.h"
#include "term/colour_text.h"
#include "door/key_input.h"
#include "term/screen_control.h"

namespace ostlin {

namespace {

// At this many lines an added entry pushes out the board's first two.
constexpr std::size_t kBoardLimit = 15;

// The board's lines; a missing board is an empty one.
std::vector<std::string> readBoard(Session& s) {
    std::vector<std::string> lines;
    if (!fileExists(s, kBoardFile)) return lines;
    DosFile board;
    openShared(s, kBoardFile, board, DosFile::kTextRead);
    while (!board.atEnd()) lines.push_back(board.readLine());
    board.close();
    return lines;
}

// One short step that no other node's add can interleave with: the new
// board is built afresh from the board as it is now.
void addEntry(Session& s, const std::string& speaker, const std::string& text) {
    std::optional<ExclusiveFileLock> lock;
    lockShared(s, kBoardLockFile, lock);
    const std::vector<std::string> lines = readBoard(s);
    const std::size_t first = lines.size() >= kBoardLimit ? 2 : 0;
    std::vector<std::string> board(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
    board.push_back(speaker);
    board.push_back(text);
    DosFile copy;
    try {
        retryRefused(s, [&] { copy.open(s.dos, kBoardCopyFile, DosFile::kTextWrite); });
    } catch (const DosError& error) {
        // A copy that was created, or left by an earlier add, but could not be
        // emptied is not left behind.
        discardFile(s, kBoardCopyFile);
        failOnError(s, error.number());
    }
    if (const std::optional<int> flushError = replaceBoard(s.dos, copy, board)) {
        logUnflushedRename(s, kBoardFile, *flushError);
    }
}

}  // namespace

std::optional<int> replaceBoard(DosFileSystem& fs, DosFile& copy, const std::vector<std::string>& lines) {
    try {
        for (const std::string& line : lines) copy.writeLine(line);
        copy.flushToDisk();
        copy.close();
        return fs.rename(kBoardCopyFile, kBoardFile);
    } catch (const DosError&) {
        copy.close();
        try {
            fs.remove(kBoardCopyFile);
        } catch (const DosError&) {
            // Left; the next add writes it afresh.
        }
        throw;
    }
}

void runTalkBoard(CourtSession& court) {
    Session& s = court.s;
    show(s, {step::empty(), step::empty()});
    int found = 0;
    showTextFile(s, kBoardFile, ClearFirst::No, Paging::On, found);
    show(s, {step::empty(), step::coded("`2(`5A`2)dd to conversation or (`5C`2)ontinue  `0[`5C`0]:")});
    if (readChoice(s) != "A") return;

    show(s, {step::empty(), step::empty(), step::plain(2, "Speak your piece below: (Maximum of 70 characters)"),
             step::plain(2, std::string(68, ' ') + "End"), step::plain(2, std::string(69, ' ') + "^")});
    std::string text;
    getLine(s, "", text);
    addEntry(s, "`%" + trim(s.ctx.displayName) + ":", text);
}

}  // namespace ostlin
