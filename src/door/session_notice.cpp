// The session's facts for the sysop's tools, filled from the door's state.
#include "door/session_notice.h"

#include <cstdio>

#include "session/basic_text.h"
#include "platform/dos_files.h"

namespace ostlin {

namespace {

std::string clockText(const ClockReading& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string endpointOf(Session& s) {
    if (s.ctx.commPort == 0) return "local";
    if (s.ctx.channelOpened) return s.platform.serial().describe();
    return "COM" + std::to_string(s.ctx.commPort);
}

}  // namespace

void announceSession(Session& s) {
    SessionFacts& f = s.published;
    if (f.moduleDir.empty()) {
        try {
            f.moduleDir = s.dos.resolve(s.ctx.moduleDir);
        } catch (const DosError&) {
            return;  // no directory to serve in; the session goes on unwatched
        }
        f.started = clockText(s.platform.clock().now());
    }
    f.node = s.ctx.node;
    f.playerName = rtrim(s.player.name);
    f.minutesLeft = s.ctx.minutesLeft;
    f.endpoint = endpointOf(s);
    s.platform.publishSession(f);
}

void announceMinutesLeft(Session& s) {
    if (s.published.moduleDir.empty() || s.published.minutesLeft == s.ctx.minutesLeft) return;
    s.published.minutesLeft = s.ctx.minutesLeft;
    s.platform.publishSession(s.published);
}

}  // namespace ostlin
