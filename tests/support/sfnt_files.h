// The table directory of an sfnt file (OpenType, TrueType) as tests read
// it, with every checksum checked on the way, and the glyphs FreeType
// shows for it against those of the font it was written from.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/model.h"
#include "freetype_pixels.h"

struct SfntTable {
    uint32_t checksum = 0, offset = 0, length = 0;
};

// The big-endian number at `at`.
uint32_t sfntBe32(const std::vector<uint8_t>& b, size_t at);
uint32_t sfntBe16(const std::vector<uint8_t>& b, size_t at);

// The tables by tag; every table's checksum is checked (head with its
// checkSumAdjustment taken as 0) and the whole file's sum, each mismatch
// failing the calling test.
std::map<std::string, SfntTable> checkedSfntTables(const std::vector<uint8_t>& file);

// FreeType's glyphs of a BDF or PCF file (by code) moved to the characters
// that the font's charset gives their codes; codes without one are left
// out.
std::map<unsigned long, FtGlyph> byCharacter(const std::map<unsigned long, FtGlyph>& by_code,
                                             const BdfFont& font);

// The same ink and advance for every expected character, and no other
// character written; the first few differences fail the calling test,
// named by `label`.
void expectSameGlyphs(const std::map<unsigned long, FtGlyph>& expected,
                      const std::map<unsigned long, FtGlyph>& written, const std::string& label);
