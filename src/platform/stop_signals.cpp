#include "platform/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace ostlin {

namespace {

// A signal can only reach process-wide state.
volatile std::sig_atomic_t stopped = 0;

void onStopSignal(int) { stopped = 1; }

void noteSignals(std::initializer_list<int> signals) {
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

}  // namespace ostlin
