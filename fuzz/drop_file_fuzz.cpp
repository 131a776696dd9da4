// Fuzzes reading the drop file INFO.<node> and writing it back: any bytes
// either read into fields of their widths, or end
// the session without writing anything; a drop file that reads is written
// back as exactly 14 lines, the others as read, line 4 the fairy and line 5
// the minutes left (0 to 32767), and reads back to the same values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/node_files.h"
#include "session/basic_text.h"
#include "support/fuzz_host.h"
#include "support/simulated_platform.h"

namespace {

using namespace ostlin;

void checkWidths(const DoorContext& c) {
    fuzz::check(c.dropPlayerName.size() == 30, "the player's name is 30 characters");
    fuzz::check(c.dropFilePath.size() == 43, "the drop file's path is 43 characters");
}

// The values a rewritten drop file must read back to.
bool sameValues(const DoorContext& a, const DoorContext& b) {
    return a.playerRecordNumber == b.playerRecordNumber && a.ansi == b.ansi && a.rip == b.rip &&
           a.fairy == b.fairy && a.minutesLeft == b.minutesLeft && a.dropPlayerName == b.dropPlayerName &&
           a.commPort == b.commPort && a.baud == b.baud && a.lockedBaud == b.lockedBaud && a.fossil == b.fossil;
}

struct NodeSession {
    explicit NodeSession(const SampleHostPaths& host) : s(platform, DosFileSystem(host.courtDir)) {
        s.ctx.hostDir = fuzz::hostDirField(host.lordDir);
        s.ctx.kitDir = fuzz::hostDirField(host.courtDir);
        s.ctx.configLoaded = true;
        s.ctx.node = 1;
    }
    SimPlatform platform;
    Session s;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const SampleHostPaths& host = fuzz::freshHost();
    fuzz::writeWholeFile(host.dropFile, bytes);

    NodeSession first(host);
    if (const auto end = fuzz::endedBy(first.s, [&] { readDropFile(first.s); })) {
        fuzz::check(*end == SaveCode::Discard, "a drop file that cannot be read writes nothing back");
        fuzz::check(fuzz::readWholeFile(host.dropFile) == bytes, "a drop file that cannot be read stays as it was");
        return 0;
    }
    checkWidths(first.s.ctx);
    const std::vector<std::string> lines = fuzz::textLines(bytes);
    fuzz::check(lines.size() >= 14, "a drop file that reads has 14 lines");

    first.s.ctx.fairy = !first.s.ctx.fairy;
    // Any count of minutes left, negative ones too, as a stalled session
    // may leave it.
    first.s.ctx.minutesLeft = static_cast<std::int16_t>(size < 2 ? size : data[0] | data[1] << 8);
    // Prepared beside it and renamed over it, as the exit does.
    try {
        const std::string dropPath = rtrim(first.s.ctx.dropFilePath);
        const std::string prepared = rtrim(first.s.ctx.hostDir) + preparedDropFileName(1);
        prepareDropFile(first.s, dropPath, prepared);
        (void)first.s.dos.rename(prepared, dropPath);
    } catch (const DosError&) {
        fuzz::fail("a drop file that was read is written back");
    }

    const std::vector<std::string> written = fuzz::textLines(fuzz::readWholeFile(host.dropFile));
    fuzz::check(written.size() == 14, "the drop file is written back as 14 lines");
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::string expected = lines[i];
        if (i == 3) expected = first.s.ctx.fairy ? "FAIRY YES" : "FAIRY NO";
        if (i == 4) expected = trimStr(std::clamp<int>(first.s.ctx.minutesLeft, 0, 32767));
        fuzz::check(written[i] == expected, "lines other than 4 and 5 are written back as read");
    }

    NodeSession again(host);
    if (fuzz::endedBy(again.s, [&] { readDropFile(again.s); })) fuzz::fail("a drop file written back reads again");
    first.s.ctx.minutesLeft = static_cast<std::int16_t>(std::clamp<int>(first.s.ctx.minutesLeft, 0, 32767));
    fuzz::check(sameValues(first.s.ctx, again.s.ctx), "a drop file written back reads to the same values");
    return 0;
}
