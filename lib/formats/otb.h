// OpenType bitmap fonts (.otb): the font as an sfnt without outlines,
// holding one strike of embedded bitmaps (EBLC/EBDT) at the font's pixel
// size, with the tables text systems need beside it (cmap, head, hhea,
// hmtx, maxp, name, OS/2, post).  2- and 4-bit fonts become gray strikes
// of that depth.
//
// Glyph images are cut to their ink and stored with small metrics (the
// strike is horizontal only, and big metrics add nothing but vertical
// ones), bit-aligned in 1-bit strikes and byte-aligned in gray ones; runs of glyphs that share one
// advance are stored with the metrics held once in the index (constant-metrics images) where that
// is smaller.  Glyph 0 is .notdef (the DEFAULT_CHAR glyph's image when the font has one, else
// blank); the glyphs follow in character order. What codes mean follows the font's charset
// (formats/otb_charset.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"
#include "formats/otb_charset.h"

// What an export did besides writing.
struct BdfOtbReport {
    BdfCharset charset;
    long glyphs = 0;    // glyphs written, .notdef included
    long unmapped = 0;  // glyphs left out: their code has no character
    long nameless = 0;  // unencoded glyphs without a code, left out
    int32_t pixel_size = 0;
};

// The whole file in memory.  Fails with the reason for fonts an sfnt
// strike cannot hold: no glyph with a code, more than 65535 glyphs, a
// pixel size outside 1..255, a glyph whose ink, bearings or advance do not
// fit the strike's 8-bit metrics, an ascent or descent outside them, or an
// x-height, cap height, underline or italic angle beyond its 16-bit field
// (the message names the property and the range it may take).
BdfResult<std::vector<uint8_t>> bdfMakeOtbFont(const BdfFont& font, BdfOtbReport* report = nullptr);

// The report's notes for the user: the glyphs that were left out and, for
// a symbol font, that its codes were kept raw.  Empty when there is none.
std::vector<std::string> bdfOtbReportNotes(const BdfOtbReport& report);

// OpenType bitmap output; what the file leaves out of the font is noted.
extern const BdfFormat BDF_FORMAT_OTB;
