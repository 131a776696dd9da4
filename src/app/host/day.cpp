// ostlin-host day: the court's day records printed, and reset so that a
// player's next visit starts a fresh day.
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "court/court_day_state.h"
#include "platform/dos_files.h"
#include "platform/posix_platform.h"

namespace ostlin::host {

int runDay(const CommandValues& v) {
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    DosFileSystem fs(*moduleDir);
    const std::string path(kDayFile);
    if (!fs.findFirst(path)) return refuse("no OSTLIN.DAT in " + *moduleDir + " (no visit saved yet)");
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

int runDayReset(const CommandValues& v) {
    const std::optional<int> record = v.number;
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    DosFileSystem fs(*moduleDir);
    if (!fs.findFirst(kDayFile)) {
        return refuse("no OSTLIN.DAT in " + *moduleDir + ": no day has been saved, so every visit starts a fresh day");
    }
    const std::string path = fs.resolve(kDayFile);
    try {
        DosFile file;
        file.open(fs, kDayFile, DosFile::kRecords, static_cast<int>(kDayRecordLength));
        const std::int64_t length = file.length();
        if (length % static_cast<std::int64_t>(kDayRecordLength) != 0) {
            return refuse(path + " is " + std::to_string(length) +
                          " bytes, not whole 100-byte day records: damaged, left as it is");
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
            if (readStoredDay(bytes, kGameWord) && undated != bytes) saved.emplace_back(n, undated);
        }
        for (const auto& [n, bytes] : saved) file.writeRecord(n, bytes);
        file.close();
        std::cout << "Reset " << saved.size() << " day record(s) in " << path
                  << (saved.empty() ? ": none held a day" : ": the next visit starts a fresh day") << "\n";
    } catch (const DosError& e) {
        return refuse("cannot reset the days in " + path + ": " + dosErrorText(e));
    }
    return 0;
}

}  // namespace ostlin::host
