// Directory listings kept for case-blind lookups. Remembered names only ever
// save a read: a name they lack sends the lookup to the directory again, and
// a name they hold that has gone fails the access, which the file services
// answer by reading the directories again.
#include "platform/directory_listings.h"

#include <dirent.h>

#include <algorithm>
#include <string_view>

namespace ostlin {

namespace {

char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldCase(x) == foldCase(y); });
}

// The exact name, else the least case-blind match, else nothing.
const std::string* pick(const std::vector<std::string>& names, const std::string& name) {
    const std::string* best = nullptr;
    for (const std::string& entry : names) {
        if (entry == name) return &entry;
        if (equalsIgnoringCase(entry, name) && (best == nullptr || entry < *best)) best = &entry;
    }
    return best;
}

}  // namespace

std::string DirectoryListings::match(const std::string& dir, const std::string& name, bool reread, Answer& answer) {
    const auto known = names_.find(dir);
    if (!reread && known != names_.end()) {
        if (const std::string* found = pick(known->second, name)) {
            answer = Answer::Remembered;
            return *found;
        }
    }
    if (!read(dir)) {
        answer = Answer::Unreadable;
        return name;
    }
    answer = Answer::ReadNow;
    const std::string* found = pick(names_[dir], name);
    return found != nullptr ? *found : name;
}

void DirectoryListings::add(const std::string& dir, const std::string& name) {
    const auto known = names_.find(dir);
    if (known == names_.end() || name.empty()) return;
    std::vector<std::string>& names = known->second;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

void DirectoryListings::drop(const std::string& dir, const std::string& name) {
    const auto known = names_.find(dir);
    if (known != names_.end()) std::erase(known->second, name);
}

bool DirectoryListings::read(const std::string& dir) {
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) {
        names_.erase(dir);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..") names.emplace_back(entryName);
    }
    ::closedir(handle);
    names_[dir] = std::move(names);
    return true;
}

}  // namespace ostlin
