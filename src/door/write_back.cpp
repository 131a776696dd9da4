// The write-back as one unit. Each record keeps its file open with the bytes
// it replaced until the drop file is in place, so a later failure can put
// it back without opening anything again.
#include "door/write_back.h"

#include <optional>
#include <vector>

#include "door/error_log.h"
#include "door/file_access.h"
#include "door/node_files.h"
#include "door/player_codec.h"
#include "door/fatal_messages.h"
#include "session/basic_text.h"

namespace ostlin {

namespace {

// A record written, with what it replaced.
struct WrittenRecord {
    std::string path;
    DosFile file;
    int number = 0;
    std::optional<std::string> oldBytes;  // none when the record lay beyond the end
    std::int64_t oldLength = 0;
};

// Puts the replaced bytes back and the file's length as it was, flushed. A
// file that refuses even that is noted in the error log.
void putBack(Session& s, WrittenRecord& w) {
    try {
        if (w.oldBytes) w.file.writeRecord(w.number, *w.oldBytes);
        w.file.truncate(w.oldLength);
        w.file.flushToDisk();
    } catch (const DosError& e) {
        appendToErrorLog(s, w.path + " could not be put back, error #" + std::to_string(e.number()));
    }
}

// One attempt at a record: opened for reading and writing, the old bytes
// kept, the new ones written and flushed. A failed attempt puts back what
// it wrote before it throws.
WrittenRecord writeRecordOnce(Session& s, const RecordWrite& r) {
    WrittenRecord w;
    w.path = r.path;
    w.number = r.number;
    w.file.open(s.dos, r.path, DosFile::kRecords, r.recordLength);
    w.oldLength = w.file.length();
    std::string old;
    if (w.file.readRecord(r.number, old)) w.oldBytes = std::move(old);
    try {
        w.file.writeRecord(r.number, r.bytes);
        w.file.flushToDisk();
    } catch (const DosError&) {
        putBack(s, w);
        throw;
    }
    return w;
}

}  // namespace

std::optional<SessionFailure> writeBack(Session& s, std::span<const RecordWrite> alsoWrite) {
    const std::string dropPath = rtrim(s.ctx.dropFilePath);
    if (!fileExists(s, dropPath)) return SessionFailure{notFoundMessage(dropPath), SaveCode::Discard, false};
    const std::string preparedPath = rtrim(s.ctx.hostDir) + preparedDropFileName(s.ctx.node);

    std::vector<RecordWrite> records{{rtrim(s.ctx.playerFilePath), static_cast<int>(kPlayerRecordLength),
                                      s.ctx.playerRecordNumber, encodePlayer(s.player)}};
    records.insert(records.end(), alsoWrite.begin(), alsoWrite.end());

    std::vector<WrittenRecord> written;
    const auto undo = [&] {
        for (auto it = written.rbegin(); it != written.rend(); ++it) putBack(s, *it);
        discardFile(s, preparedPath);
    };
    std::optional<int> flushError;
    try {
        retryRefused(s, [&] { prepareDropFile(s, dropPath, preparedPath); });
        for (const RecordWrite& r : records) {
            written.push_back(retryRefused(s, [&] { return writeRecordOnce(s, r); }));
        }
        flushError = retryRefused(s, [&] { return s.dos.rename(preparedPath, dropPath); });
    } catch (const DosError& error) {
        undo();
        return runtimeFailure(s, error.number());
    } catch (...) {
        undo();
        throw;
    }
    if (flushError) logUnflushedRename(s, dropPath, *flushError);
    return std::nullopt;
}

}  // namespace ostlin
