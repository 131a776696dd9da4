// Case-blind lookups in host directories. A kept match only ever saves a
// read: a name not matched before sends the lookup to the directory, and a
// match that has gone fails the access, which the file services answer by
// reading the directories again. Keeping matches rather than whole listings
// holds a session's memory to the few names it uses, however large the
// host's directories are.
#include "platform/directory_listings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace ostlin {

namespace {

char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldCase(x) == foldCase(y); });
}

// What a read of a directory found for a name.
struct ReadMatch {
    bool readable = false;
    std::optional<std::string> entry;  // the entry the name stands for, if any
};

// Asks `dir` for the entry `name` stands for: the exact name, else the least
// case-blind match in byte order. An exact name is found without reading the
// directory, which for a large one saves both the reads and the memory.
ReadMatch readMatch(const std::string& dir, const std::string& name) {
    struct stat st {};
    const std::string exact = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
    if (::lstat(exact.c_str(), &st) == 0) return {true, name};
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) return {};
    ReadMatch result{true, std::nullopt};
    while (const dirent* entry = ::readdir(handle)) {
        const std::string_view entryName = entry->d_name;
        if (entryName == name) {
            result.entry = name;
            break;
        }
        if (equalsIgnoringCase(entryName, name) && (!result.entry || entryName < *result.entry))
            result.entry = std::string(entryName);
    }
    ::closedir(handle);
    return result;
}

}  // namespace

std::string DirectoryListings::match(const std::string& dir, const std::string& name, bool reread, Answer& answer) {
    if (!reread) {
        if (const auto known = matches_.find(dir); known != matches_.end()) {
            for (const auto& [looked, entry] : known->second) {
                if (looked != name) continue;
                answer = Answer::Remembered;
                return entry;
            }
        }
    }
    const ReadMatch found = readMatch(dir, name);
    if (!found.readable) {
        matches_.erase(dir);
        answer = Answer::Unreadable;
        return name;
    }
    answer = Answer::ReadNow;
    Matches& known = matches_[dir];
    std::erase_if(known, [&](const auto& m) { return m.first == name; });
    // A name that matched nothing is not kept: the file may yet be made, by
    // this session or another node, in any letters.
    if (!found.entry) return name;
    known.emplace_back(name, *found.entry);
    return *found.entry;
}

void DirectoryListings::add(const std::string& dir, const std::string& name) {
    if (name.empty()) return;
    Matches& known = matches_[dir];
    std::erase_if(known, [&](const auto& m) { return m.first == name; });
    known.emplace_back(name, name);
}

void DirectoryListings::drop(const std::string& dir, const std::string& name) {
    const auto known = matches_.find(dir);
    if (known != matches_.end()) std::erase_if(known->second, [&](const auto& m) { return m.second == name; });
}

}  // namespace ostlin
