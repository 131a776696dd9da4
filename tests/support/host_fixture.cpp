// The sample-host fixture.
#include "support/host_fixture.h"

#include <filesystem>
#include <sstream>

#include "door/session_exit.h"
#include "door/startup.h"

namespace ostlin::test {

TestHost::TestHost(const SampleHostOptions& options) : paths_(writeSampleHost(dir_.path(), options)) {}

std::map<std::string, std::string> TestHost::lordFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(paths_.lordDir)) {
        files[entry.path().filename().string()] = readFile(entry.path().string());
    }
    return files;
}

std::vector<std::string> TestHost::errorLogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(paths_.errorLog));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void TestHost::writeDropFile(std::string_view text) const { writeFile(paths_.dropFile, text); }

Session makeSession(Platform& platform, const TestHost& host) {
    Session s(platform, DosFileSystem(host.paths().courtDir));
    s.ctx.doorName = "Ostlin's Court";
    s.ctx.doorVersion = "v2.0";
    return s;
}

bool startSessionReturns(Session& s, std::string_view commandLine) {
    try {
        startSession(s, commandLine);
        return true;
    } catch (const SessionEnded&) {
        return false;
    }
}

void endSessionQuietly(Session& s, SaveCode code) {
    try {
        endSession(s, code);
    } catch (const SessionEnded&) {
    }
}

}  // namespace ostlin::test
