// Screen control, paging and prompts on both screens at once.
#pragma once

#include <string_view>

#include "door/session.h"

namespace ostlin {

void clearScreen(Session& s);
void moveCursor(Session& s, int row, int column);
void morePrompt(Session& s);
void pressAKey(Session& s);
void showTextFile(Session& s, std::string_view name, int clear, int paging, int& found);

}  // namespace ostlin
