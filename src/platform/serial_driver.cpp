// The serial driver layer on POSIX: each COM port on the endpoint its
// OSTLIN_COM<n> setting names, with carrier watch, hang-up and hand-back.
#include "platform/serial_driver.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/line_rate.h"
#include "platform/monotonic_clock.h"
#include "platform/output_stall.h"
#include "platform/printable.h"
#include "platform/serial_endpoint.h"
#include "platform/stop_signals.h"
#include "platform/telnet_channel.h"

namespace ostlin {

namespace {

// A modem's DCD is looked at this often while nothing else wakes the door.
constexpr long long kCarrierCheckMs = 1000;

std::optional<speed_t> speedFor(std::int32_t rate) {
    struct Entry {
        std::int32_t rate;
        speed_t speed;
    };
    static constexpr Entry kSpeeds[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const Entry& e : kSpeeds) {
        if (e.rate == rate) return e.speed;
    }
    return std::nullopt;
}

bool fossilCanSet(std::int32_t rate) {
    return rate == 0 || rate == 300 || rate == 1200 || rate == 2400 || rate == 4800 || rate == 9600 ||
           rate == 19200 || rate == 38400;
}

bool isSocket(int fd) {
    int type = 0;
    socklen_t length = sizeof type;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0;
}

bool isTcpSocket(int fd) {
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) return false;
    sockaddr_storage address{};
    socklen_t addressLength = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0) return false;
    return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

// The request that tells how much of our output the line still holds
// unsent: the send queue of a socket, the output queue of a tty, the bytes
// in a pipe; 0 where nothing tells (a pty's slave reads 0 anyway, so there
// the bytes the kernel accepts are the caller's progress).
unsigned long unsentQueueRequest(int fd) {
    if (isSocket(fd) || isatty(fd)) return TIOCOUTQ;  // SIOCOUTQ for a socket
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) return FIONREAD;
    return 0;
}

std::string errnoText(int error) { return std::strerror(error); }

class PosixSerialDriver : public SerialDriver {
public:
    ~PosixSerialDriver() override { close(); }

    bool open(int port, int& irqResult, int dataBits, int parity, std::int32_t rate, int flowControl,
              bool fossil) override;
    void watchCarrier(int mode) override { watching_ = mode == 2; }
    void send(std::string_view bytes) override;
    void flush() override;
    bool waiting() override;
    bool received() override;
    std::uint8_t read() override;
    void setDtr(bool on) override;
    void close() override;
    bool isOpen() const override { return open_; }
    bool carrierLost() const override { return lost_; }
    int pollFd() const override { return open_ && !lost_ && !hungUp_ ? inFd_ : -1; }
    std::int64_t msToNextCheck() const override;
    std::string describe() const override { return description_; }
    CallerLine callerLine() const override;
    std::string openFailure() const override { return failure_; }
    bool settingMalformed() const override { return malformed_; }
    std::string openNotice(int port) const override;
    void attendDuringOpen(Console* console) override { console_ = console; }

private:
    bool openEndpoint(const SerialEndpoint& endpoint, std::int32_t rate, int flowControl, bool fossil);
    bool openDevice(const std::string& path, std::int32_t rate, int flowControl);
    bool openDescriptor(int fd);
    bool openStdio();
    bool openConnect(const SerialEndpoint& endpoint);
    bool openListen(const SerialEndpoint& endpoint);
    bool applyLineSettings(int fd, std::int32_t rate, int flowControl);
    void makeRaw(int fd);
    void noteModemLines(int fd);
    void keepNoDelay(bool tcp);
    void makeWritesNonBlocking();
    void restoreWriteFlags();
    bool fail(std::string why);
    void settleNegotiation();

    void loseCarrier() { lost_ = true; }
    bool carrierGone();
    void lookAtOutput();
    bool tcpWindowClosed(int queued) const;
    bool writeAll(std::string_view bytes);
    void receiveSome();
    void closeOwnSocket();

    int inFd_ = -1;
    int outFd_ = -1;
    bool open_ = false;
    bool watching_ = false;
    bool lost_ = false;
    bool hungUp_ = false;
    bool socket_ = false;      // inFd_ is a socket (sends use MSG_NOSIGNAL)
    bool tcp_ = false;
    bool ownSocket_ = false;   // a connection the door made or accepted itself
    bool stdio_ = false;
    bool closeFd_ = false;     // close inFd_ when the channel closes
    bool modemLines_ = false;  // DCD and DTR can be read and set
    int savedModemLines_ = 0;
    int savedNoDelay_ = 0;
    bool noDelaySet_ = false;
    int savedWriteFlags_ = -1;  // the output descriptor's flags before we made it non-blocking
    std::optional<termios> savedSettings_;
    int settingsFd_ = -1;
    long long dtrDroppedAtMs_ = -1;
    OutputStall stall_;
    unsigned long unsentQueue_ = 0;  // the ioctl that reads the line's unsent bytes
    bool readsNonBlocking_ = false;  // a read of the input never blocks
    std::optional<TelnetChannel> telnet_;
    bool ownTelnet_ = false;
    std::string outbox_;  // sent but not yet on the line, in order
    std::string inbox_;
    std::size_t inboxPos_ = 0;
    std::string description_ = "none";
    std::string failure_;
    bool malformed_ = false;
    Console* console_ = nullptr;
};

bool PosixSerialDriver::fail(std::string why) {
    failure_ = std::move(why);
    return false;
}

std::string PosixSerialDriver::openNotice(int port) const {
    if (port < 1) return {};
    std::string error;
    const auto endpoint = parseSerialEndpoint(serialEndpointSetting(port), error);
    if (!endpoint || endpoint->kind != SerialEndpoint::Kind::Listen) return {};
    return "Waiting for a telnet caller on " + endpoint->describe().substr(7) + " ...";
}

bool PosixSerialDriver::open(int port, int& irqResult, int, int, std::int32_t rate, int flowControl, bool fossil) {
    failure_.clear();
    malformed_ = false;
    if (fossil) irqResult = 0;
    if (port == 0) return true;
    const std::string portName = "COM" + std::to_string(port);
    if (port < 0) return fail("Serial port " + portName + " does not exist");
    const std::string setting = serialEndpointSetting(port);
    std::string error;
    const auto endpoint = parseSerialEndpoint(setting, error);
    if (!endpoint) {
        malformed_ = true;
        return fail("Invalid setting OSTLIN_COM" + std::to_string(port) + "=\"" + printable(setting) + "\": " + error);
    }
    description_ = endpoint->describe();
    std::string stallSetting;
    const std::optional<int> stallSeconds = stallLimitSetting(stallSetting);
    if (!stallSeconds) {
        malformed_ = true;
        return fail(std::string("Invalid setting ") + kStallSetting + "=\"" + printable(stallSetting) +
                    "\": a whole number of seconds from 1 to " + std::to_string(kMaxStallSeconds));
    }
    stall_ = OutputStall(*stallSeconds * 1000LL);
    // A FOSSIL driver that cannot set the rate stays uninitialised.
    if (fossil && !fossilCanSet(rate)) {
        return fail("Serial port " + portName + " (" + description_ + "): rate " + std::to_string(rate) +
                    " cannot be set");
    }
    installHangupSignal();
    lost_ = hungUp_ = false;
    if (!openEndpoint(*endpoint, rate, flowControl, fossil)) {
        failure_ = "Serial port " + portName + " (" + description_ + ") cannot be opened: " + failure_;
        return false;
    }
    tcp_ = socket_ && isTcpSocket(inFd_);
    keepNoDelay(tcp_);
    if (!socket_) makeWritesNonBlocking();
    unsentQueue_ = unsentQueueRequest(outFd_);
    readsNonBlocking_ = socket_ || (fcntl(inFd_, F_GETFL) & O_NONBLOCK) != 0;
    const bool telnet = endpoint->protocol == SerialEndpoint::Protocol::Telnet ||
                        (endpoint->protocol == SerialEndpoint::Protocol::Auto &&
                         (endpoint->kind == SerialEndpoint::Kind::Listen ||
                          (endpoint->kind == SerialEndpoint::Kind::Descriptor && isTcpSocket(inFd_))));
    if (telnet) telnet_.emplace();
    // Behind connect: the BBS holds the caller's line, even when it speaks
    // telnet to the door.
    ownTelnet_ = telnet && endpoint->kind != SerialEndpoint::Kind::Connect;
    open_ = true;
    if (telnet) settleNegotiation();
    flush();
    if (fossil) irqResult = 0x1954;
    return true;
}

// The telnet opening goes out at once, and its answers are waited for, but
// not longer than a second: a client that answers nothing delays the
// caller's first screen by no more than that. Keys typed meanwhile stay
// waiting.
void PosixSerialDriver::settleNegotiation() {
    constexpr long long kNegotiationMs = 1000;
    outbox_ += telnet_->takeOutgoing();
    flush();
    const long long deadline = monotonicMs() + kNegotiationMs;
    while (telnet_->negotiating() && !carrierGone() && !stopSignalled() && inboxPos_ == inbox_.size()) {
        const long long left = deadline - monotonicMs();
        if (left <= 0) break;
        pollfd p{inFd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        receiveSome();
        flush();
    }
}

CallerLine PosixSerialDriver::callerLine() const {
    CallerLine line;
    line.ownTelnet = ownTelnet_;
    if (telnet_) line.terminalType = telnet_->terminalType();
    return line;
}

bool PosixSerialDriver::openEndpoint(const SerialEndpoint& endpoint, std::int32_t rate, int flowControl,
                                     bool fossil) {
    switch (endpoint.kind) {
        case SerialEndpoint::Kind::Device:
            // A FOSSIL driver's flow control is off; it keeps its rate at 0.
            return openDevice(endpoint.path, rate, fossil ? 0 : flowControl);
        case SerialEndpoint::Kind::Descriptor:
            return openDescriptor(endpoint.fd);
        case SerialEndpoint::Kind::Stdio:
            return openStdio();
        case SerialEndpoint::Kind::Connect:
            return openConnect(endpoint);
        case SerialEndpoint::Kind::Listen:
            return openListen(endpoint);
    }
    return false;
}

// Each send goes out at once rather than waiting for the caller's
// acknowledgement of the one before (a key's echo follows its colour).
// An inherited socket gets its own setting back at close.
void PosixSerialDriver::keepNoDelay(bool tcp) {
    if (!tcp) return;
    socklen_t length = sizeof savedNoDelay_;
    if (getsockopt(inFd_, IPPROTO_TCP, TCP_NODELAY, &savedNoDelay_, &length) != 0) return;
    const int yes = 1;
    if (setsockopt(inFd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes) == 0) noDelaySet_ = true;
}

// A write must never block for good, so a stalled caller can be given up on;
// the descriptor is shared with the BBS, which gets its flags back at close.
void PosixSerialDriver::makeWritesNonBlocking() {
    const int flags = fcntl(outFd_, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK) != 0) return;
    if (fcntl(outFd_, F_SETFL, flags | O_NONBLOCK) == 0) savedWriteFlags_ = flags;
}

void PosixSerialDriver::restoreWriteFlags() {
    if (savedWriteFlags_ >= 0) fcntl(outFd_, F_SETFL, savedWriteFlags_);
    savedWriteFlags_ = -1;
}

void PosixSerialDriver::noteModemLines(int fd) {
    modemLines_ = ioctl(fd, TIOCMGET, &savedModemLines_) == 0;
}

// Raw bytes both ways on a terminal line, its rate and flow control kept.
void PosixSerialDriver::makeRaw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) return;
    savedSettings_ = settings;
    settingsFd_ = fd;
    const speed_t in = cfgetispeed(&settings);
    const speed_t out = cfgetospeed(&settings);
    const tcflag_t flow = settings.c_iflag & (IXON | IXOFF);
    cfmakeraw(&settings);
    settings.c_iflag |= flow;
    cfsetispeed(&settings, in);
    cfsetospeed(&settings, out);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &settings);
}

bool PosixSerialDriver::applyLineSettings(int fd, std::int32_t rate, int flowControl) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) return fail("not a serial line: " + errnoText(errno));
    const std::optional<speed_t> speed = rate != 0 ? speedFor(rate) : std::nullopt;
    savedSettings_ = settings;
    settingsFd_ = fd;
    cfmakeraw(&settings);
    settings.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;  // the carrier is watched through DCD
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flowControl == 1 || flowControl == 3) settings.c_iflag |= IXON | IXOFF;
    if (flowControl == 2 || flowControl == 3) settings.c_cflag |= CRTSCTS;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (speed) {
        cfsetispeed(&settings, *speed);
        cfsetospeed(&settings, *speed);
    }
    if (tcsetattr(fd, TCSANOW, &settings) != 0) return fail("line settings refused: " + errnoText(errno));
    // A rate outside the standard table, as a UART divisor can give it.
    if (rate != 0 && !speed && !setArbitraryLineRate(fd, rate)) {
        const int error = errno;
        tcsetattr(fd, TCSANOW, &*savedSettings_);
        return fail("rate " + std::to_string(rate) + " refused: " + errnoText(error));
    }
    return true;
}

bool PosixSerialDriver::openDevice(const std::string& path, std::int32_t rate, int flowControl) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errnoText(errno));
    if (!applyLineSettings(fd, rate, flowControl)) {
        ::close(fd);
        savedSettings_.reset();
        return false;
    }
    noteModemLines(fd);
    if (modemLines_) {
        int dtrRts = TIOCM_DTR | TIOCM_RTS;
        ioctl(fd, TIOCMBIS, &dtrRts);
    }
    inFd_ = outFd_ = fd;
    closeFd_ = true;
    return true;
}

bool PosixSerialDriver::openDescriptor(int fd) {
    if (fcntl(fd, F_GETFD) < 0) return fail("not an open descriptor");
    inFd_ = outFd_ = fd;
    closeFd_ = true;
    socket_ = isSocket(fd);
    if (!socket_ && isatty(fd)) {
        makeRaw(fd);
        noteModemLines(fd);
    }
    return true;
}

bool PosixSerialDriver::openStdio() {
    if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0) return fail("standard input or output is closed");
    inFd_ = 0;
    outFd_ = 1;
    stdio_ = true;
    socket_ = isSocket(0) && isSocket(1);
    if (isatty(0)) {
        makeRaw(0);
        noteModemLines(0);
    }
    return true;
}

bool PosixSerialDriver::openConnect(const SerialEndpoint& endpoint) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(endpoint.port);
    if (const int rc = getaddrinfo(endpoint.host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        return fail(gai_strerror(rc));
    }
    int lastError = ECONNREFUSED;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            freeaddrinfo(found);
            inFd_ = outFd_ = fd;
            closeFd_ = socket_ = ownSocket_ = true;
            return true;
        }
        lastError = errno;
        ::close(fd);
    }
    freeaddrinfo(found);
    return fail(errnoText(lastError));
}

bool PosixSerialDriver::openListen(const SerialEndpoint& endpoint) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(endpoint.port);
    if (const int rc = getaddrinfo(endpoint.host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        return fail(gai_strerror(rc));
    }
    int listener = -1;
    int lastError = EADDRNOTAVAIL;
    for (addrinfo* a = found; a != nullptr && listener < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1) == 0) {
            listener = fd;
        } else {
            lastError = errno;
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (listener < 0) return fail(errnoText(lastError));
    // One caller; a hangup signal while waiting gives up. The console is
    // attended meanwhile (a resize is drawn again at once).
    int caller = -1;
    while (caller < 0 && !stopSignalled()) {
        pollfd p[2] = {{listener, POLLIN, 0}, {console_ != nullptr ? console_->pollFd() : -1, POLLIN, 0}};
        const int ready = ::poll(p, 2, 1000);
        if (console_ != nullptr) console_->keyWaiting();
        if (ready <= 0 || (p[0].revents & POLLIN) == 0) continue;
        caller = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    ::close(listener);
    if (caller < 0) return fail("no caller came");
    inFd_ = outFd_ = caller;
    closeFd_ = socket_ = ownSocket_ = true;
    return true;
}

bool PosixSerialDriver::carrierGone() {
    if (lost_) return true;
    if (!watching_) return false;
    if (stopSignalled()) {
        loseCarrier();
    } else if (modemLines_) {
        int lines = 0;
        if (ioctl(inFd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR) == 0) loseCarrier();
    }
    if (!lost_ && stall_.lookDue(monotonicMs())) lookAtOutput();
    return lost_;
}

// A caller who has taken none of the pending output for the stall limit is
// gone: a peer that stopped reading, or an XOFF or CTS that never lifts.
void PosixSerialDriver::lookAtOutput() {
    int queued = 0;
    if (unsentQueue_ == 0 || ioctl(outFd_, unsentQueue_, &queued) != 0) queued = 0;
    if (stall_.look(queued, !outbox_.empty(), tcpWindowClosed(queued), monotonicMs())) loseCarrier();
}

// Our TCP queue holds only unsent bytes, nothing in flight: the caller's
// window is closed, and its system shows the reading it does only when it
// has freed a receive buffer.
bool PosixSerialDriver::tcpWindowClosed(int queued) const {
    if (!tcp_ || queued <= 0) return false;
    int unsent = 0;
    return ioctl(outFd_, SIOCOUTQNSD, &unsent) == 0 && unsent == queued;
}

std::int64_t PosixSerialDriver::msToNextCheck() const {
    if (!open_ || !watching_ || lost_ || hungUp_) return -1;
    const std::int64_t output = stall_.msToNextLook(monotonicMs());
    if (!modemLines_) return output;
    return output < 0 ? kCarrierCheckMs : std::min<std::int64_t>(output, kCarrierCheckMs);
}

// Everything or until the carrier is gone: partial writes continue where they
// stopped, and a full line is waited out in poll() while the caller keeps
// taking what it holds.
bool PosixSerialDriver::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        if (carrierGone()) return false;
        const ssize_t n = socket_ ? ::send(outFd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                                  : ::write(outFd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            stall_.offered(static_cast<std::size_t>(n), monotonicMs());
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            stall_.offered(0, monotonicMs());
            // A second at most, so a dropped DCD is seen while we wait.
            const std::int64_t wait = std::min<std::int64_t>(stall_.msToNextLook(monotonicMs()), kCarrierCheckMs);
            pollfd p{outFd_, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(wait)) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                loseCarrier();
            }
            continue;
        }
        loseCarrier();
        return false;
    }
    return true;
}

// A screen is many small texts: they are collected and go out together at
// the next wait, in one write where the line takes it.
void PosixSerialDriver::send(std::string_view bytes) {
    if (!open_ || lost_ || hungUp_) return;
    if (telnet_) {
        telnet_->send(bytes);
        outbox_ += telnet_->takeOutgoing();
    } else {
        outbox_ += bytes;
    }
    constexpr std::size_t kFlushAt = 16 * 1024;
    if (outbox_.size() >= kFlushAt) flush();
    carrierGone();
}

void PosixSerialDriver::flush() {
    if (open_ && !lost_ && !hungUp_ && !outbox_.empty()) writeAll(outbox_);
    outbox_.clear();
}

// Reads what has arrived, once (a blocking input is asked first); end of
// file, a reset or a hangup lose the carrier.
void PosixSerialDriver::receiveSome() {
    if (!readsNonBlocking_) {
        pollfd p{inFd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        if ((p.revents & POLLIN) == 0) {
            if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) loseCarrier();
            return;
        }
    }
    char buffer[4096];
    const ssize_t n = socket_ ? ::recv(inFd_, buffer, sizeof buffer, MSG_DONTWAIT) : ::read(inFd_, buffer, sizeof buffer);
    if (n == 0) {
        loseCarrier();
        return;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) loseCarrier();
        return;
    }
    if (inboxPos_ == inbox_.size()) {
        inbox_.clear();
        inboxPos_ = 0;
    }
    const std::string_view wire(buffer, static_cast<std::size_t>(n));
    if (telnet_) {
        telnet_->receive(wire, inbox_);
        outbox_ += telnet_->takeOutgoing();
    } else {
        inbox_.append(wire);
    }
}

bool PosixSerialDriver::waiting() {
    if (!open_ || hungUp_ || carrierGone()) return false;
    if (inboxPos_ < inbox_.size()) return true;
    receiveSome();
    if (carrierGone()) return false;
    return inboxPos_ < inbox_.size();
}

bool PosixSerialDriver::received() {
    if (!open_ || hungUp_ || carrierGone()) return false;
    return inboxPos_ < inbox_.size();
}

std::uint8_t PosixSerialDriver::read() {
    if (!open_ || inboxPos_ >= inbox_.size()) return 0;
    return static_cast<std::uint8_t>(inbox_[inboxPos_++]);
}

void PosixSerialDriver::setDtr(bool on) {
    if (!open_ || hungUp_) return;
    flush();
    if (modemLines_) {
        int dtr = TIOCM_DTR;
        ioctl(inFd_, on ? TIOCMBIS : TIOCMBIC, &dtr);
        if (!on) dtrDroppedAtMs_ = monotonicMs();
    } else if (on) {
        return;
    } else if (socket_ && !stdio_) {
        ::shutdown(inFd_, SHUT_RDWR);
    } else if (stdio_) {
        // Our ends of the caller's pipe or pty go; 0 and 1 stay taken so no
        // file opened later can land on them.
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            restoreWriteFlags();
            if (savedSettings_) tcsetattr(settingsFd_, TCSANOW, &*savedSettings_);
            savedSettings_.reset();
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::close(null);
        }
    } else {
        restoreWriteFlags();
        if (savedSettings_) tcsetattr(settingsFd_, TCSANOW, &*savedSettings_);
        savedSettings_.reset();
        ::close(inFd_);
        closeFd_ = false;
    }
    if (!on) hungUp_ = true;
}

// Our own connection: what we sent is delivered before the connection goes,
// and unread input does not turn the close into a reset.
void PosixSerialDriver::closeOwnSocket() {
    if (!hungUp_ && !lost_) {
        ::shutdown(inFd_, SHUT_WR);
        const long long deadline = monotonicMs() + 1000;
        char buffer[512];
        for (long long left = 1000; left > 0; left = deadline - monotonicMs()) {
            pollfd p{inFd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            if (::recv(inFd_, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) break;
        }
    }
}

void PosixSerialDriver::close() {
    if (!open_) return;
    flush();
    if (ownSocket_) closeOwnSocket();
    restoreWriteFlags();
    if (savedSettings_) tcsetattr(settingsFd_, TCSANOW, &*savedSettings_);
    if (modemLines_) {
        // A modem needs DTR low for a moment to notice the hang-up.
        if (dtrDroppedAtMs_ >= 0) {
            const long long held = monotonicMs() - dtrDroppedAtMs_;
            if (held < 1000) {
                timespec rest{0, static_cast<long>((1000 - held) * 1'000'000)};
                nanosleep(&rest, nullptr);
            }
        }
        ioctl(inFd_, TIOCMSET, &savedModemLines_);
    }
    if (noDelaySet_ && !ownSocket_) setsockopt(inFd_, IPPROTO_TCP, TCP_NODELAY, &savedNoDelay_, sizeof savedNoDelay_);
    noDelaySet_ = false;
    if (closeFd_) ::close(inFd_);
    telnet_.reset();
    ownTelnet_ = false;
    savedSettings_.reset();
    inFd_ = outFd_ = settingsFd_ = -1;
    open_ = watching_ = socket_ = tcp_ = ownSocket_ = stdio_ = closeFd_ = modemLines_ = false;
    stall_ = OutputStall();
    unsentQueue_ = 0;
    readsNonBlocking_ = false;
    dtrDroppedAtMs_ = -1;
    outbox_.clear();
    inbox_.clear();
    inboxPos_ = 0;
}

}  // namespace

std::unique_ptr<SerialDriver> makeSerialDriver() { return std::make_unique<PosixSerialDriver>(); }

}  // namespace ostlin
