#include "platform/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace ostlin {

namespace {

// A signal can only reach process-wide state.
volatile std::sig_atomic_t stopped = 0;

void onStopSignal(int) { stopped = 1; }

}  // namespace

void installStopSignals() {
    static const bool installed = [] {
        std::signal(SIGPIPE, SIG_IGN);
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        for (int signal : {SIGHUP, SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
        return true;
    }();
    (void)installed;
}

bool stopSignalled() { return stopped != 0; }

}  // namespace ostlin
