// Fuzzes the inn's board TALK.DAT: any board (or none) is shown with a
// "<More>" pause before every 23 more lines (none with RIP), the writer's
// cursor inside its window and the status line untouched; an entry added
// keeps the board's lines, less the first two once it holds 15 or more, and
// puts the speaker and the text last.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "court/court_locations.h"
#include "door/session_guards.h"
#include "session/basic_text.h"
#include "support/fuzz_host.h"
#include "support/simulated_platform.h"
#include "term/local_writer.h"

namespace {

using namespace ostlin;

std::size_t count(const std::string& text, std::string_view word) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool ansi = (data[0] & 1) != 0;
    const bool rip = (data[0] & 2) != 0;
    const bool add = (data[0] & 4) != 0;
    const bool boardExists = (data[0] & 8) == 0;
    const std::string board(reinterpret_cast<const char*>(data) + 1, size - 1);

    const SampleHostPaths& host = fuzz::freshHost();
    const std::string boardPath = host.courtDir + "/TALK.DAT";
    if (boardExists) fuzz::writeWholeFile(boardPath, board);
    const std::vector<std::string> lines = boardExists ? fuzz::textLines(board) : std::vector<std::string>{};

    SimPlatform platform;
    CourtSession court(platform, DosFileSystem(host.courtDir));
    Session& s = court.s;
    s.ctx.doorName = fitField("Ostlin's Court", 30);
    s.ctx.doorVersion = fitField("v2.0", 10);
    s.ctx.statusName = fitField("Thorne of the Northern Wood", 50);
    s.ctx.displayName = " Thorne ";
    s.ctx.minutesLeft = 60;
    s.ctx.ansi = ansi ? 1 : 0;
    s.ctx.rip = rip ? 1 : 0;
    int irq = 0;
    platform.serial().open(1, irq, 8, 0, 2400, 0, false);
    s.ctx.commPort = 1;
    s.ctx.channelOpened = true;
    initLocalScreen(s);
    drawStatusLine(s);
    const VideoMemory before = platform.video();

    const std::size_t pauses = rip || lines.size() < 24 ? 0 : 1 + (lines.size() - 24) / 23;
    for (std::size_t i = 0; i < pauses; ++i) platform.callerBytes(" ");
    platform.callerBytes(add ? "a" : "c");
    if (add) {
        for (char c : std::string("hi\r")) platform.callerBytes(std::string(1, c));
    }

    if (fuzz::endedBy(court.s, [&] { runTalkBoard(court); })) fuzz::fail("showing the board does not end the session");
    fuzz::check(platform.scriptDone(), "every pause took its key");
    fuzz::check(fuzz::cursorInWindow(s), "the cursor is inside the window");
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
        fuzz::check(platform.video().at(25, column) == before.at(25, column), "row 25 is untouched");
    }
    const std::string& sent = platform.simSerial().sent;
    // A board line may spell the prompt itself, or come to spell it once its
    // colour codes are gone.
    if (board.find('<') == std::string::npos) {
        fuzz::check(count(sent, "<More>") == pauses, "a pause comes before every 23 more lines");
    }

    const std::vector<std::string> after = fuzz::textLines(fuzz::readWholeFile(boardPath));
    if (!add) {
        fuzz::check(boardExists ? fuzz::readWholeFile(boardPath) == board : !std::filesystem::exists(boardPath),
                    "the board is not changed without an entry");
        return 0;
    }
    std::vector<std::string> expected(lines.begin() + (lines.size() >= 15 ? 2 : 0), lines.end());
    expected.push_back("`%Thorne:");
    expected.push_back("hi");
    fuzz::check(after == expected, "an entry is added after the board's kept lines");
    fuzz::check(!std::filesystem::exists(host.courtDir + "/TALK.TMP"), "no copy is left behind");
    return 0;
}
