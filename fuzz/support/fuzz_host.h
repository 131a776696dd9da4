// What the fuzz targets share: a sample host in a scratch directory of their
// own (on tmpfs where there is one), put back as it was before every input,
// text lines split the way the door's files are read, and the checks whose
// failure is a finding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sample_host.h"
#include "door/session_exit.h"
#include "session/session.h"
#include "support/simulated_platform.h"

namespace ostlin::fuzz {

// A broken invariant: says which and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

// The process's scratch directory, removed when the process ends.
const std::string& scratchDir();

// The sample host (node 1, a local caller) in the scratch directory, written
// on the first call. Every call puts back the player file and the drop file
// that a session may have written, and removes the error log, the board's
// files and a drop file left half written. Its directories are named by
// their POSIX paths (hostDirField) and by drive L: (L:\LORD\, L:\COURT\),
// as its configuration names them.
const SampleHostPaths& freshHost();
// The command line that starts a session on it.
inline constexpr std::string_view kCommandLine = "/CPL:\\COURT /N1";
// A 31-character directory field holding `dir` and a closing slash.
std::string hostDirField(const std::string& dir);

// A session on the simulated platform with the writer set up, its files in
// the scratch directory: a remote caller on an open line, or a local one.
struct BareSession {
    explicit BareSession(bool ansi, bool remote = true);
    SimPlatform platform;
    Session s;
};

// Runs a step of a session: nothing when it returned, the save code when the
// session ended. Any other exception leaves the target, which libFuzzer
// reports as a crash.
inline std::optional<SaveCode> endedBy(Session& s, const std::function<void()>& step) { return runSession(s, step); }

// The lines of a text file as the door reads them: a line ends at CR LF, CR
// or LF, and a Ctrl-Z ends the text.
std::vector<std::string> textLines(std::string_view bytes);

// The writer's cursor is inside its window.
bool cursorInWindow(const Session& s);

std::string readWholeFile(const std::string& path);  // "" when missing
void writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace ostlin::fuzz
