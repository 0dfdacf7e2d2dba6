// Console font files: one entry point that recognises PSF1, PSF2, Sun
// vfont, codepage (CP) files and raw VGA/EGA character generator dumps,
// reads them, and gives every font the same size properties.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"

// What the recognition found, in the order it tests.
enum BdfConsoleKind : int {
    BDF_CONSOLE_KIND_NONE = 0,
    BDF_CONSOLE_KIND_COMBINED = 1,
    BDF_CONSOLE_KIND_PSF1 = 2,
    BDF_CONSOLE_KIND_PSF2 = 3,
    BDF_CONSOLE_KIND_VFONT = 4,
    BDF_CONSOLE_KIND_CP = 5,
    BDF_CONSOLE_KIND_RAW = 6,
};

// A codepage file is a DOS code page information (CPI) file, or the part
// of one that kbd's codepage tool writes as a .cp file: the entry header of
// one code page (28 bytes), its info header (version, font count, size),
// then each font as a 6-byte header (height, width, two reserved bytes,
// glyph count) followed by its glyph rows.  Screen code pages hold up to
// four fonts (DR-DOS adds a 6-row one to the usual 16, 14 and 8).
constexpr size_t BDF_CP_ENTRY_HEADER_SIZE = 28;
constexpr size_t BDF_CP_FONT_HEADER_SIZE = 6;
constexpr uint32_t BDF_CP_MAX_FONTS = 4;

// Raw dumps are 256 glyphs of 8 x height pixels.  Heights below 4 leave no
// room for the moved baseline; the VGA character generator holds at most
// 32 rows per glyph, so taller "dumps" are not raw fonts.
constexpr uint32_t BDF_RAW_MIN_HEIGHT = 4;
constexpr uint32_t BDF_RAW_MAX_HEIGHT = 32;

// Sun vfont: header of 10 bytes, 256 dispatch entries of 10 bytes, then
// the bitmap area.
constexpr size_t BDF_VFONT_BITMAP_OFFSET = 2570;

// A font of `declared` glyphs of width x height pixels stored one after
// the other from `offset` on, rows of whole bytes (raw dumps and the fonts
// of codepage files).
struct CellFontLayout {
    size_t offset = 0;
    uint32_t width = 8;
    uint32_t height = 0;
    uint32_t declared = 256;

    size_t glyphSize() const { return size_t((width + 7) / 8) * height; }
    // Glyphs with at least one byte in `file_size` bytes; the last may be cut.
    uint32_t present(size_t file_size) const {
        const size_t available = offset < file_size ? file_size - offset : 0;
        return uint32_t(std::min<size_t>(declared, (available + glyphSize() - 1) / glyphSize()));
    }
    size_t end() const { return offset + size_t(declared) * glyphSize(); }
};

// Reads a cell font (codes from 0) at the console resolution, with the
// console baseline.  Glyphs the bytes do not reach are missing; the glyph
// their end cuts keeps the rows that were read, the others blank.  Either
// makes the font partial, with a message naming `what`.  Null when no
// font can be made.
BdfFontPtr bdfLoadCellFont(std::span<const uint8_t> bytes, const CellFontLayout& layout,
                           const char* what, BdfCallback callback, void* client_data);

// The size and spacing properties every console font gets; leaves the
// font unmodified.
void bdfAddConsoleSizeProperties(BdfFont* font, int32_t average_width);

// The kind of console file the bytes hold: magic numbers and the codepage
// headers first, then the size.  A file that starts with another format's
// signature (bdfKnownFileSignature) is never a raw dump.
BdfConsoleKind bdfConsoleFontKind(std::span<const uint8_t> bytes);

// Reads the console font held by `bytes` (the whole, already inflated
// file): one font per font header of a CP file (up to BDF_CP_MAX_FONTS),
// one otherwise.  Progress is reported through `callback` (one bar over
// all glyphs of a CP file).
//
// A file that ends before its data does, or whose headers contradict each
// other, gives the fonts that could be read, marked `partial`, with a
// message that says what is missing.  Fails with the reason for bytes that
// hold no console font (bdfConsoleFontKind tells which kind of file they
// are: a combined-font description is recognised, not read), and for
// headers that leave nothing to read.
BdfResult<std::vector<BdfFontPtr>> bdfLoadConsoleFont(std::span<const uint8_t> bytes,
                                                      const BdfOptions* options,
                                                      BdfCallback callback, void* client_data);

// The name suffixes of the fonts of a codepage file: "-" and the height in
// two digits ("-16", "-14", "-08"), with "-2", "-3" ... added to a height
// that an earlier font already has.
std::vector<std::string> bdfCodepageFontSuffixes(const std::vector<BdfFontPtr>& fonts);

// The console kinds in the format table, each recognised by
// bdfConsoleFontKind; the scores only rank them against other formats (raw
// dumps have no magic number, so every other format outranks them).  Each
// reads any console file; the fonts are named after the file (those of a
// CP file with its extension replaced by their suffix: lat1-16); a
// combined-font description is refused.  PSF is
// also written (PSF2, with its Unicode table as the psf_flags say), and
// the Unicode map alone as plain text.
extern const BdfFormat BDF_FORMAT_PSF;
extern const BdfFormat BDF_FORMAT_COMBINED;
extern const BdfFormat BDF_FORMAT_VFONT;
extern const BdfFormat BDF_FORMAT_CP;
extern const BdfFormat BDF_FORMAT_RAW;
extern const BdfFormat BDF_FORMAT_UNICODE_MAP;
