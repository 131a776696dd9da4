// Fuzzes the OSTLIN_COM<n> settings: any setting is read back from the
// environment as it was set, and either gives an endpoint with its numbers in
// range that its own description (with the protocol) reads back to, or is
// refused with a reason.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial_endpoint.h"
#include "support/fuzz_host.h"

namespace {

using ostlin::SerialEndpoint;

std::string withProtocol(const SerialEndpoint& e) {
    switch (e.protocol) {
        case SerialEndpoint::Protocol::Raw: return e.describe() + ",raw";
        case SerialEndpoint::Protocol::Telnet: return e.describe() + ",telnet";
        case SerialEndpoint::Protocol::Auto: break;
    }
    return e.describe();
}

bool same(const SerialEndpoint& a, const SerialEndpoint& b) {
    return a.kind == b.kind && a.protocol == b.protocol && a.path == b.path && a.fd == b.fd && a.host == b.host &&
           a.port == b.port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostlin;
    std::string setting(reinterpret_cast<const char*>(data), size);
    setting = setting.substr(0, setting.find('\0'));  // what an environment variable can hold
    ::setenv("OSTLIN_COM3", setting.c_str(), 1);
    fuzz::check(serialEndpointSetting(3) == setting, "the setting is read as it was set");

    std::string error;
    const auto endpoint = parseSerialEndpoint(setting, error);
    if (!endpoint) {
        fuzz::check(!error.empty(), "a refused setting says why");
        return 0;
    }
    using Kind = SerialEndpoint::Kind;
    switch (endpoint->kind) {
        case Kind::Device:
            fuzz::check(!endpoint->path.empty() && endpoint->path.front() == '/', "a device is an absolute path");
            break;
        case Kind::Descriptor:
            fuzz::check(endpoint->fd >= 0, "a descriptor is not negative");
            break;
        case Kind::Stdio:
            break;
        case Kind::Connect:
        case Kind::Listen:
            fuzz::check(endpoint->port >= 1 && endpoint->port <= 65535, "a TCP port is 1 to 65535");
            fuzz::check(!endpoint->host.empty() && endpoint->host.find_first_of("[] ") == std::string::npos,
                        "a host is a bare name or address");
            break;
    }
    std::string again;
    const auto reread = parseSerialEndpoint(withProtocol(*endpoint), again);
    fuzz::check(reread && same(*reread, *endpoint), "an endpoint's own description reads back to it");
    return 0;
}
