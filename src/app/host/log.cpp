// ostlin-host log: the session log, one row per session.
#include <cstdio>
#include <iostream>

#include "app/host/commands.h"
#include "app/host/host_dir.h"
#include "app/host/sysop_output.h"
#include "door/session_log.h"
#include "platform/dos_files.h"

namespace ostlin::host {

int runLog(const CommandValues& v) {
    const std::optional<std::string> moduleDir = moduleDirFor(v.dir);
    if (!moduleDir) return 1;
    DosFileSystem fs(*moduleDir);
    if (!fs.findFirst(kSessionLogFile)) {
        return refuse("no " + std::string(kSessionLogFile) + " in " + *moduleDir + ": no session has ended here yet");
    }
    const std::string path = fs.resolve(kSessionLogFile);
    try {
        DosFile file;
        file.openRegular(fs, kSessionLogFile, DosFile::kTextRead);
        std::cout << "Session log " << path << "\n"
                  << "  ended                node  minutes  player                terminal  how it ended\n";
        while (!file.atEnd()) {
            const std::string line = file.readLine();
            const std::optional<SessionLogEntry> e = parseSessionLogLine(line);
            if (!e) {
                std::cout << "  " << sysopText(line) << "\n";
                continue;
            }
            std::printf("  %-19s  %4s  %7s  %s  %-8s  %s%s\n", sysopText(e->ended).c_str(), sysopText(e->node).c_str(),
                        sysopText(e->minutes).c_str(), padded(sysopText(e->player), 20).c_str(),
                        sysopText(e->terminal).c_str(), sysopText(e->ending).c_str(),
                        e->message.empty() ? "" : (": " + sysopText(e->message)).c_str());
        }
    } catch (const DosError& e) {
        return refuse("cannot read " + path + ": " + dosErrorText(e));
    }
    return 0;
}

}  // namespace ostlin::host
