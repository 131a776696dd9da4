// The start-up sequence: command line, configuration, host files, player
// record, local screen, serial channel and ANSI probe, status line.
#include "door/startup.h"

#include <string>

#include "session/basic_text.h"
#include "door/fatal_messages.h"
#include "door/file_access.h"
#include "door/kit_config.h"
#include "door/node_files.h"
#include "door/open_port.h"
#include "door/player_codec.h"
#include "door/player_file.h"
#include "door/session_guards.h"
#include "door/session_notice.h"
#include "term/colour_text.h"
#include "term/local_writer.h"
#include "term/screen_control.h"
#include "term/serial_channel.h"

namespace ostlin {

namespace {

// The banner shown on the local screen at start, kept with every character
// shifted up by kBannerShift, as the module has always kept it: the credit
// does not stand in the program as plain text, for a search of the binary to
// find and change, and is shifted back only as it is shown.
constexpr int kBannerShift = 7;
constexpr std::string_view kBanner[] = {
    "Vz{spu.z'Jv|y{3'hu'hkk4vu'{v~u'mvy'SVYK3'{ol'Slnluk'vm'{ol'Ylk'Kyhnvu",
    "Thkl'i\x80'{ol'Vz{spu.z'Jv|y{'{lht",
};

std::string unscramble(std::string_view stored) {
    std::string text;
    for (char c : stored) text += static_cast<char>(static_cast<unsigned char>(c) - kBannerShift);
    return text;
}

bool holds(const std::string& line, std::string_view word) { return line.find(word) != std::string::npos; }

// The value of the leading digits of a text; 0 when it starts otherwise.
int leadingDigits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Where the module directory ends in `text`, the text behind "/CP": at the
// first "/N" that begins a word, so a path such as /srv/bbs/Nodes/court is
// read as written; with none, at the first "/N" at all (one glued to the
// path). npos when the text holds no "/N".
std::size_t pathEnd(std::string_view text) {
    if (const std::size_t blank = text.find(" /N"); blank != std::string_view::npos) return blank + 1;
    return text.find("/N");
}

// The text behind "/CP", up to the command line's last character, cut at the
// "/N" that ends the path together with the one character in front of it.
std::optional<std::string> moduleDirFrom(const std::string& line) {
    const std::size_t start = line.find("/CP") + 3;
    if (line.size() < start + 1) return std::nullopt;
    const std::string text = line.substr(start, line.size() - 1 - start);
    const std::size_t cut = pathEnd(text);
    if (cut == std::string::npos || cut < 1) return std::nullopt;
    return text.substr(0, cut - 1);
}

// The command line with the module directory's text blanked out, so the
// other switches are found only outside the path.
std::string outsideThePath(const std::string& line) {
    const std::size_t cp = line.find("/CP");
    if (cp == std::string::npos || line.size() < cp + 4) return line;
    const std::size_t start = cp + 3;
    const std::size_t cut = pathEnd(std::string_view(line).substr(start, line.size() - 1 - start));
    const std::size_t length = cut == std::string::npos ? line.size() - 1 - start : cut;
    std::string switches = line;
    switches.replace(start, length, length, ' ');
    return switches;
}

std::string commandLineText(std::string_view commandLine) {
    const std::string line(commandLine);
    return upper(line.substr(std::min(line.size(), line.find_first_not_of(' '))));
}

void readCommandLine(Session& s, const CommandLineSwitches& switches) {
    if (!switches.hasPath) failSession(s, kInvalidPathData, SaveCode::Discard);
    fileStep(s, [&] {
        if (!switches.moduleDir) throw DosError(5);
        s.ctx.moduleDir = *switches.moduleDir;
    });
    s.ctx.node = switches.node;
    s.ctx.handshake = switches.handshake;
    s.ctx.statsStatusLine = switches.statsStatusLine;
}

void loadAndCheckPlayer(Session& s) {
    s.ctx.playerFilePath = fitField(rtrim(s.ctx.hostDir) + std::string(kPlayerFile), 43);
    loadPlayer(s);
    if (upper(rtrim(s.ctx.dropPlayerName)) != upper(rtrim(s.player.name))) {
        failSession(s, kPlayerFileCorrupt, SaveCode::Discard);
    }
    s.ctx.displayName = rtrim(s.player.name);
    expandCodes(s, s.ctx.displayName);
    s.ctx.statusName = fitField(s.player.longName, 50);
}

}  // namespace

CommandLineSwitches parseCommandLine(std::string_view commandLine) {
    const std::string line = commandLineText(commandLine);
    CommandLineSwitches switches;
    switches.hasPath = holds(line, "/CP");
    if (switches.hasPath) switches.moduleDir = moduleDirFrom(line);
    const std::string outside = outsideThePath(line);
    if (const auto n = outside.find("/N"); n != std::string::npos) {
        switches.node = static_cast<std::int16_t>(leadingDigits(outside.substr(n + 2, 2)));
    }
    if (const auto hs = outside.find("/HS"); hs != std::string::npos) {
        switches.handshake = static_cast<std::int16_t>(leadingDigits(outside.substr(hs + 3, 1)));
    }
    switches.statsStatusLine = holds(outside, "/DB");
    switches.fixedCrtPort = holds(outside, "/M");
    return switches;
}

std::string commandLineFor(std::string_view moduleDir, int node) {
    return "/CP" + std::string(moduleDir) + " /N" + trimStr(node);
}

void startSession(Session& s, std::string_view commandLine) {
    s.ctx.booleanNames = {"FALSE", "TRUE"};
    s.ctx.crlf = "\r\n";
    s.term.current = Colour{3, 0, 0};

    VideoMemory& video = s.platform.video();
    video.videoMode = 3;
    video.clearAll(7);
    video.cursor.visible = false;

    const CommandLineSwitches switches = parseCommandLine(commandLine);
    initLocalScreen(s);

    s.ctx.doorName = fitField(s.ctx.doorName, 30);
    s.ctx.doorVersion = fitField(s.ctx.doorVersion, 10);
    if (rtrim(s.ctx.doorName).empty() || rtrim(s.ctx.doorVersion).empty()) {
        failSession(s, kDoorNameUndefined, SaveCode::Discard);
    }

    for (std::string_view stored : kBanner) localWrite(s, unscramble(stored) + s.ctx.crlf);
    s.platform.pause(1);

    readCommandLine(s, switches);
    readKitConfig(s, s.ctx.moduleDir + "\\" + std::string(kKitConfigFile));
    readDropFile(s);
    readNodeFile(s);
    loadAndCheckPlayer(s);
    announceSession(s);

    if (s.ctx.commPort != 0) {
        const ProfileSetting profile = readProfileSetting(s);
        openPort(s);
        announceSession(s);
        probeAnsi(s, profile);
    } else {
        s.ctx.local = true;
    }
    if (s.ctx.ansi) printText(s, kKeepColour, "\x1b[0;40;37m", LineEnd::No);
    clearScreen(s);
    drawStatusLine(s);

    fileStep(s, [&] {
        if (!s.ctx.moduleDir.empty()) s.dos.selectDrive(s.ctx.moduleDir.front());
        s.dos.changeDirectory(s.ctx.moduleDir);
    });
}

}  // namespace ostlin
