// The host's drop file INFO.<node> and node data file NODE<node>.DAT.
#pragma once

#include <string>

#include "session/session.h"

namespace ostlin {

void readDropFile(Session& s);
// The drop file at `dropPath` written afresh as `preparedPath`, with lines 4
// and 5 (fairy, minutes left) from the session, and flushed to the disk; the
// exit then renames it over the drop file. Throws DosError, and leaves no
// prepared file behind when it does.
void prepareDropFile(Session& s, const std::string& dropPath, const std::string& preparedPath);
void readNodeFile(Session& s);

// The node's drop file, its rewrite's temporary name and its node data file.
std::string dropFileName(int node);
std::string preparedDropFileName(int node);
std::string nodeFileName(int node);

// How a line of the drop file gives its field its value, and the line
// written for a value.
enum class DropRule {
    RecordIndex,  // the player's index from 0: the field is the number plus 1
    Number,       // the number, rounded into the field
    Minutes,      // the same, and rewritten at the exit: 0 to 32767, no blanks
    AnsiLevel,    // the flag is set by a number above 2; written 3 or 0
    Yes,          // the flag is set by "YES" in the line, in any case; written YES or NO
    Fairy,        // the same, and rewritten at the exit: FAIRY YES or FAIRY NO
    Fossil,       // the flag is set by "FOSSIL" in the line; written FOSSIL or UART
    Name,         // the line, cut or blank-padded to 30; written without trailing blanks
    Unused,       // read and passed over
};

// The drop file's lines in order, each with its rule and the context field
// it fills: the one list that reading the drop file, rewriting it at the
// exit and writing a sample of it follow. The visitor is called as
// visit(rule, field) for a line the door uses and visit(DropRule::Unused)
// for one it passes over.
template <typename Context, typename Visitor>
void forEachDropLine(Context& c, Visitor&& visit) {
    visit(DropRule::RecordIndex, c.playerRecordNumber);
    visit(DropRule::AnsiLevel, c.ansi);
    visit(DropRule::Yes, c.rip);
    visit(DropRule::Fairy, c.fairy);
    visit(DropRule::Minutes, c.minutesLeft);
    visit(DropRule::Name, c.dropPlayerName);
    visit(DropRule::Unused);
    visit(DropRule::Unused);
    visit(DropRule::Number, c.commPort);
    visit(DropRule::Number, c.baud);
    visit(DropRule::Number, c.lockedBaud);
    visit(DropRule::Fossil, c.fossil);
    visit(DropRule::Unused);
    visit(DropRule::Unused);
}

inline constexpr int kDropFileLines = 14;

// The line that gives a field its value, by the line's rule.
std::string dropLineText(DropRule rule, std::int32_t value);
std::string dropLineText(DropRule rule, bool value);
std::string dropLineText(DropRule rule, const std::string& value);

// Line `number` (from 1) of the drop file into the context, by the rule of
// that line; throws DosError(6) when its number does not fit the field.
void applyDropLine(DoorContext& ctx, int number, const std::string& line);
// One line of the node data file: a "PORT" line sets the interrupt line.
void applyNodeLine(DoorContext& ctx, const std::string& line);

}  // namespace ostlin
