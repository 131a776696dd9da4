// The host's drop file INFO.<node> and node data file NODE<node>.DAT.
#pragma once

#include <string>

#include "session/session.h"

namespace ostlin {

void readDropFile(Session& s);
// Lines 4 and 5 (fairy, minutes left) rewritten: prepared under a temporary
// name, then put in the drop file's place.
void writeDropFile(Session& s);
std::string prepareDropFile(Session& s);
void replaceDropFile(Session& s, const std::string& preparedPath);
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
