// The player's day at the court: read from OSTLIN.DAT as the visit begins,
// written back by the normal quit alone.
#pragma once

#include "court/court_session.h"
#include "door/write_back.h"

namespace ostlin {

// Reads the player's day record or begins a fresh day; writes nothing.
void loadCourtDay(CourtSession& court);
// The player's day record dated now, for the normal quit to write with the
// host's files.
RecordWrite courtDayWrite(const CourtSession& court);

}  // namespace ostlin
