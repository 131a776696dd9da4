// ostlin-host board: the inn's board printed, cleared or one entry removed.
// A change is made only once the board has been read whole and found sound,
// and only under the lock the inn's add takes.
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "court/talk_board.h"
#include "platform/dos_files.h"
#include "platform/file_lock.h"

namespace ostlin::host {

namespace {

constexpr int kBoardLockPatienceMs = 10'000;

// Where the board's entries begin, counted from 0. An entry is what the
// inn's add writes: a speaker line ("`%" name ":") and the line after it;
// other lines (a sysop's heading, say) belong to none.
std::vector<std::size_t> boardEntryStarts(const std::vector<std::string>& lines) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("`%") && line.ends_with(":")) starts.push_back(i++);
    }
    return starts;
}

// A board change: the new lines for the board's lines, or none with the
// reason it cannot be made.
using BoardChange =
    std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>&, std::string& why)>;

int changeBoard(const std::string& dir, const BoardChange& change, const std::string& done) {
    const std::optional<std::string> moduleDir = moduleDirFor(dir);
    if (!moduleDir) return 1;
    DosFileSystem fs(*moduleDir);
    if (!fs.findFirst(kBoardFile))
        return refuse("no " + std::string(kBoardFile) + " in " + *moduleDir + ": there is no board to change");
    const std::string board = fs.resolve(kBoardFile);
    try {
        // A node holds the lock only while it adds one entry; ten seconds
        // is ample, and a lock held longer is reported, not waited on.
        const ExclusiveFileLock lock(fs.resolve(kBoardLockFile), kBoardLockPatienceMs);
        std::vector<std::string> lines;
        DosFile file;
        file.open(fs, kBoardFile, DosFile::kTextRead);
        while (!file.atEnd()) lines.push_back(file.readLine());
        file.close();
        for (const std::string& line : lines) {
            if (line.find('\0') != std::string::npos) {
                return refuse(board + " holds NUL bytes, which no board line holds: left as it is");
            }
        }
        std::string why;
        const std::optional<std::vector<std::string>> changed = change(lines, why);
        if (!changed) return refuse(why + "; " + board + " left as it is");
        DosFile copy;
        copy.open(fs, kBoardCopyFile, DosFile::kTextWrite);
        if (const std::optional<int> flushError = replaceBoard(fs, copy, *changed)) {
            std::cerr << "ostlin-host: " << board << " changed, but its directory not flushed to disk: DOS error "
                      << *flushError << "\n";
        }
    } catch (const DosError& e) {
        return refuse("cannot change " + board + ": " + dosErrorText(e));
    }
    std::cout << done << " " << board << "\n";
    return 0;
}

}  // namespace

int runBoard(const CommandValues& v) {
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    DosFileSystem fs(*moduleDir);
    const std::string path(kBoardFile);
    if (!fs.findFirst(path))
        return refuse("no " + std::string(kBoardFile) + " in " + *moduleDir + " (the board is empty)");
    try {
        DosFile file;
        file.openRegular(fs, path, DosFile::kTextRead);
        std::vector<std::string> lines;
        while (!file.atEnd()) lines.push_back(file.readLine());
        const std::vector<std::size_t> starts = boardEntryStarts(lines);
        std::cout << "Conversation board " << fs.resolve(path) << "\n"
                  << "  line  entry\n";
        std::size_t entry = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool startsEntry = entry < starts.size() && starts[entry] == i;
            if (startsEntry) ++entry;
            std::printf("  %4zu  %5s  %s\n", i + 1, startsEntry ? std::to_string(entry).c_str() : "",
                        sysopText(lines[i]).c_str());
        }
    } catch (const DosError& e) {
        return refuse("cannot read " + fs.resolve(path) + ": " + dosErrorText(e));
    }
    return 0;
}

// Every entry goes; a sysop's own lines (a heading) stay.
int runBoardClear(const CommandValues& v) {
    return changeBoard(
        v.dir,
        [](const std::vector<std::string>& lines, std::string&) -> std::optional<std::vector<std::string>> {
            const std::vector<std::size_t> starts = boardEntryStarts(lines);
            std::vector<std::string> kept;
            for (std::size_t i = 0, entry = 0; i < lines.size(); ++i) {
                if (entry < starts.size() && starts[entry] == i) {
                    ++entry;
                    ++i;  // the entry's text line
                    continue;
                }
                kept.push_back(lines[i]);
            }
            return kept;
        },
        "Cleared the conversation board");
}

int runBoardRemove(const CommandValues& v) {
    const int entry = v.number.value_or(0);
    return changeBoard(
        v.dir,
        [entry](const std::vector<std::string>& lines, std::string& why) -> std::optional<std::vector<std::string>> {
            const std::vector<std::size_t> starts = boardEntryStarts(lines);
            if (entry < 1 || static_cast<std::size_t>(entry) > starts.size()) {
                why = "the board holds " + std::to_string(starts.size()) + " entries, so there is no entry " +
                      std::to_string(entry);
                return std::nullopt;
            }
            std::vector<std::string> kept = lines;
            const auto first = kept.begin() + static_cast<std::ptrdiff_t>(starts[static_cast<std::size_t>(entry - 1)]);
            kept.erase(first, first + 2);
            return kept;
        },
        "Removed entry " + std::to_string(entry) + " from the conversation board");
}

}  // namespace ostlin::host
