// The interpreter of the court's screen tables.
#include "court/court_screens.h"

#include "door/paging.h"
#include "session/basic_text.h"
#include "term/colour_text.h"
#include "door/key_input.h"
#include "term/screen_control.h"

namespace ostlin {

namespace step {
ScreenStep clear() { return {ScreenStep::Kind::Clear, 0, {}}; }
ScreenStep coded(std::string text) { return {ScreenStep::Kind::Coded, 0, std::move(text)}; }
ScreenStep codedOpen(std::string text) { return {ScreenStep::Kind::CodedOpen, 0, std::move(text)}; }
ScreenStep plain(int colour, std::string text) { return {ScreenStep::Kind::Plain, colour, std::move(text)}; }
ScreenStep blank(int colour) { return plain(colour, {}); }
ScreenStep empty() { return blank(2); }
ScreenStep press() { return {ScreenStep::Kind::Press, 0, {}}; }
}  // namespace step

void show(Session& s, const Screen& screen) {
    for (const ScreenStep& item : screen) {
        switch (item.kind) {
            case ScreenStep::Kind::Clear: clearScreen(s); break;
            case ScreenStep::Kind::Coded: printCoded(s, item.text, LineEnd::Yes); break;
            case ScreenStep::Kind::CodedOpen: printCoded(s, item.text, LineEnd::No); break;
            case ScreenStep::Kind::Plain: printText(s, {item.colour, 0, 0}, item.text, LineEnd::Yes); break;
            case ScreenStep::Kind::Press: pressAKey(s); break;
        }
    }
}

std::string readChoice(Session& s) {
    std::string key;
    getKey(s, key);
    return upper(key);
}

std::string promptName(const Session& s) { return trim(s.ctx.displayName); }

ScreenStep wishPrompt(const Session& s) {
    return step::codedOpen("`2What is your wish, `#" + promptName(s) + "`2? ");
}

void invalidChoice(Session& s) {
    show(s, {step::empty(), step::empty(), step::plain(14, "Why don't you enter something that works?"),
             step::press()});
}

}  // namespace ostlin
