// ostlin-host who and watch: the running sessions of a module directory, and
// a node's console on this terminal.
#pragma once

#include <string>

namespace ostlin {

// Lists the running sessions of DIR (the module directory, a sample host
// holding it as court/, or a LORD directory that a module directory beside
// it names); exit status 0, or 1 when none is found.
int hostWho(const std::string& dir);

// Attaches this terminal to node `node`'s console until Ctrl-] or the
// session's end.
int hostWatch(const std::string& dir, const std::string& node);

}  // namespace ostlin
