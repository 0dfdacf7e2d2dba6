// Glyph pixels as picture characters, read with every index checked
// against the glyph's box and the bitmap it really holds.
#include "edit/glyph_picture.h"

#include <algorithm>

namespace {

// Every depth other than 2 or 4 counts as 1, which keeps the shifts and the digit lookup below in
// range.
uint16_t depthOf(uint16_t bpp) { return bpp == 2 || bpp == 4 ? bpp : 1; }

}  // namespace

char bdfPictureChar(int value, uint16_t bpp) {
    const int full = (1 << depthOf(bpp)) - 1;
    if (value <= 0) return '.';
    if (value >= full) return '#';
    return "0123456789abcdef"[value];
}

BdfCellBox bdfGlyphFrame(const BdfGlyph& glyph, uint16_t bpp) {
    BdfCellBox frame;
    const uint32_t row_bytes = bdfRowBytes(glyph.bbx.width, depthOf(bpp));
    // Only complete rows count, and a row size of zero must not reach the division.
    const uint32_t rows = row_bytes ? std::min<uint32_t>(glyph.bbx.height,
                                                         uint32_t(glyph.bitmap.size() / row_bytes))
                                    : 0;
    if (rows == 0) return frame;
    frame.left = glyph.bbx.x_offset;
    frame.right = glyph.bbx.x_offset + int32_t(glyph.bbx.width);
    frame.ascent = int32_t(glyph.bbx.height) + glyph.bbx.y_offset;
    // Counts the rows held, not the box height: height 10, y offset -2 and 7 stored rows give
    // ascent 8, descent -1.
    frame.descent = int32_t(rows) - frame.ascent;
    return frame;
}

int bdfGlyphPixelAt(const BdfGlyph& glyph, uint16_t bpp, int32_t x, int32_t y) {
    bpp = depthOf(bpp);
    const int32_t column = x - glyph.bbx.x_offset;
    // Row 0 is the top: with height 10 and y offset -2, y = 7 gives row 0 and y = -2 gives row 9.
    const int32_t row = int32_t(glyph.bbx.height) + glyph.bbx.y_offset - 1 - y;
    if (column < 0 || column >= int32_t(glyph.bbx.width) || row < 0 ||
        row >= int32_t(glyph.bbx.height))
        return 0;
    const uint32_t row_bytes = bdfRowBytes(glyph.bbx.width, bpp);
    // A partly stored row reads as blank, matching the row count in bdfGlyphFrame.
    if ((size_t(row) + 1) * row_bytes > glyph.bitmap.size()) return 0;
    return bdfGetPixel(glyph.bitmap.data(), row_bytes, bpp, uint32_t(column), uint32_t(row));
}

int bdfPixelLevel(int value, uint16_t bpp) {
    const int full = (1 << depthOf(bpp)) - 1;
    if (value <= 0) return 0;
    if (value >= full) return 255;
    // Value 1 at 2 bits and value 5 at 4 bits both give 85.
    return value * 255 / full;
}

void bdfAppendPictureRow(std::string* out, const BdfGlyph& glyph, uint16_t bpp, int32_t y,
                         int32_t left, int32_t right) {
    for (int32_t x = left; x < right; ++x)
        out->push_back(bdfPictureChar(bdfGlyphPixelAt(glyph, bpp, x, y), bpp));
}
