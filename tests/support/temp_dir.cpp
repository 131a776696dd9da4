// Temporary directories and whole-file helpers for tests.
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <stdlib.h>

namespace ostlin::test {

// Gives tests real files to work on: the constructor has mkdtemp create a uniquely named
// directory, operator/ builds paths inside it, and the destructor deletes the tree. The free
// functions move whole files as raw bytes, so line ends arrive unchanged, and crlfLines splits
// such bytes strictly.
TempDir::TempDir() {
    // Always under /tmp: the host directory of a sample host must fit the
    // 31-character field of the configuration file.
    std::string pattern = "/tmp/ostlin-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

std::optional<std::vector<std::string>> crlfLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        // An unfinished tail rejects the whole text: "a\r\nb" gives nullopt, while empty text
        // gives an empty list.
        if (end == std::string_view::npos) return std::nullopt;
        lines.emplace_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool pathExists(const std::string& path) { return std::filesystem::exists(path); }

void makeDirectory(const std::string& path) { std::filesystem::create_directories(path); }

}  // namespace ostlin::test
