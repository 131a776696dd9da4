// ostlin-host check, the install check: ZIVIRU.DAT and the host's files read
// by the door's own rules (the 31-character directory fields, the drive map,
// the drop and node file lines, the player's record, the command line's
// switches), each problem named in one line, and the command line a host
// uses for a node.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "court/court_day_state.h"
#include "court/talk_board.h"
#include "door/fatal_messages.h"
#include "door/error_log.h"
#include "door/kit_config.h"
#include "door/node_files.h"
#include "door/player_codec.h"
#include "door/session_log.h"
#include "door/startup.h"
#include "platform/dos_files.h"
#include "platform/output_stall.h"
#include "platform/path_access.h"
#include "platform/serial_endpoint.h"
#include "session/basic_text.h"
#include "session/door_context.h"

namespace ostlin::host {

namespace {

class Report {
public:
    void info(const std::string& label, const std::string& text) {
        std::cout << "  " << label << std::string(label.size() < 16 ? 16 - label.size() : 1, ' ') << text << "\n";
    }
    void problem(const std::string& text) {
        std::cout << "  problem: " << text << "\n";
        ++problems_;
    }
    int finish() {
        if (problems_ == 0) {
            std::cout << "The install is sound.\n";
            return 0;
        }
        std::cout << problems_ << " problem(s) found.\n";
        return 1;
    }

private:
    int problems_ = 0;
};

std::string inQuotes(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// What the door does at a fault the check found.
std::string doorStops(int e) { return ": the door stops with " + inQuotes(programErrorMessage(e)); }
std::string doorEnds(std::string_view message) { return ": the door ends with " + inQuotes(message); }

bool isAbsolute(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// The setting that maps a path's drive letter; "" for a path without one.
std::string driveSetting(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' ? DosFileSystem::driveSettingName(path[0]) : "";
}

// How a drive letter maps, for the report.
std::string driveNote(const std::string& path) {
    const std::string name = driveSetting(path);
    if (name.empty()) return "";
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? " (" + name + "=" + value + ")" : " (" + name + " unset: the drive is /)";
}

// One directory line of ZIVIRU.DAT: its field as the door keeps it, the
// problems of that field, and the POSIX directory it names ("" when none).
std::string directoryLine(Report& r, const DosFileSystem& fs, int number, const std::string& what,
                          const std::string& line) {
    const std::string label = std::string(kKitConfigFile) + " line " + std::to_string(number) + " (" + what + ")";
    const std::string field = rtrim(kitDirectoryField(line));
    const std::string meant = kitDirectoryText(line);
    r.info(what, "line " + std::to_string(number) + " " + inQuotes(line) + " -> " + inQuotes(field) + driveNote(field));
    if (meant.size() > kKitDirWidth) {
        r.problem(label + " is " + std::to_string(meant.size()) + " characters with its closing backslash; the door " +
                  "keeps " + std::to_string(kKitDirWidth) + ": " + inQuotes(field) +
                  " (give the directory a drive letter: OSTLIN_DRIVE_X=/its/parent and X:\\NAME\\)");
        return "";
    }
    // Only a line that ends in a backslash is kept as written, blanks and all.
    if (field.front() == ' ') {
        r.problem(label + " starts with blanks, which the door keeps in a line that ends in a backslash");
        return "";
    }
    if (!isAbsolute(field)) {
        r.problem(label + " " + inQuotes(field) + " is relative: the door would read it from whatever directory " +
                  "the host starts it in");
        return "";
    }
    if (const std::string drive = driveSetting(field); !drive.empty() && std::getenv(drive.c_str()) == nullptr) {
        r.problem(label + " " + inQuotes(field) + " is on drive " + field.substr(0, 2) + ", but " + drive +
                  " is not set, so the door takes the drive as /: set it in the door's environment (and in "
                  "check's)");
    }
    const std::string resolved = fs.resolve(field);
    if (!pathAccess(resolved).directory) {
        r.problem(label + " " + inQuotes(field) + " names " + resolved + ", which is not a directory");
        return "";
    }
    return resolved;
}

// A file the door reads, and writes when `write`: present, a regular file
// (a FIFO or a device is never opened, so the check cannot hang on one),
// and allowed.
bool fileUsable(Report& r, const std::string& path, bool write, const std::string& missing) {
    const PathAccess a = pathAccess(path);
    if (!a.exists) {
        r.problem(missing);
        return false;
    }
    if (!a.notRegular.empty()) {
        r.problem(path + " is " + a.notRegular + ", not a regular file");
        return false;
    }
    if (!a.readable || (write && !a.writable)) {
        r.problem(path + " is not " + (write ? "readable and writable" : "readable") + " by this user");
        return false;
    }
    return true;
}

// The first `most` lines of a regular text file as the door reads them
// (no more, however long the file); none on a DOS error.
std::optional<std::vector<std::string>> textLines(const DosFileSystem& fs, const std::string& path, std::size_t most) {
    try {
        DosFile file;
        file.openRegular(fs, path, DosFile::kTextRead);
        std::vector<std::string> lines;
        while (lines.size() < most && !file.atEnd()) lines.push_back(file.readLine());
        return lines;
    } catch (const DosError&) {
        return std::nullopt;
    }
}

// A local session opens no line, so a caller's line named for one is never
// opened.
void checkLocalPort(Report& r, const std::string& dropFile) {
    for (const int set : serialPortsSet()) {
        const std::string name = serialEndpointSettingName(set);
        r.problem(dropFile + " says port 0, a local session, but " + name + "=" +
                  inQuotes(sysopText(std::getenv(name.c_str()))) +
                  " names a caller's line: the door never opens it, so that caller sees nothing until the "
                  "time-out (LORD writes the port into the drop file; give this node's caller COM" +
                  std::to_string(set) + ")");
    }
}

// A serial device named for the caller's line (`shown` is its setting):
// there, a character device, readable and writable.
void checkSerialDevice(Report& r, const std::string& shown, const std::string& path) {
    const PathAccess device = pathAccess(path);
    if (!device.exists) {
        r.problem(shown + ": there is no " + path + ", so the door cannot open the caller's line");
    } else if (device.notRegular != "a character device") {
        r.problem(shown + ": " + path + " is " + (device.notRegular.empty() ? "a regular file" : device.notRegular) +
                  ", not a serial device");
    } else if (!device.readable || !device.writable) {
        r.problem(shown + ": " + path + " is not readable and writable by this user");
    }
}

// Where the drop file's COM port leads, read from OSTLIN_COM<port> as the
// door reads it: a setting it would refuse (the stall limit's too), a serial
// device that is not there, or a caller's line named for a local session is
// a problem.
void checkPort(Report& r, const std::string& dropFile, int port) {
    if (port == 0) {
        checkLocalPort(r, dropFile);
        return;
    }
    const std::string name = serialEndpointSettingName(port);
    const std::string setting = serialEndpointSetting(port);
    const std::string shown =
        std::getenv(name.c_str()) != nullptr ? name + "=" + inQuotes(sysopText(setting)) : name + " unset: " + setting;
    std::string error;
    const std::optional<SerialEndpoint> endpoint = parseSerialEndpoint(setting, error);
    if (!endpoint) {
        r.problem(shown + " cannot be read (" + error + "): the door ends at once");
        return;
    }
    r.info("COM" + std::to_string(port), endpoint->describe() + " (" + shown + ")");
    std::string stallSetting;
    if (!stallLimitSetting(stallSetting)) {
        r.problem(std::string(kStallSetting) + "=" + inQuotes(sysopText(stallSetting)) + " is not a whole number of seconds "
                  "from 1 to " + std::to_string(kMaxStallSeconds) + ": the door ends as it opens the caller's line");
    }
    if (endpoint->kind == SerialEndpoint::Kind::Device) checkSerialDevice(r, shown, endpoint->path);
}

std::int64_t playerRecords(const std::string& playerFile) {
    const DosFileSystem fs("/");
    return playerRecordCount(fs.fileLength(playerFile));
}

// The drop file's lines read into a context by the door's own rules; none,
// after naming the problem, when the door would stop on them.
std::optional<DoorContext> dropFileValues(Report& r, const DosFileSystem& fs, const std::string& name,
                                          const std::string& path) {
    const std::optional<std::vector<std::string>> lines = textLines(fs, path, kDropFileLines);
    if (!lines) {
        r.problem("cannot read " + path);
        return std::nullopt;
    }
    if (lines->size() < static_cast<std::size_t>(kDropFileLines)) {
        r.problem(name + " has " + std::to_string(lines->size()) + " lines; the door reads " +
                  std::to_string(kDropFileLines) + doorStops(62));
        return std::nullopt;
    }
    DoorContext ctx;
    for (int number = 1; number <= kDropFileLines; ++number) {
        const std::string& line = (*lines)[static_cast<std::size_t>(number - 1)];
        try {
            applyDropLine(ctx, number, line);
        } catch (const DosError&) {
            r.problem(name + " line " + std::to_string(number) + " " + inQuotes(sysopText(line)) +
                      " does not fit its field" + doorStops(6));
            return std::nullopt;
        }
    }
    return ctx;
}

// The record the drop file names, read as the door reads it, and its name
// against the drop file's.
void checkPlayerRecord(Report& r, const DosFileSystem& fs, const std::string& dropFile, const DoorContext& ctx,
                       const std::string& playerFile) {
    const std::string record = "record " + std::to_string(ctx.playerRecordNumber);
    DosFile players;
    try {
        players.openRegular(fs, playerFile, DosFile::kBinaryRead, static_cast<int>(kPlayerRecordLength));
    } catch (const DosError& e) {
        r.problem("cannot read " + record + " of " + playerFile + ": " + dosErrorText(e));
        return;
    }
    try {
        const std::optional<PlayerRecord> p = readPlayerRecord(players, ctx.playerRecordNumber);
        if (!p) {
            r.problem(dropFile + " names " + record + ", but PLAYER.DAT holds " +
                      std::to_string(playerRecordCount(players.length())) + doorStops(5));
        } else if (upper(rtrim(ctx.dropPlayerName)) != upper(rtrim(p->name))) {
            r.problem(dropFile + " names player " + inQuotes(sysopText(rtrim(ctx.dropPlayerName))) + ", but " +
                      record + " of PLAYER.DAT is " + inQuotes(sysopText(rtrim(p->name))) +
                      doorEnds(kPlayerFileCorrupt));
        }
    } catch (const DosError& e) {
        // A record number below 1 is one the door cannot ask for at all.
        r.problem(dropFile + " names " + record + ", which the door cannot read from PLAYER.DAT" +
                  doorStops(e.number()));
    }
}

// `hostField` is line 1 of ZIVIRU.DAT as the door keeps it, which its
// messages name the files by; `lordDir` the directory it names.
void checkDropFile(Report& r, const DosFileSystem& fs, const std::string& hostField, const std::string& lordDir,
                   const std::string& playerFile, int node) {
    const std::string name = dropFileName(node);
    const std::string path = fs.resolve(lordDir + "/" + name);
    if (!fileUsable(r, path, true,
                    "no drop file " + name + " in " + lordDir + " (LORD writes it when a player on node " +
                        std::to_string(node) + " enters)" + doorEnds(notFoundMessage(hostField + name)))) {
        return;
    }
    if (!pathAccess(lordDir).writable) {
        r.problem(lordDir + " is not writable by this user: the door cannot rewrite " + name + " at the exit");
    }
    const std::optional<DoorContext> ctx = dropFileValues(r, fs, name, path);
    if (!ctx) return;
    r.info(name, "record " + std::to_string(ctx->playerRecordNumber) + ", player " +
                     inQuotes(sysopText(rtrim(ctx->dropPlayerName))) + ", " + std::to_string(ctx->minutesLeft) +
                     " minutes, " + (ctx->commPort == 0 ? std::string("local") : "COM" + std::to_string(ctx->commPort)));
    checkPort(r, name, ctx->commPort);
    if (!playerFile.empty()) checkPlayerRecord(r, fs, name, *ctx, playerFile);
}

void checkNodeFile(Report& r, const DosFileSystem& fs, const std::string& hostField, const std::string& lordDir,
                   int node) {
    const std::string name = nodeFileName(node);
    const std::string path = fs.resolve(lordDir + "/" + name);
    if (!fileUsable(r, path, false,
                    "no node data file " + name + " in " + lordDir + doorEnds(notFoundMessage(hostField + name)))) {
        return;
    }
    // Every line, as the door reads them, one at a time: a long file is
    // read through, never held.
    DoorContext ctx;
    std::string line;
    try {
        DosFile file;
        file.openRegular(fs, path, DosFile::kTextRead);
        while (!file.atEnd()) {
            line = file.readLine();
            applyNodeLine(ctx, line);
        }
    } catch (const DosError& e) {
        if (e.number() != 6) {
            r.problem("cannot read " + path + ": " + dosErrorText(e));
        } else {
            r.problem(name + " line " + inQuotes(sysopText(line)) + " cannot be read by the door (" +
                      inQuotes(programErrorMessage(6)) + ")");
        }
        return;
    }
    r.info(name, ctx.irq == 0 ? "no PORT line: the port's usual interrupt" : "IRQ " + std::to_string(ctx.irq));
}

// The error log's place: the error-log directory when ZIVIRU1.DAT marks it.
void checkErrorLog(Report& r, const DosFileSystem& fs, const std::string& kitDir, const std::string& moduleDir) {
    if (!kitDir.empty() && fs.findFirst(kitDir + "/" + std::string(kErrorLogMarker))) {
        r.info("error log", fs.resolve(kitDir + "/" + std::string(kErrorLogFile)));
        if (!pathAccess(kitDir).writable) r.problem(kitDir + " is not writable by this user: errors go unlogged");
        return;
    }
    r.info("error log", std::string(kErrorLogFile) + " where the host starts the door, and in " + moduleDir +
                            " once it has started (no " + std::string(kErrorLogMarker) +
                            " in the error-log directory)");
}

// What the door takes from a command line that does not read back.
std::string switchesText(const CommandLineSwitches& sw) {
    std::string read = sw.moduleDir ? "module directory " + inQuotes(*sw.moduleDir) : "no module directory";
    read += ", node " + std::to_string(sw.node);
    if (sw.handshake != 0) read += ", /HS" + std::to_string(sw.handshake);
    if (sw.statsStatusLine) read += ", /DB";
    if (sw.fixedCrtPort) read += ", /M";
    return read;
}

// The host's command line for the node, formed and read back by the door's
// own command-line code: it must give this module directory, this node and
// no other switch.
void checkCommandLine(Report& r, const DosFileSystem& fs, const std::string& moduleDir, int node,
                      const std::string& environment) {
    const auto readsBack = [&](const CommandLineSwitches& sw) {
        return sw.moduleDir && fs.resolve(*sw.moduleDir) == moduleDir && sw.node == node && sw.handshake == 0 &&
               !sw.statsStatusLine && !sw.fixedCrtPort;
    };
    const std::string plain = commandLineFor(moduleDir, node);
    const CommandLineSwitches sw = parseCommandLine(plain);
    if (readsBack(sw)) {
        r.info("command line",
               environment + "ostlin " + plain + "   (node " + std::to_string(node) + "; /N<node> for others)");
        return;
    }
    // The same directory as a DOS path, quoted for the shell.
    std::string fix;
    std::string backslashed = moduleDir;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const std::string other = commandLineFor(backslashed, node);
    if (readsBack(parseCommandLine(other))) {
        const std::size_t nodeSwitch = other.rfind(" /N");
        fix = "; with backslashes it reads right: " + environment + "ostlin '" + other.substr(0, nodeSwitch) + "'" +
              other.substr(nodeSwitch);
    }
    r.problem("the command line " + plain + " is misread: the door takes " + switchesText(sw) + fix);
}

// The module directory itself: a directory, and writable for the court's
// files. False when it is no directory.
bool checkModuleDir(Report& r, const std::string& moduleDir) {
    const PathAccess module = pathAccess(moduleDir);
    if (!module.directory) {
        r.problem(moduleDir + " is not a directory");
        return false;
    }
    if (!module.writable) {
        r.problem(moduleDir +
                  " is not writable by this user: the court keeps OSTLIN.DAT, TALK.DAT and OSTLIN.LOG there");
    }
    return true;
}

// ZIVIRU.DAT's two lines, as the door reads them; none, after naming the
// problem, when the door would stop there.
std::optional<std::vector<std::string>> configLines(Report& r, const DosFileSystem& fs, const std::string& moduleDir) {
    if (const PathAccess config = pathAccess(fs.resolve(kKitConfigFile)); !config.notRegular.empty()) {
        r.problem(fs.resolve(kKitConfigFile) + " is " + config.notRegular + ", not a regular file" +
                  doorEnds(kConfigNotFound));
        return std::nullopt;
    }
    if (!fs.findFirst(kKitConfigFile)) {
        r.problem("no " + std::string(kKitConfigFile) + " in " + moduleDir + doorEnds(kConfigNotFound));
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> config = textLines(fs, std::string(kKitConfigFile), 2);
    if (!config) {
        r.problem(fs.resolve(kKitConfigFile) + " is not readable by this user");
        return std::nullopt;
    }
    if (config->size() < 2) {
        r.problem(std::string(kKitConfigFile) + " has " + std::to_string(config->size()) + " line(s); the door reads two and stops with " +
                  inQuotes(programErrorMessage(62)));
        return std::nullopt;
    }
    return config;
}

// The host's files in the LORD directory: PLAYER.DAT, the node's drop file
// and its node data file. `hostLine` is ZIVIRU.DAT's line 1.
void checkLordFiles(Report& r, const DosFileSystem& fs, const std::string& lordDir, const std::string& hostLine,
                    int node) {
    std::string playerFile;
    const std::string path = fs.resolve(lordDir + "/" + std::string(kPlayerFile));
    if (fileUsable(r, path, true, "no " + std::string(kPlayerFile) + " in " + lordDir + doorEnds(kInvalidConfig))) {
        playerFile = path;
        r.info(std::string(kPlayerFile), path + ", " + std::to_string(playerRecords(path)) + " record(s)");
    }
    const std::string hostField = rtrim(kitDirectoryField(hostLine));
    checkDropFile(r, fs, hostField, lordDir, playerFile, node);
    checkNodeFile(r, fs, hostField, lordDir, node);
}

// The drive mappings the configuration's drive letters need in the door's
// environment, as "NAME=VALUE " each.
std::string driveEnvironment(const std::vector<std::string>& config) {
    std::string environment;
    for (const std::string& line : config) {
        const std::string name = driveSetting(trim(kitDirectoryField(line)));
        if (name.empty()) continue;
        const char* value = std::getenv(name.c_str());
        const std::string setting = name + "=" + (value != nullptr ? value : "/") + " ";
        if (environment.find(setting) == std::string::npos) environment += setting;
    }
    return environment;
}

}  // namespace

int runCheck(const CommandValues& v) {
    const int node = v.number.value_or(1);
    Report r;
    // With no module directory in DIR the check names what is missing
    // there; with several it asks for one.
    const std::vector<std::string> dirs = moduleDirsFor(v.dir);
    if (dirs.size() > 1 && !onlyModuleDir(v.dir, dirs)) return 1;
    const std::string moduleDir = dirs.empty() ? std::filesystem::absolute(v.dir).lexically_normal().string() : dirs[0];
    std::cout << "Checking the install in " << moduleDir << " for node " << node << "\n";
    const DosFileSystem fs(moduleDir);
    if (!checkModuleDir(r, moduleDir)) return r.finish();
    const std::optional<std::vector<std::string>> config = configLines(r, fs, moduleDir);
    if (!config) return r.finish();
    const std::string lordDir = directoryLine(r, fs, 1, "LORD dir", (*config)[0]);
    const std::string kitDir = directoryLine(r, fs, 2, "error-log dir", (*config)[1]);
    if (!lordDir.empty()) checkLordFiles(r, fs, lordDir, (*config)[0], node);
    checkErrorLog(r, fs, kitDir, moduleDir);
    for (const std::string_view name : {kDayFile, kBoardFile, kSessionLogFile}) {
        if (pathAccess(fs.resolve(name)).exists) fileUsable(r, fs.resolve(name), true, "");
    }
    checkCommandLine(r, fs, moduleDir, node, driveEnvironment(*config));
    return r.finish();
}

}  // namespace ostlin::host
