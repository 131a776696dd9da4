// The telnet protocol on the caller's connection: option negotiation and
// IAC sequences consumed, 0xFF doubled on the way out, and the caller's
// CR LF and CR NUL turned into a single CR.
#pragma once

#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace ostlin {

class TelnetChannel {
public:
    // With `askCharacterMode` the door offers to echo and to suppress
    // go-ahead (so the client sends each key as typed) and asks for binary.
    explicit TelnetChannel(bool askCharacterMode);
    ~TelnetChannel();
    TelnetChannel(const TelnetChannel&) = delete;
    TelnetChannel& operator=(const TelnetChannel&) = delete;

    // Bytes from the caller: appends the data bytes to `data`; answers to
    // the caller's negotiation are queued as outgoing bytes.
    void receive(std::string_view wire, std::string& data);
    // Bytes for the caller, queued as outgoing bytes.
    void send(std::string_view bytes);
    // The queued outgoing bytes, ready for the wire.
    std::string takeOutgoing();

private:
    static void onEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    telnet_t* telnet_ = nullptr;
    std::string outgoing_;
    std::string* data_ = nullptr;
    bool afterCr_ = false;
    bool inOverlongOption_ = false;
};

}  // namespace ostlin
