// The court's menus as tables: a screen drawn afresh before every key, the
// keys the menu knows with what each does and whether the menu goes on after
// it, and what any other key does. One loop, runMenu, serves them all.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "court/court_screens.h"
#include "session/session.h"

namespace ostlin {

// What a menu does once a key's action is over.
enum class After { Stay, Leave };
// What a key the menu does not know does.
enum class OtherKey { Complain, Leave };

struct MenuKey {
    std::string key;  // as readChoice gives it
    std::function<After()> action;
};

struct Menu {
    std::function<Screen()> screen;
    std::vector<MenuKey> keys;
    OtherKey otherKey;
};

// Shows the menu and acts on keys until an action or another key leaves it.
void runMenu(Session& s, const Menu& menu);

// An action after which the menu is drawn again.
template <typename Action>
std::function<After()> stay(Action action) {
    return [action = std::move(action)] {
        action();
        return After::Stay;
    };
}
// A key that leaves the menu at once.
std::function<After()> leave();

}  // namespace ostlin
