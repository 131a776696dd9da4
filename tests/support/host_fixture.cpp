// The sample-host fixture.
#include "support/host_fixture.h"

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <sstream>

#include "court/court_day_state.h"
#include "door/player_codec.h"
#include "door/session_exit.h"
#include "door/startup.h"

namespace ostlin::test {

namespace {

constexpr time_t kOldTime = 946684800;  // 2000-01-01

SampleHostOptions playing(SamplePlayerIndex player, bool remote) {
    SampleHostOptions options;
    options.playerIndex = player;
    options.port = remote ? 1 : 0;
    return options;
}

bool newerThanOld(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_mtime != kOldTime;
}

}  // namespace

TestHost::TestHost(const SampleHostOptions& options)
    : options_(options), paths_(writeSampleHost(dir_.path(), options)) {}

TestHost::TestHost(SamplePlayerIndex player, bool remote) : TestHost(playing(player, remote)) {}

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

PlayerRecord TestHost::storedPlayer() const {
    const std::string all = readFile(paths_.playerFile);
    const std::string record = all.substr(static_cast<std::size_t>(options_.playerIndex) * kPlayerRecordLength,
                                          kPlayerRecordLength);
    return decodePlayer(record);
}

void TestHost::storePlayer(const PlayerRecord& player) const {
    std::string all = readFile(paths_.playerFile);
    all.replace(static_cast<std::size_t>(options_.playerIndex) * kPlayerRecordLength, kPlayerRecordLength,
                encodePlayer(player));
    writeFile(paths_.playerFile, all);
}

std::string TestHost::storedDayRecord() const {
    const std::string all = readFile(courtFile(kDayFile));
    const std::size_t offset = static_cast<std::size_t>(options_.playerIndex) * kDayRecordLength;
    if (all.size() < offset + kDayRecordLength) return {};
    return all.substr(offset, kDayRecordLength);
}

void TestHost::storeDayRecord(std::string_view bytes) const {
    std::string all = readFile(courtFile(kDayFile));
    const std::size_t offset = static_cast<std::size_t>(options_.playerIndex) * kDayRecordLength;
    if (all.size() < offset + bytes.size()) all.resize(offset + bytes.size(), '\0');
    all.replace(offset, bytes.size(), bytes);
    writeFile(courtFile(kDayFile), all);
}

void TestHost::ageHostFiles() const {
    const utimbuf old{kOldTime, kOldTime};
    ::utime(paths_.playerFile.c_str(), &old);
    ::utime(paths_.dropFile.c_str(), &old);
}

bool TestHost::playerWrittenBack() const { return newerThanOld(paths_.playerFile); }
bool TestHost::dropFileWrittenBack() const { return newerThanOld(paths_.dropFile); }

std::vector<std::string> driveEnvironment(const SampleHostPaths& paths) {
    if (paths.driveSetting.empty()) return {};
    return {paths.driveSetting};
}

std::string lastLogged(const TestHost& host) {
    const auto lines = host.errorLogLines();
    return lines.empty() ? "(nothing logged)" : lines.back().substr(19);
}

Session makeSession(Platform& platform, const TestHost& host) {
    Session s(platform, DosFileSystem(host.paths().courtDir));
    s.ctx.doorName = "Ostlin's Court";
    s.ctx.doorVersion = "v2.0";
    return s;
}

bool startSessionReturns(Session& s, std::string_view commandLine) {
    return !runSession(s, [&] { startSession(s, commandLine); });
}

SaveCode endSessionNow(Session& s, SaveCode code) {
    return runSession(s, [&] { throw SessionExit{code, {}}; }).value();
}

}  // namespace ostlin::test
