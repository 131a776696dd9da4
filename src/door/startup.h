// The start-up sequence and the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/session.h"

namespace ostlin {

// What a command line says, read as the start-up reads it (letters
// upper-cased, leading blanks removed).
struct CommandLineSwitches {
    bool hasPath = false;                  // holds "/CP"
    std::optional<std::string> moduleDir;  // none when the path has no "/N" behind it
    std::int16_t node = 0;
    std::int16_t handshake = 0;
    bool statsStatusLine = false;
    bool fixedCrtPort = false;
};
CommandLineSwitches parseCommandLine(std::string_view commandLine);
// The command line a host starts the door with for `moduleDir` and `node`:
// "/CP<moduleDir> /N<node>".
std::string commandLineFor(std::string_view moduleDir, int node);

// `commandLine` is the program's arguments joined by blanks.
void startSession(Session& s, std::string_view commandLine);

}  // namespace ostlin
