// What DIR means to the ostlin-host commands.
#include "app/host/host_dir.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "door/kit_config.h"
#include "platform/dos_files.h"
#include "platform/path_access.h"
#include "session/basic_text.h"

namespace ostlin::host {

namespace {

namespace fsys = std::filesystem;

std::string absoluteDir(const std::string& dir) {
    std::string path = fsys::absolute(dir).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string canonical(const std::string& dir) {
    std::error_code error;
    const fsys::path path = fsys::canonical(dir, error);
    return error ? dir : path.string();
}

// A ZIVIRU.DAT of any kind: a FIFO or a directory of that name still marks
// the module directory, for check to name it.
bool holdsConfig(const std::string& dir) { return pathAccess(DosFileSystem(dir).resolve(kKitConfigFile)).exists; }

}  // namespace

std::optional<std::string> lordDirOf(const std::string& moduleDir) {
    const DosFileSystem fs(moduleDir);
    try {
        DosFile file;
        file.openRegular(fs, kKitConfigFile, DosFile::kTextRead);
        return fs.resolve(rtrim(readKitDirectories(file).hostDir));
    } catch (const DosError&) {
        return std::nullopt;
    }
}

std::vector<std::string> moduleDirsFor(const std::string& dir) {
    const std::string given = absoluteDir(dir);
    if (holdsConfig(given)) return {given};
    const std::string court = DosFileSystem(given).resolve("court");
    if (pathAccess(court).directory && holdsConfig(court)) return {court};
    std::vector<std::string> beside;
    const std::string lord = canonical(given);
    std::error_code error;
    for (const auto& sibling : fsys::directory_iterator(fsys::path(lord).parent_path(), error)) {
        const std::string path = sibling.path().string();
        if (path == lord || !sibling.is_directory(error) || !holdsConfig(path)) continue;
        if (const auto named = lordDirOf(path); named && canonical(*named) == lord) beside.push_back(path);
    }
    std::sort(beside.begin(), beside.end());
    return beside;
}

std::optional<std::string> moduleDirFor(const std::string& dir) { return onlyModuleDir(dir, moduleDirsFor(dir)); }

std::optional<std::string> onlyModuleDir(const std::string& dir, const std::vector<std::string>& dirs) {
    if (dirs.size() == 1) return dirs.front();
    if (dirs.empty()) {
        std::cerr << "ostlin-host: " << dir << " is no module directory (no ZIVIRU.DAT), no sample host's root "
                  << "and no LORD directory that a module directory beside it names\n";
    } else {
        std::cerr << "ostlin-host: " << dir << " is the LORD directory of " << dirs.size()
                  << " module directories; give one of them:";
        for (const std::string& d : dirs) std::cerr << " " << d;
        std::cerr << "\n";
    }
    return std::nullopt;
}

}  // namespace ostlin::host
