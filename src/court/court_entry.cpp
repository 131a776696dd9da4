// The program's entry: names the door, starts the session, and runs the
// court under its error handler; every way out of the session ends it here.
#include "court/court_entry.h"

#include <string>

#include "court/court_day.h"
#include "court/court_locations.h"
#include "court/court_session.h"
#include "door/fatal_messages.h"
#include "door/session_failure.h"
#include "door/session_exit.h"
#include "door/startup.h"

namespace ostlin {

std::string runProgram(Platform& platform, DosFileSystem fileSystem, std::string_view commandLine) {
    CourtSession court(platform, std::move(fileSystem));
    Session& s = court.s;
    s.ctx.doorName = kDoorName;
    s.ctx.doorVersion = kDoorVersion;
    bool started = false;
    runSession(s, [&] {
        startSession(s, commandLine);
        started = true;
        try {
            court.gameWord = kGameWord;
            loadCourtDay(court);
            runTitleScreen(court);
        } catch (const DosError& error) {
            // A failed court step is not retried: when the report returns
            // (after its notice for a retried error), the session ends
            // without writing anything back.
            if (runtimeErrorReport(s, error.number()) == ErrorVerdict::Fatal) failOnError(s, error.number());
            s.outcome.ending = SessionEnding::Error;
            s.outcome.errorMessage = fileAccessErrorMessage(error.number());
            throw SessionExit{SaveCode::Discard, {}};
        }
    });
    return started ? std::string() : s.outcome.errorMessage;
}

}  // namespace ostlin
