// Glyphs drawn as text in tests: one string per row, '.' for background,
// '#' for full ink, and hex digits for gray values.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bdf.h"

BdfGlyph makeArtGlyph(int32_t encoding, const std::vector<std::string>& rows, int16_t x_offset,
                      int16_t y_offset, uint16_t bpp = 1, uint16_t dwidth = 0);
// The glyph's pixels as rows of text (same alphabet; '#' for full ink).
std::vector<std::string> glyphArt(const BdfGlyph& glyph, uint16_t bpp = 1);
// The ink of a glyph as sorted points (x, y, value) relative to the origin
// (y up), packed into one number each: equal for two glyphs that look the
// same whatever their boxes.
std::vector<int64_t> artInk(const BdfGlyph& glyph, uint16_t bpp = 1);
inline int64_t artInkPoint(int x, int y, int value) {
    return (int64_t(x + 32768) << 40) | (int64_t(y + 32768) << 16) | value;
}
// The positions of the inked pixels, whatever their values, relative to the
// origin as in artInk: equal for two glyphs that ink the same pixels
// whatever their boxes and depths.
std::set<std::pair<int, int>> inkPositions(const BdfGlyph& glyph, uint16_t bpp = 1);
