// The court's in-process session fixture and the readable form of the
// caller's bytes.
#include "support/court_fixture.h"

#include <cstdio>

#include "court/court_entry.h"
#include "support/ansi_probe.h"

namespace ostlin::test {

namespace {

const std::string kClear = "\x1b[2J";

}  // namespace

CourtRun::CourtRun(const TestHost& host, ClockReading start) : platform(start), host_(host) {
    // The caller's terminal answers the ANSI probe at once.
    if (host.remote()) platform.callerBytes(kProbeAnswer);
}

CourtRun& CourtRun::keys(std::string_view keys, std::int64_t delayMs) {
    for (char key : keys) {
        if (host_.remote()) {
            platform.callerBytes(std::string(1, key), delayMs);
        } else {
            platform.localKey(std::string(1, key), delayMs);
        }
    }
    return *this;
}

CourtRun& CourtRun::line(std::string_view text) {
    if (host_.remote()) {
        platform.callerBytes(std::string(text) + "\r", 5000);
    } else {
        keys(std::string(text) + "\r");
    }
    return *this;
}

const std::string& CourtRun::run() {
    runProgram(platform, DosFileSystem(host_.paths().courtDir), host_.paths().commandLine);
    sent_ = platform.simSerial().sent;
    return sent_;
}

std::vector<std::string> CourtRun::screens() const {
    std::vector<std::string> result;
    std::size_t at = sent_.find(kClear);
    while (at != std::string::npos) {
        const std::size_t next = sent_.find(kClear, at + kClear.size());
        result.push_back(sent_.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return result;
}

std::string CourtRun::screenWith(std::string_view text, std::size_t from) const {
    const std::vector<std::string> all = screens();
    for (std::size_t i = from; i < all.size(); ++i) {
        if (all[i].find(text) != std::string::npos) return all[i];
    }
    return {};
}

std::vector<std::string> CourtRun::screenNames() const {
    const std::pair<const char*, const char*> markers[] = {
        {"title", "uit to LORD"},
        {"court", "smell RANK"},
        {"market", "loud chuckle"},
        {"shops", "browse a while"},
        {"gems", "interested in my gems"},
        {"horse", "stablemaster"},
        {"fairy", "Hehehehe"},
        {"stats", "Stats ..."},
        {"inn", "step into the INN"},
        {"temple", "large wooden doors"},
        {"instruments", "Play which instrument"},
        {"screams", "mischievious"},
        {"quit", "Returning to LORD..."},
    };
    std::vector<std::string> names;
    for (const std::string& screen : screens()) {
        for (const auto& [name, marker] : markers) {
            if (screen.find(marker) != std::string::npos) {
                names.emplace_back(name);
                break;
            }
        }
    }
    return names;
}

std::string readableBytes(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            text += "\\r\\n\n";
            ++i;
        } else if (c == 27) {
            text += "\\e";
        } else if (c == '\\') {
            text += "\\\\";
        } else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

std::string bytesFromReadable(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') continue;
        if (c != '\\' || i + 1 >= text.size()) {
            bytes += c;
            continue;
        }
        const char kind = text[++i];
        switch (kind) {
            case 'e': bytes += '\x1b'; break;
            case 'r': bytes += '\r'; break;
            case 'n': bytes += '\n'; break;
            case '\\': bytes += '\\'; break;
            case 'x':
                bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
                i += 2;
                break;
            default: bytes += kind; break;
        }
    }
    return bytes;
}

std::string plainText(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1b') {
            while (i < bytes.size() && !((bytes[i] >= 'A' && bytes[i] <= 'Z') || (bytes[i] >= 'a' && bytes[i] <= 'z'))) {
                ++i;
            }
            continue;
        }
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (!text.empty() && text.back() != '\n') text += '\n';
            continue;
        }
        text += bytes[i];
    }
    return text;
}

}  // namespace ostlin::test
