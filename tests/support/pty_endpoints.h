// Ptys standing in for what a door meets on a real machine: a serial line
// and the sysop's console.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

namespace ostlin::test {

// A pty standing in for the serial line: the door gets the slave's path.
struct PtyLine {
    PtyLine() {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        path = name;
        termios t{};
        tcgetattr(slave, &t);
        cfsetispeed(&t, B2400);
        cfsetospeed(&t, B2400);
        tcsetattr(slave, TCSANOW, &t);
        tcgetattr(slave, &before);
    }
    ~PtyLine() {
        ::close(master);
        if (slave >= 0) ::close(slave);
    }
    // Once the door has the line, the test lets go of its end, so the door's
    // close shows as the end of the caller's input.
    void letGo() {
        ::close(slave);
        slave = -1;
    }
    termios now() const {
        termios t{};
        tcgetattr(master, &t);
        return t;
    }
    int master = -1;
    int slave = -1;
    std::string path;
    termios before{};
};

// The sysop's console on a pty of its own, drained all the time so its
// output never blocks the door.
struct ConsolePty {
    ConsolePty() {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        path = name;
        drainer = std::thread([this] {
            char buffer[4096];
            for (;;) {
                pollfd p{master, POLLIN, 0};
                if (stop || ::poll(&p, 1, 100) < 0) break;
                if ((p.revents & POLLIN) != 0 && ::read(master, buffer, sizeof buffer) <= 0) break;
            }
        });
    }
    ~ConsolePty() {
        stop = true;
        drainer.join();
        ::close(master);
        ::close(slave);
    }
    int master = -1;
    int slave = -1;
    std::string path;
    std::atomic<bool> stop{false};
    std::thread drainer;
};

}  // namespace ostlin::test
