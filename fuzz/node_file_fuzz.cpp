// Fuzzes reading NODE<n>.DAT: any bytes are read to the end without ending
// the session, and the interrupt line is the digit that ends the last line
// beginning with "PORT" (0 for any other last character), or stays as it was
// when no line begins so.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/node_files.h"
#include "session/basic_text.h"
#include "support/fuzz_host.h"
#include "support/simulated_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostlin;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const SampleHostPaths& host = fuzz::freshHost();
    fuzz::writeWholeFile(host.nodeFile, bytes);

    constexpr std::int16_t kBefore = 12;
    int expected = kBefore;
    for (const std::string& line : fuzz::textLines(bytes)) {
        if (line.compare(0, 4, "PORT") != 0) continue;
        const char last = line.back();
        expected = last >= '0' && last <= '9' ? last - '0' : 0;
    }

    SimPlatform platform;
    Session s(platform, DosFileSystem(host.courtDir));
    s.ctx.hostDir = fuzz::hostDirField(host.lordDir);
    s.ctx.kitDir = fuzz::hostDirField(host.courtDir);
    s.ctx.configLoaded = true;
    s.ctx.node = 1;
    s.ctx.irq = kBefore;
    if (fuzz::endedBy(s, [&] { readNodeFile(s); })) fuzz::fail("a node data file that exists always reads");
    fuzz::check(s.ctx.irq == expected, "the interrupt line comes from the last PORT line");
    return 0;
}
