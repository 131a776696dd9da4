// The console sockets of the sessions running in a DIR, as who and watch
// find them.
#pragma once

#include <map>
#include <string>

namespace ostlin::host {

// Node -> console socket of every session found in the module directories
// DIR stands for; live, or left by a door that was killed.
std::map<int, std::string> consoleSocketsFor(const std::string& dir);

}  // namespace ostlin::host
