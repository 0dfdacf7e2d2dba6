// Pictures of a font as PNG images: a chart of its glyphs, sixteen codes a
// row with the code of each row in the margin and the font's name on top,
// or a specimen of a text set on one baseline with the font's advances.
//
// Each font pixel is `scale` image pixels square.  Ink is drawn in the
// font's gray levels, from white (0) to black (the highest level), on
// white; the chart's grid, its empty codes and its labels use tinted
// colours, so that no other pixel has the gray of a level.  A chart taller
// than BDF_PNG_MAX_SIDE, or of more than BDF_PNG_MAX_PIXELS (which bounds
// the memory of one picture at 256 MiB), is split into pages of whole
// rows, each a file of its own; a chart too wide for that, or a specimen
// larger, is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/png_image.h"
#include "formats/format_table.h"

constexpr uint32_t BDF_PNG_MAX_SIDE = 16384;
constexpr int64_t BDF_PNG_MAX_PIXELS = int64_t{1} << 26;
constexpr int32_t BDF_PNG_MAX_SCALE = 16;

// Where a chart puts things, in image pixels unless said otherwise.
struct BdfPngChartLayout {
    int32_t scale = 1;
    int32_t label_scale = 1;  // the size of a label's pixels
    // A cell, inside its grid lines, in font pixels (a pixel of paper around
    // the union of the drawn glyphs' boxes and their origin): the origin sits
    // `origin_x` pixels from its left and the baseline `ascent` rows from
    // its top.
    uint32_t cell_width = 0, cell_height = 0;
    int32_t origin_x = 0, ascent = 0;
    // The top left pixel of the first row's first cell; cells are
    // cell_width * scale + 1 apart (one grid line).
    uint32_t grid_left = 0, grid_top = 0;
    uint32_t width = 0;
    // The first code of each row of the chart, all pages together.
    std::vector<uint32_t> row_codes;
    uint32_t rows_per_page = 0;
    size_t pages = 0;
    // The height of a page with `rows` rows.
    uint32_t heightFor(uint32_t rows) const;
};

// The chart of the font's encoded glyphs (those of options.psf's range
// when it has one).  Fails for a scale outside 1..BDF_PNG_MAX_SCALE, a
// font without glyphs to draw or a chart too wide, or too tall even for
// pages of one row.
BdfResult<BdfPngChartLayout> bdfPngChartLayout(BdfFont& font, const BdfFormatOptions& options);

// Page `page` (from 0) of the chart: the title has "PAGE N OF M" after the
// font's name when there are several.
BdfResult<BdfImage> bdfRenderPngChart(BdfFont& font, const BdfFormatOptions& options, size_t page);

// The code points of UTF-8 text; fails for malformed text (overlong forms,
// surrogates, codes past U+10FFFF, a character cut short), saying where.
BdfResult<std::vector<uint32_t>> bdfDecodeUtf8Text(const std::string& text);

// The specimen of options.png.text: each character mapped through the
// font's charset (formats/otb_charset.h) to a glyph, a missing one drawn as
// the default glyph (DEFAULT_CHAR), or as an outlined box when the font has
// none; each glyph at the pen, which moves by its advance.  A margin of two
// font pixels surrounds the line.  `notes`, when given, receives the
// characters not in the font.
BdfResult<BdfImage> bdfRenderPngSpecimen(BdfFont& font, const BdfFormatOptions& options,
                                         std::vector<std::string>* notes = nullptr);

extern const BdfFormat BDF_FORMAT_PNG;
