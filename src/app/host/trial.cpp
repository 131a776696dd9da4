// ostlin-host trial: a trial caller on the first free node of a range of a
// sample host. The BBS (a listener, inetd, systemd) starts the door this
// way for each caller: the node is taken by its lock, its drop file and node
// data file are written for a sample player on COM1, and the door is execed
// on it with the lock held across the exec, so two callers arriving at once
// never get one node. With every node in use, the caller is told so and
// the line closes.
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "app/sample_host.h"
#include "door/node_claim.h"
#include "door/node_files.h"
#include "door/player_codec.h"
#include "platform/dos_files.h"
#include "platform/node_lock.h"
#include "platform/program_start.h"
#include "platform/serial_driver.h"
#include "session/basic_text.h"

namespace ostlin::host {

namespace {

constexpr const char* kLogTag = "ostlin-host trial";

// What a caller sees when every node is in use: one screen, plain text.
std::string busyScreen(int first, int last) {
    const std::string busy = first == last ? "Node " + std::to_string(first) + " is busy with another caller."
                                           : "All nodes (" + std::to_string(first) + "-" + std::to_string(last) +
                                                 ") are busy with other callers.";
    return "\r\nOstlin's Court\r\n\r\n" + busy + "\r\nPlease call back later.\r\n\r\n";
}

// Sends `text` to the caller on COM1 (OSTLIN_COM1) and closes the line; a
// line that would have to wait for its caller (listen:) is left alone.
void tellCaller(const std::string& text) {
    const auto driver = makeSerialDriver();
    int irq = 0;
    if (!driver->openNotice(1).empty() || !driver->open(1, irq, 8, 0, 0, 0, false)) return;
    driver->send(text);
    driver->flush();
    driver->close();
}

// The caller hears one line, and the system log why. Nothing goes to
// standard error, which inetd makes the caller's line too.
int cannotStart(const std::string& why) {
    logToSystem(kLogTag, why);
    tellCaller("The door cannot be started now; please call back later.\r\n");
    return 1;
}

// The sample player node `node` plays; none, with `why`, when the host's
// PLAYER.DAT does not hold that player where the sample put it (a real
// host's, whose drop files a trial must never write).
std::optional<SampleHostOptions> trialCaller(const std::string& lordDir, int node, std::string& why) {
    const std::vector<SamplePlayer> players = samplePlayers();
    SampleHostOptions o;
    o.node = node;
    o.port = 1;
    o.playerIndex = (node + static_cast<int>(players.size()) - 1) % static_cast<int>(players.size());
    const std::string sampleName = rtrim(players[static_cast<std::size_t>(o.playerIndex)].record.name);
    try {
        const DosFileSystem fs(lordDir);
        DosFile file;
        file.openRegular(fs, kPlayerFile, DosFile::kBinaryRead, static_cast<int>(kPlayerRecordLength));
        const std::optional<PlayerRecord> record = readPlayerRecord(file, o.playerIndex + 1);
        if (record && rtrim(record->name) == sampleName) return o;
    } catch (const DosError& e) {
        why = std::string(kPlayerFile) + " in " + lordDir + " cannot be read: " + dosErrorText(e);
        return std::nullopt;
    }
    why = lordDir + " is not a sample host's (record " + std::to_string(o.playerIndex + 1) + " of PLAYER.DAT is not " +
          sampleName + "): a trial writes only a sample host's drop files";
    return std::nullopt;
}

void writeText(const DosFileSystem& fs, const std::string& name, const std::string& text) {
    DosFile file;
    file.open(fs, name, DosFile::kTextWrite);
    file.write(text);
    file.flushToDisk();
}

// Takes the lock of the first free node of the range into `lock`; none when
// every node is held, or (with `why`) when a lock file cannot be used.
std::optional<int> takeFirstFree(const std::string& moduleDir, const CommandValues& v, NodeLock& lock,
                                 std::string& why) {
    for (int node = v.firstNode; node <= v.lastNode; ++node) {
        const std::string path = moduleDir + "/" + nodeLockFileName(node);
        const int error = lock.take(path);
        if (error == 0) return node;
        if (error != EAGAIN) {
            why = path + " cannot be locked: " + std::generic_category().message(error);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

int runTrial(const CommandValues& v) {
    const std::vector<std::string> dirs = moduleDirsFor(v.dir);
    if (dirs.size() != 1) return cannotStart(v.dir + " does not stand for one module directory");
    const std::string& moduleDir = dirs.front();
    const std::optional<std::string> lordDir = lordDirOf(moduleDir);
    if (!lordDir) return cannotStart("the LORD directory of " + moduleDir + " cannot be read from its ZIVIRU.DAT");
    NodeLock lock;
    std::string why;
    const std::optional<int> node = takeFirstFree(moduleDir, v, lock, why);
    if (!why.empty()) return cannotStart(why);
    if (!node) {
        tellCaller(busyScreen(v.firstNode, v.lastNode));
        return kNodeInUseExitStatus;
    }
    const std::optional<SampleHostOptions> caller = trialCaller(*lordDir, *node, why);
    if (!caller) return cannotStart(why);
    try {
        const DosFileSystem lord(*lordDir);
        writeText(lord, dropFileName(*node), sampleDropFile(*caller));
        writeText(lord, nodeFileName(*node), sampleNodeFile(*caller));
    } catch (const DosError& e) {
        return cannotStart("node " + std::to_string(*node) + "'s drop file cannot be written in " + *lordDir + ": " +
                           dosErrorText(e));
    }
    lock.keepAcrossExec();
    const int error = execInDirectory(moduleDir, {"ostlin", "/CP" + moduleDir, "/N" + std::to_string(*node)});
    return cannotStart("ostlin cannot be started: " + std::generic_category().message(error));
}

}  // namespace ostlin::host
