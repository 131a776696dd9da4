// An exclusive lock held on a lock file of its own, so that one short step at
// a time, across every process of the host, may rewrite a shared file.
#pragma once

#include <string>

namespace ostlin {

class ExclusiveFileLock {
public:
    // Creates the lock file when missing and takes the lock, waiting for
    // another process to let it go: as long as it takes, or at most
    // patienceMs (0: not at all) and then DosError 70. Throws the error of a
    // lock file that cannot be opened.
    explicit ExclusiveFileLock(const std::string& posixPath, int patienceMs = -1);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace ostlin
