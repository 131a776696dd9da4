// The board's moderation, the day records' reset and the session log: each
// changes a file only once it has read it whole and found it sound, and the
// board only under the lock the inn's add takes.
#include "app/host_admin.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include "court/court_day_state.h"
#include "court/talk_board.h"
#include "door/session_log.h"
#include "platform/dos_files.h"
#include "platform/file_lock.h"

namespace ostlin::admin {

namespace {

int refuse(const std::string& why) {
    std::cerr << "ostlin-host: " << why << "\n";
    return 1;
}

std::string dosErrorText(const DosError& e) { return "DOS error " + std::to_string(e.number()); }

constexpr int kBoardLockPatienceMs = 10'000;

// A board change: the new lines for the board's lines, or none with the
// reason it cannot be made.
using BoardChange = std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>&,
                                                                          std::string& why)>;

int changeBoard(const std::string& dir, const BoardChange& change, const std::string& done) {
    const std::string moduleDir = moduleDirOf(dir);
    DosFileSystem fs(moduleDir);
    if (!fs.findFirst(kBoardFile)) return refuse("no TALK.DAT in " + moduleDir + ": there is no board to change");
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

std::vector<std::size_t> boardEntryStarts(const std::vector<std::string>& lines) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("`%") && line.ends_with(":")) starts.push_back(i++);
    }
    return starts;
}

std::string moduleDirOf(const std::string& dir) {
    namespace fsys = std::filesystem;
    const fsys::path given = fsys::absolute(dir).lexically_normal();
    std::string result = given.string();
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    const DosFileSystem fs(result);
    if (!fs.findFirst("ZIVIRU.DAT") && fs.findFirst("court/ZIVIRU.DAT")) return fs.resolve("court");
    return result;
}

int clearBoard(const std::string& dir) {
    return changeBoard(
        dir, [](const std::vector<std::string>&, std::string&) { return std::vector<std::string>{}; },
        "Cleared the conversation board");
}

int removeBoardEntry(const std::string& dir, int entry) {
    return changeBoard(
        dir,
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

int resetDays(const std::string& dir, std::optional<int> record) {
    const std::string moduleDir = moduleDirOf(dir);
    DosFileSystem fs(moduleDir);
    if (!fs.findFirst(kDayFile)) {
        return refuse("no OSTLIN.DAT in " + moduleDir + ": no day has been saved, so every visit starts a fresh day");
    }
    const std::string path = fs.resolve(kDayFile);
    try {
        DosFile file;
        file.open(fs, kDayFile, DosFile::kRecords, static_cast<int>(kDayRecordLength));
        const std::int64_t length = file.length();
        if (length % static_cast<std::int64_t>(kDayRecordLength) != 0) {
            return refuse(path + " is " + std::to_string(length) +
                          " bytes, not whole 100-byte day records: damaged, left as it is");
        }
        const int records = static_cast<int>(length / static_cast<std::int64_t>(kDayRecordLength));
        if (record && *record > records) {
            return refuse(path + " holds " + std::to_string(records) + " day records, none for record " +
                          std::to_string(*record) + ": that player's next visit starts a fresh day already");
        }
        // Every record read before any is written, so a read failure
        // changes nothing.
        std::vector<std::pair<int, std::string>> saved;
        for (int n = record.value_or(1); n <= record.value_or(records); ++n) {
            std::string bytes;
            file.readRecord(n, bytes);
            // Only a record that carries the marker holds a day at all.
            const std::string undated = undatedDayRecord(bytes);
            if (readStoredDay(bytes, kGameWord) && undated != bytes) saved.emplace_back(n, undated);
        }
        for (const auto& [n, bytes] : saved) file.writeRecord(n, bytes);
        file.close();
        std::cout << "Reset " << saved.size() << " day record(s) in " << path
                  << (saved.empty() ? ": none held a day" : ": the next visit starts a fresh day") << "\n";
    } catch (const DosError& e) {
        return refuse("cannot reset the days in " + path + ": " + dosErrorText(e));
    }
    return 0;
}

int printSessionLog(const std::string& dir) {
    const std::string moduleDir = moduleDirOf(dir);
    DosFileSystem fs(moduleDir);
    if (!fs.findFirst(kSessionLogFile)) {
        return refuse("no OSTLIN.LOG in " + moduleDir + ": no session has ended here yet");
    }
    const std::string path = fs.resolve(kSessionLogFile);
    try {
        DosFile file;
        file.open(fs, kSessionLogFile, DosFile::kTextRead);
        std::cout << "Session log " << path << "\n"
                  << "  ended                node  minutes  player                terminal  how it ended\n";
        while (!file.atEnd()) {
            const std::string line = file.readLine();
            const std::optional<SessionLogEntry> e = parseSessionLogLine(line);
            if (!e) {
                std::cout << "  " << line << "\n";
                continue;
            }
            std::printf("  %-19s  %4s  %7s  %-20s  %-8s  %s%s\n", e->ended.c_str(), e->node.c_str(), e->minutes.c_str(),
                        e->player.c_str(), e->terminal.c_str(), e->ending.c_str(),
                        e->message.empty() ? "" : (": " + e->message).c_str());
        }
    } catch (const DosError& e) {
        return refuse("cannot read " + path + ": " + dosErrorText(e));
    }
    return 0;
}

}  // namespace ostlin::admin
