// X11 Portable Compiled Format (PCF) fonts: reading them, in every byte and
// bit order, glyph padding and scan unit, into a BdfFont, and writing a
// BdfFont as PCF in the layout the X server and FreeType read fastest
// (rows padded to 4 bytes, most significant byte and bit first).
//
// Gzip-compressed files are inflated by the callers' byte sources
// (core/io.h); these functions work on the plain file's bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"

// True when the bytes start with the PCF magic number ("\1fcp").
bool bdfIsPcf(std::span<const uint8_t> bytes);

// Reads a PCF font from the whole file's bytes.  Glyphs that an encoding
// names become encoded glyphs (two-byte tables give byte1 * 256 + byte2);
// the others are unencoded (unless options->keep_unencoded is 0).  The FONT
// property becomes the font's name; DEFAULT_CHAR, FONT_ASCENT and
// FONT_DESCENT are added from the encoding and accelerator tables when the
// properties lack them.  A file cut short or whose tables disagree
// (counts, offsets, sizes) gives the glyphs that could be read in a font
// marked partial, with a message for each part missing; other problems
// that leave glyphs out become font messages.  Fails with the reason when
// the bytes hold no usable font (no magic, a directory cut short, no
// metrics or bitmaps table to read).
BdfResult<BdfFontPtr> bdfLoadPcfFont(std::span<const uint8_t> bytes, const BdfOptions* options,
                                     BdfCallback callback, void* client_data);

// The PCF file of a 1-bit font, built in memory.  Glyphs are prepared as
// the BDF writer prepares them (cropped to their ink, or padded to the
// cell in a character-cell font with options->pad_cells, and given the
// common width of a monowidth font), so that the file holds the glyphs a
// BDF save would.  Unencoded glyphs are kept in the glyph tables without
// an encoding, except that one with an alternate code (ENCODING -1 N) is
// written at N, as bdftopcf writes it, where no other glyph holds N.
// Fails with the reason for a font of 2 or 4 bits per pixel (PCF holds
// 1-bit glyphs only) and for metrics PCF cannot hold.
BdfResult<std::vector<uint8_t>> bdfMakePcfFont(BdfFont* font, const BdfOptions* options);

// Whether PCF can hold the font: fails with the reason for a font of 2 or
// 4 bits per pixel.
BdfStatus bdfCheckPcfFont(const BdfFont& font);

// Writes bdfMakePcfFont's bytes to `file`; fails with the reason, also for
// a write error.
BdfStatus bdfSavePcfFont(std::FILE* file, BdfFont* font, const BdfOptions* options);

// What a PCF file of the font leaves out, one sentence each, for the
// writer's callers to tell: PCF codes have two bytes, so glyphs read with
// codes past 65535 are written without a code.
std::vector<std::string> bdfPcfExportNotes(const BdfFont& font);

// The PCF format: read by magic number, written with its export notes.
extern const BdfFormat BDF_FORMAT_PCF;
