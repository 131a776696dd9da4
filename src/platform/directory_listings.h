// The names each host directory held when the session last read it, so a
// case-blind lookup reads a directory once instead of at every access.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace ostlin {

class DirectoryListings {
public:
    // How a lookup was answered.
    enum class Answer {
        Remembered,  // by names read before this lookup
        ReadNow,     // by names this lookup read
        Unreadable,  // the directory could not be read: not there, or no permission
    };

    // The entry of `dir` that `name` stands for: the exact name if the
    // directory holds it, else the first case-blind match in byte order, else
    // `name` itself. A directory not yet read, or whose remembered names hold
    // no match, is read (again); `reread` reads it in any case.
    std::string match(const std::string& dir, const std::string& name, bool reread, Answer& answer);

    // The session made or removed an entry: a directory already read is
    // kept as it now is on disk.
    void add(const std::string& dir, const std::string& name);
    void drop(const std::string& dir, const std::string& name);

private:
    bool read(const std::string& dir);
    std::unordered_map<std::string, std::vector<std::string>> names_;
};

}  // namespace ostlin
