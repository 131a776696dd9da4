// ostlin-host player: one record of PLAYER.DAT, field by field.
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "door/kit_config.h"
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
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    const std::optional<std::string> lordDir = lordDirOf(*moduleDir);
    if (!lordDir) {
        return refuse("cannot read the LORD directory from " + std::string(kKitConfigFile) + " in " + *moduleDir);
    }
    DosFileSystem fs(*lordDir);
    const std::string path(kPlayerFile);
    if (!fs.findFirst(path)) {
        return refuse("no " + path + " in " + *lordDir + ", the LORD directory " + std::string(kKitConfigFile) +
                      " names");
    }
    std::optional<PlayerRecord> r;
    try {
        DosFile file;
        file.openRegular(fs, path, DosFile::kBinaryRead, static_cast<int>(kPlayerRecordLength));
        r = readPlayerRecord(file, number);
        if (!r) {
            return refuse(fs.resolve(path) + " holds " + std::to_string(playerRecordCount(file.length())) +
                          " record(s); no record " + std::to_string(number));
        }
    } catch (const DosError& e) {
        return refuse("cannot read " + fs.resolve(path) + ": " + dosErrorText(e));
    }
    std::cout << "Record " << number << " of " << fs.resolve(path) << "\n";
    for (const auto& [name, value] : fieldsOf(*r)) std::printf("  %-14s %s\n", name.c_str(), sysopText(value).c_str());
    return 0;
}

}  // namespace ostlin::host
