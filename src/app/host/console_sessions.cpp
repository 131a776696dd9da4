// The console sockets of the sessions running in a DIR.
#include "app/host/console_sessions.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/console_address.h"
#include "platform/dos_files.h"

namespace ostlin::host {

namespace {

// The LORD directory a module directory's ZIVIRU.DAT names on its first
// line, as a canonical POSIX path; "" without one.
std::string lordDirOf(const std::filesystem::path& moduleDir) {
    std::ifstream config(moduleDir / "ZIVIRU.DAT");
    std::string line;
    if (!std::getline(config, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return canonicalDirectory(DosFileSystem(moduleDir.string()).resolve(line));
}

// The module directories DIR may mean: itself, the court/ of a sample host,
// and, for a LORD directory, the module directories beside it whose
// configuration names it.
std::vector<std::string> moduleDirsOf(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> dirs{dir};
    std::error_code error;
    if (fs::is_directory(fs::path(dir) / "court", error)) dirs.push_back(dir + "/court");
    const fs::path canonical = canonicalDirectory(dir);
    for (const auto& sibling : fs::directory_iterator(canonical.parent_path(), error)) {
        if (sibling.path() != canonical && sibling.is_directory(error) && lordDirOf(sibling.path()) == canonical) {
            dirs.push_back(sibling.path().string());
        }
    }
    return dirs;
}

}  // namespace

std::map<int, std::string> consoleSocketsFor(const std::string& dir) {
    std::map<int, std::string> sockets;
    for (const std::string& moduleDir : moduleDirsOf(dir)) sockets.merge(consoleSocketsOf(moduleDir));
    return sockets;
}

}  // namespace ostlin::host
