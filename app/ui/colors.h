// Gray levels of 2- and 4-bit fonts: the shared colour cells that every
// font grid draws with.
#pragma once

#include <X11/Xlib.h>

// Allocates the colour cells of a depth (2 or 4) unless they exist.
void AllocateGrayColors(Display* dpy, int bpp);
void FreeGrayColors(Display* dpy);
