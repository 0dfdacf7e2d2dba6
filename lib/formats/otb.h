// OpenType bitmap fonts (.otb): the font as an sfnt without outlines,
// holding one strike of embedded bitmaps (EBLC/EBDT) at the font's pixel
// size, with the tables text systems need beside it (cmap, head, hhea,
// hmtx, maxp, name, OS/2, post).  2- and 4-bit fonts become gray strikes
// of that depth.
//
// The glyphs are those of formats/sfnt_glyphs.h, stored as formats/
// sfnt_strike.h says.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"
#include "formats/otb_charset.h"
#include "formats/sfnt_glyphs.h"

// What an export did besides writing.
using BdfOtbReport = BdfSfntReport;

// The whole file in memory.  Fails with the reason for fonts an sfnt
// strike cannot hold: no glyph with a code, more than 65535 glyphs, a
// pixel size outside 1..255, a glyph whose ink, bearings or advance do not
// fit the strike's 8-bit metrics, an ascent or descent outside them, or an
// x-height, cap height, underline or italic angle beyond its 16-bit field
// (the message names the property and the range it may take).
BdfResult<std::vector<uint8_t>> bdfMakeOtbFont(const BdfFont& font, BdfOtbReport* report = nullptr);

// Writes the file made by bdfMakeOtbFont to the stream.
BdfStatus bdfExportOtbFont(std::FILE* file, const BdfFont& font, BdfOtbReport* report = nullptr);

// The report's notes for the user: the glyphs that were left out and, for
// a symbol font, that its codes were kept raw.  Empty when there is none.
std::vector<std::string> bdfOtbReportNotes(const BdfOtbReport& report);

// OpenType bitmap output; what the file leaves out of the font is noted.
extern const BdfFormat BDF_FORMAT_OTB;
