// TeX's packed (PK) and generic (GF) bitmap fonts.
//
// Both are big-endian command streams; the reader walks the preamble, every
// character and (for GF) the postamble, and derives the font box, the
// spacing and the XLFD size properties.  Every field is read through
// BdfByteReader: a damaged file ends the character loop and the font keeps
// the glyphs read so far, with messages saying what was wrong and where
// reading stopped, and is marked partial.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"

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
// A file cut short, a command that makes no sense, a character too large
// to keep, a packet length that disagrees with its raster, or a GF
// postamble that contradicts the characters give a partial font.
// `end`, when given, receives the offset after the last byte read: the end
// of the PK postamble command, or of the GF file's closing bytes.
BdfResult<BdfFontPtr> bdfLoadPkGfFont(std::span<const uint8_t> bytes, const BdfOptions* options,
                                      BdfCallback callback, void* client_data,
                                      size_t* end = nullptr);

// A 16.16 fixed-point value as TeX prints scaled values ("1.5", "-0.33333").
std::string bdfPrintScaled(int32_t value);

// TeX PK and GF input, recognised by the preamble.  The font's suffix is
// its horizontal resolution, and it is named after the file with its
// extension (and compression's) replaced by that: cmr10.600pk read at
// 600 dpi gives cmr10-600.
extern const BdfFormat BDF_FORMAT_PKGF;
