// Reading the OSTLIN_COM<n> settings.
#include <gtest/gtest.h>

#include "platform/serial_endpoint.h"

namespace ostlin {
namespace {

using Kind = SerialEndpoint::Kind;
using Protocol = SerialEndpoint::Protocol;

struct GoodCase {
    const char* setting;
    Kind kind;
    Protocol protocol;
    const char* shown;
};

TEST(SerialEndpoint, ReadsEveryKindOfSetting) {
    const GoodCase cases[] = {
        {"/dev/ttyS0", Kind::Device, Protocol::Auto, "/dev/ttyS0"},
        {"/dev/ttyUSB1,raw", Kind::Device, Protocol::Raw, "/dev/ttyUSB1"},
        {"fd:3", Kind::Descriptor, Protocol::Auto, "fd:3"},
        {"fd:0,telnet", Kind::Descriptor, Protocol::Telnet, "fd:0"},
        {"stdio", Kind::Stdio, Protocol::Auto, "stdio"},
        {"stdio,telnet", Kind::Stdio, Protocol::Telnet, "stdio"},
        {"connect:127.0.0.1:5000", Kind::Connect, Protocol::Auto, "connect:127.0.0.1:5000"},
        {"connect:localhost:23,telnet", Kind::Connect, Protocol::Telnet, "connect:localhost:23"},
        {"listen:127.0.0.1:2323", Kind::Listen, Protocol::Auto, "listen:127.0.0.1:2323"},
        {"listen:[::1]:2323,raw", Kind::Listen, Protocol::Raw, "listen:[::1]:2323"},
    };
    for (const GoodCase& c : cases) {
        std::string error;
        const auto endpoint = parseSerialEndpoint(c.setting, error);
        ASSERT_TRUE(endpoint.has_value()) << c.setting << ": " << error;
        EXPECT_EQ(endpoint->kind, c.kind) << c.setting;
        EXPECT_EQ(endpoint->protocol, c.protocol) << c.setting;
        EXPECT_EQ(endpoint->describe(), c.shown) << c.setting;
    }
}

TEST(SerialEndpoint, PartsOfTheSettingLandInTheirFields) {
    std::string error;
    const auto v6 = parseSerialEndpoint("connect:[::1]:65535", error);
    ASSERT_TRUE(v6.has_value());
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->port, 65535);
    const auto fd = parseSerialEndpoint("fd:17", error);
    ASSERT_TRUE(fd.has_value());
    EXPECT_EQ(fd->fd, 17);
}

TEST(SerialEndpoint, RefusesMalformedSettings) {
    const char* cases[] = {
        "",          "ttyS0",           "fd:",          "fd:x",         "fd:-1",
        "fd:3 ",     "stdio,ssh",       "connect:",     "connect:host", "connect:host:",
        "connect::23", "connect:h:0",   "connect:h:65536", "connect:h:2x", "listen:127.0.0.1",
        "listen:[::1:23", "/dev/tty,odd", "COM1",
    };
    for (const char* setting : cases) {
        std::string error;
        EXPECT_FALSE(parseSerialEndpoint(setting, error).has_value()) << '"' << setting << '"';
        EXPECT_FALSE(error.empty()) << setting;
    }
}

TEST(SerialEndpoint, UnsetPortFallsBackToItsDevice) {
    unsetenv("OSTLIN_COM7");
    EXPECT_EQ(serialEndpointSetting(7), "/dev/ttyS6");
    setenv("OSTLIN_COM7", "fd:5", 1);
    EXPECT_EQ(serialEndpointSetting(7), "fd:5");
    unsetenv("OSTLIN_COM7");
}

}  // namespace
}  // namespace ostlin
