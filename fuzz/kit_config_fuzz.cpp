// Fuzzes reading ZIVIRU.DAT: any bytes either give two 31-character
// directories, the first holding PLAYER.DAT, or end the session without
// writing anything back. What was read is a fixed point: written out as the
// file again, it reads to the same two fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/file_access.h"
#include "door/kit_config.h"
#include "session/basic_text.h"
#include "support/fuzz_host.h"
#include "support/simulated_platform.h"

namespace {

using namespace ostlin;



struct ConfigRead {
    explicit ConfigRead(const SampleHostPaths& host) : s(platform, DosFileSystem(host.courtDir)) {
        ended = fuzz::endedBy(s, [&] { readKitConfig(s, host.configFile); });
    }
    SimPlatform platform;
    Session s;
    std::optional<SaveCode> ended;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SampleHostPaths& host = fuzz::freshHost();
    fuzz::writeWholeFile(host.configFile, std::string_view(reinterpret_cast<const char*>(data), size));

    const ConfigRead first(host);
    if (first.ended) {
        fuzz::check(*first.ended == SaveCode::Discard, "a configuration that fails writes nothing back");
        fuzz::check(!first.s.ctx.configLoaded, "a configuration that fails is not loaded");
        return 0;
    }
    const DoorContext& c = first.s.ctx;
    fuzz::check(c.configLoaded, "a configuration that reads is loaded");
    fuzz::check(c.hostDir.size() == 31 && c.kitDir.size() == 31, "both directories are 31 characters");
    SimPlatform platform;
    Session probe(platform, DosFileSystem(host.courtDir));
    fuzz::check(fileExists(probe, rtrim(c.hostDir) + "PLAYER.DAT"), "the host directory holds PLAYER.DAT");

    fuzz::writeWholeFile(host.configFile, c.hostDir + "\r\n" + c.kitDir + "\r\n");
    const ConfigRead again(host);
    fuzz::check(!again.ended, "a configuration written from what was read reads again");
    fuzz::check(again.s.ctx.hostDir == c.hostDir && again.s.ctx.kitDir == c.kitDir,
                "the directories read are a fixed point of the configuration's rule");
    return 0;
}
