// Pixel access and shared steps of the glyph grid, used by the grid model
// (glyph/glyph_grid.cpp) and its transforms (glyph/glyph_grid_transform.cpp).  Callers check
// coordinates before calling the unchecked accessors.
#pragma once

#include <algorithm>
#include <cstring>

#include "glyph/glyph_grid.h"

namespace bdfgrid_detail {

inline uint32_t rowBytes(const BdfGlyphGrid& g) {
    return bdfRowBytes(static_cast<uint32_t>(g.grid_width), g.bpp);
}

inline bool inGrid(const BdfGlyphGrid& g, int x, int y) {
    return x >= 0 && y >= 0 && x < g.grid_width && y < g.grid_height;
}

// The image is rows 0..grid_height-1, the scratch rows grid_height..2*grid_height-1.
inline int imagePixel(const BdfGlyphGrid& g, int x, int y) {
    return bdfGetPixel(g.bitmap.data(), rowBytes(g), g.bpp, static_cast<uint32_t>(x),
                       static_cast<uint32_t>(y));
}
inline void setImagePixel(BdfGlyphGrid& g, int x, int y, int value) {
    bdfSetPixel(g.bitmap.data(), rowBytes(g), g.bpp, static_cast<uint32_t>(x),
                static_cast<uint32_t>(y), value);
}
inline int scratchPixel(const BdfGlyphGrid& g, int x, int y) {
    return imagePixel(g, x, y + g.grid_height);
}
inline void setScratchPixel(BdfGlyphGrid& g, int x, int y, int value) {
    setImagePixel(g, x, y + g.grid_height, value);
}

inline size_t halfBytes(const BdfGlyphGrid& g) {
    return static_cast<size_t>(rowBytes(g)) * static_cast<size_t>(g.grid_height);
}
inline void clearScratch(BdfGlyphGrid& g) {
    std::fill(g.bitmap.begin() + static_cast<long>(halfBytes(g)), g.bitmap.end(), 0);
}
inline void scratchToImage(BdfGlyphGrid& g) {
    size_t half = halfBytes(g);
    std::memcpy(g.bitmap.data(), g.bitmap.data() + half, half);
}

// Selection pixels have the grid's depth, rows of the selection's width.
inline uint32_t selectionRowBytes(const BdfGlyphGrid& g) {
    return bdfRowBytes(g.selection.width, g.bpp);
}
inline int selectionPixel(const BdfGlyphGrid& g, int x, int y) {
    return bdfGetPixel(g.selection.bitmap.data(), selectionRowBytes(g), g.bpp,
                       static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}
inline bool hasSelection(const BdfGlyphGrid& g) {
    return g.selection.width > 0 && g.selection.height > 0;
}

// Bytes of selection storage needed for a width x height selection: two
// n x n squares (n the larger side), so that the rotation can work in it.
inline size_t selectionStorage(int width, int height, uint16_t bpp) {
    size_t n = static_cast<size_t>(std::max(width, height));
    return 2 * n * bdfRowBytes(static_cast<uint32_t>(n), bpp);
}
// Grows (never shrinks) the selection buffer for a width x height selection.
inline void reserveSelection(BdfGlyphGrid& g, int width, int height) {
    size_t need = selectionStorage(width, height, g.bpp);
    if (g.selection.bitmap.size() < need) g.selection.bitmap.resize(need, 0);
}

inline uint16_t clampWidth(long value) {
    return static_cast<uint16_t>(std::clamp<long>(value, 0, 65535));
}
inline int16_t clampShort(long value) {
    return static_cast<int16_t>(std::clamp<long>(value, -32768, 32767));
}

// Fits glyph_bbx to the ink; `track_dwidth` lets a proportional glyph's
// device width follow the change of the box width.
bool fitGlyphBox(BdfGlyphGrid& g, bool mark, bool track_dwidth);

// Recomputes glyph_bbx from the ink after a whole-glyph transform (the box
// keeps following the origin, dwidth is left alone).  False when no ink.
bool refitAfterTransform(BdfGlyphGrid& g);

// Grows the glyph box over the selection's ink (after moving or flipping a
// selection) and marks the grid modified.
void followSelection(BdfGlyphGrid& g);

}  // namespace bdfgrid_detail
