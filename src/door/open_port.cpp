// Opening the caller's line at start-up, and the probe that finds out whether
// the caller's terminal answers ANSI.
#include "door/open_port.h"

#include <string>

#include "door/fatal_messages.h"
#include "door/session_failure.h"
#include "term/caller_keys.h"
#include "term/serial_channel.h"
#include "term/terminal_profiles.h"

namespace ostlin {

namespace {

constexpr int kFossilPresent = 0x1954;

// Row 25 of the local screen only, black on grey, until the status line
// is drawn over it.
void showLocalNotice(Session& s, const std::string& text) {
    VideoMemory& video = s.platform.video();
    video.putText(25, 1, std::string(VideoMemory::kColumns, ' '), 0x70);
    video.putText(25, 1, text, 0x70);
    s.platform.console().present(video);
}

std::string portName(Session& s) { return "COM" + std::to_string(s.ctx.commPort); }

}  // namespace

void openPort(Session& s) {
    DoorContext& c = s.ctx;
    SerialDriver& driver = s.platform.serial();
    if (c.lockedBaud > 0) c.baud = c.lockedBaud;
    if (c.fossil) {
        if (c.baud > 38400) c.baud = 0;  // the driver keeps its own rate
        c.irq = 0;
        c.handshake = 0;  // flow control is switched off at the driver
    }
    if (const std::string notice = driver.openNotice(c.commPort); !notice.empty()) showLocalNotice(s, notice);

    int irqResult = c.irq;
    const bool opened = driver.open(c.commPort, irqResult, 8, 0, c.baud, c.handshake, c.fossil);
    c.irq = static_cast<std::int16_t>(irqResult);

    if (!opened && driver.settingMalformed()) {
        failSession(s, driver.openFailure() + ", Terminating...", SaveCode::Discard);
    }
    if (c.fossil && c.irq != kFossilPresent) {
        failSession(s, kFossilInitError, SaveCode::Discard);
    }
    if (!opened) {
        std::string why = driver.openFailure();
        if (why.empty()) why = "Serial port " + portName(s) + " (" + driver.describe() + ") cannot be opened";
        failSession(s, why + ", Terminating...", SaveCode::Discard);
    }
    driver.watchCarrier(2);
    c.carrierWatched = true;
    c.channelOpened = true;
}

// The position request; for a terminal whose kind is still open it goes
// after a CR and a zero-width no-break space in UTF-8, which a UTF-8
// terminal does not move over and a CP437 terminal shows as three glyphs,
// so the column in the answer tells them apart.
void probeAnsi(Session& s, ProfileSetting setting) {
    using Choice = ProfileSetting::Choice;
    const CallerLine line = s.platform.serial().callerLine();
    if (setting.choice == Choice::LineDefault) {
        setting = line.ownTelnet ? ProfileSetting{Choice::Auto, nullptr}
                                 : ProfileSetting{Choice::Named, &terminalProfiles().front()};
    }
    const TerminalProfile* namedByType = profileForTerminalType(line.terminalType);
    const bool automatic = setting.choice == Choice::Auto;
    const bool askForUtf8 = automatic && namedByType == nullptr;
    serialSend(s, askForUtf8 ? "\r\xef\xbb\xbf\x1b[6n" : "\x1b[6n");
    std::string reply;
    for (int pass = 1;; ++pass) {
        s.platform.pause(1);
        while (serialWaiting(s)) reply += static_cast<char>(serialRead(s));
        // A terminal that named itself as an ANSI one keeps ANSI however
        // late its answer comes.
        if (pass == 3 && namedByType == nullptr) {
            // An answer that only came in the third second does not count.
            s.platform.console().tone(3000, 500);
            s.ctx.ansi = false;
            break;
        }
        if (pass == 3 || reply.find('\x1b') != std::string::npos) {
            serialSend(s, "\x1b[1;24r");
            serialSend(s, "\x1b[?6h");
            break;
        }
    }
    // The answer is no key; what else came with it is type-ahead and goes.
    // A report still arriving is taken out when it is complete.
    CallerKeyScan& scan = s.term.callerInput;
    const int reportsBefore = scan.reports;
    for (char c : reply) scanCallerByte(scan, callerProfile(s).cursorKeys, static_cast<std::uint8_t>(c));
    scan.keys.clear();
    const bool readsUtf8 = askForUtf8 && scan.reports > reportsBefore && scan.lastColumn >= 1 && scan.lastColumn < 3;
    useProfile(s, automatic ? automaticProfile(namedByType, readsUtf8) : *setting.named);
}

}  // namespace ostlin
