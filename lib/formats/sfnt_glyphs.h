// The glyphs of a font as an sfnt (OpenType bitmap, TrueType) holds them:
// glyph 0 is .notdef (the DEFAULT_CHAR glyph's image when the font has
// one, else blank), then every glyph with a character in character order,
// each with its advance and its ink cut to the pixels it really has, and
// the font's numbers checked against the fields that hold them.  Codes
// become characters through the font's charset (formats/otb_charset.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/otb_charset.h"

// A box of pixels relative to the glyph origin: its left column and bottom
// row, and its size (0 x 0 for no ink).
struct BdfSfntBox {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width == 0 || height == 0; }
    int right() const { return left + width; }
    int top() const { return bottom + height; }
};

// The smallest box holding both (an empty box adds nothing).
BdfSfntBox bdfSfntUnite(const BdfSfntBox& a, const BdfSfntBox& b);

struct BdfSfntGlyph {
    const BdfGlyph* glyph = nullptr;  // null: a blank .notdef
    uint32_t code = 0;                // in the character map
    int advance = 0;                  // pixels
    BdfSfntBox ink;
};

// How a strike stores its images: bit-aligned (rows run on without
// padding) for 1-bit fonts, where that saves most; byte-aligned (each row
// padded to a byte) for gray ones, because FreeType misreads some
// bit-aligned gray images (2-bit rows of 6 bits).
struct BdfSfntImageForm {
    uint32_t bpp = 1;
    bool byte_aligned = false;

    uint32_t bytes(const BdfSfntBox& box) const {
        if (byte_aligned) return bdfRowBytes(uint32_t(box.width), bpp) * uint32_t(box.height);
        return (uint32_t(box.width) * uint32_t(box.height) * bpp + 7) / 8;
    }
    // Whether images of this box may share metrics (the constant-metrics
    // image format is bit-aligned, so byte-aligned strikes need whole-byte
    // rows for it).
    bool sharable(const BdfSfntBox& box) const {
        return !byte_aligned || (uint32_t(box.width) * bpp) % 8 == 0;
    }
};

// The numbers of the font that the tables hold beside the glyphs, in
// pixels unless said otherwise.
struct BdfSfntNumbers {
    int64_t ascent = 0;   // above the baseline
    int64_t descent = 0;  // below it
    int64_t x_height = 0;
    int64_t cap_height = 0;
    int64_t underline_position = 0;  // up from the baseline
    int64_t underline_thickness = 1;
    int64_t italic_angle = 0;  // XLFD's, 1/64 degree
};

struct BdfSfntLayout {
    BdfSfntImageForm form;
    int pixel_size = 0;
    int ppem_x = 0;
    int ppem_y = 0;
    int scale = 1;  // font units per pixel
    int ascent = 0;
    int descent = 0;
    bool fixed_pitch = false;
    BdfSfntNumbers numbers;
    std::vector<BdfSfntGlyph> glyphs;  // by glyph index; 0 is .notdef
    bool has_wide = false;             // codes past U+FFFF
    BdfCharsetKind kind = BdfCharsetKind::Unicode;
};

// What an export did besides writing.
struct BdfSfntReport {
    BdfCharset charset;
    long glyphs = 0;    // glyphs written, .notdef included
    long unmapped = 0;  // glyphs left out: their code has no character
    long nameless = 0;  // unencoded glyphs without a code, left out
    int32_t pixel_size = 0;
};

// The font's glyphs and numbers, or the reason an sfnt with its strike
// cannot hold them: no glyph with a character, more than 65535 glyphs, a
// pixel size outside 1..255, a glyph whose ink, bearings or advance do
// not fit the strike's 8-bit metrics, an ascent or descent outside them,
// or an x-height, cap height, underline or italic angle beyond its 16-bit
// field.  `holder` ends the messages on numbers ("an OpenType bitmap
// font").  A pixel is the smallest power of two up to 64 font units that
// makes an em of at least `min_units_per_em`.  `report` is filled in as
// far as the font was looked at.
BdfResult<BdfSfntLayout> bdfSfntLayoutOf(const BdfFont& font, const char* holder,
                                         int min_units_per_em, BdfSfntReport* report);

// The rows of the glyph's bitmap that it really holds (a bitmap shorter
// than its box counts as blank below its end).
uint32_t bdfSfntHeldRows(const BdfGlyph& g, uint32_t bpp);

// Whether a box and advance fit the 8-bit glyph metrics of a strike.
bool bdfSfntFitsStrike(const BdfSfntBox& box, int advance);

// An atom property's text, empty when the font has none.
std::string bdfSfntAtom(const BdfFont& font, const char* name);
// A numeric property, or `fallback` when the font has none.
int64_t bdfSfntNumber(const BdfFont& font, const char* name, int64_t fallback);

// The glyph's ink relative to its origin (bits past a row's width are
// padding, never ink).
BdfSfntBox bdfSfntInkOf(const BdfGlyph& g, uint32_t bpp);

// The report's notes for the user: the glyphs that were left out and, for
// a symbol font, that its codes were kept raw.  Empty when there is none.
std::vector<std::string> bdfSfntReportNotes(const BdfSfntReport& report);
