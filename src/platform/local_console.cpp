#include "platform/local_console.h"

namespace ostlin {

std::unique_ptr<Console> makeLocalConsole() { return std::make_unique<HeadlessConsole>(); }

}  // namespace ostlin
