// The court's menus and locations; each returns to the menu that called it,
// except the title screen, the court menu and the quit, which end the session.
#pragma once

#include "court/court_session.h"

namespace ostlin {

[[noreturn]] void runTitleScreen(CourtSession& court);
[[noreturn]] void runCourtMenu(CourtSession& court);
void runMarketplaceMenu(CourtSession& court);
[[noreturn]] void quitToHost(CourtSession& court);

void runShopsMenu(CourtSession& court);
void runGemShop(CourtSession& court);
void runHorseShop(CourtSession& court);
void runFairyShop(CourtSession& court);

void showPlayerStats(Session& s);

void runInn(CourtSession& court);
void runTalkBoard(CourtSession& court);
void runTemple(CourtSession& court);

}  // namespace ostlin
