// TrueType fonts (.ttf) whose outlines are the pixels: each glyph's ink
// traced into contours (formats/pixel_outline.h) at a whole number of font
// units per pixel, so that at the font's pixel size and its multiples
// every pixel of the outline covers whole device pixels; beside them the
// bitmap itself as an embedded strike (EBLC/EBDT) at the pixel size, with
// a gasp table that asks for no smoothing at those sizes.
//
// The glyphs, character map and naming are those of the OpenType bitmap
// writer (formats/sfnt_glyphs.h, sfnt_tables.h); post keeps the glyph
// names when the font has them.  2- and 4-bit fonts embed a gray strike,
// and their outlines take the pixels at or above half intensity.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"
#include "formats/sfnt_glyphs.h"

// What an export did besides writing.
struct BdfTrueTypeReport {
    BdfSfntReport sfnt;       // glyphs written and left out, charset, pixel size
    int units_per_pixel = 0;  // font units per pixel; units per em = pixel size * this
    long contours = 0;        // over all glyphs
    long points = 0;
    uint32_t gray_bpp = 0;     // 2 or 4 when the outlines thresholded a gray font
    bool glyph_names = false;  // post holds the glyphs' names
    long names_left_out = 0;   // glyphs past what post can name
};

// The whole file in memory.  Fails with the reason for the fonts that the
// OpenType bitmap writer refuses (formats/otb.h), and for a glyph whose
// outline passes TrueType's 16-bit counts of points or contours.
BdfResult<std::vector<uint8_t>> bdfMakeTrueTypeFont(const BdfFont& font,
                                                    BdfTrueTypeReport* report = nullptr);

// Writes the file made by bdfMakeTrueTypeFont to the stream.
BdfStatus bdfExportTrueTypeFont(std::FILE* file, const BdfFont& font,
                                BdfTrueTypeReport* report = nullptr);

// The report's notes for the user (glyphs left out, symbol codes, gray
// pixels thresholded, names left out).  Empty when there is none.
std::vector<std::string> bdfTrueTypeReportNotes(const BdfTrueTypeReport& report);

// TrueType output; what the file leaves out of the font is noted.
extern const BdfFormat BDF_FORMAT_TTF;
