// Shared file access with retries, the run-time error report, the fatal path
// and the carrier-lost handler.
#include "door/file_access.h"

#include <cstdio>
#include <string>

#include "session/basic_text.h"
#include "door/fatal_messages.h"
#include "door/session_exit.h"
#include "door/session_guards.h"
#include "term/colour_text.h"
#include "term/local_writer.h"
#include "term/serial_channel.h"

namespace ostlin {

namespace {

constexpr std::uint8_t kNoticeAttribute = 0x70;  // black on white, no blink
constexpr int kToneHertz = 3000;
constexpr int kOneSecondOfTicksMs = 1000;  // 18 clock ticks

bool isRetried(int e) { return e == 53 || e == 70 || e == 75; }

std::string logTimestamp(Session& s) {
    const ClockReading t = s.platform.clock().now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d-%02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

void showRetryNotice(Session& s, int e) {
    VideoMemory& video = s.platform.video();
    video.putText(25, 1, std::string(VideoMemory::kColumns, ' '), kNoticeAttribute);
    video.putText(25, 1, "Waiting for file access # " + trimStr(s.ctx.fileRetries) + " (" + trimStr(e) + ")",
                  kNoticeAttribute);
}

}  // namespace

void appendToErrorLog(Session& s, std::string_view message) {
    const std::string kitDir = rtrim(s.ctx.kitDir);
    const std::string logPath = fileExists(s, kitDir + std::string(kErrorLogMarker))
                                    ? kitDir + std::string(kErrorLogFile)
                                    : std::string(kErrorLogFile);
    try {
        DosFile log;
        retryRefused(s, [&] { log.open(s.dos, logPath, DosFile::kTextAppend); });
        log.writeLine(logTimestamp(s) + std::string(message));
        log.close();
    } catch (const DosError&) {
        // The line is dropped; whatever logged it goes on.
    }
}

void logUnflushedRename(Session& s, std::string_view path, int e) {
    appendToErrorLog(s, std::string(path) + " renamed, but its directory not flushed to disk, error #" + trimStr(e));
}

bool fileExists(Session& s, std::string_view path) { return s.dos.findFirst(path); }

void discardFile(Session& s, std::string_view path) {
    try {
        s.dos.remove(path);
    } catch (const DosError&) {
    }
}

void openShared(Session& s, std::string_view path, DosFile& channel, int mode, int recordLength) {
    try {
        retryRefused(s, [&] { channel.open(s.dos, path, mode, recordLength); });
    } catch (const DosError& error) {
        failOnError(s, error.number());
    }
}

// Each try waits a moment for a lock that another node holds for its short
// step, so nodes that add at once go one after another without a retry.
void lockShared(Session& s, std::string_view path, std::optional<ExclusiveFileLock>& lock) {
    constexpr int kPatienceMs = 250;
    try {
        retryRefused(s, [&] { lock.emplace(s.dos.resolve(path), kPatienceMs); });
    } catch (const DosError& error) {
        failOnError(s, error.number());
    }
}

ErrorVerdict runtimeErrorReport(Session& s, int e) {
    if (s.ctx.fileRetries > 5 || !isRetried(e)) return ErrorVerdict::Fatal;
    s.platform.pause(1);
    ++s.ctx.fileRetries;
    showRetryNotice(s, e);
    // A caller who hung up meanwhile is not kept waiting for the next try.
    serialWaiting(s);
    checkCarrier(s);
    return ErrorVerdict::Retry;
}

void failOnError(Session& s, int e) {
    s.ctx.ending = true;
    const std::string message = s.ctx.fileRetries > 5 ? fileAccessErrorMessage(e) : programErrorMessage(e);
    // The banner never trails the prompt the caller was answering.
    if (s.term.writer.column != 1) writeBoth(s, s.ctx.crlf);
    printText(s, {2, 0, 0}, kProgramErrorBanner, LineEnd::Yes);
    failSession(s, message, SaveCode::Discard);
}

void failSession(Session& s, std::string_view message, SaveCode code) {
    s.ctx.ending = true;
    const std::string text(message);
    if (code == SaveCode::Discard) {
        s.outcome.ending = SessionEnding::Error;
        s.outcome.errorMessage = text;
    }
    appendToErrorLog(s, text);
    s.term.writer.attribute = 7;
    clearWindow(s);
    s.platform.console().tone(kToneHertz, kOneSecondOfTicksMs);
    localWrite(s, text + s.ctx.crlf);
    s.platform.pause(1);
    endSession(s, code);
}

void carrierLost(Session& s) {
    if (s.ctx.ending) return;
    s.outcome.ending = SessionEnding::CarrierLost;
    // The minutes written back count the time up to the loss, a long stall
    // of the caller's output included.
    updateMinutesLeft(s);
    failSession(s, kCarrierLost, SaveCode::WriteBack);
}

// Only key waits call it, and in a local session those come after start-up,
// once there is a player to write back.
void checkLine(Session& s) {
    checkCarrier(s);
    if (s.platform.stopRequested() && s.ctx.local) carrierLost(s);
}

}  // namespace ostlin
