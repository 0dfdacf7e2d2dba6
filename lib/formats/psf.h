// Linux console fonts in the PSF formats: reading PSF1 and PSF2 (with the
// Unicode table that may follow the glyphs), writing PSF2 (with or without
// the table) and the plain-text Unicode map.  The mappings' decoding and
// text form are in core/psf_mappings.h.
//
// A glyph's `unicode` bytes hold its mappings: UTF-8 characters; every
// character before the first 0xFE is a single-code mapping, and each 0xFE
// opens one sequence made of the characters up to the next 0xFE or the
// end.  The PSF end-of-glyph byte 0xFF is never stored.
//
// Well-formed mapping bytes, as the reader stores and the writers accept
// them: 0x00-0x7F, or a lead byte 0xC0-0xDF / 0xE0-0xEF / 0xF0-0xF7 followed
// by 1 / 2 / 3 continuation bytes 0x80-0xBF, and 0xFE.  Anything else is a
// malformed character.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/psf_mappings.h"
#include "core/result.h"

// PSF export modes (BdfOptions::psf_flags): bit 0 glyphs, bit 1 Unicode map.
enum : int32_t {
    BDF_PSF_FONT = 1,    // "Font Only"
    BDF_PSF_UNIMAP = 2,  // "Unicode Map Only (plain text)"
    BDF_PSF_ALL = 3,     // "Font with Unicode Map"
};

// A PSF2 export holds at most this many glyphs (the console's limit).
constexpr uint32_t BDF_PSF_MAX_EXPORT = 512;

// Reading limits: encodings live in 0..65535, so at most 65536 glyphs are
// kept; a glyph cell must fit a bitmap of BDF_MAX_BITMAP_SIZE bytes and
// 16-bit signed box fields.
constexpr uint32_t BDF_PSF_MAX_GLYPHS = BDF_CODE_COUNT;
constexpr uint32_t BDF_PSF_MAX_DIMENSION = 32767;

// 1 for the PSF1 magic (0x36 0x04), 2 for the PSF2 magic
// (0x72 0xB5 0x4A 0x86), 0 otherwise.
int bdfPsfVersion(std::span<const uint8_t> bytes);

// Reads a PSF1 or PSF2 font from the whole file's bytes (magic included).
// A file that ends before its glyphs or inside its Unicode table, a table
// that is corrupt or closes fewer glyphs than the font has, and a glyph
// count beyond BDF_PSF_MAX_GLYPHS give a font marked `partial` with a
// message that says what is missing; odd header fields become messages.
// Fails with the reason only when the bytes hold no usable PSF header: no
// magic, a truncated header, an empty or oversized glyph cell, a PSF2
// glyph size too small for its cell, or no glyph in the file.
// `cell_width` (when given) receives the glyph cell width.
BdfResult<BdfFontPtr> bdfLoadPsfFont(std::span<const uint8_t> bytes, BdfCallback callback,
                                     void* client_data, int32_t* cell_width);

// Whether a PSF export can hold the font at all: it needs encoded glyphs
// and a character-cell or monowidth font.  Fails with the reason.
BdfStatus bdfCheckPsfExport(const BdfFont& font);

// Writes the encoded glyphs with codes first..last (swapped when last <
// first, clamped to 0..65535) as a PSF2 font, or as the plain-text map, by
// options->psf_flags (null options: BDF_PSF_ALL), with the positions of
// bdfPsfExportLayout: blank glyphs fill the positions no glyph takes.
// Refusals write nothing and give the reason: what bdfCheckPsfExport
// refuses, a range of a single code, a range without glyphs, an empty
// cell, a cell whose glyphs would pass BDF_MAX_BITMAP_SIZE bytes, and a
// malformed mapping of an exported glyph when the table is written.  A
// write error gives the system's reason.
//
// A glyph without mappings is mapped to the character its code stands for
// in the font's charset (CHARSET_REGISTRY-CHARSET_ENCODING, as the
// OpenType writer reads it: ISO10646 and ISO8859-1 codes as they stand,
// other charsets through iconv); a font that names no charset, or a
// symbol charset, adds none.
//
// Fonts of 2 or 4 bits per pixel are exported with every non-zero pixel
// (any ink, however light) as a set pixel, as depth conversion of a glyph
// list does; the font itself is not changed.
BdfStatus bdfExportPsfFont(std::FILE* file, BdfFont* font, const BdfOptions* options, long first,
                           long last);

// Where a PSF2 export puts the glyphs (ascending codes): the font has 256
// positions when there are at most 256 glyphs, else 512.  A glyph keeps
// its code as its position when the code is below that count; the others,
// in code order, take the free positions after the highest kept one, then
// the free ones below it.  Glyphs that find no position (past 512) get -1:
// they are the highest codes.
struct BdfPsfLayout {
    uint32_t glyph_count = 0;
    std::vector<int32_t> positions;  // one per glyph
};
BdfPsfLayout bdfPsfExportLayout(std::span<const BdfGlyph> glyphs);
