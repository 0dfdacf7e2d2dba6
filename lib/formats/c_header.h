// C headers for microcontrollers: an Adafruit GFX font (the packed bitmap
// array, the GFXglyph table and the GFXfont record) in the format table.
#pragma once

#include <string>

#include "formats/format_table.h"

// The name of the font's GFXfont record, its arrays being NAME + "Bitmaps"
// and NAME + "Glyphs": the family and the pixel size ("Fixed13px"), made
// a valid C identifier.
std::string bdfGfxFontName(BdfFont& font, const BdfFormatOptions& options);

extern const BdfFormat BDF_FORMAT_C_HEADER;
