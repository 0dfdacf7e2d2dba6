// Helpers for the console font tests: building PSF files byte by byte,
// Debian's console fonts and kbd's psfgettable.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bdf.h"
#include "formats/psf.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

using Bytes = std::vector<uint8_t>;

// A PSF1 file: magic, mode, charsize, the glyph bytes, then the table as
// 16-bit little-endian values.
Bytes makePsf1(uint8_t mode, uint8_t charsize, const Bytes& glyphs,
               const std::vector<uint16_t>& table = {});
// A PSF2 file with the given header fields; `header_size` bytes of header
// (padding after the 32 standard bytes is 0xEE).
Bytes makePsf2(uint32_t flags, uint32_t length, uint32_t charsize, uint32_t height, uint32_t width,
               const Bytes& glyphs, const Bytes& table = {}, uint32_t header_size = 32);
// One font of a codepage file: its header fields and glyph bytes.
struct CpFont {
    uint8_t height = 16;
    uint8_t width = 8;
    uint16_t count = 256;
    Bytes glyphs;
};
// A codepage file as kbd's codepage tool writes it (entry header of 28
// bytes, info header, then each font's header and glyphs); `declared`
// fonts in the info header (default: as many as given).  With `cpi`, a
// whole DOS CPI file of one code page around it.
Bytes makeCp(const std::vector<CpFont>& fonts, int declared = -1, bool cpi = false);
// One code page of a CPI file: its number, device type (1: screen) and
// fonts.
struct CpiCodepage {
    uint16_t codepage = 437;
    uint16_t device = 1;
    std::vector<CpFont> fonts;
};
enum class CpiLayout { Font, FontNt, DrFont };
// A whole CPI file in the layout given: FONT with absolute offsets, FONT.NT
// with offsets from each entry header, DRFONT with one set of bitmaps per
// cell height shared by all code pages through their character index
// tables (every code page then has the same heights, 256 glyphs of width
// 8 each).  `next_of_last` is the last entry's link (DOS writes 0 or
// anything).
Bytes makeCpi(CpiLayout layout, const std::vector<CpiCodepage>& pages, uint32_t next_of_last = 0);
// The fonts of a real codepage file, read by hand from its headers.
std::vector<CpFont> splitCp(const Bytes& cp);
// Deterministic glyph bytes (count x charsize).
Bytes patternBytes(size_t count, size_t charsize, uint32_t seed = 1);

// Console fonts shipped by Debian (console-setup-linux, psf-unifont,
// console-data): every *.psf*.gz / *.psf* under /usr/share/consolefonts,
// sorted.  Empty when the directory is missing.
std::vector<std::string> debianPsfFonts();
std::vector<std::string> debianCpFiles();

// The table kbd's psfgettable prints: position -> mappings, for positions
// with at least one mapping.
using KbdTable = std::map<long, BdfPsfMappings>;
bool parsePsfgettable(const std::string& text, KbdTable* table);
// Runs psfgettable on an (uncompressed) PSF file.
bool kbdTable(const std::string& psf_path, KbdTable* table, std::string* error);
// Readable failure output for mapping comparisons.
void PrintTo(const BdfPsfMappings& mappings, std::ostream* out);

// Our decoded mappings of the font's encoded glyphs in the same form.
KbdTable ourTable(const BdfFont& font);
