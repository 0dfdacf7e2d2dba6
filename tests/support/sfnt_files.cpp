/*
 * Checks the structure of an sfnt file and compares the glyphs FreeType reads from two fonts.
 * checkedSfntTables walks the table directory and verifies placement and checksums, reporting
 * through gtest expectations while it goes on. byCharacter rekeys glyphs from font codes to
 * characters, so that expectSameGlyphs can match them with a font keyed that way.
 */
#include "sfnt_files.h"

#include <gtest/gtest.h>

#include "formats/otb_charset.h"

uint32_t sfntBe32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

uint32_t sfntBe16(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 8) | b[at + 1];
}

namespace {

uint32_t sum32(const std::vector<uint8_t>& b, size_t at, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        // Bytes past the end count as zero: a length of 5 sums two words, the second holding one
        // byte and three zeros.
        for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < length ? b[at + i + k] : 0);
        sum += word;
    }
    return sum;
}

}  // namespace

std::map<std::string, SfntTable> checkedSfntTables(const std::vector<uint8_t>& file) {
    std::map<std::string, SfntTable> tables;
    EXPECT_GE(file.size(), 12u);
    if (file.size() < 12) return tables;
    const uint32_t count = sfntBe16(file, 4);
    EXPECT_GE(file.size(), 12 + 16 * size_t(count));
    for (uint32_t i = 0; i < count && 12 + 16 * (i + 1) <= file.size(); ++i) {
        const size_t at = 12 + 16 * i;
        const std::string tag(file.begin() + at, file.begin() + at + 4);
        SfntTable t{sfntBe32(file, at + 4), sfntBe32(file, at + 8), sfntBe32(file, at + 12)};
        EXPECT_EQ(t.offset % 4, 0u) << tag;
        EXPECT_LE(size_t(t.offset) + t.length, file.size()) << tag;
        // A table reaching past the file is left out of the result, since summing it would read
        // out of bounds.
        if (size_t(t.offset) + t.length > file.size()) continue;
        uint32_t sum = sum32(file, t.offset, t.length);
        // The checksum of head is defined with its adjustment field, at byte 8, taken as zero, so
        // that word is subtracted again.
        if (tag == "head") sum -= sfntBe32(file, t.offset + 8);
        EXPECT_EQ(sum, t.checksum) << tag;
        tables[tag] = t;
    }
    EXPECT_EQ(sum32(file, 0, file.size()), 0xB1B0AFBAu) << "head.checkSumAdjustment";
    return tables;
}

std::map<unsigned long, FtGlyph> byCharacter(const std::map<unsigned long, FtGlyph>& by_code,
                                             const BdfFont& font) {
    BdfCharsetMapper mapper(font);
    std::map<unsigned long, FtGlyph> characters;
    for (const auto& [code, glyph] : by_code) {
        const int64_t character = mapper.map(uint32_t(code));
        // Codes without a character are dropped; when two codes map to one character, the lower
        // code's glyph stays, as emplace does not overwrite.
        if (character >= 0) characters.emplace(character, glyph);
    }
    return characters;
}

void expectSameGlyphs(const std::map<unsigned long, FtGlyph>& expected,
                      const std::map<unsigned long, FtGlyph>& written, const std::string& label) {
    size_t differ = 0;
    for (const auto& [code, glyph] : expected) {
        auto it = written.find(code);
        if (it == written.end()) {
            ADD_FAILURE() << label << ": character " << code << " lost";
        } else if (!(it->second == glyph)) {
            ADD_FAILURE() << label << ": character " << code << " advance " << glyph.advance
                          << " -> " << it->second.advance << ", ink " << glyph.ink.size() << " -> "
                          << it->second.ink.size() << " points";
        } else {
            continue;
        }
        // Stops after five differences to keep the log short; the size check below, which catches
        // extra characters, is then not reached.
        if (++differ == 5) return;
    }
    EXPECT_EQ(written.size(), expected.size()) << label;
}
