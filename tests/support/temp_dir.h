// Test helpers for real files: a temporary directory removed afterwards, and
// whole-file reads and writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostlin::test {

// A fresh directory under /tmp, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the directory ("a/b" for nested names).
    std::string operator/(std::string_view name) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);  // "" when missing
void writeFile(const std::string& path, std::string_view bytes);
bool pathExists(const std::string& path);
// The lines of a DOS text file's bytes, without their CR LF; none when the
// last line does not end in CR LF.
std::optional<std::vector<std::string>> crlfLines(std::string_view text);
void makeDirectory(const std::string& path);

}  // namespace ostlin::test
