// TeX's packed (PK) and generic (GF) bitmap fonts.
//
// Both are big-endian command streams; the reader walks the preamble, every
// character and (for GF) the postamble, and derives the font box, the
// spacing and the XLFD size properties.  Every field is read through
// BdfByteReader: a damaged file ends the character loop and the font keeps
// the glyphs read so far, with messages saying what was wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/model.h"
#include "core/result.h"

enum : int {
    BDF_PKGF_NONE = 0,
    BDF_PKGF_PK = 1,
    BDF_PKGF_GF = 2,
};

// Which of the two formats the bytes start with (247 followed by 89 or 131).
int bdfPkGfKind(std::span<const uint8_t> bytes);

// Converts a whole PK or GF file: the font, or a failure when the bytes do
// not start with a PK or GF preamble.  `options` (null: defaults) supplies
// keep_comments and keep_unencoded.  A file without any character gives a font without
// glyphs (zero font box, AVERAGE_WIDTH 0, proportional) and a message.
BdfResult<BdfFontPtr> bdfLoadPkGfFont(std::span<const uint8_t> bytes, const BdfOptions* options,
                                      BdfCallback callback, void* client_data);

// A 16.16 fixed-point value as TeX prints scaled values ("1.5", "-0.33333").
std::string bdfPrintScaled(int32_t value);
