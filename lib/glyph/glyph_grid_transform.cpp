// Geometric transforms of a glyph grid: shift, flip, rotate, shear and
// embolden.  They work in the grid's scratch rows (or in work squares for the
// floating selection) and copy the result back over the image.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "edit/trig.h"
#include "glyph/glyph_grid.h"
#include "glyph/glyph_grid_pixels.h"

using namespace bdfgrid_detail;

namespace {

int wrapInto(int v, int size) {
    if (size <= 0) return 0;
    v %= size;
    return v < 0 ? v + size : v;
}

// Wrap-and-shift bookkeeping for one axis: a target outside 0..size-1 is
// wrapped into range and the overflow remembered, so that a result sticking
// out on one side can afterwards be moved back inside as a whole.
struct AxisWrap {
    int size;
    int shift = 0;

    explicit AxisWrap(int s) : size(s) {}
    int map(int v) {
        if (v < 0) {
            shift = std::min(shift, v);
            v += size;
        } else if (v >= size) {
            shift = std::max(shift, v - size + 1);
            v -= size;
        }
        return wrapInto(v, size);
    }
};

// Moves the transformed pixels collected in the scratch rows into the image,
// shifted back by the remembered overflow.
void placeScratch(BdfGlyphGrid& g, const AxisWrap& wx, const AxisWrap& wy) {
    if (wx.shift == 0 && wy.shift == 0) {
        scratchToImage(g);
        return;
    }
    std::fill(g.bitmap.begin(), g.bitmap.begin() + static_cast<long>(halfBytes(g)), 0);
    for (int y = 0; y < g.grid_height; y++)
        for (int x = 0; x < g.grid_width; x++) {
            int v = scratchPixel(g, x, y);
            if (v)
                setImagePixel(g, wrapInto(x - wx.shift, g.grid_width),
                              wrapInto(y - wy.shift, g.grid_height), v);
        }
}

// Pixels of a small packed work bitmap.
struct Work {
    int width = 0, height = 0;
    uint16_t bpp = 1;
    uint32_t rb = 0;
    std::vector<uint8_t> bits;

    Work(int w, int h, uint16_t depth)
        : width(w), height(h), bpp(depth), rb(bdfRowBytes(static_cast<uint32_t>(w), depth)),
          bits(static_cast<size_t>(rb) * static_cast<size_t>(h), 0) {}
    int get(int x, int y) const { return bdfGetPixel(bits.data(), rb, bpp, x, y); }
    void set(int x, int y, int v) { bdfSetPixel(bits.data(), rb, bpp, x, y, v); }
};

// Rotation of an offset from a centre with the tables' values.  Multiples of
// 90 degrees truncate (the values are exact), other angles round outwards
// with bdfRoundPixel.
struct Rotation {
    double cosv, sinv;
    bool exact;

    explicit Rotation(int degrees)
        : cosv(BDF_COS_TABLE[degrees]), sinv(BDF_SIN_TABLE[degrees]), exact(degrees % 90 == 0) {}
    long round(double v) const { return exact ? static_cast<long>(v) : bdfRoundPixel(v); }
    long x(long dx, long dy) const { return round(cosv * dx - sinv * dy); }
    long y(long dx, long dy) const { return round(cosv * dy + sinv * dx); }
};

// Extents of a w x h box rotated about its integer centre, measured on both
// diagonals through the rotated corners.
void rotatedExtents(const Rotation& r, int x0, int y0, int w, int h, int* ext_x, int* ext_y) {
    int cx = x0 + w / 2, cy = y0 + h / 2;
    auto extent = [&](int ax, int ay, int bx, int by) {
        long rx1 = r.x(ax - cx, ay - cy), ry1 = r.y(ax - cx, ay - cy);
        long rx2 = r.x(bx - cx, by - cy), ry2 = r.y(bx - cx, by - cy);
        *ext_x = std::max(*ext_x, static_cast<int>(std::labs(rx1 - rx2)));
        *ext_y = std::max(*ext_y, static_cast<int>(std::labs(ry1 - ry2)));
    };
    *ext_x = *ext_y = 0;
    extent(x0, y0 + h, x0 + w, y0);
    extent(x0, y0, x0 + w, y0 + h);
}

// Applies a grown font box; fails when the grid would become too large.
BdfStatus growFontBox(BdfGlyphGrid& g, const BdfBBX& box, bool* resized) {
    BdfMetrics metrics;
    metrics.font_spacing = g.spacing;
    metrics.dwidth = g.dwidth;
    metrics.bbx = box;
    BdfResult<bool> grown = bdfGridSetFontMetrics(&g, &metrics);
    if (!grown) return grown.status();
    if (resized) *resized = true;
    return {};
}

bool rotateSelection(BdfGlyphGrid& g, const Rotation& rot) {
    BdfBitmap& sel = g.selection;
    const int w = sel.width, h = sel.height;
    int ext_x, ext_y;
    rotatedExtents(rot, 0, 0, w, h, &ext_x, &ext_y);
    // The work square holds the selection centred and every rotated pixel,
    // so no part of the result wraps over another.
    const int n = std::max({w, h, ext_x, ext_y}) + 2;
    const int c = n / 2;
    const int ox = (n - w) / 2, oy = (n - h) / 2;
    Work source(n, n, g.bpp), target(n, n, g.bpp);
    bool found = false;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (int v = selectionPixel(g, x, y)) {
                source.set(ox + x, oy + y, v);
                found = true;
            }
    if (!found) return false;
    AxisWrap wx(n), wy(n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            int v = source.get(x, y);
            if (!v) continue;
            int nx = wx.map(static_cast<int>(rot.x(x - c, y - c)) + c);
            int ny = wy.map(static_cast<int>(rot.y(x - c, y - c)) + c);
            target.set(nx, ny, v);
        }
    int L = n, R = -1, T = n, B = -1;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
            if (target.get(x, y)) {
                L = std::min(L, x);
                R = std::max(R, x);
                T = std::min(T, y);
                B = std::max(B, y);
            }
    // The grid was grown to hold the result; cut it in any case.
    const int nw = std::min(R - L + 1, static_cast<int>(g.grid_width));
    const int nh = std::min(B - T + 1, static_cast<int>(g.grid_height));
    reserveSelection(g, nw, nh);
    std::fill(sel.bitmap.begin(), sel.bitmap.end(), 0);
    const uint32_t srb = bdfRowBytes(static_cast<uint32_t>(nw), g.bpp);
    for (int y = 0; y < nh; y++)
        for (int x = 0; x < nw; x++)
            if (int v = target.get(L + x, T + y))
                bdfSetPixel(sel.bitmap.data(), srb, g.bpp, x, y, v);
    int sx = sel.x + w / 2 - nw / 2;
    int sy = sel.y + h / 2 - nh / 2;
    sx = std::clamp(sx, 0, g.grid_width - nw);
    sy = std::clamp(sy, 0, g.grid_height - nh);
    sel.x = static_cast<int16_t>(sx);
    sel.y = static_cast<int16_t>(sy);
    sel.width = static_cast<uint16_t>(nw);
    sel.height = static_cast<uint16_t>(nh);
    g.modified = 1;
    return true;
}

bool rotateGlyph(BdfGlyphGrid& g, const Rotation& rot) {
    const int gx = g.glyph_x, gy = g.glyph_y;
    const int w = g.glyph_bbx.width, h = g.glyph_bbx.height;
    const int cx = gx + w / 2, cy = gy + h / 2;
    const int W = g.grid_width, H = g.grid_height;
    const int x0 = std::max(gx, 0), x1 = std::min(gx + w, W);
    const int y0 = std::max(gy, 0), y1 = std::min(gy + h, H);
    auto target = [&](int x, int y, int* nx, int* ny) {
        *nx = static_cast<int>(rot.x(x - cx, y - cy)) + cx;
        *ny = static_cast<int>(rot.y(x - cx, y - cy)) + cy;
    };
    // First pass: the bounds of the turned ink.
    int L = INT32_MAX, R = INT32_MIN, T = INT32_MAX, B = INT32_MIN;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            if (!imagePixel(g, x, y)) continue;
            int nx, ny;
            target(x, y, &nx, &ny);
            L = std::min(L, nx), R = std::max(R, nx), T = std::min(T, ny), B = std::max(B, ny);
        }
    if (R < L) return false;
    // The result keeps the box's centre the way a turned selection does
    // (x += w/2 - w'/2), so that turns that add up to a full one give the
    // glyph back at its place.  The grid has grown to hold it; a result
    // that still sticks out is moved inside.
    const int nw = R - L + 1, nh = B - T + 1;
    const int nx0 = std::clamp(gx + w / 2 - nw / 2, 0, std::max(0, W - nw));
    const int ny0 = std::clamp(gy + h / 2 - nh / 2, 0, std::max(0, H - nh));
    clearScratch(g);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            int v = imagePixel(g, x, y);
            if (!v) continue;
            int nx, ny;
            target(x, y, &nx, &ny);
            setScratchPixel(g, wrapInto(nx - L + nx0, W), wrapInto(ny - T + ny0, H), v);
        }
    scratchToImage(g);
    refitAfterTransform(g);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

bool bdfGridShift(BdfGlyphGrid* grid, int dx, int dy) {
    if (!grid) return false;
    BdfGlyphGrid& g = *grid;
    const int W = g.grid_width, H = g.grid_height;
    int ax = std::abs(dx), ay = std::abs(dy);
    if (ax > W) ax -= W;
    if (ay > H) ay -= H;

    const bool on_selection = hasSelection(g);
    int x, y, w, h;
    if (on_selection) {
        x = g.selection.x, y = g.selection.y, w = g.selection.width, h = g.selection.height;
    } else {
        x = g.glyph_x, y = g.glyph_y, w = g.glyph_bbx.width, h = g.glyph_bbx.height;
    }
    if (w == 0 || h == 0) return false;
    ax = std::max(0, dx > 0 ? std::min(ax, W - (x + w)) : std::min(ax, x));
    ay = std::max(0, dy > 0 ? std::min(ay, H - (y + h)) : std::min(ay, y));
    if (ax == 0 && ay == 0) return false;
    const int mx = dx < 0 ? -ax : ax, my = dy < 0 ? -ay : ay;

    if (on_selection) {
        g.selection.x = static_cast<int16_t>(g.selection.x + mx);
        g.selection.y = static_cast<int16_t>(g.selection.y + my);
        followSelection(g);
        return true;
    }
    // The image outside the glyph box is kept; the box's pixels move.
    std::copy(g.bitmap.begin(), g.bitmap.begin() + static_cast<long>(halfBytes(g)),
              g.bitmap.begin() + static_cast<long>(halfBytes(g)));
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++) setScratchPixel(g, col, row, 0);
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++)
            if (int v = imagePixel(g, col, row)) setScratchPixel(g, col + mx, row + my, v);
    scratchToImage(g);
    BdfBBX& box = g.glyph_bbx;
    g.glyph_x = static_cast<int16_t>(g.glyph_x + mx);
    g.glyph_y = static_cast<int16_t>(g.glyph_y + my);
    box.x_offset = static_cast<int16_t>(g.glyph_x - g.base_x);
    box.y_offset = static_cast<int16_t>(g.base_y - (g.glyph_y + box.height));
    box.ascent = static_cast<int16_t>(g.base_y - g.glyph_y);
    box.descent = static_cast<int16_t>(g.glyph_y + box.height - g.base_y);
    g.modified = 1;
    return true;
}

bool bdfGridFlip(BdfGlyphGrid* grid, int direction) {
    if (!grid) return false;
    BdfGlyphGrid& g = *grid;
    const bool horizontal = direction < 0;
    if (hasSelection(g)) {
        const int w = g.selection.width, h = g.selection.height;
        Work mirrored(w, h, g.bpp);
        bool found = false;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (int v = selectionPixel(g, x, y)) {
                    found = true;
                    mirrored.set(horizontal ? w - 1 - x : x, horizontal ? y : h - 1 - y, v);
                }
        if (!found) return false;
        std::copy(mirrored.bits.begin(), mirrored.bits.end(), g.selection.bitmap.begin());
        followSelection(g);
        return true;
    }
    const int x0 = g.glyph_x, y0 = g.glyph_y, w = g.glyph_bbx.width, h = g.glyph_bbx.height;
    if (w == 0 || h == 0) return false;
    clearScratch(g);
    bool found = false;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            if (int v = imagePixel(g, x, y)) {
                found = true;
                int nx = horizontal ? (x0 + w - 1) - (x - x0) : x;
                int ny = horizontal ? y : (y0 + h - 1) - (y - y0);
                setScratchPixel(g, nx, ny, v);
            }
    if (!found) return false;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) setImagePixel(g, x, y, scratchPixel(g, x, y));
    g.modified = 1;
    return true;
}

BdfResult<bool> bdfGridRotate(BdfGlyphGrid* grid, int degrees, bool* resized) {
    if (resized) *resized = false;
    if (!grid) return false;
    BdfGlyphGrid& g = *grid;
    int angle = degrees % 360;
    if (angle < 0) angle += 360;
    if (angle == 0) return false;
    const bool on_selection = hasSelection(g);
    if (!on_selection && g.glyph_bbx.width == 0 && g.glyph_bbx.height == 0) return false;
    const Rotation rot(angle);

    // Make room: the rotated glyph box must fit the font box, and a rotated
    // selection the grid.
    BdfBBX box = g.font_bbx;
    int ext_x, ext_y;
    rotatedExtents(rot, g.glyph_x, g.glyph_y, g.glyph_bbx.width, g.glyph_bbx.height, &ext_x,
                   &ext_y);
    if (on_selection) {
        int sel_x, sel_y;
        rotatedExtents(rot, 0, 0, g.selection.width, g.selection.height, &sel_x, &sel_y);
        if (sel_x > g.grid_width) ext_x = std::max(ext_x, sel_x);
        if (sel_y > g.grid_height) ext_y = std::max(ext_y, sel_y);
    }
    bool grow = false;
    if (ext_x > box.width) {
        box.width = static_cast<uint16_t>(std::min(ext_x, 65535));
        grow = true;
    }
    if (ext_y > box.height) {
        int d = ext_y - box.height;
        box.height = static_cast<uint16_t>(std::min(ext_y, 65535));
        box.ascent = clampShort(static_cast<long>(box.ascent) + d);
        grow = true;
    }
    if (grow)
        if (BdfStatus grown = growFontBox(g, box, resized); !grown)
            return bdfFailure(grown.error());

    return on_selection ? rotateSelection(g, rot) : rotateGlyph(g, rot);
}

BdfResult<bool> bdfGridShear(BdfGlyphGrid* grid, int degrees, bool* resized) {
    if (resized) *resized = false;
    if (!grid) return false;
    BdfGlyphGrid& g = *grid;
    if (degrees == 0 || degrees < -45 || degrees > 45) return false;
    if (g.glyph_bbx.width == 0 && g.glyph_bbx.height == 0) return false;
    const double t = BDF_TAN_TABLE[std::abs(degrees)];

    long needed = g.glyph_bbx.width + static_cast<long>(g.glyph_bbx.height * t);
    if (needed > g.font_bbx.width) {
        BdfBBX box = g.font_bbx;
        box.width = static_cast<uint16_t>(std::min(needed, 65535L));
        if (BdfStatus grown = growFontBox(g, box, resized); !grown)
            return bdfFailure(grown.error());
    }

    const int gx = g.glyph_x, gy = g.glyph_y;
    const int w = g.glyph_bbx.width, h = g.glyph_bbx.height;
    clearScratch(g);
    AxisWrap wx(g.grid_width), wy(g.grid_height);
    bool found = false;
    for (int y = gy; y < gy + h; y++)
        for (int x = gx; x < gx + w; x++) {
            int v = imagePixel(g, x, y);
            if (!v) continue;
            found = true;
            // Offsets count grid rows: the top row moves furthest for a
            // positive angle, the bottom row for a negative one.
            long offset = degrees > 0 ? static_cast<long>((gy + (gy + h) - y) * t)
                                      : static_cast<long>(y * t);
            setScratchPixel(g, wx.map(static_cast<int>(x + offset)), y, v);
        }
    if (!found) return false;
    placeScratch(g, wx, wy);
    refitAfterTransform(g);
    return true;
}

bool bdfGridEmbolden(BdfGlyphGrid* grid) {
    if (!grid) return false;
    BdfGlyphGrid& g = *grid;
    BdfBBX& box = g.glyph_bbx;
    if (box.width == 0 || box.height == 0) return false;
    const int x0 = g.glyph_x, y0 = g.glyph_y;
    int span_end = x0 + box.width;  // one past the last column
    const bool may_grow = g.spacing == BDF_SPACING_PROPORTIONAL ||
                          (g.spacing == BDF_SPACING_MONOWIDTH && box.width < g.font_bbx.width);
    if (may_grow && span_end < g.grid_width) span_end++;
    bool added = false;
    for (int y = y0; y < y0 + box.height; y++)
        for (int x = span_end - 1; x > x0; x--)
            if (imagePixel(g, x, y) == 0)
                if (int left = imagePixel(g, x - 1, y)) {
                    setImagePixel(g, x, y, left);
                    added = true;
                }
    box.width = static_cast<uint16_t>(span_end - x0);
    if (added) g.modified = 1;
    return added;
}
