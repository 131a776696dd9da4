// The player's load at start and save at the exit, through the shared file
// access: a refused open is retried, any other failure is a run-time error.
#include "door/player_file.h"

#include "door/file_access.h"
#include "door/player_codec.h"
#include "session/basic_text.h"

namespace ostlin {

PlayerRecord readPlayer(Session& s, std::string_view path, int number) {
    int exists = 0;
    fileExists(s, path, exists);
    if (exists != 1) throw DosError(5);
    DosFile file;
    openShared(s, path, file, DosFile::kBinaryRead, static_cast<int>(kPlayerRecordLength));
    std::string record;
    if (number > playerRecordCount(file.length()) || !file.readRecord(number, record)) throw DosError(5);
    return decodePlayer(record);
}

void writePlayer(Session& s, std::string_view path, int number, const PlayerRecord& player) {
    DosFile file;
    openShared(s, path, file, DosFile::kRecords, static_cast<int>(kPlayerRecordLength));
    file.writeRecord(number, encodePlayer(player));
    // The host must find the record on the disk once the program ends.
    file.flushToDisk();
}

void loadPlayer(Session& s) {
    fileStep(s, [&] { s.player = readPlayer(s, rtrim(s.ctx.playerFilePath), s.ctx.playerRecordNumber); });
}

void savePlayer(Session& s) {
    fileStep(s, [&] { writePlayer(s, rtrim(s.ctx.playerFilePath), s.ctx.playerRecordNumber, s.player); });
}

}  // namespace ostlin
