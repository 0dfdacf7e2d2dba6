// The FONTGRID_GLYPHLIST wire format: one BdfGlyphList serialized as bytes,
// the content of the FONTGRID_CLIPBOARD property that font grids of every
// running editor exchange.  Pure functions, no display: the property may
// come from any X client, so the decoder checks every count and length
// against the bytes it was given.
//
// All integers big-endian, signed ones two's complement.
//   header (20): bpp u16, start s32, end s32, glyph count u16,
//                box width u16, box x offset s16, box ascent s16, box descent s16
//   per glyph:   encoding s32, dwidth u16, name length L u16 (with NUL, 0: no name),
//                width u16, x offset s16, ascent s16, descent s16,
//                name (L), bitmap (B = row bytes * (ascent + descent)),
//                mapping length M u16, mapping (M)
// An unencoded glyph that keeps a code past 65535 sends that code as its
// encoding; the decoder gives it the index after the previous glyph's and
// keeps the code (unencoded indexes have no gaps).
// Height and y offset are not sent (height = ascent + descent, y offset =
// -descent).
//
// Glyph fields beyond these travel inside the name field, after the NUL
// that ends the name, where readers that know only the fields above do not
// look: they take the name up to its first NUL, and the field still ends
// in a NUL.  So L covers: name, NUL, records, NUL; a glyph without a name
// that sends records has L > 0 and an empty name.  A record is a tag byte
// (not 0), a length byte and that many bytes of data:
//   'S' (2): swidth u16      'A' (4): alternate code s32 (ENCODING -1 N)
// Readers skip records of tags they do not know; tail bytes that do not
// form records exactly up to the final NUL are ignored as a whole (an older
// writer's name may have held a NUL).  Without a record, swidth arrives as
// 0 (the paste computes one) and the alternate code as -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/model.h"
#include "core/result.h"

constexpr size_t BDF_CLIPLIST_HEADER_SIZE = 20;
constexpr size_t BDF_CLIPLIST_GLYPH_HEAD_SIZE = 16;

// Number of bytes the list takes on the wire, or why it cannot be
// represented (more than 65535 glyphs, a name or mapping longer than the
// 16-bit lengths allow, a bitmap beyond 65535 bytes, a negative height).
BdfResult<size_t> bdfGlyphListEncodedSize(const BdfGlyphList& list);

// Serializes the list, or says why it does not fit the format.  A glyph
// whose bitmap is shorter than its box asks for is padded with zero bytes,
// a longer one is cut, so that the bytes always agree with the box.
BdfResult<std::vector<uint8_t>> bdfEncodeGlyphList(const BdfGlyphList& list);

// Reads a serialized list.  The bytes must be exactly one well-formed list:
// bpp 1, 2 or 4; 0 <= start <= end <= 65535; glyph codes strictly ascending
// inside start..end (a code past 65535 standing for the next one); every
// length inside the data; no bytes left over.  The list, or the first fault.
BdfResult<BdfGlyphList> bdfDecodeGlyphList(std::span<const uint8_t> bytes);
