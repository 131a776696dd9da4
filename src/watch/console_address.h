// Where a node's served console listens: CONSOLE.<node> in the module
// directory, or, when that path is too long for a Unix-domain socket,
// /tmp/ostlin-console-<uid>/<hash of the module directory>.<node>.
#pragma once

#include <string>
#include <vector>

namespace ostlin {

// The fallback directories are this followed by the user's id.
inline constexpr const char* kConsoleFallbackPrefix = "/tmp/ostlin-console-";

// The directory's canonical form (symbolic links and dots resolved); the
// text itself when it does not exist.
std::string canonicalDirectory(const std::string& dir);

// The socket path a door of this user serves node `node` of `moduleDir` on.
std::string consoleSocketPath(const std::string& moduleDir, int node);
// The path in the fallback directory of user `uid`.
std::string consoleFallbackPath(const std::string& moduleDir, int node, unsigned uid);
// A fallback directory counts only when it is a directory (not a link) that
// user `uid` owns and nobody else may enter.
bool closedFallbackDirectory(const std::string& dir, unsigned uid);

// A socket that may serve a node of a module directory; whether the one
// serving there is believed is for its client to check.
struct ConsoleSocket {
    int node = 0;
    std::string path;
    std::string moduleDir;  // canonical
};

// Every socket that may serve a node of `moduleDir`, by node: those in the
// directory, then those in the fallback directories of every user (another
// user's among them, so one node may have several).
std::vector<ConsoleSocket> consoleSocketsOf(const std::string& moduleDir);

}  // namespace ostlin
