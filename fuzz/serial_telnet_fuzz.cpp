// libFuzzer target for the telnet protocol on the caller's line: any bytes,
// read in two pieces so sequences split across reads are covered. Bytes with
// no IAC and no CR in them must come through unchanged; the channel must
// answer without growing its output beyond the negotiation it can send.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/telnet_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view wire(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    ostlin::TelnetChannel channel;
    std::string received;
    channel.receive(wire.substr(0, split), received);
    channel.receive(wire.substr(split), received);
    if (wire.find_first_of("\xff\r") == std::string_view::npos && received != wire) std::abort();
    // Every answer is three bytes per option request (at most one per three
    // bytes read), plus the seven requests sent first and the question for
    // the terminal type.
    if (channel.takeOutgoing().size() > 27 + size) std::abort();
    channel.send(wire);
    const std::string sent = channel.takeOutgoing();
    std::size_t expected = size;
    for (char c : wire) expected += c == '\xff' ? 1 : 0;
    if (sent.size() != expected) std::abort();
    return 0;
}
