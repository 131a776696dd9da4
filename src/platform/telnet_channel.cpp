// The telnet protocol on the caller's connection, through libtelnet.
#include "platform/telnet_channel.h"

#include <libtelnet.h>

#include <cstring>

namespace ostlin {

namespace {

// What the door agrees to when the caller asks: it echoes and suppresses
// go-ahead on its side, takes binary both ways, and refuses everything else
// (compression among them).
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

TelnetChannel::TelnetChannel(bool askCharacterMode) {
    telnet_ = telnet_init(kOptions, &TelnetChannel::onEvent, 0, this);
    if (askCharacterMode) {
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    }
}

TelnetChannel::~TelnetChannel() {
    if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetChannel::receive(std::string_view wire, std::string& data) {
    data_ = &data;
    telnet_recv(telnet_, wire.data(), wire.size());
    data_ = nullptr;
}

void TelnetChannel::send(std::string_view bytes) { telnet_send(telnet_, bytes.data(), bytes.size()); }

std::string TelnetChannel::takeOutgoing() {
    std::string out;
    out.swap(outgoing_);
    return out;
}

void TelnetChannel::onEvent(telnet_t*, telnet_event_t* event, void* self) {
    auto& channel = *static_cast<TelnetChannel*>(self);
    switch (event->type) {
        case TELNET_EV_SEND:
            channel.outgoing_.append(event->data.buffer, event->data.size);
            break;
        case TELNET_EV_WARNING:
            // libtelnet gives up on a subnegotiation that outgrows its buffer
            // and reads the rest as data; it is still part of the option.
            if (std::strstr(event->error.msg, "subnegotiation buffer") != nullptr) channel.inOverlongOption_ = true;
            break;
        case TELNET_EV_IAC:
            if (event->iac.cmd == TELNET_SE) channel.inOverlongOption_ = false;
            break;
        case TELNET_EV_DATA:
            if (channel.data_ == nullptr || channel.inOverlongOption_) break;
            for (std::size_t i = 0; i < event->data.size; ++i) {
                const char c = event->data.buffer[i];
                // The Enter key travels as CR LF or CR NUL: keep only the CR.
                if (channel.afterCr_ && (c == '\n' || c == '\0')) {
                    channel.afterCr_ = false;
                    continue;
                }
                channel.afterCr_ = c == '\r';
                *channel.data_ += c;
            }
            break;
        default:
            // Negotiation, subnegotiation and protocol errors: nothing for the
            // game; libtelnet has already answered what needs an answer.
            break;
    }
}

}  // namespace ostlin
