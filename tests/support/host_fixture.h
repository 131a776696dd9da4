// A sample host in a temporary directory, for tests that run sessions on
// real host files, in-process or through the built program.
#pragma once

#include <map>
#include <string>

#include "app/sample_host.h"
#include "session/session.h"
#include "support/temp_dir.h"

namespace ostlin::test {

class TestHost {
public:
    explicit TestHost(const SampleHostOptions& options = {});

    const SampleHostPaths& paths() const { return paths_; }
    const std::string& root() const { return dir_.path(); }
    // The command line that starts a session on this host.
    const std::string& commandLine() const { return paths_.commandLine; }

    // Every file of the LORD directory, name -> bytes, to show later that
    // nothing was touched.
    std::map<std::string, std::string> lordFiles() const;
    // The error log's lines (without CR LF).
    std::vector<std::string> errorLogLines() const;

    // Replaces the drop file's text.
    void writeDropFile(std::string_view text) const;

private:
    TempDir dir_;
    SampleHostPaths paths_;
};

// A session in the module's directory, named like the court names it.
Session makeSession(Platform& platform, const TestHost& host);

// Runs startSession; true when it returned, false when the session ended
// (SessionEnded reached this helper).
bool startSessionReturns(Session& s, std::string_view commandLine);

// Runs endSession(code) and swallows its SessionEnded.
void endSessionQuietly(Session& s, SaveCode code);

}  // namespace ostlin::test
