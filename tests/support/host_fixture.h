// The one sample host of the tests: a LORD directory and the module's
// directory in a temporary directory, for sessions run in-process on the
// simulated platform or through the built program.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/sample_host.h"
#include "session/session.h"
#include "support/temp_dir.h"

namespace ostlin::test {

// The sample host's players, by their index in PLAYER.DAT.
enum SamplePlayerIndex { kThorne = 0, kLadyWren = 1, kPip = 2, kGarrick = 3, kSelene = 4, kOldBram = 5 };

class TestHost {
public:
    explicit TestHost(const SampleHostOptions& options = {});
    // The player's caller, remote on COM1 or at the sysop's keyboard.
    explicit TestHost(SamplePlayerIndex player, bool remote = true);

    const SampleHostPaths& paths() const { return paths_; }
    const std::string& root() const { return dir_.path(); }
    // The command line that starts a session on this host.
    const std::string& commandLine() const { return paths_.commandLine; }
    bool remote() const { return options_.port != 0; }
    // The player's record number in PLAYER.DAT, from 1.
    int recordNumber() const { return options_.playerIndex + 1; }
    std::string courtFile(std::string_view name) const { return paths_.courtDir + "/" + std::string(name); }

    // Every file of the LORD directory, name -> bytes, to show later that
    // nothing was touched.
    std::map<std::string, std::string> lordFiles() const;
    // The error log's lines (without CR LF).
    std::vector<std::string> errorLogLines() const;
    // Replaces the drop file's text.
    void writeDropFile(std::string_view text) const;

    // The player's record as PLAYER.DAT holds it now, and a replacement.
    PlayerRecord storedPlayer() const;
    void storePlayer(const PlayerRecord& player) const;
    // The player's day record as OSTLIN.DAT now holds it ("" when absent).
    std::string storedDayRecord() const;
    void storeDayRecord(std::string_view bytes) const;

    // Dates the player and drop files back, so that a write-back shows.
    void ageHostFiles() const;
    bool playerWrittenBack() const;
    bool dropFileWrittenBack() const;

private:
    TempDir dir_;
    SampleHostOptions options_;
    SampleHostPaths paths_;
};

// What a door on a sample host needs in its environment: the host's drive
// setting (OSTLIN_DRIVE_<L>=...) when its paths use a drive letter, else
// nothing.
std::vector<std::string> driveEnvironment(const SampleHostPaths& paths);

// The error log's last line without its date and time; "(nothing logged)"
// when there is none.
std::string lastLogged(const TestHost& host);

// A session in the module's directory, named like the court names it.
Session makeSession(Platform& platform, const TestHost& host);

// Runs startSession; true when it returned, false when the session ended in
// it (and was ended, as at the top of the run).
bool startSessionReturns(Session& s, std::string_view commandLine);

// Ends the session now with `code`, as the exit at the top of the run does;
// returns the code it ended with (Discard when the write-back failed).
SaveCode endSessionNow(Session& s, SaveCode code);

}  // namespace ostlin::test
