// The host's drop file INFO.<node> (read at start, lines 4 and 5 rewritten
// at a saving exit) and node data file NODE<node>.DAT.
#include "door/node_files.h"

#include <algorithm>
#include <string>

#include "session/basic_text.h"
#include "door/fatal_messages.h"
#include "door/file_access.h"

namespace ostlin {

namespace {

bool containsUpper(std::string_view line, std::string_view word) {
    return upper(line).find(word) != std::string::npos;
}

// Forms the drop file's path and opens it, or ends the session when it is
// missing.
void openDropFile(Session& s, DosFile& file) {
    s.ctx.dropFilePath = fitField(rtrim(s.ctx.hostDir) + dropFileName(s.ctx.node), 43);
    const std::string path = rtrim(s.ctx.dropFilePath);
    if (!fileExists(s, path)) failSession(s, notFoundMessage(path), SaveCode::Discard);
    openShared(s, path, file, DosFile::kTextRead);
}

}  // namespace

std::string dropFileName(int node) { return "INFO." + std::to_string(node); }
std::string preparedDropFileName(int node) { return "INFO$$$$." + std::to_string(node); }
std::string nodeFileName(int node) { return "NODE" + std::to_string(node) + ".DAT"; }

void applyDropLine(DoorContext& ctx, int number, const std::string& line) {
    switch (number) {
        case 1: ctx.playerRecordNumber = toInt16(toInt16(numericValue(line)) + 1.0); break;
        case 2: ctx.ansi = numericValue(line) > 2; break;
        case 3: ctx.rip = containsUpper(line, "YES"); break;
        case 4: ctx.fairy = containsUpper(line, "YES"); break;
        case 5: ctx.minutesLeft = toInt16(numericValue(line)); break;
        case 6: ctx.dropPlayerName = fitField(line, 30); break;
        case 9: ctx.commPort = toInt16(numericValue(line)); break;
        case 10: ctx.baud = toInt32(numericValue(line)); break;
        case 11: ctx.lockedBaud = toInt32(numericValue(line)); break;
        case 12: ctx.fossil = containsUpper(line, "FOSSIL"); break;
        default: break;
    }
}

void applyNodeLine(DoorContext& ctx, const std::string& line) {
    if (line.compare(0, 4, "PORT") == 0) ctx.irq = toInt16(numericValue(line.substr(line.size() - 1)));
}

void readDropFile(Session& s) {
    DosFile file;
    openDropFile(s, file);
    for (int number = 1; number <= kDropFileLines; ++number) {
        fileStep(s, [&] { applyDropLine(s.ctx, number, file.readLine()); });
    }
    file.close();
}

void prepareDropFile(Session& s, const std::string& dropPath, const std::string& preparedPath) {
    DosFile in;
    in.open(s.dos, dropPath, DosFile::kTextRead);
    DosFile out;
    try {
        out.open(s.dos, preparedPath, DosFile::kTextCreate);
    } catch (const DosError& error) {
        if (error.number() != 58) throw;
        // Only the session that holds the node writes its temporary, so one
        // already there was left by a door that died mid write-back: it is
        // removed and made afresh, never written through (a link planted
        // there is removed, not followed).
        s.dos.remove(preparedPath);
        out.open(s.dos, preparedPath, DosFile::kTextCreate);
    }
    try {
        // The host reads a count that is never negative and fits its field.
        const int minutes = std::clamp<int>(s.ctx.minutesLeft, 0, 32767);
        for (int number = 1; number <= kDropFileLines; ++number) {
            const std::string line = in.readLine();
            if (number == 4) {
                out.writeLine(s.ctx.fairy ? "FAIRY YES" : "FAIRY NO");
            } else if (number == 5) {
                out.writeLine(trimStr(minutes));
            } else {
                out.writeLine(line);
            }
        }
        out.flushToDisk();
    } catch (const DosError&) {
        // A half-written drop file is never left beside the host's.
        out.close();
        discardFile(s, preparedPath);
        throw;
    }
}

void readNodeFile(Session& s) {
    const std::string path = rtrim(s.ctx.hostDir) + nodeFileName(s.ctx.node);
    if (!fileExists(s, path)) failSession(s, notFoundMessage(path), SaveCode::Discard);
    DosFile file;
    openShared(s, path, file, DosFile::kTextRead);
    fileStep(s, [&] {
        while (!file.atEnd()) {
            applyNodeLine(s.ctx, file.readLine());
        }
    });
    file.close();
}

}  // namespace ostlin
