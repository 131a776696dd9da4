// SIGHUP, SIGTERM and SIGINT: the line's owner (the BBS, its service manager,
// the terminal) ends the call. They are noted, never fatal, so the session
// can end like a lost carrier and write the player back.
#pragma once

namespace ostlin {

// Installs the handlers (SIGPIPE is ignored: a write to a closed connection
// is an error result). No SA_RESTART, so a blocked wait or write returns at
// once when one arrives. The program takes all three; a serial line opened
// anywhere else (a test, a tool) takes only the hangup.
void installStopSignals();
void installHangupSignal();
bool stopSignalled();
// Becomes readable once a stop signal has arrived (-1 before the handlers
// are installed), so a wait that starts after the flag was looked at still
// ends at once.
int stopSignalFd();

}  // namespace ostlin
