// The telnet protocol on the caller's connection: the door's offers of
// character mode and its questions for the terminal type and window size,
// option negotiation and IAC sequences consumed, 0xFF doubled on the way
// out, and the caller's CR LF and CR NUL turned into a single CR.
#pragma once

#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace ostlin {

class TelnetChannel {
public:
    // Queues the door's opening: it offers to echo, to suppress go-ahead and
    // binary both ways (so the client sends each key as typed, all 8 bits),
    // asks for the terminal type (TTYPE) and window size (NAWS), and last
    // sends a timing mark, whose answer follows all the others.
    TelnetChannel();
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

    // True while the opening may still get answers: until the timing mark
    // is answered (WILL or WONT) or every offer and question is, and while
    // an agreed TTYPE waits for the terminal's name.
    bool negotiating() const;
    // The terminal type the client named first, as sent; "" when it named
    // none or a name no terminal has (too long, or not printable ASCII).
    const std::string& terminalType() const { return terminalType_; }

private:
    static void onEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void answered(unsigned pendingBit) { pending_ &= ~pendingBit; }
    void onTerminalType(const char* name);
    void onData(const char* bytes, std::size_t size);
    void noteAnswer(unsigned char byte);

    telnet_t* telnet_ = nullptr;
    std::string outgoing_;
    std::string* data_ = nullptr;
    bool afterCr_ = false;
    bool inOverlongOption_ = false;
    enum class AnswerScan { Data, Iac, Option, Sub, SubIac };
    AnswerScan answerScan_ = AnswerScan::Data;
    unsigned char answerCommand_ = 0;
    unsigned pending_ = 0;
    bool askedForType_ = false;
    std::string terminalType_;
};

}  // namespace ostlin
