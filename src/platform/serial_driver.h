// The serial driver layer on POSIX: COM port n leads to the endpoint named by
// OSTLIN_COM<n>.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace ostlin {

std::unique_ptr<SerialDriver> makeSerialDriver();

}  // namespace ostlin
