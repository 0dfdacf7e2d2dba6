// DOS code page information (CPI) files: the MS-DOS/PC-DOS "FONT" form,
// Windows NT's "FONT.NT" (the same records, offsets relative to each code
// page's entry header) and DR-DOS's "DRFONT" (one set of glyph bitmaps per
// cell height shared by every code page, each code page holding a
// character index table into it).  Every screen font of every code page
// is one font of the file, offered by index like the fonts of a Windows
// .fon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/format_table.h"

enum BdfCpiForm : int {
    BDF_CPI_FONT = 0,
    BDF_CPI_FONT_NT = 1,
    BDF_CPI_DRFONT = 2,
};

constexpr size_t BDF_CPI_FILE_HEADER_SIZE = 23;

// One screen font of a code page.  `glyphs` is where its bitmaps start
// (FONT, FONT.NT), or for a DRFONT code page where its character index
// table lies, with `shared` the start of the bitmaps of its cell height.
struct BdfCpiFont {
    uint16_t codepage = 0;
    uint32_t width = 8;
    uint32_t height = 0;
    uint32_t count = 0;
    size_t glyphs = 0;
    bool indexed = false;
    size_t shared = 0;
};

struct BdfCpiFile {
    BdfCpiForm form = BDF_CPI_FONT;
    std::vector<BdfCpiFont> fonts;
    // What the file holds beyond its fonts (printer code pages skipped)
    // and where its headers end early or contradict each other; `damaged`
    // for the latter, which makes the fonts read from it partial.
    std::vector<std::string> messages;
    bool damaged = false;
};

// The form named by the file's signature, or -1.
int bdfCpiForm(std::span<const uint8_t> bytes);

// The fonts the headers of a CPI file describe, every offset checked
// against the file.  Fails with the reason when the bytes are no CPI file
// or describe no readable screen font.
BdfResult<BdfCpiFile> bdfScanCpi(std::span<const uint8_t> bytes);

// "CP 850 8x16", as lists show a font.
std::string bdfCpiFontName(const BdfCpiFont& font);
// "-850-16", after the file's stem in the names of its fonts.
std::string bdfCpiFontSuffix(const BdfCpiFont& font);

// Reads font `index` of the scanned file: a character-cell font of codes
// 0.. at the console resolution, with the console size properties and
// CHARSET_REGISTRY "IBM", CHARSET_ENCODING the code page.  Bitmaps the
// file does not hold are blank, and make the font partial, with a message.
BdfResult<BdfFontPtr> bdfLoadCpiFont(std::span<const uint8_t> bytes, const BdfCpiFile& file,
                                     size_t index, BdfCallback callback, void* client_data);

// The format table's entry: read with --font N|all (the Windows options),
// listed with --list.
extern const BdfFormat BDF_FORMAT_CPI;
