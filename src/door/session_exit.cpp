// The session exit: the fatal path's report, write-back on a saving exit,
// back to the host's directory, the serial channel and the local screen
// released.
#include "door/session_exit.h"

#include "session/basic_text.h"
#include "door/error_log.h"
#include "door/fatal_messages.h"
#include "door/session_guards.h"
#include "door/session_log.h"
#include "term/colour_text.h"
#include "term/local_writer.h"
#include "term/serial_channel.h"

namespace ostlin {

namespace {

constexpr int kToneHertz = 3000;
constexpr int kOneSecondOfTicksMs = 1000;  // 18 clock ticks

void returnToHostDirectory(Session& s) {
    const std::string hostDir = rtrim(s.ctx.hostDir);
    if (hostDir.empty()) return;
    try {
        s.dos.selectDrive(hostDir.front());
        s.dos.changeDirectory(hostDir.substr(0, hostDir.size() - 1));
    } catch (const DosError&) {
        // A host directory that has gone away leaves the directory as it is.
    }
}

// The fatal path before the exit: the banner to both screens, the line in
// the error log, the message on the local screen with a tone, a second to
// read it.
void reportFailure(Session& s, const SessionFailure& failure) {
    if (failure.banner) {
        // The banner never trails the prompt the caller was answering.
        if (s.term.writer.column != 1) writeBoth(s, s.ctx.crlf);
        printText(s, {2, 0, 0}, kProgramErrorBanner, LineEnd::Yes);
    }
    if (failure.code == SaveCode::Discard) {
        s.outcome.ending = SessionEnding::Error;
        s.outcome.errorMessage = failure.message;
    }
    appendToErrorLog(s, failure.message);
    s.term.writer.attribute = 7;
    clearWindow(s);
    s.platform.console().tone(kToneHertz, kOneSecondOfTicksMs);
    localWrite(s, failure.message + s.ctx.crlf);
    s.platform.pause(1);
}

SaveCode endSession(Session& s, SaveCode code, std::span<const RecordWrite> alsoWrite) {
    if (code == SaveCode::WriteBack) {
        if (const std::optional<SessionFailure> failure = writeBack(s, alsoWrite)) {
            reportFailure(s, *failure);
            code = SaveCode::Discard;
        }
    }
    appendSessionLog(s);
    if (s.ctx.configLoaded) returnToHostDirectory(s);
    if (!s.ctx.local && s.ctx.channelOpened) serialClose(s);
    setWindow(s, 1, 1, 80, 25);
    s.term.writer.attribute = 7;
    clearWindow(s);
    return code;
}

SaveCode endFailedSession(Session& s, const SessionFailure& failure) {
    reportFailure(s, failure);
    return endSession(s, failure.code, {});
}

}  // namespace

std::optional<SaveCode> runSession(Session& s, const std::function<void()>& step) {
    try {
        step();
        return std::nullopt;
    } catch (const SessionExit& exit) {
        s.ctx.carrierWatched = false;
        return endSession(s, exit.code, exit.alsoWrite);
    } catch (const SessionFailure& failure) {
        s.ctx.carrierWatched = false;
        return endFailedSession(s, failure);
    } catch (const CarrierLost&) {
        s.ctx.carrierWatched = false;
        return endFailedSession(s, carrierLostFailure(s));
    }
}

}  // namespace ostlin
