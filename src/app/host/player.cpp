// ostlin-host player: one record of PLAYER.DAT, field by field.
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "door/player_codec.h"
#include "platform/dos_files.h"

namespace ostlin::host {

namespace {

// The record's fields as text, the sex and the horse also in words.
std::vector<std::pair<std::string, std::string>> fieldsOf(const PlayerRecord& r) {
    std::vector<std::pair<std::string, std::string>> fields = playerFieldTexts(r);
    for (auto& [name, value] : fields) {
        if (name == "sex") value += r.sex == 5 ? " (female)" : " (male)";
        if (name == "horse") value += r.horse == 1 ? " (yes)" : " (no)";
    }
    return fields;
}

}  // namespace

int runPlayer(const CommandValues& v) {
    const int number = v.number.value_or(1);
    DosFileSystem fs(v.dir);
    const std::string path = findIn(fs, "PLAYER.DAT", "lord");
    if (path.empty()) return refuse("no PLAYER.DAT in " + v.dir + " or " + v.dir + "/lord");
    std::string bytes;
    try {
        DosFile file;
        file.open(fs, path, DosFile::kBinaryRead, static_cast<int>(kPlayerRecordLength));
        const std::int64_t records = file.length() / static_cast<std::int64_t>(kPlayerRecordLength);
        if (!file.readRecord(number, bytes) || number > records) {
            return refuse(fs.resolve(path) + " holds " + std::to_string(records) + " whole record(s); no record " +
                          std::to_string(number));
        }
    } catch (const DosError& e) {
        return refuse("cannot read " + fs.resolve(path) + ": " + dosErrorText(e));
    }
    const PlayerRecord r = decodePlayer(bytes);
    std::cout << "Record " << number << " of " << fs.resolve(path) << "\n";
    for (const auto& [name, value] : fieldsOf(r)) std::printf("  %-14s %s\n", name.c_str(), sysopText(value).c_str());
    return 0;
}

}  // namespace ostlin::host
