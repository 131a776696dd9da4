// Where a node's served console listens: CONSOLE.<node> in the module
// directory, or, when that path is too long for a Unix-domain socket,
// /tmp/ostlin-console-<uid>/<hash of the module directory>.<node>.
#pragma once

#include <map>
#include <string>

namespace ostlin {

// The fallback directories are this followed by the user's id.
inline constexpr const char* kConsoleFallbackPrefix = "/tmp/ostlin-console-";

// The directory's canonical form (symbolic links and dots resolved); the
// text itself when it does not exist.
std::string canonicalDirectory(const std::string& dir);

// The socket path a door of this user serves node `node` of `moduleDir` on.
std::string consoleSocketPath(const std::string& moduleDir, int node);

// Every socket that may serve a node of `moduleDir`, by node: those in the
// directory and those in the fallback directories of every user.
std::map<int, std::string> consoleSocketsOf(const std::string& moduleDir);

}  // namespace ostlin
