// The telnet protocol on the caller's connection, through libtelnet.
#include "platform/telnet_channel.h"

#include <libtelnet.h>

#include <cstring>

namespace ostlin {

namespace {

// What the door agrees to when the caller asks: it echoes and suppresses
// go-ahead on its side, takes binary both ways, tells its terminal type and
// window size, and refuses everything else (compression among them).
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

// The opening's offers and questions, each waiting for its answer.
constexpr unsigned kWillEcho = 1, kWillSga = 2, kWillBinary = 4, kDoBinary = 8, kDoTtype = 16, kDoNaws = 32,
                   kTypeNamed = 64, kTimingMark = 128;

// A terminal type is a short name of printable ASCII (RFC 1091 allows 40).
constexpr std::size_t kMaxTypeLength = 40;

unsigned offerBit(unsigned char telopt) {
    switch (telopt) {
        case TELNET_TELOPT_ECHO: return kWillEcho;
        case TELNET_TELOPT_SGA: return kWillSga;
        case TELNET_TELOPT_BINARY: return kWillBinary;
        default: return 0;
    }
}

unsigned questionBit(unsigned char telopt) {
    switch (telopt) {
        case TELNET_TELOPT_BINARY: return kDoBinary;
        case TELNET_TELOPT_TTYPE: return kDoTtype;
        case TELNET_TELOPT_NAWS: return kDoNaws;
        case TELNET_TELOPT_TM: return kTimingMark;
        default: return 0;
    }
}

bool plausibleTypeName(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > kMaxTypeLength) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (name[i] <= ' ' || name[i] > '~') return false;
    }
    return true;
}

}  // namespace

TelnetChannel::TelnetChannel() {
    telnet_ = telnet_init(kOptions, &TelnetChannel::onEvent, 0, this);
    pending_ = kWillEcho | kWillSga | kWillBinary | kDoBinary | kDoTtype | kDoNaws | kTimingMark;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TM);
}

// A client answers in order, so the answer to the timing mark comes after
// every answer to the offers before it, and it comes even from a client that
// agreed to all of them earlier and so answers nothing else. Only the
// terminal's name can still follow: it is asked for once the client agrees.
bool TelnetChannel::negotiating() const {
    const bool allAnswered = (pending_ & ~kTimingMark) == 0;
    const bool markAnswered = (pending_ & (kTimingMark | kTypeNamed)) == 0;
    return !allAnswered && !markAnswered;
}

TelnetChannel::~TelnetChannel() {
    if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetChannel::receive(std::string_view wire, std::string& data) {
    data_ = &data;
    telnet_recv(telnet_, wire.data(), wire.size());
    data_ = nullptr;
    for (char c : wire) noteAnswer(static_cast<unsigned char>(c));
}

// libtelnet reports an option only when it changes, so a refusal of the
// door's own offer passes unseen; the commands are watched here instead,
// outside subnegotiations.
void TelnetChannel::noteAnswer(unsigned char byte) {
    switch (answerScan_) {
        case AnswerScan::Data:
            if (byte == TELNET_IAC) answerScan_ = AnswerScan::Iac;
            break;
        case AnswerScan::Iac:
            answerCommand_ = byte;
            if (byte >= TELNET_WILL && byte <= TELNET_DONT) {
                answerScan_ = AnswerScan::Option;
            } else {
                answerScan_ = byte == TELNET_SB ? AnswerScan::Sub : AnswerScan::Data;
            }
            break;
        case AnswerScan::Option:
            answerScan_ = AnswerScan::Data;
            if (answerCommand_ == TELNET_DO || answerCommand_ == TELNET_DONT) {
                answered(offerBit(byte));
            } else {
                answered(questionBit(byte));
                if (answerCommand_ == TELNET_WONT && byte == TELNET_TELOPT_TTYPE) answered(kTypeNamed);
            }
            break;
        case AnswerScan::Sub:
            if (byte == TELNET_IAC) answerScan_ = AnswerScan::SubIac;
            break;
        case AnswerScan::SubIac:
            answerScan_ = byte == TELNET_SE ? AnswerScan::Data : AnswerScan::Sub;
            break;
    }
}

void TelnetChannel::send(std::string_view bytes) { telnet_send(telnet_, bytes.data(), bytes.size()); }

std::string TelnetChannel::takeOutgoing() {
    std::string out;
    out.swap(outgoing_);
    return out;
}

// Only the first name counts: a client asked again would name the next
// type of its list.
void TelnetChannel::onTerminalType(const char* name) {
    if ((pending_ & kTypeNamed) == 0) return;
    answered(kTypeNamed);
    if (plausibleTypeName(name)) terminalType_ = name;
}

void TelnetChannel::onData(const char* bytes, std::size_t size) {
    if (data_ == nullptr || inOverlongOption_) return;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        // The Enter key travels as CR LF or CR NUL: keep only the CR.
        if (afterCr_ && (c == '\n' || c == '\0')) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        *data_ += c;
    }
}

void TelnetChannel::onEvent(telnet_t* telnet, telnet_event_t* event, void* self) {
    auto& channel = *static_cast<TelnetChannel*>(self);
    switch (event->type) {
        case TELNET_EV_SEND:
            channel.outgoing_.append(event->data.buffer, event->data.size);
            break;
        case TELNET_EV_WILL:
            // A client that will tell its terminal type is asked for it, once.
            if (event->neg.telopt == TELNET_TELOPT_TTYPE && !channel.askedForType_) {
                channel.askedForType_ = true;
                channel.pending_ |= kTypeNamed;
                telnet_ttype_send(telnet);
            }
            break;
        case TELNET_EV_TTYPE:
            if (event->ttype.cmd == TELNET_TTYPE_IS) channel.onTerminalType(event->ttype.name);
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
            channel.onData(event->data.buffer, event->data.size);
            break;
        default:
            // Window sizes, other subnegotiations and protocol errors: nothing
            // for the game (it draws 80 by 24 whatever the window); libtelnet
            // has already answered what needs an answer.
            break;
    }
}

}  // namespace ostlin
