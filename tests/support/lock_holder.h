// A second process that holds an exclusive advisory lock on a file, as
// another program on a multi-node system would.
#pragma once

#include <optional>
#include <string>

#include "support/child_process.h"

namespace ostlin::test {

class LockHolder {
public:
    // flock's exclusive lock, or a session's node lock (as a door holds it).
    enum class Kind { Flock, Node };
    // Returns once the child holds the lock. holdMs < 0 holds it until this
    // object is destroyed.
    LockHolder(const std::string& path, int holdMs, Kind kind = Kind::Flock);

private:
    std::optional<ChildProcess> child_;
};

}  // namespace ostlin::test
