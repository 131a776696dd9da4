// The telnet protocol on the caller's connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/telnet_channel.h"
#include "support/telnet_bytes.h"

namespace ostlin {
namespace {

using namespace test;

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

TEST(SerialTelnet, OpeningAsksForCharacterModeBinaryTerminalTypeAndWindowSize) {
    TelnetChannel channel;
    EXPECT_EQ(channel.takeOutgoing(), kDoorOpening);
    EXPECT_TRUE(channel.negotiating());
    // Agreeing needs no answer but the question for the terminal type;
    // the window size that follows is read and nothing reaches the game.
    std::string data;
    channel.receive(kClientAgrees + IAC + SB + NAWS + std::string("\0\x50\0\x18", 4) + IAC + SE, data);
    EXPECT_EQ(channel.takeOutgoing(), kAskTerminalType);
    EXPECT_TRUE(channel.negotiating());
    channel.receive(terminalTypeIs("XTERM-256COLOR"), data);
    EXPECT_FALSE(channel.negotiating());
    EXPECT_EQ(channel.terminalType(), "XTERM-256COLOR");
    EXPECT_EQ(data, "");
    // Asked again, a client names the next type of its list: the first stays.
    channel.receive(terminalTypeIs("VT100"), data);
    EXPECT_EQ(channel.terminalType(), "XTERM-256COLOR");
    EXPECT_EQ(channel.takeOutgoing(), "");
}

TEST(SerialTelnet, RefusalsAreTakenQuietly) {
    TelnetChannel channel;
    channel.takeOutgoing();
    std::string data;
    channel.receive(IAC + DONT + ECHO_ + IAC + DONT + SGA + IAC + DONT + BINARY + IAC + WONT + BINARY + IAC + WONT +
                        TTYPE + IAC + WONT + NAWS,
                    data);
    EXPECT_EQ(channel.takeOutgoing(), "");
    EXPECT_FALSE(channel.negotiating());
    EXPECT_EQ(channel.terminalType(), "");
    // An option the door does not know is refused.
    channel.receive(IAC + WILL + "\x56" + IAC + DO + "\x56", data);
    EXPECT_EQ(channel.takeOutgoing(), IAC + DONT + "\x56" + IAC + WONT + "\x56");
    EXPECT_EQ(data, "");
}

// The answer to the timing mark ends the opening's wait, since every answer
// to the offers before it has come by then; only a terminal type the client
// agreed to tell is still waited for.
TEST(SerialTelnet, TheTimingMarkAnswerEndsTheWait) {
    struct Case {
        const char* what;
        std::string answers;
        bool negotiating;
    };
    const Case cases[] = {
        {"agreed before, the mark agreed to", kClientAgreedBefore, false},
        {"agreed before, the mark refused", IAC + WONT + TM, false},
        {"nothing answered yet", "", true},
        {"all answered but the mark", IAC + DONT + ECHO_ + IAC + DONT + SGA + IAC + DONT + BINARY + IAC + WONT +
                                          BINARY + IAC + WONT + TTYPE + IAC + WONT + NAWS,
         false},
        {"agreed, the type not named yet", kClientAgrees, true},
        {"agreed and named", kClientAgrees + terminalTypeIs("ANSI"), false},
    };
    for (const Case& c : cases) {
        TelnetChannel channel;
        channel.takeOutgoing();
        std::string data;
        channel.receive(c.answers, data);
        EXPECT_EQ(channel.negotiating(), c.negotiating) << c.what;
        EXPECT_EQ(data, "") << c.what;
    }
    // A mark answered before the client agrees to more asks nothing back.
    TelnetChannel channel;
    channel.takeOutgoing();
    std::string data;
    channel.receive(kClientAgreedBefore, data);
    EXPECT_EQ(channel.takeOutgoing(), "");
    EXPECT_EQ(channel.terminalType(), "");
}

struct HostileCase {
    const char* what;
    std::string wire;
    std::string type;  // the terminal type kept
};

TEST(SerialTelnet, HostileNegotiationIsIgnoredOrBounded) {
    const HostileCase cases[] = {
        {"a 10 kB terminal type", kClientAgrees + terminalTypeIs(std::string(10'000, 'x')), ""},
        {"a type with control bytes", kClientAgrees + terminalTypeIs("xterm\x1b[2J"), ""},
        {"an empty type", kClientAgrees + terminalTypeIs(""), ""},
        {"a type nobody asked for", terminalTypeIs("xterm"), ""},
        {"window sizes 0x0, 1x1, 65535x65535 and a short one",
         IAC + WILL + NAWS + IAC + SB + NAWS + std::string(4, '\0') + IAC + SE + IAC + SB + NAWS +
             std::string("\0\1\0\1", 4) + IAC + SE + IAC + SB + NAWS + "\xff\xff\xff\xff\xff\xff\xff\xff" + IAC +
             SE + IAC + SB + NAWS + "\x01" + IAC + SE,
         ""},
        {"an option turned on and off over and over", [] {
             std::string loop;
             for (int i = 0; i < 1000; ++i) loop += IAC + WILL + TTYPE + IAC + WONT + TTYPE;
             return loop;
         }(), ""},
    };
    for (const HostileCase& c : cases) {
        TelnetChannel channel;
        channel.takeOutgoing();
        std::string data;
        channel.receive(c.wire, data);
        channel.receive("ok", data);
        EXPECT_EQ(data, "ok") << c.what;
        EXPECT_EQ(channel.terminalType(), c.type) << c.what;
        // An answer for each request received, the question for the type once.
        EXPECT_LE(channel.takeOutgoing().size(), c.wire.size() + kAskTerminalType.size()) << c.what;
    }
}

TEST(SerialTelnet, DoorBytesGoOutWithIacDoubled) {
    TelnetChannel channel;
    channel.takeOutgoing();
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
