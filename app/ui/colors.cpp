// Gray levels of 2- and 4-bit fonts: the shared colour cells that every
// font grid draws with.
//
// Read-write cells let a changed level show in every window at once.  On a
// visual without writable cells (TrueColor, the usual case today) each
// level gets the nearest read-only colour instead, so gray fonts still show
// their levels.
#include <X11/Xlib.h>

#include "core/settings.h"
#include "ui/colors.h"

namespace {

// Cells this program owns (the black and white stand-ins are not).
bool ownedCells[QUORVIN_COLOR_COUNT] = {};

void storeLevels(Display* dpy, Colormap cmap, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        XColor c;
        c.pixel = appSettings.pixels[i];
        c.red = c.green = c.blue = appSettings.colors[i];
        c.flags = DoRed | DoGreen | DoBlue;
        XStoreColor(dpy, cmap, &c);
    }
}

}  // namespace

void AllocateGrayColors(Display* dpy, int bpp) {
    int first = bpp == 2 ? 0 : bpp == 4 ? 4 : -1;
    if (first < 0 || appSettings.pixels[first] != QUORVIN_NO_PIXEL) return;
    int count = bpp == 2 ? 4 : 16;
    int screen = DefaultScreen(dpy);
    Colormap cmap = DefaultColormap(dpy, screen);
    unsigned long cells[16];
    if (XAllocColorCells(dpy, cmap, False, nullptr, 0, cells, static_cast<unsigned>(count))) {
        for (int i = 0; i < count; ++i) {
            appSettings.pixels[first + i] = cells[i];
            ownedCells[first + i] = true;
        }
        storeLevels(dpy, cmap, first, count);
        return;
    }
    for (int i = first; i < first + count; ++i) {
        XColor c;
        c.red = c.green = c.blue = appSettings.colors[i];
        c.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(dpy, cmap, &c)) {
            appSettings.pixels[i] = c.pixel;
            ownedCells[i] = true;
        } else {
            // A full colormap: black or white, whichever is nearer.
            appSettings.pixels[i] = appSettings.colors[i] >= 32768 ? WhitePixel(dpy, screen)
                                                                   : BlackPixel(dpy, screen);
        }
    }
}

void FreeGrayColors(Display* dpy) {
    Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
    for (int i = 0; i < QUORVIN_COLOR_COUNT; ++i) {
        if (ownedCells[i]) XFreeColors(dpy, cmap, &appSettings.pixels[i], 1, 0);
        ownedCells[i] = false;
        appSettings.pixels[i] = QUORVIN_NO_PIXEL;
    }
}
