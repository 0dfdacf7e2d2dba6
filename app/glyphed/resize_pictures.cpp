// The four pictures beside the Resize BBX fields: dashed axes crossing at
// the glyph origin with a double-headed arrow for the measure a field sets.
// Made once, when the first glyph editor opens, in the font grid's colours,
// and shared by the dialogs of all editors.
#include <X11/Xlib.h>
#include <Xm/Xm.h>

#include <array>
#include <cstdint>

#include "glyphed/glyph_editor.h"

namespace {

constexpr int kSide = 32;
// The vertical axis takes columns 11 and 12, the base line rows 19 and 20.
constexpr int kAxisLeft = 11, kAxisRight = 12;
constexpr int kBaseTop = 19, kBaseBottom = 20;
// The column pair the ascent and descent arrows run along.
constexpr int kHeightArrow = 23;

using Bits = std::array<uint8_t, kSide * kSide / 8>;

// X bitmap order: rows of 4 bytes, least significant bit leftmost.
void set(Bits& bits, int x, int y) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
    bits[size_t(y * (kSide / 8) + x / 8)] |= uint8_t(1u << (x % 8));
}

void axes(Bits& bits) {
    for (int i = 0; i < kSide; ++i) {
        if ((i / 2) % 2) continue;  // dashes of two pixels
        set(bits, kAxisLeft, i);
        set(bits, kAxisRight, i);
        set(bits, i, kBaseTop);
        set(bits, i, kBaseBottom);
    }
}

// A horizontal arrow two pixels thick on the base line from x0 to x1, with
// a head at each end.
void horizontalArrow(Bits& bits, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) {
        set(bits, x, kBaseTop);
        set(bits, x, kBaseBottom);
    }
    for (int k = 1; k <= 3; ++k) {
        for (int y = kBaseTop - k; y <= kBaseBottom + k; ++y) {
            set(bits, x0 + k, y);
            set(bits, x1 - k, y);
        }
    }
}

// A vertical arrow two pixels thick from y0 to y1.
void verticalArrow(Bits& bits, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
        set(bits, kHeightArrow, y);
        set(bits, kHeightArrow + 1, y);
    }
    for (int k = 1; k <= 3; ++k) {
        for (int x = kHeightArrow - k; x <= kHeightArrow + 1 + k; ++x) {
            set(bits, x, y0 + k);
            set(bits, x, y1 - k);
        }
    }
}

Bits picture(ResizePicture which) {
    Bits bits{};
    axes(bits);
    switch (which) {
        case ResizePicture::LBearing:
            horizontalArrow(bits, 0, kAxisLeft - 1);
            break;
        case ResizePicture::RBearing:
            horizontalArrow(bits, kAxisRight + 1, kSide - 1);
            break;
        case ResizePicture::Ascent:
            verticalArrow(bits, 0, kBaseTop - 1);
            break;
        case ResizePicture::Descent:
            verticalArrow(bits, kBaseBottom + 1, kSide - 1);
            break;
    }
    return bits;
}

Display* picturesDisplay = nullptr;
std::array<Pixmap, 4> pictures{};

}  // namespace

void MakeResizePictures(Widget font_grid) {
    if (picturesDisplay || !font_grid) return;
    Display* dpy = XtDisplay(font_grid);
    Screen* screen = XtScreen(font_grid);
    Pixel foreground = BlackPixelOfScreen(screen), background = WhitePixelOfScreen(screen);
    XtVaGetValues(font_grid, XmNforeground, &foreground, XmNbackground, &background, nullptr);
    for (size_t i = 0; i < pictures.size(); ++i) {
        Bits bits = picture(static_cast<ResizePicture>(i));
        pictures[i] = XCreatePixmapFromBitmapData(
            dpy, RootWindowOfScreen(screen), reinterpret_cast<char*>(bits.data()), kSide, kSide,
            foreground, background, unsigned(DefaultDepthOfScreen(screen)));
    }
    picturesDisplay = dpy;
}

Pixmap ResizePictureOf(ResizePicture which) {
    Pixmap p = pictures[static_cast<size_t>(which)];
    return p ? p : XmUNSPECIFIED_PIXMAP;
}

void FreeResizePictures() {
    if (!picturesDisplay) return;
    for (Pixmap& p : pictures) {
        if (p) XFreePixmap(picturesDisplay, p);
        p = 0;
    }
    picturesDisplay = nullptr;
}
