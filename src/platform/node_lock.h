// The lock that keeps one session per node: a write lock on the whole of a
// lock file of the user's own, taken without waiting and held by the process
// until it exits or dies, when the kernel drops it. It is a record lock of
// the process (fcntl), so it stays across exec: a program that takes a free
// node and execs the door hands the door a node nobody can take meanwhile.
#pragma once

#include <optional>
#include <string>

namespace ostlin {

class NodeLock {
public:
    NodeLock() = default;
    ~NodeLock();
    NodeLock(NodeLock&& other) noexcept;
    NodeLock& operator=(NodeLock&& other) noexcept;
    NodeLock(const NodeLock&) = delete;
    NodeLock& operator=(const NodeLock&) = delete;

    // Opens the lock file at posixPath (created mode 0600 when missing, no
    // link followed) and takes the lock without waiting. Returns 0 when it is
    // held now, EAGAIN when another process holds it, or the errno that kept
    // it: a file that is not a regular file of this user's is refused with
    // EPERM, whoever could open it.
    int take(const std::string& posixPath);
    // Leaves the lock file open across exec, so the program execed holds the
    // lock from its first instruction on.
    void keepAcrossExec();

private:
    int fd_ = -1;
};

// Whether a process holds the lock at posixPath, asked without taking it (a
// session starting meanwhile is never refused for the question): false when
// there is no lock file. None, with the errno in `error`, when it cannot be
// asked (a user who may not open the file cannot tell).
std::optional<bool> nodeLockHeld(const std::string& posixPath, int& error);

}  // namespace ostlin
