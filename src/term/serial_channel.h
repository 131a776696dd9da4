// The serial channel as the session uses it: opening the port, and the
// send, waiting test, read and DTR operations that do nothing in a local
// session or on a closed channel, and nothing after the carrier is lost.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/session.h"

namespace ostlin {

void openPort(Session& s);
void serialSend(Session& s, std::string_view bytes);
bool serialWaiting(Session& s);
std::uint8_t serialRead(Session& s);
void serialSetDtr(Session& s, bool on);
void serialClose(Session& s);

// The ANSI probe of the start-up (remote sessions only).
void probeAnsi(Session& s);

}  // namespace ostlin
