// First-page hook for scripts: a PNG of the primary window and/or the end
// of the program once the first page of the font grid has been drawn.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

// When QUORVIN_SCREENSHOT or QUORVIN_EXIT_ON_FIRST_PAGE is set, watches the
// grid's first expose: writes a PNG of the top-level window and/or exits.
void WatchFirstPage(Widget grid);
// Writes a PNG image of a window; false on failure.
bool WriteWindowPng(Display* dpy, Window window, const std::string& path, std::string* error);
