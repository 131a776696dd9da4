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

}  // namespace ostlin
