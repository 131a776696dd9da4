// Fuzzes key input on a remote session started on the sample host, its
// terminal a BBS or a modern one: the caller's answer to the ANSI probe and
// then any mix of local keys, function keys, caller bytes and a hang-up, at
// any pace, read by getKey or getLine.
// A key is Enter, backspace or one byte from " " to "z", a line holds only
// such bytes, the probe never turns ANSI on and keeps it for a caller who
// answers at once, the cursor stays inside the window, and a session that
// ends does so through its own exception, with a whole drop file whose
// minutes are in range when it writes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/key_input.h"
#include "door/startup.h"
#include "session/basic_text.h"
#include "support/fuzz_host.h"
#include "support/simulated_platform.h"

namespace {

using namespace ostlin;

bool isKeyByte(char c) { return c >= ' ' && c <= 'z'; }

struct Script {
    bool answersAtOnce = false;  // the first event is caller bytes holding ESC, at once
    bool hangsUp = false;
};

// Events of three bytes or more: kind and pace, payload length, payload.
Script scriptEvents(SimPlatform& platform, const std::uint8_t* data, std::size_t size) {
    Script script;
    std::size_t pos = 0;
    bool first = true;
    while (pos + 2 <= size) {
        const int kind = data[pos] % 4;
        const std::int64_t delayMs = (data[pos] >> 2) * 250;
        const std::size_t length = std::min<std::size_t>(data[pos + 1] % 8, size - pos - 2);
        const std::string payload(reinterpret_cast<const char*>(data) + pos + 2, length);
        pos += 2 + length;
        switch (kind) {
            case 0:
                if (payload.empty()) continue;
                platform.localKey(payload[0] == '\0' && payload.size() > 1 ? payload.substr(0, 2) : payload.substr(0, 1),
                                  delayMs);
                break;
            case 1:
                if (first) script.answersAtOnce = delayMs == 0 && payload.find('\x1b') != std::string::npos;
                platform.callerBytes(payload, delayMs);
                break;
            case 2:
                platform.functionKey(payload.empty() ? 59 : static_cast<unsigned char>(payload[0]), delayMs);
                break;
            default:
                platform.hangUp(delayMs);
                script.hangsUp = true;
                break;
        }
        first = false;
    }
    return script;
}

bool inputPending(SimPlatform& platform) {
    return !platform.scriptDone() || platform.simConsole().keyWaiting() || !platform.simSerial().received.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool ansiTerminal = (data[0] & 1) != 0;
    const bool lines = (data[0] & 2) != 0;
    const bool modern = (data[0] & 4) != 0;
    SampleHostOptions options;
    options.port = 1;
    options.ansi = ansiTerminal;
    const SampleHostPaths& host = fuzz::freshHost();
    fuzz::writeWholeFile(host.dropFile, sampleDropFile(options));

    SimPlatform platform;
    Session s(platform, DosFileSystem(host.courtDir));
    s.ctx.doorName = "Ostlin's Court";
    s.ctx.doorVersion = "v2.0";
    const Script script = scriptEvents(platform, data + 1, size - 1);

    if (modern) {
        setenv("OSTLIN_TERMINAL", "modern", 1);
    } else {
        unsetenv("OSTLIN_TERMINAL");
    }
    const auto end = fuzz::endedBy(s, [&] {
        startSession(s, fuzz::kCommandLine);
        if (!ansiTerminal) fuzz::check(!s.ctx.ansi, "the probe never turns ANSI on");
        if (ansiTerminal && script.answersAtOnce && !script.hangsUp) {
            fuzz::check(s.ctx.ansi, "a caller who answers the probe at once keeps ANSI");
        }
        for (int read = 0; read < 64 && inputPending(platform); ++read) {
            std::string text;
            if (lines) {
                getLine(s, "> ", text);
                for (char c : text) fuzz::check(isKeyByte(c), "a line holds only key bytes");
            } else {
                getKey(s, text);
                fuzz::check(text.empty() || text == "\b" || (text.size() == 1 && isKeyByte(text[0])),
                            "a key is Enter, backspace or one key byte");
            }
            fuzz::check(fuzz::cursorInWindow(s), "the cursor is inside the window");
        }
    });
    fuzz::check(fuzz::cursorInWindow(s), "the cursor is inside the window");
    if (end == SaveCode::WriteBack) {
        const std::vector<std::string> drop = fuzz::textLines(fuzz::readWholeFile(host.dropFile));
        fuzz::check(drop.size() == 14, "the drop file written back has 14 lines");
        const double minutes = numericValue(drop[4]);
        fuzz::check(minutes >= 0 && minutes <= 32767, "the minutes written back are in range");
    }
    return 0;
}
