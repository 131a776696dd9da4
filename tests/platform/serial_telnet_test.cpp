// The telnet protocol on the caller's connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/telnet_channel.h"

namespace ostlin {
namespace {

const std::string IAC = "\xff";
const std::string WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe";
const std::string SB = "\xfa", SE = "\xf0", NOP = "\xf1";
const std::string ECHO_ = "\x01", SGA = "\x03", BINARY = std::string(1, '\0'), TTYPE = "\x18", NAWS = "\x1f";

struct ReceiveCase {
    const char* what;
    std::vector<std::string> reads;  // the caller's bytes, as they arrive read by read
    std::string data;                // what reaches the game
};

TEST(SerialTelnet, OnlyDataReachesTheGame) {
    const ReceiveCase cases[] = {
        {"plain keys", {"abc"}, "abc"},
        {"IAC IAC is one 0xFF byte", {"a" + IAC + IAC + "b"}, "a\xff" "b"},
        {"negotiation between keys", {"a" + IAC + WILL + NAWS + "b" + IAC + DO + TTYPE + "c"}, "abc"},
        {"subnegotiation between keys", {"x" + IAC + SB + NAWS + "\x00\x50\x00\x18" + IAC + SE + "y"}, "xy"},
        {"an IAC split over reads", {"a" + IAC, WILL, SGA + "b"}, "ab"},
        {"IAC IAC split over reads", {"a" + IAC, IAC + "b"}, "a\xff" "b"},
        {"CR LF is one Enter", {"a\r\nb"}, "a\rb"},
        {"CR NUL is one Enter", {std::string("a\r\0b", 4)}, "a\rb"},
        {"CR and LF in different reads", {"a\r", "\nb"}, "a\rb"},
        {"a lone LF stays", {"a\nb"}, "a\nb"},
        {"two Enters", {"\r\n\r\n"}, "\r\r"},
        {"CR CR", {"\r\r\n"}, "\r\r"},
        {"NOP and other commands", {"a" + IAC + NOP + "b"}, "ab"},
        {"8-bit bytes pass", {"\x80\xfe\x01"}, "\x80\xfe\x01"},
        {"an unterminated subnegotiation swallows what follows", {IAC + SB + TTYPE + "abc", "def"}, ""},
    };
    for (const ReceiveCase& c : cases) {
        TelnetChannel channel;
        std::string data;
        for (const std::string& read : c.reads) channel.receive(read, data);
        EXPECT_EQ(data, c.data) << c.what;
    }
}

TEST(SerialTelnet, ListeningDoorAsksForCharacterModeAndBinary) {
    TelnetChannel channel;
    EXPECT_EQ(channel.takeOutgoing(),
              IAC + WILL + ECHO_ + IAC + WILL + SGA + IAC + WILL + BINARY + IAC + DO + BINARY);
    // The client agreeing needs no answer; an option the door does not
    // know is refused.
    std::string data;
    channel.receive(IAC + DO + ECHO_ + IAC + DO + SGA + IAC + DO + BINARY + IAC + WILL + BINARY, data);
    EXPECT_EQ(channel.takeOutgoing(), "");
    channel.receive(IAC + WILL + TTYPE + IAC + DO + NAWS, data);
    EXPECT_EQ(channel.takeOutgoing(), IAC + DONT + TTYPE + IAC + WONT + NAWS);
    EXPECT_EQ(data, "");
}

TEST(SerialTelnet, InheritedConnectionIsNotRenegotiated) {
    TelnetChannel channel;
    EXPECT_EQ(channel.takeOutgoing(), "");
}

TEST(SerialTelnet, DoorBytesGoOutWithIacDoubled) {
    TelnetChannel channel;
    channel.send("a\xff" "b\r\n\x1b[0m\xff");
    EXPECT_EQ(channel.takeOutgoing(), "a\xff\xff" "b\r\n\x1b[0m\xff\xff");
}

TEST(SerialTelnet, LongSubnegotiationDoesNotGrowWithoutBound) {
    TelnetChannel channel;
    std::string data;
    channel.receive(IAC + SB + TTYPE, data);
    const std::string junk(64 * 1024, 'x');
    for (int i = 0; i < 64; ++i) channel.receive(junk, data);
    channel.receive(IAC + SE + "ok", data);
    // Whatever libtelnet made of the overflow, no junk byte became a key
    // and the stream recovered.
    EXPECT_EQ(data.find('x'), std::string::npos);
    channel.receive("z", data);
    EXPECT_EQ(data.back(), 'z');
}

}  // namespace
}  // namespace ostlin
