#include "platform/serial_driver.h"

namespace ostlin {

namespace {

// No endpoint: every open fails.
class NoSerialDriver : public SerialDriver {
public:
    bool open(int port, int& irqResult, int, int, std::int32_t, int, bool fossil) override {
        if (fossil) irqResult = 0;
        return port == 0;
    }
    void watchCarrier(int) override {}
    void send(std::string_view) override {}
    bool waiting() override { return false; }
    std::uint8_t read() override { return 0; }
    void setDtr(bool) override {}
    void close() override {}
    bool isOpen() const override { return false; }
    bool carrierLost() const override { return false; }
    int pollFd() const override { return -1; }
    std::string describe() const override { return "none"; }
};

}  // namespace

std::unique_ptr<SerialDriver> makeSerialDriver() { return std::make_unique<NoSerialDriver>(); }

}  // namespace ostlin
