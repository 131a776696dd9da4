// The inn's conversation board: its files, and the one way the board is
// replaced, shared by the inn's add and the sysop's tools.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace ostlin {

inline constexpr std::string_view kBoardFile = "TALK.DAT";
inline constexpr std::string_view kBoardCopyFile = "TALK.TMP";
// Held exclusively by whoever rewrites the board, for the whole rewrite.
inline constexpr std::string_view kBoardLockFile = "TALK.LCK";

// Writes `lines` to the copy (open for writing), makes it durable and renames
// it over the board, so readers see the old board or the new one, never a
// part. Call while holding the board's lock. Throws DosError, and removes a
// copy whose write or rename failed. Returns the DOS error number of a directory
// that could not be flushed after the rename (the new board stands).
std::optional<int> replaceBoard(DosFileSystem& fs, DosFile& copy, const std::vector<std::string>& lines);

}  // namespace ostlin
