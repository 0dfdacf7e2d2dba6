// GNU Unifont's text formats in the format table: HEX (one line per
// glyph, "CODE:HEXDIGITS") and hexdraw (a code line and 16 rows of '-' and
// '#').  Both hold 16-row glyphs 8, 16, 24 or 32 pixels wide.
#pragma once

#include <span>

#include "formats/format_table.h"

// 60 when the first non-empty lines in the first BDF_PROBE_PREFIX bytes
// (up to four) are all HEX lines, else 0.
int bdfProbeHex(std::span<const uint8_t> bytes);
// 60 when the first glyph in the first BDF_PROBE_PREFIX bytes is a whole
// hexdraw glyph, else 0.
int bdfProbeHexdraw(std::span<const uint8_t> bytes);

// The font hex2bdf makes of the same glyphs: Unifont's header (16 pixels,
// FONT_ASCENT 14, FONT_DESCENT 2), every glyph in a box of its own width
// on the baseline 2 rows above the bottom.  A line that cannot be read (or
// repeats a code) is left out, with a message naming it, and makes the
// font partial; input without one glyph is refused.
BdfResult<BdfLoadedFonts> bdfLoadHex(std::span<const uint8_t> bytes,
                                     const BdfFormatOptions& options, BdfCallback callback,
                                     void* client_data);
BdfResult<BdfLoadedFonts> bdfLoadHexdraw(std::span<const uint8_t> bytes,
                                         const BdfFormatOptions& options, BdfCallback callback,
                                         void* client_data);

extern const BdfFormat BDF_FORMAT_HEX;
extern const BdfFormat BDF_FORMAT_HEXDRAW;
