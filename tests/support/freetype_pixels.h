// Pixels of FreeType's rendered glyphs, to compare with ours.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

// The value of pixel (x, y) of a bitmap FreeType rendered: 0 or 1 in
// monochrome, 0..3 and 0..15 at 2 and 4 bits, 0..255 in 8-bit gray.
int freetypePixel(const FT_Bitmap& bitmap, unsigned x, unsigned y);
