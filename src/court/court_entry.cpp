#include "court/court_entry.h"

#include "door/session.h"
#include "door/session_exit.h"
#include "door/startup.h"

namespace ostlin {

int runProgram(Platform& platform, DosFileSystem fileSystem, std::string_view commandLine) {
    Session s(platform, std::move(fileSystem));
    s.ctx.doorName = "Ostlin's Court";
    s.ctx.doorVersion = "v2.0";
    try {
        startSession(s, commandLine);
        endSession(s, 1);
    } catch (const SessionEnded&) {
    }
    return 0;
}

}  // namespace ostlin
