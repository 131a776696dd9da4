// Fuzzes taking a player record apart: any bytes, of any length, decode
// without fault, and a decoded record encodes to 236 bytes that decode to the
// same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/player_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % 32;
    const std::string key = bytes.substr(0, std::min(split, bytes.size()));
    const std::string rest = bytes.substr(key.size());
    if (key.empty()) return 0;
    const ostlin::PlayerRecord record = ostlin::decodePlayer(key, rest);
    const std::string encodedKey = ostlin::encodePlayerKey(record);
    const std::string encodedData = ostlin::encodePlayerData(record);
    if (encodedKey.size() != 21 || encodedData.size() != 215) std::abort();
    if (!(ostlin::decodePlayer(encodedKey, encodedData) == record)) std::abort();
    return 0;
}
