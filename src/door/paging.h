// The pausing prompts and text files shown with paging, on both screens.
#pragma once

#include <string_view>

#include "session/session.h"

namespace ostlin {

void morePrompt(Session& s);
void pressAKey(Session& s);
// How showTextFile shows a file: the screens cleared first or not, and a
// "<More>" pause every 23 lines or none.
enum class ClearFirst { No, Yes };
enum class Paging { Off, On };

// found is 1 when a file was shown, 0 when none of the names exists.
void showTextFile(Session& s, std::string_view name, ClearFirst clear, Paging paging, int& found);

}  // namespace ostlin
