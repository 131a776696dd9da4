// The court's menus and locations; each returns to the menu that called it,
// except the quit, which ends the session, and so the title screen and the
// court menu, which leave only through it.
#pragma once

#include "court/court_session.h"

namespace ostlin {

void runTitleScreen(CourtSession& court);
void runCourtMenu(CourtSession& court);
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
