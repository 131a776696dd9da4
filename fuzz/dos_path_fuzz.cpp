// Fuzzes resolving DOS paths against the host's directories, with drives
// mapped by OSTLIN_DRIVE_<L> (or unset), a drive selected or not and a
// current directory. Every path resolves to an absolute POSIX path with no
// empty, "." or ".." component; a path free of ".." stays inside the drive
// root (rooted with a drive) or the current directory (relative without
// one); a path resolved again by the same file system (from the names it
// has read) is the same; and a resolved path, resolved again with no drive
// selected, is itself.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "support/fuzz_host.h"

namespace {

using ostlin::DosFileSystem;

// A small tree with names that differ only in case, a hidden file and a
// directory named like a file.
const std::string& tree() {
    static const std::string root = [] {
        namespace fs = std::filesystem;
        const std::string dir = ostlin::fuzz::scratchDir() + "/tree";
        for (const char* sub : {"Lord", "lord", "LORD/Data", "court", "court/PLAYER.DAT"}) {
            fs::create_directories(dir + "/" + sub);
        }
        for (const char* file : {"Lord/PLAYER.DAT", "lord/info.1", "LORD/Data/node1.dat", "court/.hidden",
                                 "court/ZIVIRU.DAT"}) {
            ostlin::fuzz::writeWholeFile(dir + "/" + file, "x");
        }
        return dir;
    }();
    return root;
}

bool cleanAbsolute(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    if (path == "/") return true;
    if (path.back() == '/') return false;
    for (std::size_t pos = 1; pos <= path.size();) {
        const std::size_t end = std::min(path.find('/', pos), path.size());
        const std::string_view part(path.data() + pos, end - pos);
        if (part.empty() || part == "." || part == "..") return false;
        pos = end + 1;
    }
    return true;
}

bool inside(const std::string& path, const std::string& dir) {
    return path == dir || (path.starts_with(dir) && (dir.back() == '/' || path[dir.size()] == '/'));
}

bool hasDotDot(std::string_view dosPath) {
    for (std::size_t pos = 0; pos <= dosPath.size();) {
        const std::size_t end = std::min(dosPath.find_first_of("\\/", pos), dosPath.size());
        if (dosPath.substr(pos, end - pos) == "..") return true;
        pos = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostlin;
    if (size < 2) return 0;
    const std::string& root = tree();
    // Drive C: is the tree, D: its court directory given with a slash at the
    // end, E: is unset (the host root), L: the Lord directory.
    ::setenv("OSTLIN_DRIVE_C", root.c_str(), 1);
    ::setenv("OSTLIN_DRIVE_D", (root + "/court/").c_str(), 1);
    ::unsetenv("OSTLIN_DRIVE_E");
    ::setenv("OSTLIN_DRIVE_L", (root + "/Lord").c_str(), 1);
    static const char* const kCurrent[] = {"", "Lord", "LORD/Data", "court"};
    DosFileSystem fs(root + (data[0] % 4 == 0 ? "" : "/") + kCurrent[data[0] % 4]);
    static const char kDrives[] = {0, 'C', 'd', 'E', 'L', '1'};
    const char drive = kDrives[data[1] % 6];
    try {
        if (drive != 0) fs.selectDrive(drive);
    } catch (const DosError&) {
        fuzz::fail("every drive of the map can be selected");
    }
    const std::string dosPath(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string path = fs.resolve(dosPath);
    fuzz::check(cleanAbsolute(path), "a path resolves to a clean absolute path");
    fuzz::check(fs.resolve(dosPath) == path, "a path resolved again from the names read is the same");

    if (!hasDotDot(dosPath)) {
        const bool lettered = dosPath.size() >= 2 && dosPath[1] == ':' && std::isalpha(static_cast<unsigned char>(dosPath[0]));
        const std::string_view rest = std::string_view(dosPath).substr(lettered ? 2 : 0);
        const bool rooted = !rest.empty() && (rest.front() == '\\' || rest.front() == '/');
        if (lettered && rooted) {
            const char* mapped = std::getenv((std::string("OSTLIN_DRIVE_") +
                                              static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0]))))
                                                 .c_str());
            std::string driveRoot = mapped != nullptr && *mapped != '\0' ? mapped : "/";
            if (driveRoot.size() > 1 && driveRoot.back() == '/') driveRoot.pop_back();
            fuzz::check(inside(path, driveRoot), "a rooted path stays on its drive");
        } else if (!lettered && !rooted) {
            fuzz::check(inside(path, fs.currentDirectory()), "a relative path stays in the current directory");
        }
    }
    fuzz::check(DosFileSystem("/").resolve(path) == path, "a resolved path is resolved to itself");
    fs.findFirst(dosPath);
    return 0;
}
