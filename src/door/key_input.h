// Key and line input, with the operator's F1-F4 and the session guards
// running while the program waits.
#pragma once

#include <string>
#include <string_view>

#include "session/session.h"

namespace ostlin {

void getKey(Session& s, std::string& key);
void getLine(Session& s, std::string_view prompt, std::string& result);
void drainRemote(Session& s, std::string& text);

}  // namespace ostlin
