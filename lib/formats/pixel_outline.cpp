// Tracing pixel outlines.  Every side between an ink pixel and a blank one
// is an edge, directed so that the ink lies on its right; each corner of
// the pixel grid records the edges leaving it.  A corner has one leaving
// edge, or two where two ink pixels meet diagonally; there the contour
// turns left, towards the other pixel, so that pixels touching at a corner
// belong to one contour and blank regions that touch at one stay apart.
// Following the edges from corner to corner gives the contours; a point is
// kept where the direction changes.
#include "formats/pixel_outline.h"

#include <algorithm>

namespace {

// Directions on the grid, y growing downwards (rows top first).
enum : uint8_t { EAST = 1, SOUTH = 2, WEST = 4, NORTH = 8 };

uint8_t leftOf(uint8_t d) {
    switch (d) {
        case EAST: return NORTH;
        case NORTH: return WEST;
        case WEST: return SOUTH;
        default: return EAST;
    }
}

}  // namespace

void bdfTracePixelOutline(const BdfGlyph& g, uint32_t bpp, uint32_t threshold,
                          const BdfSfntBox& box, BdfOutlineScratch* scratch,
                          BdfPixelOutline* out) {
    out->points.clear();
    out->contour_ends.clear();
    out->box = BdfSfntBox{};
    if (box.empty() || bpp == 0 || bpp > 8) return;
    const int w = box.width, h = box.height;
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    const int rows = int(bdfSfntHeldRows(g, bpp));
    const uint32_t mask = (1u << bpp) - 1;

    // The box's pixels, row j top first: pixel (i, j) lies at x = left + i,
    // y = top - 1 - j; in the bitmap, column x - x_offset and row
    // height - 1 - (y - y_offset).
    std::vector<uint8_t>& ink = scratch->ink;
    ink.assign(size_t(w) * size_t(h), 0);
    bool any = false;
    for (int j = 0; j < h; ++j) {
        const int r = int(g.bbx.height) - 1 - (box.top() - 1 - j - g.bbx.y_offset);
        if (r < 0 || r >= rows) continue;
        const uint8_t* row = g.bitmap.data() + size_t(r) * row_bytes;
        for (int i = 0; i < w; ++i) {
            const int c = box.left + i - g.bbx.x_offset;
            if (c < 0 || c >= int(g.bbx.width)) continue;
            const uint32_t bit = uint32_t(c) * bpp;
            const uint32_t value = (row[bit / 8] >> (8 - bpp - bit % 8)) & mask;
            if (value >= threshold) {
                ink[size_t(j) * w + i] = 1;
                any = true;
            }
        }
    }
    if (!any) return;

    // Corner (X, Y) of the grid, X in 0..w, Y in 0..h (Y = j is the top of
    // row j).
    const size_t stride = size_t(w) + 1;
    std::vector<uint8_t>& exits = scratch->exits;
    exits.assign(stride * (size_t(h) + 1), 0);
    auto at = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < w && j < h && ink[size_t(j) * w + i];
    };
    auto corner = [stride](int x, int y) { return size_t(y) * stride + size_t(x); };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!ink[size_t(j) * w + i]) continue;
            if (!at(i, j - 1)) exits[corner(i, j)] |= EAST;           // top, rightwards
            if (!at(i + 1, j)) exits[corner(i + 1, j)] |= SOUTH;      // right side, down
            if (!at(i, j + 1)) exits[corner(i + 1, j + 1)] |= WEST;   // bottom, leftwards
            if (!at(i - 1, j)) exits[corner(i, j + 1)] |= NORTH;      // left side, up
        }

    auto step = [](int* x, int* y, uint8_t d) {
        if (d == EAST) ++*x;
        else if (d == WEST) --*x;
        else if (d == SOUTH) ++*y;
        else --*y;
    };
    // The edge taken at a corner reached going `in`.
    auto choose = [](uint8_t leaving, uint8_t in) -> uint8_t {
        if ((leaving & (leaving - 1)) == 0) return leaving;
        const uint8_t left = leftOf(in);
        return (leaving & left) ? left : uint8_t(leaving & -leaving);
    };
    int min_x = w, min_y = h, max_x = 0, max_y = 0;
    auto emit = [&](int x, int y) {
        out->points.push_back({box.left + x, box.top() - y});
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    };
    for (int y0 = 0; y0 <= h; ++y0)
        for (int x0 = 0; x0 <= w; ++x0) {
            while (uint8_t leaving = exits[corner(x0, y0)]) {
                const uint8_t first = uint8_t(leaving & -leaving);
                exits[corner(x0, y0)] &= uint8_t(~first);
                int x = x0, y = y0;
                uint8_t d = first;
                step(&x, &y, d);
                for (;;) {
                    uint8_t& here = exits[corner(x, y)];
                    if (x == x0 && y == y0) {
                        // Back at the start: the contour closes unless the
                        // way on is the other edge of a diagonal corner.
                        const uint8_t next = choose(uint8_t(here | first), d);
                        if (next == first) break;
                        here &= uint8_t(~next);
                        emit(x, y);
                        d = next;
                        step(&x, &y, d);
                        continue;
                    }
                    const uint8_t next = choose(here, d);
                    if (!next) break;  // cannot happen: every corner is left as often as reached
                    here &= uint8_t(~next);
                    if (next != d) emit(x, y);
                    d = next;
                    step(&x, &y, d);
                }
                if (d != first) emit(x0, y0);
                out->contour_ends.push_back(uint32_t(out->points.size() - 1));
            }
        }
    out->box = BdfSfntBox{box.left + min_x, box.top() - max_y, max_x - min_x, max_y - min_y};
}
