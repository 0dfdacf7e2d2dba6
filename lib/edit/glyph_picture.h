// Glyph bitmaps as text pictures, one line of characters per pixel row:
// '.' for a blank pixel, '#' for full ink and, in 2- and 4-bit fonts, the
// levels between as hexadecimal digits (1-2, 1-e).  The font comparison and
// the text dump draw with these, so that both show a glyph alike.
//
// Positions are relative to the glyph origin, x to the right and y up, as
// BdfCellBox has them: the baseline lies between rows 0 and -1.
#pragma once

#include <cstdint>
#include <string>

#include "core/model.h"
#include "edit/cell.h"

// The character of pixel value `value` in a font of `bpp` bits per pixel.
char bdfPictureChar(int value, uint16_t bpp);

// The glyph's box as a frame of columns and rows, down to the last row its
// bitmap holds (so that no box can claim more pixels than the bitmap has);
// empty for a box without pixels.
BdfCellBox bdfGlyphFrame(const BdfGlyph& glyph, uint16_t bpp);

// The largest pictures the comparison draws as text: wider or higher ones
// are named by their size instead.
constexpr int32_t BDF_MAX_PICTURE_SIDE = 1024;

// The value of the pixel at (x, y); 0 outside the glyph's box and its
// bitmap.
int bdfGlyphPixelAt(const BdfGlyph& glyph, uint16_t bpp, int32_t x, int32_t y);

// A pixel value scaled to 0..255, so that fonts of different depths can be
// compared (full ink is 255 at every depth).
int bdfPixelLevel(int value, uint16_t bpp);

// Appends the characters of row `y` over the columns `left` .. `right` - 1.
void bdfAppendPictureRow(std::string* out, const BdfGlyph& glyph, uint16_t bpp, int32_t y,
                         int32_t left, int32_t right);
