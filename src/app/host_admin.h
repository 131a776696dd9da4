// The sysop's tools on a real host: the install check, moderating the inn's
// board, resetting the court's day records and reading the session log.
// Each works on the module directory DIR (or DIR/court, as a sample host
// lays it out) and the LORD directory its ZIVIRU.DAT names, prints what it
// did or found, and returns the program's exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostlin::admin {

// The module directory a tool works on: DIR, or DIR/court when only that
// holds a ZIVIRU.DAT; as an absolute path.
std::string moduleDirOf(const std::string& dir);

// Where the board's entries begin, counted from 0. An entry is what the
// inn's add writes: a speaker line ("`%" name ":") and the line after it;
// other lines (a sysop's heading, say) belong to none.
std::vector<std::size_t> boardEntryStarts(const std::vector<std::string>& lines);

// 0 when the install is sound for node `node`, 1 when a problem was found
// (one line each).
int checkInstall(const std::string& dir, int node);

// 0 when the board was changed; 1, with nothing changed, when the board is
// missing or damaged or holds no entry `entry` (counted from 1).
int clearBoard(const std::string& dir);
int removeBoardEntry(const std::string& dir, int entry);

// Marks the saved day of record `record` (or of every record) as from no
// day, so the next visit starts a fresh day. 1, with nothing changed, when
// the day file is missing or damaged or has no such record.
int resetDays(const std::string& dir, std::optional<int> record);

// Prints OSTLIN.LOG; 1 when there is none.
int printSessionLog(const std::string& dir);

}  // namespace ostlin::admin
