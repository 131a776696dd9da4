// ZIVIRU.DAT: where the host game lives and where the error log goes.
#include "door/kit_config.h"

#include <string>

#include "session/basic_text.h"
#include "door/fatal_messages.h"
#include "door/file_access.h"
#include "door/player_codec.h"

namespace ostlin {

std::string kitDirectoryText(std::string_view line) {
    const std::string written = rtrim(line);
    if (!written.empty() && written.back() == '\\') return written;
    return upper(trim(line)) + "\\";
}

std::string kitDirectoryField(std::string_view line) {
    return fitField(kitDirectoryText(fitField(line, kKitDirWidth)), kKitDirWidth);
}

KitDirectories readKitDirectories(DosFile& file) {
    KitDirectories dirs;
    dirs.hostDir = kitDirectoryField(file.readLine());
    dirs.kitDir = kitDirectoryField(file.readLine());
    return dirs;
}

void readKitConfig(Session& s, std::string_view path) {
    if (!fileExists(s, path)) failSession(s, kConfigNotFound, SaveCode::Discard);
    // The module's directory is now known for certain: the session log goes there.
    const std::string configPath = s.dos.resolve(path);
    s.outcome.moduleDirPath = configPath.substr(0, configPath.rfind('/'));

    DosFile file;
    openShared(s, path, file, DosFile::kTextRead);
    fileStep(s, [&] {
        const KitDirectories dirs = readKitDirectories(file);
        s.ctx.hostDir = dirs.hostDir;
        s.ctx.kitDir = dirs.kitDir;
    });
    file.close();

    if (!fileExists(s, rtrim(s.ctx.hostDir) + std::string(kPlayerFile))) failSession(s, kInvalidConfig, SaveCode::Discard);
    s.ctx.configLoaded = true;
}

}  // namespace ostlin
