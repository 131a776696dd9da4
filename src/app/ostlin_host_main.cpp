// ostlin-host: the sysop's and the tests' companion to the door. Its
// commands (a sample host, the host's files printed, the install check, the
// board's and the day records' changes, the running sessions and their
// consoles) are the table in host/command_table.cpp, one file each.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/host/command_table.h"

int main(int argc, char** argv) {
    try {
        return ostlin::host::runHostCommand(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "ostlin-host: " << e.what() << "\n";
        return 1;
    }
}
