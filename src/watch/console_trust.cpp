// The trust rule on the serving user's id (the socket's peer credentials),
// the module directory's owner, group and mode, and the user's groups.
#include "watch/console_trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace ostlin {

namespace {

bool inGroup(uid_t uid, gid_t group) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
    if (entry.pw_gid == group) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

bool mayWriteModuleDirectory(uid_t uid, const std::string& moduleDir) {
    struct stat dir {};
    if (::stat(moduleDir.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return false;
    return dir.st_uid == uid || ((dir.st_mode & S_IWGRP) != 0 && inGroup(uid, dir.st_gid));
}

bool inOwnFallback(uid_t uid, const std::string& path) {
    if (path.rfind(kConsoleFallbackPrefix, 0) != 0) return true;
    struct stat dir {};
    const std::string parent = path.substr(0, path.rfind('/'));
    return ::lstat(parent.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) && dir.st_uid == uid;
}

}  // namespace

bool trustedServer(unsigned uid, const ConsoleSocket& socket) {
    return (uid == 0 || mayWriteModuleDirectory(uid, socket.moduleDir)) && inOwnFallback(uid, socket.path);
}

}  // namespace ostlin
