#include <string>

#include "court/court_entry.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    ostlin::PosixPlatform platform;
    return ostlin::runProgram(platform, ostlin::DosFileSystem(), commandLine);
}
