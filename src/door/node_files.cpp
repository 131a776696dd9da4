// The host's drop file INFO.<node> (read at start, lines 4 and 5 rewritten
// at a saving exit) and node data file NODE<node>.DAT.
#include "door/node_files.h"

#include <algorithm>
#include <string>
#include <utility>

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

// A line's value into its field by the line's rule; throws DosError(6) when
// the number does not fit the field.
void readDropLine(DropRule rule, const std::string& line, std::int16_t& field) {
    const std::int16_t value = toInt16(numericValue(line));
    field = rule == DropRule::RecordIndex ? toInt16(value + 1.0) : value;
}

void readDropLine(DropRule, const std::string& line, std::int32_t& field) { field = toInt32(numericValue(line)); }

void readDropLine(DropRule rule, const std::string& line, bool& field) {
    switch (rule) {
        case DropRule::AnsiLevel: field = numericValue(line) > 2; break;
        case DropRule::Fossil: field = containsUpper(line, "FOSSIL"); break;
        default: field = containsUpper(line, "YES"); break;
    }
}

void readDropLine(DropRule, const std::string& line, std::string& field) { field = fitField(line, 30); }

}  // namespace

std::string dropFileName(int node) { return "INFO." + std::to_string(node); }
std::string preparedDropFileName(int node) { return "INFO$$$$." + std::to_string(node); }
std::string nodeFileName(int node) { return "NODE" + std::to_string(node) + ".DAT"; }

std::string dropLineText(DropRule rule, std::int32_t value) {
    switch (rule) {
        case DropRule::RecordIndex: return trimStr(value - 1);
        // The host reads a count that is never negative and fits its field.
        case DropRule::Minutes: return trimStr(std::clamp<std::int32_t>(value, 0, 32767));
        default: return trimStr(value);
    }
}

std::string dropLineText(DropRule rule, bool value) {
    switch (rule) {
        case DropRule::AnsiLevel: return value ? "3" : "0";
        case DropRule::Fairy: return value ? "FAIRY YES" : "FAIRY NO";
        case DropRule::Fossil: return value ? "FOSSIL" : "UART";
        default: return value ? "YES" : "NO";
    }
}

std::string dropLineText(DropRule, const std::string& value) { return rtrim(value); }

void applyDropLine(DoorContext& ctx, int number, const std::string& line) {
    int at = 0;
    forEachDropLine(ctx, [&]([[maybe_unused]] DropRule rule, auto&... field) {
        if (++at != number) return;
        if constexpr (sizeof...(field) == 1) readDropLine(rule, line, field...);
    });
}

void applyNodeLine(DoorContext& ctx, const std::string& line) {
    if (line.compare(0, 4, "PORT") == 0) ctx.irq = toInt16(numericValue(line.substr(line.size() - 1)));
}

void readDropFile(Session& s) {
    DosFile file;
    openDropFile(s, file);
    forEachDropLine(s.ctx, [&]([[maybe_unused]] DropRule rule, auto&... field) {
        fileStep(s, [&] {
            const std::string line = file.readLine();
            if constexpr (sizeof...(field) == 1) readDropLine(rule, line, field...);
        });
    });
    file.close();
}

void prepareDropFile(Session& s, const std::string& dropPath, const std::string& preparedPath) {
    DosFile in;
    in.open(s.dos, dropPath, DosFile::kTextRead);
    DosFile out;
    out.open(s.dos, preparedPath, DosFile::kTextWrite);
    try {
        // The lines of the fairy and the minutes left from the session, every
        // other line as it was.
        forEachDropLine(std::as_const(s.ctx), [&]([[maybe_unused]] DropRule rule, const auto&... field) {
            const std::string line = in.readLine();
            if constexpr (sizeof...(field) == 1) {
                if (rule == DropRule::Fairy || rule == DropRule::Minutes) {
                    out.writeLine(dropLineText(rule, field...));
                    return;
                }
            }
            out.writeLine(line);
        });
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
