// The player's load at start, through the shared file access: a refused open
// is retried, any other failure is a run-time error.
#include "door/player_file.h"

#include "door/file_access.h"
#include "door/player_codec.h"
#include "session/basic_text.h"

namespace ostlin {

PlayerRecord readPlayer(Session& s, std::string_view path, int number) {
    if (!fileExists(s, path)) throw DosError(5);
    DosFile file;
    openShared(s, path, file, DosFile::kBinaryRead, static_cast<int>(kPlayerRecordLength));
    std::optional<PlayerRecord> player = readPlayerRecord(file, number);
    if (!player) throw DosError(5);
    return *player;
}

void loadPlayer(Session& s) {
    fileStep(s, [&] { s.player = readPlayer(s, rtrim(s.ctx.playerFilePath), s.ctx.playerRecordNumber); });
}

}  // namespace ostlin
