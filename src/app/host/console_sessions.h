// The console sockets of the sessions running in a DIR, as who and watch
// find them.
#pragma once

#include <map>
#include <string>

namespace ostlin::host {

// Node -> console socket of every session socket found for DIR (the module
// directory, a sample host holding it as court/, or a LORD directory that a
// module directory beside it names); live or left by a killed door.
std::map<int, std::string> consoleSocketsFor(const std::string& dir);

}  // namespace ostlin::host
