// Starting another program in this process's place, as a wrapper does with
// the program it sets up, and the system log for what such a wrapper cannot
// tell anywhere else.
#pragma once

#include <string>
#include <vector>

namespace ostlin {

// Changes to `dir` and execs `argv` (argv[0] looked up on PATH), keeping this
// process, its environment and its open descriptors. Returns only when that
// fails, with the errno.
int execInDirectory(const std::string& dir, const std::vector<std::string>& argv);

// One line to the system log (the journal under systemd), tagged `tag`,
// where a program whose standard error may be the caller's line says why it
// failed.
void logToSystem(const std::string& tag, const std::string& line);

}  // namespace ostlin
