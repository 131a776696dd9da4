// The player's day: the record of OSTLIN.DAT read at the visit's start, a
// fresh day when it holds none for today, and the record the quit writes.
#include "court/court_day.h"

#include <algorithm>
#include <cstdint>

#include "door/file_access.h"
#include "platform/dos_files.h"

namespace ostlin {

namespace {

// A fresh day: no flags, and a stock of four gems for each level.
CourtDayState freshDay(const CourtSession& court) {
    const int stock = court.s.player.level * 4;
    if (stock < INT16_MIN || stock > INT16_MAX) throw DosError(6);
    CourtDayState day;
    day.gemsInStock = static_cast<std::int16_t>(stock);
    return day;
}

std::string today(const CourtSession& court) { return dayDateText(court.s.platform.clock().now()); }

}  // namespace

void loadCourtDay(CourtSession& court) {
    Session& s = court.s;
    DosFile file;
    // Only read here: a file that exists is opened for reading alone, so a
    // read-only one still gives the saved day; a missing one is created.
    const int mode = fileExists(s, kDayFile) ? DosFile::kBinaryRead : DosFile::kRecords;
    openShared(s, kDayFile, file, mode, static_cast<int>(kDayRecordLength));
    const int n = s.ctx.playerRecordNumber;
    std::string bytes;
    if (file.readRecord(n, bytes)) {
        // A record cut by the end of the file comes back padded; only the
        // bytes the file really holds count.
        const std::int64_t held = file.length() - std::int64_t{n - 1} * std::int64_t{kDayRecordLength};
        bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(held, kDayRecordLength)));
    }
    file.close();
    const std::optional<CourtDayState> stored = decodeDayRecord(bytes, court.gameWord, today(court));
    court.day = stored ? *stored : freshDay(court);
}

RecordWrite courtDayWrite(const CourtSession& court) {
    const Session& s = court.s;
    return {std::string(kDayFile), static_cast<int>(kDayRecordLength), s.ctx.playerRecordNumber,
            encodeDayRecord(court.day, s.ctx.playerRecordNumber, court.gameWord, today(court))};
}

}  // namespace ostlin
