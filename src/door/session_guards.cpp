// The session guards: the minutes left counted by the clock, the time-expired
// and keyboard time-out exits, the lost line, and the status line on row 25.
#include "door/session_guards.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "session/basic_text.h"
#include "door/fatal_messages.h"
#include "term/serial_channel.h"
#include "term/colour_text.h"
#include "term/local_writer.h"
#include "term/screen_control.h"

namespace ostlin {

namespace {

constexpr int kStatusRow = 25;
constexpr std::uint8_t kStatusAttribute = 0x2F;  // white on green
constexpr std::int64_t kMsPerMinute = 60'000;

// A figure of the figures line: the number, blank-padded on the right to its
// width (one more when negative), never cut.
std::string figure(std::string_view label, std::int64_t value, std::size_t width) {
    std::string number = trimStr(value);
    const std::size_t wanted = value < 0 ? width + 1 : width;
    if (number.size() < wanted) number.resize(wanted, ' ');
    return std::string(label) + number;
}

std::string figuresLine(Session& s) {
    const PlayerRecord& p = s.player;
    // Only 1 is true; any other stored value reads as false.
    const std::string& horse = s.ctx.booleanNames[p.horse == 1 ? 1 : 0];
    return figure("Hp", p.hitPoints, 6) + figure("Mh", p.maxHitPoints, 6) + figure("Xp", p.experience, 9) +
           figure("Go", p.gold, 9) + figure("St", p.strength, 6) + figure("De", p.defense, 6) +
           figure("Ch", p.charm, 6) + figure("Ge", p.gems, 6) + "Hs" + horse.substr(0, 1) + "  ";
}

// Draws row 25 with the writer's cursor hidden meanwhile; nothing reaches the
// caller.
template <typename Draw>
void drawRow25(Session& s, Draw&& draw) {
    VideoMemory& video = s.platform.video();
    const bool wasShown = s.term.writer.cursorVisible;
    video.cursor.visible = false;
    video.putText(kStatusRow, 1, std::string(VideoMemory::kColumns, ' '), kStatusAttribute);
    draw(video);
    if (wasShown) placeCursor(s);
}

void drawNormalStatus(Session& s) {
    DoorContext& c = s.ctx;
    if (c.minutesLeft == c.lastShownMinutes) return;
    drawRow25(s, [&](VideoMemory& video) {
        std::string name = " ";
        name += rtrim(c.statusName);
        video.putText(kStatusRow, 1, name, kStatusAttribute);
        const std::string door = rtrim(c.doorName);
        const std::string version = rtrim(c.doorVersion);
        const int column = 41 - static_cast<int>((door.size() + version.size()) / 2);
        video.putText(kStatusRow, column, door + " " + version, kStatusAttribute);
        video.putText(kStatusRow, 67, "TimeLeft:" + str(c.minutesLeft), kStatusAttribute);
    });
    c.lastShownMinutes = c.minutesLeft;
}

void drawFiguresStatus(Session& s) {
    const std::string line = figuresLine(s);
    if (line == s.ctx.lastStatusText) return;
    drawRow25(s, [&](VideoMemory& video) { video.putText(kStatusRow, 1, line, kStatusAttribute); });
    s.ctx.lastStatusText = line;
}

}  // namespace

void drawStatusLine(Session& s) {
    if (s.ctx.statsStatusLine) {
        drawFiguresStatus(s);
    } else {
        drawNormalStatus(s);
    }
}

// The minutes are counted in real elapsed time from the start of the clock
// minute of the re-anchoring: the first step comes at the next change of the
// clock's minute and then one every sixty seconds, so midnight passes as any
// other minute and a clock set back or forward (daylight saving, NTP, the
// sysop) moves nothing.
void updateMinutesLeft(Session& s) {
    DoorContext& c = s.ctx;
    if (c.minutesLeft != c.lastComputedMinutes) {
        const ClockReading now = s.platform.clock().now();
        c.anchorMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
        c.endMinute = c.minutesLeft + c.anchorMinute;
        c.anchorStartMs = s.platform.clock().steadyMs() - (now.second * 1000 + now.millisecond);
    }
    const std::int64_t passed = (s.platform.clock().steadyMs() - c.anchorStartMs) / kMsPerMinute;
    const std::int64_t left = c.endMinute - c.anchorMinute - passed;
    const std::int16_t before = c.minutesLeft;
    c.minutesLeft = static_cast<std::int16_t>(std::max<std::int64_t>(left, INT16_MIN));
    c.minutesCounted += std::max(0, before - c.minutesLeft);
    c.lastComputedMinutes = c.minutesLeft;
}

std::int64_t msToNextMinute(Session& s) {
    const std::int64_t intoMinute = (s.platform.clock().steadyMs() - s.ctx.anchorStartMs) % kMsPerMinute;
    return kMsPerMinute - intoMinute;
}

void guardExit(Session& s, GuardReason reason) {
    if (reason == GuardReason::None) return;
    const std::string_view message = reason == GuardReason::TimeExpired ? kTimeExpired : kKeyboardTimeOut;
    s.outcome.ending =
        reason == GuardReason::TimeExpired ? SessionEnding::TimeExpired : SessionEnding::KeyboardTimeOut;
    clearScreen(s);
    printText(s, {2, 0, 0}, message, LineEnd::Yes);
    failSession(s, message, SaveCode::WriteBack);
}

// Only key waits call it, and in a local session those come after start-up,
// once there is a player to write back.
void checkLine(Session& s) {
    checkCarrier(s);
    if (s.platform.stopRequested() && s.ctx.local) throw CarrierLost{};
}

SessionFailure carrierLostFailure(Session& s) {
    s.outcome.ending = SessionEnding::CarrierLost;
    // The minutes written back count the time up to the loss, a long stall
    // of the caller's output included.
    updateMinutesLeft(s);
    return {std::string(kCarrierLost), SaveCode::WriteBack, false};
}

}  // namespace ostlin
