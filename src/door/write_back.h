// The saving exit's write-back: the player's record, the drop file's lines 4
// and 5 and any record the court adds, as one unit that either lands whole
// or leaves every file as it was.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "door/session_failure.h"
#include "session/session.h"

namespace ostlin {

// `bytes` as record `number` (from 1) of the record file at `path`.
struct RecordWrite {
    std::string path;
    int recordLength = 0;
    int number = 0;
    std::string bytes;
};

// Prepares the new drop file beside the old one, writes and flushes the
// player's record and then each of `alsoWrite`, and renames the prepared
// drop file over the old one. A refused step is retried as a refused open
// is; a step that fails for good puts back every record already written
// (flushed), removes the prepared drop file and returns the failure for the
// exit to end the session with, so the host finds its files as they were.
// A directory that could not be flushed after the rename is noted in the
// error log.
std::optional<SessionFailure> writeBack(Session& s, std::span<const RecordWrite> alsoWrite);

}  // namespace ostlin
