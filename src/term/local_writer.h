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
void setWindow(Session& s, int page, int left, int top, int right, int bottom);
void initLocalScreen(Session& s);
int detectVideo(Session& s);
void reportCursor(Session& s);

}  // namespace ostlin
