// The run-time error report and the raising of a fatal error.
#include "door/session_failure.h"

#include <cstdint>
#include <string>

#include "door/fatal_messages.h"
#include "session/basic_text.h"
#include "term/serial_channel.h"

namespace ostlin {

namespace {

constexpr std::uint8_t kNoticeAttribute = 0x70;  // black on white, no blink

bool isRetried(int e) { return e == 53 || e == 70 || e == 75; }

void showRetryNotice(Session& s, int e) {
    VideoMemory& video = s.platform.video();
    video.putText(25, 1, std::string(VideoMemory::kColumns, ' '), kNoticeAttribute);
    video.putText(25, 1, "Waiting for file access # " + trimStr(s.ctx.fileRetries) + " (" + trimStr(e) + ")",
                  kNoticeAttribute);
}

}  // namespace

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

SessionFailure runtimeFailure(const Session& s, int e) {
    return {s.ctx.fileRetries > 5 ? fileAccessErrorMessage(e) : programErrorMessage(e), SaveCode::Discard, true};
}

void failOnError(Session& s, int e) { throw runtimeFailure(s, e); }

void failSession(Session&, std::string_view message, SaveCode code) {
    throw SessionFailure{std::string(message), code, false};
}

}  // namespace ostlin
