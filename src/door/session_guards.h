// The session guards: time left, keyboard time-out, the caller's line and
// the status line.
#pragma once

#include <cstdint>

#include "door/session_failure.h"
#include "session/session.h"

namespace ostlin {

void drawStatusLine(Session& s);
void updateMinutesLeft(Session& s);
// Milliseconds until the minutes left next fall by one, the moment the
// wall clock's minute changes.
std::int64_t msToNextMinute(Session& s);
// Why a key wait ends the session: the caller's time is up, or no key came
// within the keyboard time-out. None ends nothing (guardExit returns).
enum class GuardReason { None = 0, TimeExpired = 1, KeyboardTimeOut = 2 };

void guardExit(Session& s, GuardReason reason);

// Acts on a lost carrier or a stop signal now, in a local session too
// (once start-up has finished).
void checkLine(Session& s);
// How a session whose line was lost ends: "Carrier Lost!!, Terminating...",
// with the player written back and the minutes counted up to the loss.
SessionFailure carrierLostFailure(Session& s);

}  // namespace ostlin
