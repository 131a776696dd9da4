// The names the session's case-blind lookups matched in each host directory,
// so a name found once is not looked for in its directory again.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ostlin {

class DirectoryListings {
public:
    // How a lookup was answered.
    enum class Answer {
        Remembered,  // by a match made before this lookup
        ReadNow,     // by reading the directory now
        Unreadable,  // the directory could not be read: not there, or no permission
    };

    // The entry of `dir` that `name` stands for: the exact name if the
    // directory holds it, else the first case-blind match in byte order, else
    // `name` itself. A name not matched before reads the directory, and so
    // does any lookup with `reread`; only the match is kept, never the
    // directory's other names.
    std::string match(const std::string& dir, const std::string& name, bool reread, Answer& answer);

    // The session made or removed an entry: a name it made stands for
    // itself, and a removed one no longer stands for anything.
    void add(const std::string& dir, const std::string& name);
    void drop(const std::string& dir, const std::string& name);

private:
    // Per directory: each name looked up, with the entry it matched.
    using Matches = std::vector<std::pair<std::string, std::string>>;
    std::unordered_map<std::string, Matches> matches_;
};

}  // namespace ostlin
