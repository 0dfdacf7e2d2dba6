// Helpers shared by the glyph grid tests: fonts and glyphs drawn from text
// pictures, the ink of grids and glyphs relative to the glyph origin, and a
// check of every invariant a grid must keep.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bdf.h"
#include "core/io.h"
#include "glyph/glyph_grid.h"
#include "load_bdf.h"
#include "real_fonts.h"

namespace gridtest {

// Ink keyed by (x right of the origin, y above the base line; 0 is the row
// just above it), valued by the pixel value.
using Ink = std::map<std::pair<int, int>, int>;

inline BdfBBX makeBox(int width, int height, int x_offset, int y_offset) {
    BdfBBX b;
    b.width = static_cast<uint16_t>(width);
    b.height = static_cast<uint16_t>(height);
    b.x_offset = static_cast<int16_t>(x_offset);
    b.y_offset = static_cast<int16_t>(y_offset);
    bdfUpdateBBXDerived(&b);
    return b;
}

// Picture rows, top first: '.' is background, '#' full ink, a hex digit its value.
inline BdfGlyph makeGlyph(int encoding, uint16_t bpp, int x_offset, int y_offset,
                          const std::vector<std::string>& rows, uint16_t dwidth = 0) {
    BdfGlyph g;
    g.encoding = encoding;
    int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    g.bbx = makeBox(width, static_cast<int>(rows.size()), x_offset, y_offset);
    g.dwidth = dwidth ? dwidth : static_cast<uint16_t>(std::max(0, x_offset + width));
    uint32_t rb = bdfRowBytes(width, bpp);
    g.bitmap.assign(static_cast<size_t>(rb) * rows.size(), 0);
    int full = (1 << bpp) - 1;
    for (size_t r = 0; r < rows.size(); r++)
        for (int c = 0; c < width; c++) {
            char ch = rows[r][c];
            int v = ch == '.' ? 0 : ch == '#' ? full : std::stoi(std::string(1, ch), nullptr, 16);
            if (v) bdfSetPixel(g.bitmap.data(), rb, bpp, c, static_cast<uint32_t>(r), v);
        }
    return g;
}

inline BdfFontPtr makeFont(uint16_t bpp, int32_t spacing, BdfBBX box,
                           std::vector<BdfGlyph> glyphs = {}) {
    auto f = std::make_unique<BdfFont>();
    f->bpp = bpp;
    f->spacing = spacing;
    f->bbx = box;
    f->point_size = 12;
    f->resolution_x = f->resolution_y = 75;
    f->monowidth = box.width;
    std::sort(glyphs.begin(), glyphs.end(),
              [](const BdfGlyph& a, const BdfGlyph& b) { return a.encoding < b.encoding; });
    f->glyphs = std::move(glyphs);
    return f;
}

inline Ink glyphInk(const BdfGlyph& g, uint16_t bpp) {
    Ink ink;
    uint32_t rb = bdfRowBytes(g.bbx.width, bpp);
    for (int r = 0; r < g.bbx.height; r++)
        for (int c = 0; c < g.bbx.width; c++)
            if (int v = bdfGetPixel(g.bitmap.data(), rb, bpp, c, r))
                ink[{g.bbx.x_offset + c, g.bbx.y_offset + g.bbx.height - 1 - r}] = v;
    return ink;
}

inline int gridPixel(const BdfGlyphGrid& g, int x, int y) {
    return bdfGetPixel(g.bitmap.data(), bdfGridRowBytes(&g), g.bpp, x, y);
}

inline Ink gridInk(const BdfGlyphGrid& g) {
    Ink ink;
    for (int y = 0; y < g.grid_height; y++)
        for (int x = 0; x < g.grid_width; x++)
            if (int v = gridPixel(g, x, y)) ink[{x - g.base_x, g.base_y - 1 - y}] = v;
    return ink;
}

// Ink moved so that its bounding box starts at (0, 0): the shape alone.
inline Ink normalized(const Ink& ink) {
    if (ink.empty()) return ink;
    int minx = 1 << 30, miny = 1 << 30;
    for (auto& [p, v] : ink) {
        minx = std::min(minx, p.first);
        miny = std::min(miny, p.second);
    }
    Ink out;
    for (auto& [p, v] : ink) out[{p.first - minx, p.second - miny}] = v;
    return out;
}

inline int selectionPixel(const BdfGlyphGrid& g, int x, int y) {
    return bdfGetPixel(g.selection.bitmap.data(), bdfRowBytes(g.selection.width, g.bpp), g.bpp, x,
                       y);
}

// Every invariant of a grid; the ink must lie inside the glyph box.
inline void expectGridInvariants(const BdfGlyphGrid& g, const char* where) {
    SCOPED_TRACE(where);
    const BdfBBX& b = g.glyph_bbx;
    EXPECT_EQ(g.grid_width, g.grid_height);
    EXPECT_LE(g.grid_width, BDF_GRID_MAX_SIDE);
    EXPECT_EQ(g.bitmap.size(), 2u * g.grid_height * bdfGridRowBytes(&g));
    EXPECT_EQ(g.glyph_x, g.base_x + b.x_offset);
    EXPECT_EQ(g.glyph_y, g.base_y - b.ascent);
    EXPECT_EQ(b.ascent, b.height + b.y_offset);
    EXPECT_EQ(b.descent, -b.y_offset);
    EXPECT_FALSE(g.name.empty());
    if (b.width == 0 && b.height == 0) {
        EXPECT_EQ(g.glyph_x, g.base_x);
        EXPECT_EQ(g.glyph_y, g.base_y);
    } else {
        EXPECT_GE(g.glyph_x, 0);
        EXPECT_GE(g.glyph_y, 0);
        EXPECT_LE(g.glyph_x + b.width, g.grid_width);
        EXPECT_LE(g.glyph_y + b.height, g.grid_height);
    }
    int outside = 0;
    for (int y = 0; y < g.grid_height; y++)
        for (int x = 0; x < g.grid_width; x++)
            if (gridPixel(g, x, y) && (x < g.glyph_x || x >= g.glyph_x + b.width || y < g.glyph_y ||
                                       y >= g.glyph_y + b.height))
                outside++;
    EXPECT_EQ(outside, 0) << "ink outside the glyph box";
    if (g.selection.width && g.selection.height) {
        EXPECT_GE(g.selection.x, 0);
        EXPECT_GE(g.selection.y, 0);
        EXPECT_LE(g.selection.x + g.selection.width, g.grid_width);
        EXPECT_LE(g.selection.y + g.selection.height, g.grid_height);
        size_t n = std::max(g.selection.width, g.selection.height);
        EXPECT_GE(g.selection.bitmap.size(), 2 * n * bdfRowBytes(n, g.bpp));
    }
}

// Ink of the whole image (not origin-relative) at grid coordinates.
inline Ink imageInk(const BdfGlyphGrid& g) {
    Ink ink;
    for (int y = 0; y < g.grid_height; y++)
        for (int x = 0; x < g.grid_width; x++)
            if (int v = gridPixel(g, x, y)) ink[{x, y}] = v;
    return ink;
}

// The tight box of origin-relative ink (all zero for no ink).
inline BdfBBX inkBox(const Ink& ink) {
    if (ink.empty()) return BdfBBX{};
    int minx = 1 << 30, maxx = -(1 << 30), miny = 1 << 30, maxy = -(1 << 30);
    for (auto& [p, v] : ink) {
        minx = std::min(minx, p.first);
        maxx = std::max(maxx, p.first);
        miny = std::min(miny, p.second);
        maxy = std::max(maxy, p.second);
    }
    return makeBox(maxx - minx + 1, maxy - miny + 1, minx, miny);
}

}  // namespace gridtest
