// exec and syslog behind the wrapper's plain interface.
#include "platform/program_start.h"

#include <syslog.h>
#include <unistd.h>

#include <cerrno>

namespace ostlin {

int execInDirectory(const std::string& dir, const std::vector<std::string>& argv) {
    if (argv.empty()) return EINVAL;
    if (::chdir(dir.c_str()) != 0) return errno;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    return errno;
}

void logToSystem(const std::string& tag, const std::string& line) {
    ::openlog(tag.c_str(), LOG_PID, LOG_USER);
    ::syslog(LOG_ERR, "%s", line.c_str());
    ::closelog();
}

}  // namespace ostlin
