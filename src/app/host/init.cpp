// ostlin-host init: a sample host, and the command line that starts a local
// session on it.
#include <filesystem>
#include <iostream>

#include "app/host/commands.h"
#include "app/host/sysop_output.h"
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

// The first of the sample's files that is already there: DIR may be a real
// host's root (DIR/lord holding LORD's players), whose files init must never
// replace.
std::string firstExisting(const SampleHostPaths& p) {
    for (const std::string& file : {p.playerFile, p.dropFile, p.nodeFile, p.configFile, p.markerFile}) {
        std::error_code error;
        if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::not_found) {
            return file;
        }
    }
    return {};
}

}  // namespace

int runInit(const CommandValues& v) {
    if (const std::string there = firstExisting(sampleHostPaths(v.dir)); !there.empty()) {
        return refuse(there + " exists: init writes a new sample host and never replaces a host's files; "
                      "nothing written");
    }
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
