// The host's drop file INFO.<node> and node data file NODE<node>.DAT.
#pragma once

#include <string>

#include "session/session.h"

namespace ostlin {

void readDropFile(Session& s);
// The drop file at `dropPath` written afresh as `preparedPath`, with lines 4
// and 5 (fairy, minutes left) from the session, and flushed to the disk; the
// exit then renames it over the drop file. The prepared file is always a new
// one: a leftover of that name is removed first. Throws DosError, and leaves
// no prepared file behind when it does.
void prepareDropFile(Session& s, const std::string& dropPath, const std::string& preparedPath);
void readNodeFile(Session& s);

// The node's drop file, its rewrite's temporary name and its node data file.
std::string dropFileName(int node);
std::string preparedDropFileName(int node);
std::string nodeFileName(int node);

inline constexpr int kDropFileLines = 14;
// Line `number` (from 1) of the drop file into the context, by the rule of
// that line; throws DosError(6) when its number does not fit the field.
void applyDropLine(DoorContext& ctx, int number, const std::string& line);
// One line of the node data file: a "PORT" line sets the interrupt line.
void applyNodeLine(DoorContext& ctx, const std::string& line);

}  // namespace ostlin
