// A complete sample host for demonstrations and tests: a LORD directory with
// invented players, a drop file and node data file, and the module's
// directory with its configuration.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/player_record.h"

namespace ostlin {

struct SamplePlayer {
    PlayerRecord record;
    bool fairy = false;  // the drop file's fairy line for this player
};

// The invented players of the sample PLAYER.DAT, in record order.
std::vector<SamplePlayer> samplePlayers();

struct SampleHostOptions {
    int playerIndex = 0;  // counted from 0, as the drop file's line 1 holds it
    int node = 1;
    int port = 0;  // 0: a local session
    int minutes = 60;
    bool ansi = true;  // the drop file's terminal line
    std::optional<bool> fairy;  // unset: the player's own
    std::int32_t baud = 38400;
    bool fossil = false;
    int irq = 4;
};

struct SampleHostPaths {
    std::string root;
    std::string lordDir;
    std::string courtDir;
    std::string playerFile;
    std::string dropFile;
    std::string nodeFile;
    std::string configFile;
    std::string markerFile;  // ZIVIRU1.DAT: errors are logged in courtDir
    std::string errorLog;
    // The drive mapping the configuration needs ("" when it holds POSIX
    // paths), as NAME=VALUE.
    std::string driveSetting;
    // The arguments that start a session ("/CP<courtDir> /N<node>"; the
    // directory in backslashes when it holds a switch's letters).
    std::string commandLine;
};

// The drop file's lines for the player, each ending in CR LF.
std::string sampleDropFile(const SampleHostOptions& options);

// Where a sample host in `dir` keeps its files (commandLine and
// driveSetting are left for writeSampleHost).
SampleHostPaths sampleHostPaths(const std::string& dir, const SampleHostOptions& options = {});

// Writes the sample host into `dir` (created if missing): dir/lord and
// dir/court. Existing files of the same names are replaced. Throws
// std::runtime_error when a file cannot be written.
SampleHostPaths writeSampleHost(const std::string& dir, const SampleHostOptions& options = {});

}  // namespace ostlin
