// The session log: one tab-separated line per session, so nodes appending at
// the same moment never interleave and a sysop can read it with cut or awk.
#include "door/session_log.h"

#include <cstdio>
#include <vector>

#include "door/error_log.h"
#include "term/terminal_profiles.h"
#include "platform/append_file.h"
#include "platform/printable.h"
#include "session/basic_text.h"

namespace ostlin {

namespace {

std::string playerName(const Session& s) {
    const std::string name = rtrim(s.player.name);
    return name.empty() ? trim(s.ctx.dropPlayerName) : name;
}

}  // namespace

std::string_view endingWord(SessionEnding ending) {
    switch (ending) {
        case SessionEnding::Quit: return "quit";
        case SessionEnding::SysopReturn: return "F3";
        case SessionEnding::SysopHangUp: return "F4";
        case SessionEnding::CarrierLost: return "carrier lost";
        case SessionEnding::TimeExpired: return "time expired";
        case SessionEnding::KeyboardTimeOut: return "keyboard time-out";
        case SessionEnding::Error: return "error";
        case SessionEnding::Unknown: break;
    }
    return "unknown";
}

// An error's line always holds its message field, so the terminal stays
// the last field and the message the sixth, as readers have cut it.
std::string formatSessionLogLine(const SessionLogEntry& e) {
    // A tab or line end in a name or message would split the line.
    std::string line = e.ended + "\t" + e.node + "\t" + printable(e.player) + "\t" + e.minutes + "\t" + e.ending;
    if (e.ending == endingWord(SessionEnding::Error)) {
        line += '\t';
        line += printable(e.message);
    }
    if (!e.terminal.empty()) {
        line += '\t';
        line += e.terminal;
    }
    return line + "\n";
}

std::optional<SessionLogEntry> parseSessionLogLine(std::string_view line) {
    std::vector<std::string> f;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string_view::npos; at = tab + 1) {
        f.emplace_back(line.substr(at, tab - at));
    }
    f.emplace_back(line.substr(at));
    if (f.size() < 5) return std::nullopt;
    const std::size_t terminalField = f[4] == endingWord(SessionEnding::Error) ? 6 : 5;
    return SessionLogEntry{f[0], f[1], f[2], f[3], f[4], terminalField == 6 && f.size() > 5 ? f[5] : "",
                           f.size() > terminalField ? f[terminalField] : ""};
}

std::string sessionLogLine(const Session& s, const ClockReading& ended) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", ended.year % 10000, ended.month % 100,
                  ended.day % 100, ended.hour % 100, ended.minute % 100, ended.second % 100);
    SessionLogEntry entry{stamp, trimStr(s.ctx.node), playerName(s), trimStr(s.ctx.minutesCounted),
                          std::string(endingWord(s.outcome.ending)), "",
                          s.ctx.commPort == 0 ? "local" : std::string(callerProfile(s).name)};
    if (s.outcome.ending == SessionEnding::Error) entry.message = s.outcome.errorMessage;
    return formatSessionLogLine(entry);
}

void appendSessionLog(Session& s) {
    if (s.outcome.logged || s.outcome.moduleDirPath.empty()) return;
    s.outcome.logged = true;
    std::string path;
    AppendResult result = AppendResult::Failed;
    try {
        // The name is looked up in the module's directory itself: the
        // directory is a host path already, which the current drive (one
        // mapped by OSTLIN_DRIVE_<L>) must not be put in front of.
        path = DosFileSystem(s.outcome.moduleDirPath).resolve(kSessionLogFile);
        result = appendToRegularFile(path, sessionLogLine(s, s.platform.clock().now()));
    } catch (const std::exception&) {
        // The session ends as it would have without its log line.
    }
    // Something other than a file in the log's place, or a log that cannot
    // be opened, is the sysop's to see.
    if (result == AppendResult::NotRegular) {
        appendToErrorLog(s, path + " is not a regular file: the session log was not written");
    } else if (result == AppendResult::NotOpened) {
        appendToErrorLog(s, path + " could not be opened: the session log was not written");
    }
}

}  // namespace ostlin
