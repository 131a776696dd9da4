#include "platform/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace ostlin {

namespace {

// A signal can only reach process-wide state.
volatile std::sig_atomic_t stopped = 0;
// A pipe the handler writes a byte into, so a poll that began just after
// the last look at the flag still wakes: [0] is read by the waits.
int wakePipe[2] = {-1, -1};

void onStopSignal(int) {
    stopped = 1;
    if (wakePipe[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
        errno = saved;
    }
}

void openWakePipe() {
    if (wakePipe[0] >= 0) return;
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
}

void noteSignals(std::initializer_list<int> signals) {
    openWakePipe();
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit fails the write that meets it, not the program.
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int signal : signals) sigaction(signal, &action, nullptr);
}

}  // namespace

void installStopSignals() { noteSignals({SIGHUP, SIGTERM, SIGINT}); }

void installHangupSignal() { noteSignals({SIGHUP}); }

bool stopSignalled() { return stopped != 0; }

int stopSignalFd() { return wakePipe[0]; }

}  // namespace ostlin
