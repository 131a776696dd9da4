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
// setWindow's left edge that asks for the whole screen (the other edges are
// then not read).
inline constexpr int kWholeScreen = -1;

void setWindow(Session& s, int left, int top, int right, int bottom);
void initLocalScreen(Session& s);
// Sets the writer's monochrome flag from the BIOS's display port and video mode.
void detectVideo(Session& s);
void reportCursor(Session& s);

}  // namespace ostlin
