// ostlin: the module as the host starts it, plus --help and --version for
// the sysop at a shell.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "court/court_entry.h"
#include "platform/local_console.h"
#include "platform/posix_platform.h"
#include "platform/serial_driver.h"
#include "platform/stop_signals.h"
#include "watch/served_console.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: ostlin /CP<module directory> /N<node> [/HS<digit>] [/DB] [/M]\n"
    "       ostlin --help | -h | --version\n"
    "\n"
    "The host (LORD) starts ostlin with this command line after writing the\n"
    "node's drop file. The module directory holds ZIVIRU.DAT: line 1 the LORD\n"
    "directory, line 2 the error-log directory.\n"
    "  /CP<dir>    the module directory, then a blank\n"
    "  /N<node>    the node (one or two digits): INFO.<node>, NODE<node>.DAT\n"
    "  /HS<digit>  flow control on a serial line: 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both\n"
    "  /DB         the status line shows the player's figures\n"
    "  /M          accepted, no effect on Linux\n"
    "\n"
    "Settings in the environment:\n"
    "  OSTLIN_COM<n>    where COM port <n> of the drop file leads: a serial device\n"
    "                   (default /dev/ttyS<n-1>), fd:<N>, stdio,\n"
    "                   connect:<host>:<port> or listen:<host>:<port>;\n"
    "                   append ,raw or ,telnet to set the protocol\n"
    "  OSTLIN_TERMINAL  the caller's terminal: bbs (CP437 bytes), modern (UTF-8,\n"
    "                   a home after each clear, cursor keys ignored) or auto\n"
    "                   (as the terminal says); unset, auto on a telnet line\n"
    "                   the door holds, else bbs\n"
    "  OSTLIN_CONSOLE   the sysop's console: unset for this terminal, a terminal\n"
    "                   device (/dev/tty2), or none\n"
    "  OSTLIN_DRIVE_<L> the directory DOS drive <L>: stands for (unset: /)\n"
    "  OSTLIN_STALL_SECONDS  seconds a caller may take none of the output\n"
    "                   before the line counts as lost (unset: 120); behind a\n"
    "                   closed TCP window up to twice that for a slow reader\n"
    "\n"
    "Errors are appended to ZIVIRU.ERR in the error-log directory when it holds\n"
    "a file ZIVIRU1.DAT, otherwise in the current directory. Each session holds\n"
    "its node's lock file OSTLIN<node>.LCK in the module directory; a door whose\n"
    "node is in use refuses at once and exits with status 3. Any other end exits\n"
    "with status 0. See ostlin(1).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        const std::string_view only = argv[1];
        if (only == "--help" || only == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (only == "--version") {
            std::cout << "ostlin (" << ostlin::kDoorName << ") " << ostlin::kDoorVersion << "\n";
            return 0;
        }
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    ostlin::ProgramEnd end;
    {
        // The local console is also served to the sysop's tools (ostlin-host
        // who and watch) once the session tells its facts; a stop signal from
        // the BBS ends the session like a lost carrier.
        auto served = std::make_unique<ostlin::ServedConsole>(ostlin::makeLocalConsole());
        ostlin::ServedConsole& console = *served;
        ostlin::PosixPlatform platform(std::move(served), ostlin::makeSerialDriver());
        console.attachTo(platform);
        ostlin::installStopSignals();
        end = ostlin::runProgram(platform, ostlin::DosFileSystem(), commandLine);
    }
    // The console has been put away by now, so the message stays readable.
    if (!end.startFailure.empty() && ostlin::sysopTerminalOnStderr()) {
        std::cerr << "ostlin: " << end.startFailure << "\n"
                  << "ostlin: the line is in ZIVIRU.ERR; ostlin --help shows the command line\n";
    }
    return end.exitStatus;
}
