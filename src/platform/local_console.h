// The local console on the terminal the program runs in.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace ostlin {

// A console that keeps nothing on screen and has no keyboard.
class HeadlessConsole : public Console {
public:
    std::string readKey() override { return {}; }
    bool keyWaiting() override { return false; }
    void tone(int, int) override {}
    void present(const VideoMemory&) override {}
    int pollFd() const override { return -1; }
};

// The console for this run: headless with OSTLIN_CONSOLE=none or without a
// terminal, otherwise the terminal itself.
std::unique_ptr<Console> makeLocalConsole();

}  // namespace ostlin
