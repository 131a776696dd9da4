// ostlin-host init: a sample host, and the command line that starts a local
// session on it.
#include <iostream>

#include "app/host/commands.h"
#include "app/sample_host.h"

namespace ostlin::host {

namespace {

// Backslashes need quotes in a shell.
std::string shellQuoted(const std::string& commandLine) {
    if (commandLine.find('\\') == std::string::npos) return commandLine;
    const std::size_t blank = commandLine.find(' ');
    std::string quoted = "'";
    quoted += commandLine.substr(0, blank);
    quoted += "'";
    quoted += commandLine.substr(blank);
    return quoted;
}

}  // namespace

int runInit(const CommandValues& v) {
    const SampleHostPaths p = writeSampleHost(v.dir);
    std::cout << "Sample host written to " << p.root << "\n"
              << "  LORD directory:   " << p.lordDir << " (PLAYER.DAT, INFO.1, NODE1.DAT)\n"
              << "  module directory: " << p.courtDir << " (ZIVIRU.DAT, ZIVIRU1.DAT)\n"
              << "Start a local session with:\n"
              << "  cd " << p.courtDir << " && " << (p.driveSetting.empty() ? "" : p.driveSetting + " ")
              << "ostlin " << shellQuoted(p.commandLine) << "\n";
    return 0;
}

}  // namespace ostlin::host
