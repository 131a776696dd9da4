// libFuzzer target for what stands between the door and a caller's
// terminal: the telnet opening and any answer to it, the caller-key filter
// over the data that comes through, and the output, under every terminal
// profile, each fed in two pieces so what is split across reads or sends is
// covered. The terminal type is a short printable name or none, the answers
// stay bounded, bytes without ESC all become keys, a held report or cursor
// key never grows past its bound, and the output is the same however it was
// split: the door's bytes where the profile changes nothing, otherwise valid
// UTF-8 without an 0xFF byte where it sends UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/telnet_channel.h"
#include "term/caller_keys.h"
#include "term/terminal_output.h"
#include "term/terminal_profiles.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostlin;
    const std::string_view wire(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);

    TelnetChannel channel;
    const std::size_t opening = channel.takeOutgoing().size();
    std::string received;
    channel.receive(wire.substr(0, split), received);
    channel.receive(wire.substr(split), received);
    // An answer per command read, and the question for the type once.
    check(channel.takeOutgoing().size() <= size + 6);
    // Seven requests of three bytes: echo, go-ahead, binary both ways,
    // terminal type, window size, and the timing mark last.
    check(opening == 21);
    const std::string& type = channel.terminalType();
    check(type.size() <= 40);
    for (char c : type) check(c > ' ' && c <= '~');

    for (const TerminalProfile& profile : terminalProfiles()) {
        CallerKeyScan scan;
        for (char c : received) scanCallerByte(scan, profile.cursorKeys, static_cast<std::uint8_t>(c));
        check(scan.held.size() <= 32);
        check(scan.keys.size() + scan.held.size() <= received.size());
        check(scan.lastColumn >= 0 && scan.lastColumn <= 9999);
        if (received.find('\x1b') == std::string::npos) check(scan.keys == received);
        endOfReceived(scan, profile.cursorKeys);
        check(scan.held.empty() || scan.held.size() > 1 || profile.cursorKeys == CursorKeys::Bytes);

        TerminalOutputState whole, pieces;
        const std::string once = forTerminal(profile, whole, wire);
        std::string twice = forTerminal(profile, pieces, wire.substr(0, split));
        twice += forTerminal(profile, pieces, wire.substr(split));
        check(once == twice);
        if (!changesOutput(profile)) check(once == wire);
        if (profile.output == OutputCoding::Utf8) {
            check(validUtf8(once));
            check(once.find('\xff') == std::string::npos);
        }
    }
    return 0;
}
