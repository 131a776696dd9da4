// Where an ostlin-host command finds the files of the DIR it is given.
#include "app/host/host_dir.h"

#include <filesystem>

namespace ostlin::host {

std::string moduleDirOf(const std::string& dir) {
    namespace fsys = std::filesystem;
    const fsys::path given = fsys::absolute(dir).lexically_normal();
    std::string result = given.string();
    if (result.size() > 1 && result.back() == '/') result.pop_back();
    const DosFileSystem fs(result);
    if (!fs.findFirst("ZIVIRU.DAT") && fs.findFirst("court/ZIVIRU.DAT")) return fs.resolve("court");
    return result;
}

std::string findIn(const DosFileSystem& fs, const std::string& name, const std::string& sub) {
    for (const std::string& candidate : {name, sub + "/" + name}) {
        if (fs.findFirst(candidate)) return candidate;
    }
    return {};
}

}  // namespace ostlin::host
