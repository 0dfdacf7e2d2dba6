// Gray levels of 2- and 4-bit fonts: the shared colour cells that every
// font grid draws with.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// Allocates the colour cells of a depth (2 or 4) unless they exist.
void AllocateGrayColors(Display* dpy, int bpp);
void FreeGrayColors(Display* dpy);
// Whether gray level `index` lives in a read-write cell of this program.
bool GrayCellWritable(int index);
// Shows gray level `index` (0..19, allocated) with intensity `level`, without
// changing appSettings.colors: a read-write cell is stored anew and every
// window shows it at once; otherwise the nearest read-only colour takes the
// level's place in appSettings.pixels and true is returned: the windows that
// draw with the levels must be redrawn.
bool ShowGrayLevel(Display* dpy, int index, uint16_t level);
