// ostlin-host day: the court's day records printed, and reset so that a
// player's next visit starts a fresh day.
#include <cstdio>
#include <iostream>
#include <map>
#include <vector>

#include "app/host/commands.h"
#include "app/host/console_sessions.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "court/court_day_state.h"
#include "door/kit_config.h"
#include "door/player_codec.h"
#include "platform/dos_files.h"
#include "platform/printable.h"
#include "platform/posix_platform.h"
#include "session/basic_text.h"

namespace ostlin::host {

int runDay(const CommandValues& v) {
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    DosFileSystem fs(*moduleDir);
    const std::string path(kDayFile);
    if (!fs.findFirst(path))
        return refuse("no " + std::string(kDayFile) + " in " + *moduleDir + " (no visit saved yet)");
    const std::string today = dayDateText(SystemClock().now());
    try {
        DosFile file;
        file.openRegular(fs, path, DosFile::kBinaryRead, static_cast<int>(kDayRecordLength));
        std::cout << "Day records of " << fs.resolve(path) << "\n"
                  << "  record  date        chanted flirted played screamed gems\n";
        std::string r;
        for (int number = 1; file.readRecord(number, r); ++number) {
            const auto stored = readStoredDay(r, kGameWord);
            if (!stored) {
                std::printf("  %6d  (no day saved)\n", number);
                continue;
            }
            const CourtDayState& state = stored->state;
            std::printf("  %6d  %-10s  %7d %7d %6d %8d %4d%s\n", number, stored->dateText.c_str(), state.chantedToday,
                        state.flirtedToday, state.playedToday, state.screamedToday, state.gemsInStock,
                        stored->dateText == today ? "  (today)" : "");
        }
    } catch (const DosError& e) {
        return refuse("cannot read " + fs.resolve(path) + ": " + dosErrorText(e));
    }
    return 0;
}

namespace {

// A name as a session's console shows it, control bytes as '?', in upper
// case: the record's name and the session's match however they were shown.
std::string nameKey(const std::string& name) { return upper(rtrim(printable(name))); }

struct InPlay {
    int node;
    std::string name;
};

// The records whose players are in a session of the module directory now,
// by record number. None, after saying why, when a running session cannot
// be asked who plays there or PLAYER.DAT cannot be read to tell.
std::optional<std::map<int, InPlay>> recordsInPlay(const std::string& moduleDir) {
    std::map<int, InPlay> inPlay;
    const std::vector<LiveSession> live = liveSessionsOf(moduleDir);
    if (live.empty()) return inPlay;
    for (const LiveSession& session : live) {
        if (session.playerName) continue;
        refuse("node " + std::to_string(session.node) + " runs a session that cannot be asked who plays there (" +
               sysopText(session.why) + "); no day reset: run this as the door's user or as root");
        return std::nullopt;
    }
    const std::optional<std::string> lordDir = lordDirOf(moduleDir);
    const std::string cannotTell =
        "sessions are running, and who plays there cannot be told from " + std::string(kPlayerFile);
    if (!lordDir) {
        refuse(cannotTell + ": " + std::string(kKitConfigFile) + " in " + moduleDir + " cannot be read; no day reset");
        return std::nullopt;
    }
    try {
        const DosFileSystem fs(*lordDir);
        DosFile players;
        players.openRegular(fs, kPlayerFile, DosFile::kBinaryRead, static_cast<int>(kPlayerRecordLength));
        for (int n = 1;; ++n) {
            const std::optional<PlayerRecord> record = readPlayerRecord(players, n);
            if (!record) break;
            const std::string& name = record->name;
            if (rtrim(name).empty()) continue;  // no name: no player
            for (const LiveSession& session : live) {
                if (nameKey(name) == nameKey(*session.playerName)) inPlay[n] = {session.node, rtrim(name)};
            }
        }
    } catch (const DosError& e) {
        refuse(cannotTell + " in " + *lordDir + ": " + dosErrorText(e) + "; no day reset");
        return std::nullopt;
    }
    return inPlay;
}

std::string playing(int record, const InPlay& p) {
    return "record " + std::to_string(record) + " (" + sysopText(p.name) + ") is playing on node " +
           std::to_string(p.node) + ", and that session writes its day when the player quits";
}

}  // namespace

// A record whose player is in a session is left as it is: the session's
// quit would write today's day back over the reset.
int runDayReset(const CommandValues& v) {
    const std::optional<int> record = v.number;
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    DosFileSystem fs(*moduleDir);
    if (!fs.findFirst(kDayFile)) {
        return refuse("no " + std::string(kDayFile) + " in " + *moduleDir +
                      ": no day has been saved, so every visit starts a fresh day");
    }
    const std::string path = fs.resolve(kDayFile);
    const std::optional<std::map<int, InPlay>> inPlay = recordsInPlay(*moduleDir);
    if (!inPlay) return 1;
    if (record && inPlay->contains(*record)) {
        return refuse(playing(*record, inPlay->at(*record)) + ": reset it after that; " + path + " left as it is");
    }
    std::vector<int> skipped;
    try {
        DosFile file;
        file.open(fs, kDayFile, DosFile::kRecords, static_cast<int>(kDayRecordLength));
        const std::int64_t length = file.length();
        if (length % static_cast<std::int64_t>(kDayRecordLength) != 0) {
            return refuse(path + " is " + std::to_string(length) + " bytes, not whole " +
                          std::to_string(kDayRecordLength) + "-byte day records: damaged, left as it is");
        }
        const int records = static_cast<int>(length / static_cast<std::int64_t>(kDayRecordLength));
        if (record && *record > records) {
            return refuse(path + " holds " + std::to_string(records) + " day records, none for record " +
                          std::to_string(*record) + ": that player's next visit starts a fresh day already");
        }
        // Every record read before any is written, so a read failure
        // changes nothing.
        std::vector<std::pair<int, std::string>> saved;
        for (int n = record.value_or(1); n <= record.value_or(records); ++n) {
            std::string bytes;
            file.readRecord(n, bytes);
            // Only a record that carries the marker holds a day at all.
            const std::string undated = undatedDayRecord(bytes);
            if (!readStoredDay(bytes, kGameWord) || undated == bytes) continue;
            if (inPlay->contains(n)) {
                skipped.push_back(n);
                continue;
            }
            saved.emplace_back(n, undated);
        }
        for (const auto& [n, bytes] : saved) file.writeRecord(n, bytes);
        file.close();
        std::cout << "Reset " << saved.size() << " day record(s) in " << path
                  << (saved.empty() ? ": none held a day" : ": the next visit starts a fresh day") << "\n";
    } catch (const DosError& e) {
        return refuse("cannot reset the days in " + path + ": " + dosErrorText(e));
    }
    for (const int n : skipped) refuse(playing(n, inPlay->at(n)) + ": left as it is; reset it after that");
    return skipped.empty() ? 0 : 1;
}

}  // namespace ostlin::host
