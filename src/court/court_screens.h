// The court's screens as tables of steps, run by one small interpreter, and
// the pieces every menu shares: the key, the prompt and the invalid choice.
#pragma once

#include <string>
#include <vector>

#include "session/session.h"

namespace ostlin {

struct ScreenStep {
    enum class Kind { Clear, Coded, CodedOpen, Plain, Press };
    Kind kind;
    int colour = 0;
    std::string text;
};

using Screen = std::vector<ScreenStep>;

namespace step {
ScreenStep clear();
// Text with colour codes, with a line end (coded) or without (codedOpen).
ScreenStep coded(std::string text);
ScreenStep codedOpen(std::string text);
// Plain text in a colour on black, with a line end; the colour stays current.
ScreenStep plain(int colour, std::string text);
// An empty line in a colour; `empty` is the green one most screens use.
ScreenStep blank(int colour);
ScreenStep empty();
ScreenStep press();
}  // namespace step

void show(Session& s, const Screen& screen);

// One key, upper-cased; "" for Enter.
std::string readChoice(Session& s);

// The display name with blanks removed at both ends, as the prompts show it.
std::string promptName(const Session& s);
// "What is your wish, <name>? " without a line end.
ScreenStep wishPrompt(const Session& s);

// Two empty lines, the yellow complaint, and a key to go on.
void invalidChoice(Session& s);

// The double quote the texts put around spoken words.
inline const std::string dq = "\"";

}  // namespace ostlin
