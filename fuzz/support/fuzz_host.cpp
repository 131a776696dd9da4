#include "support/fuzz_host.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "session/basic_text.h"
#include "support/sim_session.h"

namespace ostlin::fuzz {

namespace {

// A directory made once per process and removed at its normal end.
class ScratchDir {
public:
    ScratchDir() {
        // A short path, so the sample's directories fit the configuration's
        // 31-character fields as they are.
        std::string pattern = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/of-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
        path_ = pattern;
        ::setenv("OSTLIN_DRIVE_L", path_.c_str(), 1);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

const std::string& scratchDir() {
    static const ScratchDir dir;
    return dir.path();
}

const SampleHostPaths& freshHost() {
    static const SampleHostPaths paths = [] {
        SampleHostPaths written = writeSampleHost(scratchDir());
        writeWholeFile(written.configFile, "L:\\LORD\\\r\nL:\\COURT\\\r\n");
        return written;
    }();
    static const std::string player = readWholeFile(paths.playerFile);
    static const std::string drop = readWholeFile(paths.dropFile);
    for (const char* name : {"ZIVIRU.ERR", "TALK.DAT", "TALK.TMP", "TALK.LCK"}) {
        ::unlink((paths.courtDir + "/" + name).c_str());
    }
    ::unlink((paths.lordDir + "/INFO$$$$.1").c_str());
    if (readWholeFile(paths.playerFile) != player) writeWholeFile(paths.playerFile, player);
    if (readWholeFile(paths.dropFile) != drop) writeWholeFile(paths.dropFile, drop);
    return paths;
}

std::string hostDirField(const std::string& dir) {
    if (dir.size() + 1 > 31) fail("the scratch directory's path is too long for a directory field");
    return fitField(dir + "/", 31);
}

BareSession::BareSession(bool ansi, bool remote) : s(platform, DosFileSystem(scratchDir())) {
    test::setUpBareSession(s, platform, ansi, remote);
}

std::vector<std::string> textLines(std::string_view bytes) {
    constexpr std::size_t kMaxLine = 32767;  // longer lines are cut, as BASIC strings are
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        lines.emplace_back(bytes.substr(pos, std::min(end - pos, kMaxLine)));
        pos = end;
        if (pos == bytes.size()) break;
        if (bytes[pos++] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return lines;
}

bool cursorInWindow(const Session& s) {
    const LocalWriterState& w = s.term.writer;
    return w.row >= w.windowTop && w.row <= w.windowBottom && w.column >= w.windowLeft && w.column <= w.windowRight;
}

std::string readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

void writeWholeFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    if (!written) fail("the scratch directory cannot be written");
}

}  // namespace ostlin::fuzz
