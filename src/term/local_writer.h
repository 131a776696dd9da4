// The local screen writer: a small ANSI terminal of its own that draws into
// the video memory inside a 24-row window.
#pragma once

#include <cstdint>
#include <string_view>

#include "session/session.h"

namespace ostlin {

void localWrite(Session& s, std::string_view text);
void putLocalChar(Session& s, std::uint8_t byte);
void clearWindow(Session& s);
void scrollWindow(Session& s);
void placeCursor(Session& s);
// setWindow's page that stands for the page shown now, and its left edge
// that asks for the whole screen (the other edges are then not read).
inline constexpr int kShownPage = -1;
inline constexpr int kWholeScreen = -1;

void setWindow(Session& s, int page, int left, int top, int right, int bottom);
void initLocalScreen(Session& s);
int detectVideo(Session& s);
void reportCursor(Session& s);

}  // namespace ostlin
