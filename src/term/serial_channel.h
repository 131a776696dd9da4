// The serial channel as the session uses it: the send, waiting test, read
// and DTR operations that do nothing in a local session or on a closed
// channel, and nothing after the carrier is lost.
#pragma once

#include <cstdint>
#include <string_view>

#include "session/session.h"

namespace ostlin {

void serialSend(Session& s, std::string_view bytes);
bool serialWaiting(Session& s);
// Like serialWaiting, for bytes already received only: reads nothing.
bool serialReceived(Session& s);
std::uint8_t serialRead(Session& s);
void serialSetDtr(Session& s, bool on);
void serialClose(Session& s);
// Puts everything sent so far on the line (it may wait for a slow or stalled
// caller); a carrier lost meanwhile throws CarrierLost.
void serialFlush(Session& s);

// Throws CarrierLost while the door watches the line (ctx.carrierWatched)
// and the driver has raised the carrier-lost event or the line's owner
// asked the session to stop; otherwise returns.
void checkCarrier(Session& s);

}  // namespace ostlin
