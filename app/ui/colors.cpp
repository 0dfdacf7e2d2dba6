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

// Cells this program owns (the black and white stand-ins are not), and
// which of them are read-write.
bool ownedCells[QUORVIN_COLOR_COUNT] = {};
bool writableCells[QUORVIN_COLOR_COUNT] = {};

void storeLevel(Display* dpy, Colormap cmap, int index, uint16_t level) {
    XColor c;
    c.pixel = appSettings.pixels[index];
    c.red = c.green = c.blue = level;
    c.flags = DoRed | DoGreen | DoBlue;
    XStoreColor(dpy, cmap, &c);
}

// The nearest read-only colour of `level` for gray level `index`.
void allocateReadOnly(Display* dpy, Colormap cmap, int index, uint16_t level) {
    int screen = DefaultScreen(dpy);
    XColor c;
    c.red = c.green = c.blue = level;
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(dpy, cmap, &c)) {
        appSettings.pixels[index] = c.pixel;
        ownedCells[index] = true;
    } else {
        // A full colormap: black or white, whichever is nearer.
        appSettings.pixels[index] = level >= 32768 ? WhitePixel(dpy, screen)
                                                   : BlackPixel(dpy, screen);
        ownedCells[index] = false;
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
            writableCells[first + i] = true;
            storeLevel(dpy, cmap, first + i, appSettings.colors[first + i]);
        }
        return;
    }
    for (int i = first; i < first + count; ++i)
        allocateReadOnly(dpy, cmap, i, appSettings.colors[i]);
}

bool GrayCellWritable(int index) {
    return index >= 0 && index < QUORVIN_COLOR_COUNT && writableCells[index];
}

bool ShowGrayLevel(Display* dpy, int index, uint16_t level) {
    if (index < 0 || index >= QUORVIN_COLOR_COUNT || appSettings.pixels[index] == QUORVIN_NO_PIXEL)
        return false;
    Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
    if (writableCells[index]) {
        storeLevel(dpy, cmap, index, level);
        return false;
    }
    Pixel old = appSettings.pixels[index];
    bool owned = ownedCells[index];
    allocateReadOnly(dpy, cmap, index, level);
    // Freed only after the new one is held: the same colour again keeps
    // its reference count above zero.
    if (owned) XFreeColors(dpy, cmap, &old, 1, 0);
    return true;
}

void FreeGrayColors(Display* dpy) {
    Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
    for (int i = 0; i < QUORVIN_COLOR_COUNT; ++i) {
        if (ownedCells[i]) XFreeColors(dpy, cmap, &appSettings.pixels[i], 1, 0);
        ownedCells[i] = false;
        writableCells[i] = false;
        appSettings.pixels[i] = QUORVIN_NO_PIXEL;
    }
}
