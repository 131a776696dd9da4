// The served console's socket paths, in the module directory or in the
// per-user fallback directory under /tmp.
#include "watch/console_address.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ostlin {

namespace {

constexpr const char* kSocketPrefix = "CONSOLE.";

bool fitsSocketAddress(const std::string& path) { return path.size() < sizeof(sockaddr_un{}.sun_path); }

// A stable name for a directory: FNV-1a of its canonical path.
std::string directoryHash(const std::string& canonical) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : canonical) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The node of a name "<prefix><digits>", or -1.
int nodeOf(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    int node = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || node > 99999999) return -1;
        node = node * 10 + (name[i] - '0');
    }
    return node;
}

}  // namespace

bool closedFallbackDirectory(const std::string& dir, unsigned uid) {
    struct stat info {};
    return ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
           (info.st_mode & 077) == 0;
}

std::string canonicalDirectory(const std::string& dir) {
    std::error_code error;
    const auto canonical = std::filesystem::canonical(dir, error);
    return error ? dir : canonical.string();
}

std::string consoleSocketPath(const std::string& moduleDir, int node) {
    const std::string canonical = canonicalDirectory(moduleDir);
    const std::string inModule = canonical + "/" + kSocketPrefix + std::to_string(node);
    if (fitsSocketAddress(inModule)) return inModule;
    return consoleFallbackPath(moduleDir, node, ::geteuid());
}

std::string consoleFallbackPath(const std::string& moduleDir, int node, unsigned uid) {
    return kConsoleFallbackPrefix + std::to_string(uid) + "/" + directoryHash(canonicalDirectory(moduleDir)) + "." +
           std::to_string(node);
}

std::vector<ConsoleSocket> consoleSocketsOf(const std::string& moduleDir) {
    namespace fs = std::filesystem;
    const std::string canonical = canonicalDirectory(moduleDir);
    std::vector<ConsoleSocket> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(canonical, error)) {
        const int node = nodeOf(entry.path().filename().string(), kSocketPrefix);
        if (node >= 0 && entry.is_socket(error)) found.push_back({node, entry.path().string(), canonical});
    }
    const std::string hashed = directoryHash(canonical) + ".";
    for (const auto& dir : fs::directory_iterator("/tmp", error)) {
        const std::string name = dir.path().string();
        const int uid = nodeOf(name, kConsoleFallbackPrefix);
        if (uid < 0 || !closedFallbackDirectory(name, static_cast<unsigned>(uid))) continue;
        for (const auto& entry : fs::directory_iterator(dir.path(), error)) {
            const int node = nodeOf(entry.path().filename().string(), hashed);
            if (node >= 0 && entry.is_socket(error)) found.push_back({node, entry.path().string(), canonical});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.node < b.node; });
    return found;
}

}  // namespace ostlin
