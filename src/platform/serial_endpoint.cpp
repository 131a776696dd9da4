// Reading the OSTLIN_COM<n> settings into endpoints.
#include "platform/serial_endpoint.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ostlin {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool parseNumber(std::string_view text, int low, int high, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc{} && result.ptr == end && value >= low && value <= high;
}

// "host:port", "[v6 address]:port".
bool parseHostPort(std::string_view text, SerialEndpoint& endpoint) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find_first_of("[] ") != std::string_view::npos) return false;
    endpoint.host = std::string(host);
    return parseNumber(text.substr(colon + 1), 1, 65535, endpoint.port);
}

}  // namespace

std::string SerialEndpoint::describe() const {
    switch (kind) {
        case Kind::Device:
            return path;
        case Kind::Descriptor:
            return "fd:" + std::to_string(fd);
        case Kind::Stdio:
            return "stdio";
        case Kind::Connect:
        case Kind::Listen: {
            const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
            return (kind == Kind::Connect ? "connect:" : "listen:") + shownHost + ":" + std::to_string(port);
        }
    }
    return {};
}

std::optional<SerialEndpoint> parseSerialEndpoint(std::string_view setting, std::string& error) {
    SerialEndpoint endpoint;
    std::string_view rest = setting;
    if (rest.ends_with(",raw")) {
        endpoint.protocol = SerialEndpoint::Protocol::Raw;
        rest.remove_suffix(4);
    } else if (rest.ends_with(",telnet")) {
        endpoint.protocol = SerialEndpoint::Protocol::Telnet;
        rest.remove_suffix(7);
    }
    bool ok = false;
    if (rest == "stdio") {
        endpoint.kind = SerialEndpoint::Kind::Stdio;
        ok = true;
    } else if (startsWith(rest, "fd:")) {
        endpoint.kind = SerialEndpoint::Kind::Descriptor;
        ok = parseNumber(rest.substr(3), 0, 1 << 20, endpoint.fd);
    } else if (startsWith(rest, "connect:")) {
        endpoint.kind = SerialEndpoint::Kind::Connect;
        ok = parseHostPort(rest.substr(8), endpoint);
    } else if (startsWith(rest, "listen:")) {
        endpoint.kind = SerialEndpoint::Kind::Listen;
        ok = parseHostPort(rest.substr(7), endpoint);
    } else if (startsWith(rest, "/") && rest.find(',') == std::string_view::npos) {
        endpoint.kind = SerialEndpoint::Kind::Device;
        endpoint.path = std::string(rest);
        ok = true;
    }
    if (!ok) {
        error = "expected a device path, fd:<N>, stdio, connect:<host>:<port> or listen:<host>:<port>, "
                "optionally followed by ,raw or ,telnet";
        return std::nullopt;
    }
    return endpoint;
}

std::string serialEndpointSettingName(int port) { return "OSTLIN_COM" + std::to_string(port); }

std::string serialEndpointSetting(int port) {
    const std::string name = serialEndpointSettingName(port);
    if (const char* value = std::getenv(name.c_str()); value != nullptr) return value;
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::vector<int> serialPortsSet() {
    std::vector<int> ports;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view setting = *entry;
        constexpr std::string_view kPrefix = "OSTLIN_COM";
        const std::size_t eq = setting.find('=');
        if (!setting.starts_with(kPrefix) || eq == std::string_view::npos || eq == kPrefix.size()) continue;
        int port = 0;
        if (parseNumber(setting.substr(kPrefix.size(), eq - kPrefix.size()), 1, 1 << 16, port)) ports.push_back(port);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

}  // namespace ostlin
