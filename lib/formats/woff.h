// Web fonts: an sfnt (TrueType or OpenType) repacked as WOFF, each table
// compressed with zlib, or as WOFF2, through Google's woff2 library
// (Brotli, with its glyf and loca transforms).  Either holds the same
// tables as the sfnt it was made from and gives it back when unpacked.
//
// The fonts written are the TrueType fonts of formats/ttf.h: outlines made
// of the pixels with the bitmap strike beside them, which browsers accept
// (a bitmap-only sfnt they refuse).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"

// WOFF 1.0: the sfnt's tables in tag order, each compressed where that
// makes it smaller, on 4-byte boundaries, their checksums kept.  Fails
// with the reason when `sfnt` is no sfnt or its table directory points
// outside it.
BdfResult<std::vector<uint8_t>> bdfWoffFromSfnt(std::span<const uint8_t> sfnt);

// WOFF2 of the sfnt; fails with the reason when it is no sfnt or the
// encoder refuses it.
BdfResult<std::vector<uint8_t>> bdfWoff2FromSfnt(std::span<const uint8_t> sfnt);

// The sfnt a web font of `font` carries, with what a user needs to know
// of it: the size at which one font pixel is one pixel on the screen,
// the number of glyphs it holds (.notdef not counted) and what it could
// not keep of the font.
struct BdfWebFont {
    std::vector<uint8_t> sfnt;
    int32_t pixel_size = 0;
    long glyphs = 0;
    std::vector<std::string> notes;
};

// Fails with the TrueType writer's reason for fonts it cannot hold.
BdfResult<BdfWebFont> bdfMakeWebFont(const BdfFont& font);

// WOFF and WOFF2 output; what the file leaves out of the font is noted.
extern const BdfFormat BDF_FORMAT_WOFF;
extern const BdfFormat BDF_FORMAT_WOFF2;
