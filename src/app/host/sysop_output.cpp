// What the ostlin-host commands print for the sysop.
#include "app/host/sysop_output.h"

#include <iostream>

namespace ostlin::host {

int refuse(const std::string& why) {
    std::cerr << "ostlin-host: " << why << "\n";
    return 1;
}

std::string dosErrorText(const DosError& e) { return "DOS error " + std::to_string(e.number()); }

}  // namespace ostlin::host
