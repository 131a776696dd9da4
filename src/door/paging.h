// The pausing prompts and text files shown with paging, on both screens.
#pragma once

#include <string_view>

#include "session/session.h"

namespace ostlin {

void morePrompt(Session& s);
void pressAKey(Session& s);
void showTextFile(Session& s, std::string_view name, int clear, int paging, int& found);

}  // namespace ostlin
