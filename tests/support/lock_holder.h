// A second process that holds an exclusive advisory lock on a file, as
// another program on a multi-node system would.
#pragma once

#include <string>
#include <sys/types.h>

namespace ostlin::test {

class LockHolder {
public:
    // Returns once the child holds the lock. holdMs < 0 holds it until this
    // object is destroyed.
    LockHolder(const std::string& path, int holdMs);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t child_ = -1;
};

}  // namespace ostlin::test
