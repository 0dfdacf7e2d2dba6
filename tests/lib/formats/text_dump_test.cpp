// The text dump: its lines for a small font, the same text for the same
// font read twice, and a write error reported.
#include "formats/text_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "load_bdf.h"

namespace {

// Loads one BDF text from memory, dumps it through a temporary file and compares the result line
// by line. The font forces the dump to decide things: T stands before space although its code is
// higher, space has an empty box, and extra has no code. The tests share nothing but this text.
const char kFont[] =
    "STARTFONT 2.1\n"
    "COMMENT drawn for the test\n"
    "FONT -test-dump-medium-r-normal--4-40-75-75-c-40-iso10646-1\n"
    "SIZE 4 75 75\n"
    "FONTBOUNDINGBOX 4 4 0 -1\n"
    "STARTPROPERTIES 3\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "FONT_ASCENT 3\n"
    "FONT_DESCENT 1\n"
    "ENDPROPERTIES\n"
    "CHARS 3\n"
    "STARTCHAR T\n"
    "ENCODING 84\n"
    "SWIDTH 720 0\n"
    "DWIDTH 4 0\n"
    "BBX 3 3 0 0\n"
    "BITMAP\n"
    "E0\n"
    "40\n"
    "40\n"
    "ENDCHAR\n"
    "STARTCHAR space\n"
    "ENCODING 32\n"
    "SWIDTH 720 0\n"
    "DWIDTH 4 0\n"
    "BBX 0 0 0 0\n"
    "BITMAP\n"
    "ENDCHAR\n"
    "STARTCHAR extra\n"
    "ENCODING -1\n"
    "SWIDTH 720 0\n"
    "DWIDTH 4 0\n"
    "BBX 2 2 1 -1\n"
    "BITMAP\n"
    "C0\n"
    "40\n"
    "ENDCHAR\n"
    "ENDFONT\n";

std::string dumpOf(const BdfFont& font) {
    // The length is the file position after writing, so nothing may move it before ftell. The
    // rewind also permits reading after writing on one stream.
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    EXPECT_TRUE(bdfWriteTextDump(file, font).ok());
    std::string text(size_t(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

TEST(TextDump, LinesOfASmallFont) {
    BdfFontPtr font = loadBdfText(kFont);
    ASSERT_TRUE(font);
    // The box is the union of the inked boxes, not the declared 4x4: T covers x 0 to 2 and y 0 to
    // 2, extra x 1 to 2 and y -1 to 0, giving 3x4+0-1. Glyphs come by code, the unencoded one
    // last; the underscore marks row y 0, just above the baseline.
    EXPECT_EQ(dumpOf(*font),
              "font -test-dump-medium-r-normal--4-40-75-75-c-40-iso10646-1\n"
              "size 4 75 75\n"
              "box 3x4+0-1\n"
              "spacing C 4\n"
              "bits 1\n"
              "default none\n"
              "ascent 3\n"
              "descent 1\n"
              "comment drawn for the test\n"
              "property CHARSET_REGISTRY \"ISO10646\"\n"
              "property FONT_ASCENT 3\n"
              "property FONT_DESCENT 1\n"
              "\n"
              "glyph U+0020 space\n"
              "  advance 4 720\n"
              "  box 0x0+0+0\n"
              "\n"
              "glyph U+0054 T\n"
              "  advance 4 720\n"
              "  box 3x3+0+0\n"
              "  ###\n"
              "  .#.\n"
              "  .#. _\n"
              "\n"
              "glyph unencoded 0 extra\n"
              "  advance 4 720\n"
              "  box 2x2+1-1\n"
              "  ## _\n"
              "  .#\n");
}

TEST(TextDump, SameFontSameText) {
    BdfFontPtr a = loadBdfText(kFont);
    BdfFontPtr b = loadBdfText(kFont);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dumpOf(*a), dumpOf(*b));
}

TEST(TextDump, WriteErrorIsReported) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    BdfFontPtr font = loadBdfText(kFont);
    ASSERT_TRUE(font);
    // Taken before fclose: so short a text can wait in the stream's buffer, and the error shows
    // only if the dump flushes it.
    const BdfStatus written = bdfWriteTextDump(full, *font);
    std::fclose(full);
    EXPECT_FALSE(written.ok());
    EXPECT_NE(written.error().find("No space"), std::string::npos) << written.error();
}

}  // namespace
