// What a COM port leads to on this host: the endpoint named by the
// OSTLIN_COM<n> setting (a serial device, an inherited descriptor, standard
// input and output, or a TCP port to connect to or listen on).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostlin {

struct SerialEndpoint {
    enum class Kind { Device, Descriptor, Stdio, Connect, Listen };
    enum class Protocol { Auto, Raw, Telnet };

    Kind kind = Kind::Device;
    Protocol protocol = Protocol::Auto;
    std::string path;  // Device
    int fd = -1;       // Descriptor
    std::string host;  // Connect, Listen (without IPv6 brackets)
    int port = 0;      // Connect, Listen

    // The endpoint as it is written in the setting, without the protocol.
    std::string describe() const;
};

// Parses one setting. On a malformed setting returns nothing and puts the
// reason into `error`.
std::optional<SerialEndpoint> parseSerialEndpoint(std::string_view setting, std::string& error);

// The setting of COM port `port` (port >= 1): OSTLIN_COM<port>, or the
// device /dev/ttyS<port-1> when that is not set.
std::string serialEndpointSetting(int port);
// The name of that setting: OSTLIN_COM<port>.
std::string serialEndpointSettingName(int port);

// The ports that have an OSTLIN_COM<n> setting in the environment, in
// ascending order.
std::vector<int> serialPortsSet();

}  // namespace ostlin
