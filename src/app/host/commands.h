// The ostlin-host commands, one file each; the table in command_table.cpp
// names them. Each prints what it did or found and returns the program's
// exit status: 0 done, 1 refused or failed (the reason on stderr); free and
// trial return 3 for a node (every node of the range) in use.
#pragma once

#include "app/host/command_table.h"

namespace ostlin::host {

int runInit(const CommandValues& v);        // init.cpp
int runCheck(const CommandValues& v);       // check.cpp
int runPlayer(const CommandValues& v);      // player.cpp
int runDay(const CommandValues& v);         // day.cpp
int runDayReset(const CommandValues& v);    // day.cpp
int runBoard(const CommandValues& v);       // board.cpp
int runBoardClear(const CommandValues& v);  // board.cpp
int runBoardRemove(const CommandValues& v); // board.cpp
int runLog(const CommandValues& v);         // log.cpp
int runWho(const CommandValues& v);         // who.cpp
int runWatch(const CommandValues& v);       // watch.cpp
int runTrial(const CommandValues& v);       // trial.cpp
int runFree(const CommandValues& v);        // free.cpp

}  // namespace ostlin::host
