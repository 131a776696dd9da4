// ostlin-host's commands as one table: each entry's name, its arguments, the
// line --help shows for it and the function that runs it. The arguments are
// read by the same words that the usage lines show.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostlin::host {

// What a command line gives a command: its directory, the one number some
// commands take (a node, a record or a board entry), and a range of nodes.
struct CommandValues {
    std::string dir;
    std::optional<int> number;
    int firstNode = 0;
    int lastNode = 0;
};

struct HostCommand {
    std::string_view name;
    // What follows the name: DIR is a directory; NODE, RECORD and ENTRY are
    // numbers; NODES is a node or a range of them (FIRST-LAST); a word in lower case is typed as it stands; a last word in
    // brackets may be left out.
    std::string_view arguments;
    std::string_view summary;
    int (*run)(const CommandValues&);
};

std::span<const HostCommand> hostCommands();

// Runs what `args` (the program's arguments) ask for and returns the exit
// status. --help and --version print to stdout with 0; arguments that no
// entry takes print the usage lines of that command (all of them for an
// unknown one) to stderr with 2.
int runHostCommand(const std::vector<std::string>& args);

}  // namespace ostlin::host
