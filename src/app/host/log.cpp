// ostlin-host log: the session log, one row per session.
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "door/session_log.h"
#include "platform/dos_files.h"

namespace ostlin::host {

int runLog(const CommandValues& v) {
    const std::string moduleDir = moduleDirOf(v.dir);
    DosFileSystem fs(moduleDir);
    if (!fs.findFirst(kSessionLogFile)) {
        return refuse("no OSTLIN.LOG in " + moduleDir + ": no session has ended here yet");
    }
    const std::string path = fs.resolve(kSessionLogFile);
    try {
        DosFile file;
        file.open(fs, kSessionLogFile, DosFile::kTextRead);
        std::cout << "Session log " << path << "\n"
                  << "  ended                node  minutes  player                how it ended\n";
        while (!file.atEnd()) {
            const std::string line = file.readLine();
            std::vector<std::string> f;
            std::size_t at = 0;
            for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
                f.push_back(sysopText(line.substr(at, tab - at)));
            }
            f.push_back(sysopText(line.substr(at)));
            if (f.size() < 5) {
                std::cout << "  " << sysopText(line) << "\n";
                continue;
            }
            std::printf("  %-19s  %4s  %7s  %s  %s%s\n", f[0].c_str(), f[1].c_str(), f[3].c_str(),
                        padded(f[2], 20).c_str(), f[4].c_str(), f.size() > 5 ? (": " + f[5]).c_str() : "");
        }
    } catch (const DosError& e) {
        return refuse("cannot read " + path + ": " + dosErrorText(e));
    }
    return 0;
}

}  // namespace ostlin::host
