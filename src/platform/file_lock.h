// An exclusive lock held on a lock file of its own, so that one short step at
// a time, across every process of the host, may rewrite a shared file.
#pragma once

#include <string>

namespace ostlin {

class ExclusiveFileLock {
public:
    // Creates the lock file when missing and waits until this process holds
    // it alone. Throws DosError when the lock file cannot be opened.
    explicit ExclusiveFileLock(const std::string& posixPath);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace ostlin
