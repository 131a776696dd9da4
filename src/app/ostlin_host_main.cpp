// ostlin-host: writes a sample host directory and prints a player's record,
// the court's day records and the inn's board.
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "court/court_day_state.h"
#include "door/player_codec.h"
#include "app/host_admin.h"
#include "app/host_watch.h"
#include "app/sample_host.h"
#include "platform/dos_files.h"
#include "platform/posix_platform.h"

namespace {

using ostlin::PlayerRecord;

int usage() {
    std::cerr << "usage: ostlin-host init DIR        write a sample host into DIR\n"
                 "       ostlin-host player DIR N    print record N of DIR's PLAYER.DAT\n"
                 "       ostlin-host day DIR         print the court's day records (OSTLIN.DAT)\n"
                 "       ostlin-host board DIR       print the inn's conversation board (TALK.DAT)\n"
                 "       ostlin-host check DIR [N]   check the install for node N (default 1)\n"
                 "       ostlin-host board DIR clear       empty the board\n"
                 "       ostlin-host board DIR remove K    remove the board's K-th entry\n"
                 "       ostlin-host day DIR reset [N]     start a fresh day for record N, or for all\n"
                 "       ostlin-host log DIR         print the session log (OSTLIN.LOG)\n"
                 "       ostlin-host who DIR         list the sessions running in DIR\n"
                 "       ostlin-host watch DIR N     show node N's console here and type for it (Ctrl-] leaves)\n"
                 "DIR may be the LORD or module directory, or a sample host made by init;\n"
                 "check, the board's and the day's changes and log want the module directory.\n";
    return 2;
}

// The path of `name` in `dir` or in its `sub` directory, as the sample host
// lays them out; "" when neither holds it.
std::string findIn(const ostlin::DosFileSystem& fs, const std::string& name, const std::string& sub) {
    for (const std::string& candidate : {name, sub + "/" + name}) {
        if (fs.findFirst(candidate)) return candidate;
    }
    return {};
}

int day(const std::string& dir) {
    ostlin::DosFileSystem fs(dir);
    const std::string path = findIn(fs, std::string(ostlin::kDayFile), "court");
    if (path.empty()) {
        std::cerr << "ostlin-host: no OSTLIN.DAT in " << dir << " or " << dir << "/court (no visit saved yet)\n";
        return 1;
    }
    const std::string today = ostlin::dayDateText(ostlin::SystemClock().now());
    ostlin::DosFile file;
    try {
        file.open(fs, path, ostlin::DosFile::kBinaryRead, static_cast<int>(ostlin::kDayRecordLength));
        std::cout << "Day records of " << fs.resolve(path) << "\n"
                  << "  record  date        chanted flirted played screamed gems\n";
        std::string r;
        for (int number = 1; file.readRecord(number, r); ++number) {
            const auto stored = ostlin::readStoredDay(r, ostlin::kGameWord);
            if (!stored) {
                std::printf("  %6d  (no day saved)\n", number);
                continue;
            }
            const ostlin::CourtDayState& state = stored->state;
            std::printf("  %6d  %-10s  %7d %7d %6d %8d %4d%s\n", number, stored->dateText.c_str(),
                        state.chantedToday, state.flirtedToday, state.playedToday, state.screamedToday,
                        state.gemsInStock, stored->dateText == today ? "  (today)" : "");
        }
    } catch (const ostlin::DosError& e) {
        std::cerr << "ostlin-host: cannot read " << fs.resolve(path) << ": DOS error " << e.number() << "\n";
        return 1;
    }
    return 0;
}

int board(const std::string& dir) {
    ostlin::DosFileSystem fs(dir);
    const std::string path = findIn(fs, "TALK.DAT", "court");
    if (path.empty()) {
        std::cerr << "ostlin-host: no TALK.DAT in " << dir << " or " << dir << "/court (the board is empty)\n";
        return 1;
    }
    ostlin::DosFile file;
    try {
        file.open(fs, path, ostlin::DosFile::kTextRead);
        std::vector<std::string> lines;
        while (!file.atEnd()) lines.push_back(file.readLine());
        const std::vector<std::size_t> starts = ostlin::admin::boardEntryStarts(lines);
        std::cout << "Conversation board " << fs.resolve(path) << "\n"
                  << "  line  entry\n";
        std::size_t entry = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool starts_entry = entry < starts.size() && starts[entry] == i;
            if (starts_entry) ++entry;
            std::printf("  %4zu  %5s  %s\n", i + 1, starts_entry ? std::to_string(entry).c_str() : "",
                        lines[i].c_str());
        }
    } catch (const ostlin::DosError& e) {
        std::cerr << "ostlin-host: cannot read " << fs.resolve(path) << ": DOS error " << e.number() << "\n";
        return 1;
    }
    return 0;
}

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

int init(const std::string& dir) {
    const ostlin::SampleHostPaths p = ostlin::writeSampleHost(dir);
    std::cout << "Sample host written to " << p.root << "\n"
              << "  LORD directory:   " << p.lordDir << " (PLAYER.DAT, INFO.1, NODE1.DAT)\n"
              << "  module directory: " << p.courtDir << " (ZIVIRU.DAT, ZIVIRU1.DAT)\n"
              << "Start a local session with:\n"
              << "  cd " << p.courtDir << " && " << (p.driveSetting.empty() ? "" : p.driveSetting + " ")
              << "ostlin " << shellQuoted(p.commandLine) << "\n";
    return 0;
}

// The record's fields as text, the sex and the horse also in words.
std::vector<std::pair<std::string, std::string>> fieldsOf(const PlayerRecord& r) {
    std::vector<std::pair<std::string, std::string>> fields = ostlin::playerFieldTexts(r);
    for (auto& [name, value] : fields) {
        if (name == "sex") value += r.sex == 5 ? " (female)" : " (male)";
        if (name == "horse") value += r.horse == 1 ? " (yes)" : " (no)";
    }
    return fields;
}

// A number of 1 or more, or 0 after saying why not.
int positive(const std::string& text, const char* what) {
    try {
        std::size_t used = 0;
        const int number = std::stoi(text, &used);
        if (used == text.size() && number >= 1) return number;
    } catch (const std::exception&) {
    }
    std::cerr << "ostlin-host: " << what << " must be 1 or more, not \"" << text << "\"\n";
    return 0;
}

int player(const std::string& dir, const std::string& numberText) {
    const int number = positive(numberText, "record number");
    if (number == 0) return 2;
    ostlin::DosFileSystem fs(dir);
    const std::string path = findIn(fs, "PLAYER.DAT", "lord");
    if (path.empty()) {
        std::cerr << "ostlin-host: no PLAYER.DAT in " << dir << " or " << dir << "/lord\n";
        return 1;
    }
    ostlin::DosFile file;
    std::string bytes;
    try {
        constexpr auto kRecordLength = static_cast<std::int64_t>(ostlin::kPlayerRecordLength);
        file.open(fs, path, ostlin::DosFile::kBinaryRead, static_cast<int>(kRecordLength));
        const std::int64_t records = file.length() / kRecordLength;
        if (!file.readRecord(number, bytes) || number > records) {
            std::cerr << "ostlin-host: " << fs.resolve(path) << " holds " << records << " whole record(s); no record "
                      << number << "\n";
            return 1;
        }
    } catch (const ostlin::DosError& e) {
        std::cerr << "ostlin-host: cannot read " << fs.resolve(path) << ": DOS error " << e.number() << "\n";
        return 1;
    }
    const PlayerRecord r = ostlin::decodePlayer(bytes);
    std::cout << "Record " << number << " of " << fs.resolve(path) << "\n";
    for (const auto& [name, value] : fieldsOf(r)) {
        std::printf("  %-14s %s\n", name.c_str(), value.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "init") return init(args[1]);
        if (args.size() == 3 && args[0] == "player") return player(args[1], args[2]);
        if (args.size() == 2 && args[0] == "day") return day(args[1]);
        if (args.size() == 2 && args[0] == "board") return board(args[1]);
        if ((args.size() == 2 || args.size() == 3) && args[0] == "check") {
            const int node = args.size() == 3 ? positive(args[2], "node") : 1;
            return node == 0 ? 2 : ostlin::admin::checkInstall(args[1], node);
        }
        if (args.size() == 3 && args[0] == "board" && args[2] == "clear") return ostlin::admin::clearBoard(args[1]);
        if (args.size() == 4 && args[0] == "board" && args[2] == "remove") {
            const int entry = positive(args[3], "entry number");
            return entry == 0 ? 2 : ostlin::admin::removeBoardEntry(args[1], entry);
        }
        if ((args.size() == 3 || args.size() == 4) && args[0] == "day" && args[2] == "reset") {
            if (args.size() == 3) return ostlin::admin::resetDays(args[1], std::nullopt);
            const int record = positive(args[3], "record number");
            return record == 0 ? 2 : ostlin::admin::resetDays(args[1], record);
        }
        if (args.size() == 2 && args[0] == "log") return ostlin::admin::printSessionLog(args[1]);
        if (args.size() == 2 && args[0] == "who") return ostlin::hostWho(args[1]);
        if (args.size() == 3 && args[0] == "watch") return ostlin::hostWatch(args[1], args[2]);
    } catch (const std::exception& e) {
        std::cerr << "ostlin-host: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
