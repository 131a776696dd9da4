// Fuzzes reading a day record: any bytes decode without fault, and a record
// read as valid is written as 100 bytes that read back to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "court/court_day_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string date = "12-22-2026";
    const auto day = ostlin::decodeDayRecord(bytes, "Ostlin", date);
    if (!day) return 0;
    const std::string written = ostlin::encodeDayRecord(*day, 1, "Ostlin", date);
    if (written.size() != ostlin::kDayRecordLength) std::abort();
    if (ostlin::decodeDayRecord(written, "Ostlin", date) != day) std::abort();
    return 0;
}
