// ZIVIRU.DAT: where the host game lives and where the error log goes.
#include "door/kit_config.h"

#include <string>

#include "session/basic_text.h"
#include "door/file_access.h"

namespace ostlin {

std::string kitDirectoryField(std::string_view line) {
    std::string field = fitField(line, kKitDirWidth);
    const std::string text = rtrim(field);
    if (!text.empty() && text.back() == '\\') return field;
    return fitField(upper(trim(field)) + "\\", kKitDirWidth);
}

void readKitConfig(Session& s, std::string_view path) {
    int exists = 0;
    fileExists(s, path, exists);
    if (exists != 1) failSession(s, "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...", SaveCode::Discard);
    // The module's directory is now known for certain: the session log goes there.
    const std::string configPath = s.dos.resolve(path);
    s.outcome.moduleDirPath = configPath.substr(0, configPath.rfind('/'));

    DosFile file;
    openShared(s, path, file, DosFile::kTextRead);
    fileStep(s, [&] { s.ctx.hostDir = kitDirectoryField(file.readLine()); });
    fileStep(s, [&] { s.ctx.kitDir = kitDirectoryField(file.readLine()); });
    file.close();

    int playerFile = 0;
    fileExists(s, rtrim(s.ctx.hostDir) + "PLAYER.DAT", playerFile);
    if (playerFile != 1) failSession(s, "Invalid configuration file!!!, Terminating...", SaveCode::Discard);
    s.ctx.configLoaded = 1;
}

}  // namespace ostlin
