// The local console on the terminal the program runs in: the video memory
// shown through ncursesw, the keyboard read without blocking, the bell; or a
// headless console when there is no terminal to show it on.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cp437.h"
#include "platform/platform.h"

namespace ostlin {

// A console that keeps nothing on screen and has no keyboard.
class HeadlessConsole : public Console {
public:
    std::string readKey() override { return {}; }
    bool keyWaiting() override { return false; }
    std::size_t waitingKeys() override { return 0; }
    void tone(int, int) override {}
    void present(const VideoMemory&) override {}
    int pollFd() const override { return -1; }
};

// The console for this run: headless with OSTLIN_CONSOLE=none, when the
// caller is on stdio (OSTLIN_COM<n>=stdio), or without a terminal; a terminal
// device named by OSTLIN_CONSOLE (with TERM unset: "linux" for a Linux
// virtual console, "xterm-256color" otherwise); otherwise the terminal on
// stdin/stdout.
std::unique_ptr<Console> makeLocalConsole();

// The console on the terminal of standard input and output; headless when
// they are not a terminal.
std::unique_ptr<Console> consoleOnTerminal();
// True when standard input and output are a terminal.
bool isTerminal();

// Standard error is a terminal, and not the caller's (a caller on stdio owns
// the terminal the program runs in).
bool sysopTerminalOnStderr();

}  // namespace ostlin
