// Session-level serial operations: nothing happens in a local session or on a
// closed channel, and a raised carrier-lost event ends the session before the
// caller's next step.
#include "term/serial_channel.h"

#include "term/terminal_output.h"
#include "term/terminal_profiles.h"

namespace ostlin {

namespace {

bool channelUsable(Session& s) { return !s.ctx.local && s.platform.serial().isOpen(); }

}  // namespace

void checkCarrier(Session& s) {
    const bool lost = s.platform.serial().carrierLost() || s.platform.stopRequested();
    if (lost && s.ctx.carrierWatched) throw CarrierLost{};
}

void serialFlush(Session& s) {
    if (!channelUsable(s)) return;
    s.platform.serial().flush();
    checkCarrier(s);
}

void serialSend(Session& s, std::string_view bytes) {
    if (!channelUsable(s) || s.platform.serial().carrierLost()) return;
    const TerminalProfile& profile = callerProfile(s);
    if (changesOutput(profile)) {
        s.platform.serial().send(forTerminal(profile, s.term.output, bytes));
    } else {
        s.platform.serial().send(bytes);
    }
    checkCarrier(s);
}

bool serialWaiting(Session& s) {
    if (!channelUsable(s)) return false;
    const bool waiting = s.platform.serial().waiting();
    checkCarrier(s);
    return waiting;
}

bool serialReceived(Session& s) {
    if (!channelUsable(s)) return false;
    const bool waiting = s.platform.serial().received();
    checkCarrier(s);
    return waiting;
}

std::uint8_t serialRead(Session& s) {
    if (!channelUsable(s)) return 0;
    return s.platform.serial().read();
}

void serialSetDtr(Session& s, bool on) {
    if (!channelUsable(s)) return;
    s.platform.serial().setDtr(on);
}

void serialClose(Session& s) {
    if (s.platform.serial().isOpen()) s.platform.serial().close();
}

}  // namespace ostlin
