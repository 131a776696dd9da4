// Fuzzes taking a player record apart: any bytes, of any length, decode
// without fault, and a decoded record encodes to 236 bytes that decode to the
// same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/player_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty()) return 0;
    const ostlin::PlayerRecord record = ostlin::decodePlayer(bytes);
    const std::string encoded = ostlin::encodePlayer(record);
    if (encoded.size() != ostlin::kPlayerRecordLength) std::abort();
    if (!(ostlin::decodePlayer(encoded) == record)) std::abort();
    return 0;
}
