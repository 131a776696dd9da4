// libFuzzer target for the local screen writer: any bytes, written in two
// pieces so sequences split across writes are covered, must keep the cursor
// inside the window and leave row 25 as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session/session.h"
#include "support/simulated_platform.h"
#include "term/local_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostlin;
    SimPlatform platform;
    Session s(platform);
    initLocalScreen(s);
    platform.video().putText(25, 1, "STATUS", 0x2F);
    const VideoMemory before = platform.video();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    localWrite(s, bytes.substr(0, split));
    localWrite(s, bytes.substr(split));
    const LocalWriterState& w = s.term.writer;
    if (w.row < w.windowTop || w.row > w.windowBottom || w.column < w.windowLeft || w.column > w.windowRight) {
        std::abort();
    }
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
        if (!(platform.video().at(25, column) == before.at(25, column))) std::abort();
    }
    return 0;
}
