// The whole run of the court: the door session and the court's own state,
// owned together by the program's entry (or by a test).
#pragma once

#include <string>
#include <utility>

#include "court/court_day_state.h"
#include "session/session.h"

namespace ostlin {

struct CourtSession {
    CourtSession(Platform& platform, DosFileSystem fileSystem) : s(platform, std::move(fileSystem)) {}

    Session s;
    CourtDayState day;
    // The marker of the day records.
    std::string gameWord;
};

}  // namespace ostlin
