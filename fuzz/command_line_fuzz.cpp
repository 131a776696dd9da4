// Fuzzes the command line of a start-up on the sample host: any line either
// starts the session, with the node, handshake and switches in range and the
// module's directory current, or ends it without writing anything back and
// with the host's files untouched.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/startup.h"
#include "session/basic_text.h"
#include "support/fuzz_host.h"
#include "support/simulated_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostlin;
    const std::string line(reinterpret_cast<const char*>(data), size);
    const SampleHostPaths& host = fuzz::freshHost();
    const std::string player = fuzz::readWholeFile(host.playerFile);
    const std::string drop = fuzz::readWholeFile(host.dropFile);

    SimPlatform platform;
    Session s(platform, DosFileSystem(host.courtDir));
    s.ctx.doorName = "Ostlin's Court";
    s.ctx.doorVersion = "v2.0";
    if (const auto end = fuzz::endedBy(s, [&] { startSession(s, line); })) {
        fuzz::check(*end == SaveCode::Discard, "a start-up that fails writes nothing back");
        fuzz::check(fuzz::readWholeFile(host.playerFile) == player && fuzz::readWholeFile(host.dropFile) == drop,
                    "a start-up that fails leaves the host's files as they were");
        return 0;
    }
    const DoorContext& c = s.ctx;
    fuzz::check(c.node >= 0 && c.node <= 99, "the node is at most two digits");
    fuzz::check(c.handshake >= 0 && c.handshake <= 9, "the handshake is one digit");
    fuzz::check(c.moduleDir == upper(c.moduleDir), "the module's directory is upper-cased");
    // A relative directory is found from where the door started but made
    // current on the drive of its first letter; any other is the same from
    // anywhere.
    const bool absolute = c.moduleDir.starts_with('\\') || c.moduleDir.starts_with('/') ||
                          (c.moduleDir.size() >= 2 && c.moduleDir[1] == ':');
    if (absolute) {
        fuzz::check(s.dos.currentDirectory() == DosFileSystem(host.courtDir).resolve(c.moduleDir),
                    "the module's directory is current");
    }
    fuzz::check(c.local == 1, "the sample host's caller is local");
    fuzz::check(fuzz::cursorInWindow(s), "the cursor is inside the window");
    return 0;
}
