// Encoding and decoding of the served console's frames.
#include "watch/console_protocol.h"

#include <vector>

#include "platform/printable.h"

namespace ostlin {

namespace {

constexpr std::size_t kHeader = 3;
constexpr std::size_t kCells = VideoMemory::kRows * VideoMemory::kColumns;
constexpr std::size_t kCursorBytes = 3;

void putWord(std::string& out, std::size_t value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

std::size_t wordAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) << 8 |
           static_cast<unsigned char>(bytes[at + 1]);
}

const Cell& cellAt(const VideoMemory& video, std::size_t index) {
    return video.at(static_cast<int>(index / VideoMemory::kColumns) + 1,
                    static_cast<int>(index % VideoMemory::kColumns) + 1);
}

Cell& cellAt(VideoMemory& video, std::size_t index) {
    return video.at(static_cast<int>(index / VideoMemory::kColumns) + 1,
                    static_cast<int>(index % VideoMemory::kColumns) + 1);
}

void putCursor(std::string& out, const HardwareCursor& cursor) {
    out += static_cast<char>(cursor.row);
    out += static_cast<char>(cursor.column);
    out += static_cast<char>(cursor.visible ? 1 : 0);
}

bool takeCursor(std::string_view bytes, HardwareCursor& cursor) {
    const int row = static_cast<unsigned char>(bytes[0]);
    const int column = static_cast<unsigned char>(bytes[1]);
    const int visible = static_cast<unsigned char>(bytes[2]);
    if (row < 1 || row > VideoMemory::kRows || column < 1 || column > VideoMemory::kColumns || visible > 1) {
        return false;
    }
    cursor = HardwareCursor{row, column, visible == 1};
    return true;
}

bool knownType(std::uint8_t type) { return type >= 1 && type <= 6; }

}  // namespace

std::string encodeFrame(FrameType type, std::string_view body) {
    std::string out;
    out.reserve(kHeader + body.size());
    out += static_cast<char>(type);
    putWord(out, body.size());
    out.append(body);
    return out;
}

std::optional<Frame> FrameReader::next() {
    if (malformed_ || buffer_.size() < kHeader) return std::nullopt;
    const auto type = static_cast<std::uint8_t>(buffer_[0]);
    const std::size_t length = wordAt(buffer_, 1);
    if (!knownType(type) || length > kMaxFrameBody) {
        malformed_ = true;
        buffer_.clear();
        return std::nullopt;
    }
    if (buffer_.size() < kHeader + length) return std::nullopt;
    Frame frame{static_cast<FrameType>(type), buffer_.substr(kHeader, length)};
    buffer_.erase(0, kHeader + length);
    return frame;
}

std::string encodeHello(HelloPurpose purpose) {
    return std::string{static_cast<char>(kConsoleProtocolVersion), static_cast<char>(purpose)};
}

std::optional<HelloPurpose> decodeHello(std::string_view body) {
    if (body.size() != 2 || static_cast<std::uint8_t>(body[0]) != kConsoleProtocolVersion) return std::nullopt;
    const auto purpose = static_cast<std::uint8_t>(body[1]);
    if (purpose != static_cast<std::uint8_t>(HelloPurpose::Watch) &&
        purpose != static_cast<std::uint8_t>(HelloPurpose::Facts)) {
        return std::nullopt;
    }
    return static_cast<HelloPurpose>(purpose);
}

std::string encodeScreen(const VideoMemory& video) {
    std::string out;
    out.reserve(kCells * 2 + kCursorBytes);
    for (std::size_t i = 0; i < kCells; ++i) {
        out += static_cast<char>(cellAt(video, i).ch);
        out += static_cast<char>(cellAt(video, i).attr);
    }
    putCursor(out, video.cursor);
    return out;
}

bool decodeScreen(std::string_view body, VideoMemory& video) {
    if (body.size() != kCells * 2 + kCursorBytes) return false;
    HardwareCursor cursor;
    if (!takeCursor(body.substr(kCells * 2), cursor)) return false;
    for (std::size_t i = 0; i < kCells; ++i) {
        cellAt(video, i) = Cell{static_cast<std::uint8_t>(body[i * 2]), static_cast<std::uint8_t>(body[i * 2 + 1])};
    }
    video.cursor = cursor;
    video.touch();
    return true;
}

std::string encodeChanges(const VideoMemory& before, const VideoMemory& now) {
    std::string runs;
    for (std::size_t i = 0; i < kCells;) {
        if (cellAt(before, i) == cellAt(now, i)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < kCells && !(cellAt(before, end) == cellAt(now, end))) ++end;
        putWord(runs, i);
        putWord(runs, end - i);
        for (; i < end; ++i) {
            runs += static_cast<char>(cellAt(now, i).ch);
            runs += static_cast<char>(cellAt(now, i).attr);
        }
    }
    if (runs.empty() && before.cursor == now.cursor) return {};
    std::string out;
    putCursor(out, now.cursor);
    return out + runs;
}

bool applyChanges(std::string_view body, VideoMemory& video) {
    if (body.size() < kCursorBytes) return false;
    HardwareCursor cursor;
    if (!takeCursor(body, cursor)) return false;
    // Checked whole before anything changes.
    struct Run {
        std::size_t start, count, at;
    };
    std::vector<Run> runs;
    for (std::size_t at = kCursorBytes; at < body.size();) {
        if (body.size() - at < 4) return false;
        const std::size_t start = wordAt(body, at);
        const std::size_t count = wordAt(body, at + 2);
        at += 4;
        if (count == 0 || start >= kCells || count > kCells - start || body.size() - at < count * 2) return false;
        runs.push_back(Run{start, count, at});
        at += count * 2;
    }
    for (const Run& run : runs) {
        for (std::size_t k = 0; k < run.count; ++k) {
            cellAt(video, run.start + k) = Cell{static_cast<std::uint8_t>(body[run.at + k * 2]),
                                                static_cast<std::uint8_t>(body[run.at + k * 2 + 1])};
        }
    }
    video.cursor = cursor;
    video.touch();
    return true;
}

std::string encodeFacts(const SessionFacts& f) {
    return printable(f.moduleDir) + '\t' + std::to_string(f.node) + '\t' + printable(f.playerName) + '\t' +
           std::to_string(f.minutesLeft) + '\t' + printable(f.started) + '\t' + printable(f.endpoint);
}

std::optional<SessionFacts> decodeFacts(std::string_view body) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = body.find('\t', start);
        fields.emplace_back(body.substr(start, tab == std::string_view::npos ? body.size() - start : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 6) return std::nullopt;
    SessionFacts f;
    try {
        std::size_t used = 0;
        f.node = std::stoi(fields[1], &used);
        if (used != fields[1].size()) return std::nullopt;
        f.minutesLeft = std::stoi(fields[3], &used);
        if (used != fields[3].size()) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Shown on the sysop's terminal: no control byte gets through.
    f.moduleDir = printable(fields[0]);
    f.playerName = printable(fields[2]);
    f.started = printable(fields[4]);
    f.endpoint = printable(fields[5]);
    return f;
}

}  // namespace ostlin
