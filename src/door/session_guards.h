// The session guards: time left, keyboard time-out and the status line.
#pragma once

#include <cstdint>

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

}  // namespace ostlin
