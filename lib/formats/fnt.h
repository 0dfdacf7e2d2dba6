// Windows bitmap fonts: bare FNT files (versions 0x0200 and 0x0300) and the
// font resources of 16-bit NE executables (.FON, .EXE, .DLL).
//
// A file is opened once, its fonts are listed (the Windows font selection
// dialog shows them by name) and any of them is converted into a BdfFont
// with a full set of XLFD properties.  The handle owns a copy of the file's
// bytes; every field is read through BdfByteReader and checked against them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"

// The parsed header of one font (little-endian fields of the FNT header).
struct BdfFntHeader {
    uint16_t version = 0;  // 0x0200 or 0x0300
    uint32_t size = 0;
    std::string notice;
    uint16_t type = 0;
    uint16_t point_size = 0;
    uint16_t vertical_resolution = 0;
    uint16_t horizontal_resolution = 0;
    uint16_t ascent = 0;
    uint16_t internal_leading = 0;
    uint16_t external_leading = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    int16_t weight = 0;
    uint8_t charset = 0;
    uint16_t pixel_width = 0;
    uint16_t pixel_height = 0;
    uint8_t pitch_and_family = 0;
    uint16_t average_width = 0;
    uint16_t maximum_width = 0;
    uint8_t first_char = 0;
    uint8_t last_char = 0;
    uint8_t default_char = 0;
    uint8_t break_char = 0;
    uint16_t bytes_per_row = 0;
    uint32_t device_offset = 0;
    uint32_t face_offset = 0;
    uint32_t bits_pointer = 0;
    uint32_t bits_offset = 0;
    uint32_t flags = 0;  // version 0x0300 only
    int16_t a_space = 0, b_space = 0, c_space = 0;
    uint32_t color_table_offset = 0;
};

// One entry of a font's glyph table.
struct BdfFntGlyphEntry {
    uint16_t width = 0;
    uint32_t offset = 0;  // from the start of the font
};

// An opened Windows font file.
//
// A font resource that lies past the end of the file (a file cut short) is
// listed all the same: it cannot be read, and saying so is better than
// leaving it out of the list without a word.
struct BdfFntFile {
    std::vector<uint8_t> bytes;          // the whole file
    std::vector<uint32_t> font_offsets;  // in resource-table order
    // Per font: the length the resource table gives it (0 for a bare FNT,
    // which states only its own size), and the alignment unit of the table:
    // a resource may end in up to unit - 1 bytes of padding that a writer
    // need not store after the last one.
    std::vector<uint64_t> resource_lengths;
    uint64_t alignment = 1;
    BdfFntHeader header;                  // the last header parsed
    long header_index = -1;               // font the header belongs to, -1: none
    std::vector<BdfFntGlyphEntry> table;  // reused for the font being loaded
    // The end of the bytes that the last bdfLoadFntFont read (header, glyph
    // table, bitmaps, face name, and the size its header states), as a file
    // offset: a file cut anywhere before it cannot give that font complete.
    uint64_t loaded_end = 0;
};

using BdfFntFilePtr = std::unique_ptr<BdfFntFile>;

// Reads the file (gzip content is inflated) and finds its fonts: a handle
// when it holds at least one font, else the reason (no path given,
// unreadable, not a Windows font file, no fonts).
BdfResult<BdfFntFilePtr> bdfOpenFntFile(const char* path);
// The same for bytes already in memory (they are copied into the handle).
BdfResult<BdfFntFilePtr> bdfOpenFntBytes(std::span<const uint8_t> bytes);
void bdfCloseFntFile(BdfFntFilePtr* handle);

// Number of font resources (or 1 for a bare FNT) that `bytes` holds, 0 when
// it is not a Windows font file.  Reads nothing beyond the span.
uint32_t bdfFntScanBytes(std::span<const uint8_t> bytes);

uint32_t bdfFntFontCount(const BdfFntFile* handle);
// The list text of a font: "Face Italic Bold 10pt" style, or with
// `forFamily` the face name with every "-" turned into a space.  Fails for
// a bad index and when the header cannot be read (bdfFntReadHeader's reason).
BdfResult<std::string> bdfFntFontName(BdfFntFile* handle, long index, bool forFamily);
// last - first + 1, 0 when the last character lies below the first, -1
// when the header cannot be read.
long bdfFntGlyphCount(BdfFntFile* handle, long index);
// Reads (and keeps in handle->header) the header of font `index`.
BdfStatus bdfFntReadHeader(BdfFntFile* handle, long index);
// Converts font `index`: the font, or why it cannot be read (no readable
// header).  A font that the file holds only in part (cut short, or tables
// that point outside it or contradict each other) comes back with
// `partial` set and messages saying what is missing.
BdfResult<BdfFontPtr> bdfLoadFntFont(BdfFntFile* handle, long index, BdfCallback callback,
                                     void* client_data);

// Name tables of the conversion.
const char* bdfFntWeightName(int16_t weight);
// CHARSET_REGISTRY text and CHARSET_ENCODING number of a character set.
const char* bdfFntCharsetRegistry(uint8_t charset, int* encoding);
// ADD_STYLE_NAME for a pitch-and-family byte, null when there is none.
const char* bdfFntFamilyStyle(uint8_t pitch_and_family);

// The font as a .fon file: a version 0x0300 FNT of 1 bit per pixel in an
// NE executable's font resource.  The charset byte comes from
// CHARSET_REGISTRY and CHARSET_ENCODING, face, weight, slant and family
// from the XLFD properties; glyphs of codes 0 to 255 are written, the
// others left out and said so in `notes`.  Fails for a font with no glyph
// it can hold.
BdfResult<std::vector<uint8_t>> bdfMakeFonFile(BdfFont& font, std::vector<std::string>* notes);
// The same FNT alone, as a bare .fnt file holds it.
BdfResult<std::vector<uint8_t>> bdfMakeFntResource(BdfFont& font, std::vector<std::string>* notes);
// The format table's writer of them: the bare FNT when options.file_name
// ends in ".fnt", else the .fon file.
BdfStatus bdfSaveFonFormat(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                           BdfCallback callback, void* client_data,
                           std::vector<std::string>* notes);

// Windows fonts in the format table: NE executables with fonts (score 90)
// and bare FNT files (55).  Reads the font of BdfFntImportOptions (font 0
// by default, with a message naming the others and those damaged), or
// every font, each with its point size as suffix; keep_partial skips the
// fonts that cannot be read.
extern const BdfFormat BDF_FORMAT_FNT;
