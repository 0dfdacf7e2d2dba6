// First-page hook for scripts: with QUORVIN_SCREENSHOT=FILE the program
// writes a PNG image of its primary window once the first page of the font
// grid has been drawn, with QUORVIN_EXIT_ON_FIRST_PAGE=1 it ends then (both
// may be given).  run.sh uses it for a picture without a display, the
// start-up benchmark to time the way to the first page.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <X11/Xutil.h>
#include <zlib.h>

#include "core/settings.h"
#include "ui/snapshot.h"

namespace {

// Set while the first expose is still awaited; firstExpose clears it, so later exposes cannot
// schedule a second finish.
bool watching = false;

// Appends the highest byte first, the byte order PNG requires: 258 becomes 0, 0, 1, 2.
void putBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Appends one PNG chunk: length, four-character type, data and checksum. The length counts the
// data alone, while the checksum covers type and data, which is why `start` is taken after the
// length has been written.
void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBig32(png, static_cast<uint32_t>(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uLong crc = crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start));
    putBig32(png, static_cast<uint32_t>(crc));
}

// Channel value 0..255 of a pixel under a TrueColor/DirectColor mask.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    // Without this a zero mask would keep the loop below searching for a set bit forever.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long max = mask >> shift;
    // Scales the field to the full 0..255 range, whatever its width. With mask 0xF800 the shift is
    // 11 and max is 31, so a field value of 16 gives 16 * 255 / 31 = 131, and 31 gives 255.
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// Runs once, as a timeout from the event loop. The picture is taken before the exit check, so both
// can be asked for in one run.
void finishFirstPage(XtPointer, XtIntervalId*) {
    Display* dpy = XtDisplay(appState.toplevel);
    // Let every pending redraw of the window happen first.
    for (int round = 0; round < 20; ++round) {
        // The round trip brings in events the server has already generated. Handling them may
        // cause further ones, hence the repeated rounds, which end early once nothing is pending.
        XSync(dpy, False);
        if (!XtAppPending(appState.app)) break;
        while (XtAppPending(appState.app)) XtAppProcessEvent(appState.app, XtIMAll);
    }
    // Makes the server carry out the drawing requested in the last round before the image is read
    // or the program ends.
    XSync(dpy, False);
    const char* shot = std::getenv("QUORVIN_SCREENSHOT");
    if (shot && *shot) {
        std::string error;
        if (WriteWindowPng(dpy, XtWindow(appState.toplevel), shot, &error))
            std::fprintf(stderr, "%s: screenshot written to %s\n", appState.name.c_str(), shot);
        else
            std::fprintf(stderr, "%s: cannot write screenshot %s: %s\n", appState.name.c_str(),
                         shot, error.c_str());
    }
    const char* exit_now = std::getenv("QUORVIN_EXIT_ON_FIRST_PAGE");
    // An empty value or "0" leaves the program running.
    if (exit_now && *exit_now && std::strcmp(exit_now, "0") != 0) std::exit(0);
}

void firstExpose(Widget w, XtPointer, XEvent* event, Boolean*) {
    if (event->type != Expose || !watching) return;
    watching = false;
    // Removal only works with the same procedure and client data that WatchFirstPage registered.
    XtRemoveEventHandler(w, ExposureMask, False, firstExpose, nullptr);
    // After the grid's own expose procedure has drawn the page.
    XtAppAddTimeOut(appState.app, 0, finishFirstPage, nullptr);
}

}  // namespace

// Reads the window's pixels, turns them into 8-bit RGB rows, compresses these and writes the file.
// The window must be viewable, as XGetImage requires. `error` must not be null; it is set only
// when the result is false.
bool WriteWindowPng(Display* dpy, Window window, const std::string& path, std::string* error) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, window, &attributes)) {
        *error = "no such window";
        return false;
    }
    int w = attributes.width, h = attributes.height;
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) {
        *error = "cannot read the window's image";
        return false;
    }
    Visual* visual = attributes.visual;
    bool masks = visual->c_class == TrueColor || visual->c_class == DirectColor;
    std::vector<uint8_t> raw;
    // Each row takes three bytes per pixel plus its leading filter byte: a window of 100 by 50
    // needs 50 * 301 = 15050 bytes.
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    std::vector<XColor> row_colors(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        // Without channel masks a pixel is an index into the colormap. Its colours are asked for a
        // row at a time, which costs one round trip per row instead of one per pixel.
        if (!masks) {
            for (int x = 0; x < w; ++x) row_colors[size_t(x)].pixel = XGetPixel(image, x, y);
            XQueryColors(dpy, attributes.colormap, row_colors.data(), w);
        }
        for (int x = 0; x < w; ++x) {
            if (masks) {
                unsigned long p = XGetPixel(image, x, y);
                raw.push_back(channel(p, visual->red_mask));
                raw.push_back(channel(p, visual->green_mask));
                raw.push_back(channel(p, visual->blue_mask));
            } else {
                const XColor& c = row_colors[size_t(x)];
                // XColor channels have 16 bits; the high byte is the 8-bit value, so 0xFFFF
                // becomes 255.
                raw.push_back(static_cast<uint8_t>(c.red >> 8));
                raw.push_back(static_cast<uint8_t>(c.green >> 8));
                raw.push_back(static_cast<uint8_t>(c.blue >> 8));
            }
        }
    }
    XDestroyImage(image);

    // Goes in as the buffer's capacity, the worst case for this input, and comes back from
    // compress2 as the number of bytes used, to which the buffer is then trimmed.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        *error = "compression failed";
        return false;
    }
    packed.resize(packed_size);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(w));
    putBig32(header, static_cast<uint32_t>(h));
    // Together with width and height this makes the 13 bytes of an IHDR: depth 8, colour type 2,
    // then compression, filter and interlace methods, all 0.
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered data may reach the disk only on closing, so a failure here counts as a write error
    // too.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) *error = "write error";
    return ok;
}

void WatchFirstPage(Widget grid) {
    const char* shot = std::getenv("QUORVIN_SCREENSHOT");
    const char* exit_now = std::getenv("QUORVIN_EXIT_ON_FIRST_PAGE");
    // With neither variable set, no handler is installed and the grid's exposes go unwatched.
    if (!(shot && *shot) && !(exit_now && *exit_now)) return;
    watching = true;
    XtAddEventHandler(grid, ExposureMask, False, firstExpose, nullptr);
}
