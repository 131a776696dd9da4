// The menu loop.
#include "court/court_menu.h"

#include <algorithm>

namespace ostlin {

void runMenu(Session& s, const Menu& menu) {
    for (;;) {
        show(s, menu.screen());
        const std::string choice = readChoice(s);
        const auto entry = std::ranges::find(menu.keys, choice, &MenuKey::key);
        if (entry != menu.keys.end()) {
            if (entry->action() == After::Leave) return;
        } else if (menu.otherKey == OtherKey::Leave) {
            return;
        } else {
            invalidChoice(s);
        }
    }
}

std::function<After()> leave() {
    return [] { return After::Leave; };
}

}  // namespace ostlin
