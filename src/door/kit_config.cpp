// ZIVIRU.DAT: where the host game lives and where the error log goes.
#include "door/kit_config.h"

#include <string>

#include "session/basic_text.h"
#include "door/file_access.h"

namespace ostlin {

namespace {

constexpr std::size_t kDirWidth = 31;

// A directory line that does not end in a backslash is trimmed, upper-cased
// and given one; one that does is kept exactly as written.
std::string directoryField(std::string_view line) {
    std::string field = fitField(line, kDirWidth);
    const std::string text = rtrim(field);
    if (!text.empty() && text.back() == '\\') return field;
    return fitField(upper(trim(field)) + "\\", kDirWidth);
}

}  // namespace

void readKitConfig(Session& s, std::string_view path) {
    int exists = 0;
    fileExists(s, path, exists);
    if (exists != 1) failSession(s, "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...", SaveCode::Discard);
    // The module's directory is now known for certain: the session log goes there.
    const std::string configPath = s.dos.resolve(path);
    s.outcome.moduleDirPath = configPath.substr(0, configPath.rfind('/'));

    DosFile file;
    openShared(s, path, file, DosFile::kTextRead);
    fileStep(s, [&] { s.ctx.hostDir = directoryField(file.readLine()); });
    fileStep(s, [&] { s.ctx.kitDir = directoryField(file.readLine()); });
    file.close();

    int playerFile = 0;
    fileExists(s, rtrim(s.ctx.hostDir) + "PLAYER.DAT", playerFile);
    if (playerFile != 1) failSession(s, "Invalid configuration file!!!, Terminating...", SaveCode::Discard);
    s.ctx.configLoaded = 1;
}

}  // namespace ostlin
