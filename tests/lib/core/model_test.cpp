/*
 * Checks the basic functions of the font model against values worked out by hand: parsing numbers,
 * finding glyphs, tracking changes, storing text and properties, packing pixels and computing
 * sizes. Where a font is needed, a test builds a BdfFont in memory, calls the functions on it and
 * reads its fields back. Property definitions are different, as they belong to the library and not
 * to a font: bdfInitLibrary() has to come first, and what one test defines is still there for
 * later ones in the same process.
 */
#include <gtest/gtest.h>

#include "bdf.h"

TEST(NumberParsing, PrefixesAndBases) {
    // A prefix overrides the base: "U+00E9" is read as hexadecimal 233 although base 10 is given.
    // Without one, parsing stops at the first character that is no digit of the base, so "1fz"
    // gives 1 in base 10 and 31 in base 16. In "u-41" the dash belongs to the prefix and is no
    // minus sign.
    struct Case {
        const char* text;
        int base;
        char parser;  // u, s, h (short)
        long value;
        // Characters consumed; zero means that nothing was read as a number.
        long end_offset;
    } cases[] = {
        {"U+00E9", 10, 'u', 233, 6}, {"-0x10", 10, 's', -16, 5}, {"U+10", 10, 'h', 0, 0},
        {"1fz", 10, 'u', 1, 1},      {"1fz", 16, 'u', 31, 2},    {"0777", 8, 'u', 511, 4},
        {"", 10, 'u', 0, 0},         {"-12", 10, 'h', -12, 3},   {"u-41", 10, 's', 0x41, 4},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        // The three results are widened to long so that one table can serve all parsers.
        long v = c.parser == 'u'   ? long(bdfParseUnsigned(c.text, &end, c.base))
                 : c.parser == 's' ? long(bdfParseSigned(c.text, &end, c.base))
                                   : long(bdfParseShort(c.text, &end, c.base));
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.end_offset) << c.text;
    }
    EXPECT_EQ(bdfParseUnsigned(nullptr, nullptr, 10), 0u);
}

TEST(FindGlyph, LowerBoundOrLast) {
    BdfFont font;
    for (int e : {4, 5, 6}) {
        BdfGlyph g;
        g.encoding = e;
        font.glyphs.push_back(g);
    }
    // An encoding without a glyph yields the next higher one, and one past the end yields the last
    // glyph, so callers must compare the encoding if they need an exact match.
    EXPECT_EQ(bdfFindGlyph(&font, 3, false)->encoding, 4);
    EXPECT_EQ(bdfFindGlyph(&font, 7, false)->encoding, 6);
    EXPECT_EQ(bdfFindGlyph(&font, 5, false)->encoding, 5);
    EXPECT_EQ(bdfFindGlyph(&font, -1, false), nullptr);
    EXPECT_EQ(bdfFindGlyph(&font, 0, true), nullptr);  // no unencoded glyphs
    BdfFont empty;
    empty.unencoded.push_back(BdfGlyph{});
    // The unencoded list is not empty here, yet the lookup gives null because the encoded list is.
    EXPECT_EQ(bdfFindGlyph(&empty, 0, true), nullptr);  // no encoded glyphs
}

TEST(Modified, SetModifiedAndBits) {
    BdfFont font;
    // The bit is set directly, so `modified` is still 0 and the next call changes nothing. Only
    // the step from 1 to 0 clears the bits.
    font.encoded_modified.set(7);
    bdfSetModified(&font, 0);  // already 0: bits stay
    EXPECT_TRUE(bdfGlyphModified(&font, 7, false));
    bdfSetModified(&font, 1);
    bdfSetModified(&font, 0);
    EXPECT_FALSE(bdfGlyphModified(&font, 7, false));
    EXPECT_FALSE(bdfGlyphModified(&font, -1, false));
}

TEST(Buffers, MessagesAndComments) {
    BdfFont font;
    // The newline is added by the function: three characters go in, four are stored.
    bdfAppendMessage(&font, "abc", 3);
    EXPECT_EQ(font.messages, "abc\n");
    EXPECT_EQ(font.messages_len(), 4u);
    bdfAppendComment(&font, "one", 3);
    // A length of zero is refused and leaves both the comments and `modified` alone. A replacement
    // that succeeds stores the text as given, without adding a newline, and marks the font
    // modified.
    EXPECT_FALSE(bdfReplaceComments(&font, "x", 0));
    EXPECT_EQ(font.comments, "one\n");
    EXPECT_EQ(font.modified, 0);
    EXPECT_TRUE(bdfReplaceComments(&font, "new", 3));
    EXPECT_EQ(font.comments, "new");
    EXPECT_EQ(font.modified, 1);
}

TEST(Definitions, StandardAndUser) {
    bdfInitLibrary();
    const BdfProperty* rx = bdfGetProperty("RESOLUTION_X");
    ASSERT_NE(rx, nullptr);
    EXPECT_EQ(rx->format, BDF_PROPERTY_CARDINAL);
    EXPECT_EQ(rx->is_standard, 1);
    EXPECT_EQ(bdfGetProperty("NO_SUCH_THING"), nullptr);
    EXPECT_EQ(bdfGetProperty(""), nullptr);
    // With a null list the call only counts. The count is compared with a lower bound because
    // other tests may have defined properties already.
    uint32_t before = bdfListProperties(nullptr);
    EXPECT_GE(before, 83u);
    const BdfProperty* foo = bdfCreateProperty("MODEL_TEST_FOO", BDF_PROPERTY_INTEGER);
    EXPECT_EQ(foo->is_standard, 0);
    // Creating a name that exists returns the first definition, with its format unchanged.
    EXPECT_EQ(bdfCreateProperty("MODEL_TEST_FOO", BDF_PROPERTY_ATOM)->format, BDF_PROPERTY_INTEGER);
    std::vector<BdfProperty> all;
    EXPECT_EQ(bdfListProperties(&all), before + 1);
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.name < b.name; }));
}

TEST(Pixels, PackingAtEveryDepth) {
    for (uint32_t bpp : {1u, 2u, 4u}) {
        // Nine pixels take 9, 18 or 36 bits, so the last byte is only partly used at every depth.
        uint32_t width = 9, rb = bdfRowBytes(width, bpp);
        std::vector<uint8_t> bm(rb * 2, 0);
        int full = (1 << bpp) - 1;
        for (uint32_t x = 0; x < width; ++x)
            bdfSetPixel(bm.data(), rb, bpp, x, 1, x % 2 ? full : 0);
        for (uint32_t x = 0; x < width; ++x)
            EXPECT_EQ(bdfGetPixel(bm.data(), rb, bpp, x, 1), x % 2 ? full : 0);
        // Only row 1 was written; a wrong offset would show up in row 0.
        for (uint32_t i = 0; i < rb; ++i) EXPECT_EQ(bm[i], 0);
    }
    uint8_t row[2] = {0, 0};
    bdfSetPixel(row, 2, 1, 8, 0, 1);
    // The leftmost pixel is the highest bit, so pixel 8 is the top bit of the second byte.
    EXPECT_EQ(row[1], 0x80);
    // 8 pixels * 72000 / (12 points * 75 dpi) = 640. A point size of zero gives 0 instead of a
    // division by zero.
    EXPECT_EQ(bdfComputeSwidth(8, 12, 75), 640);
    EXPECT_EQ(bdfComputeSwidth(8, 0, 75), 0);
}

TEST(TextLimit, NamesAtomsAndCommentsEnterAFontWithinTheLimit) {
    const size_t limit = BDF_MAX_TEXT_LENGTH;
    EXPECT_EQ(bdfFitTextLength(std::string(limit, 'a')), limit);
    EXPECT_EQ(bdfFitTextLength(std::string(limit + 1, 'a')), limit);
    // Not inside a UTF-8 sequence: "é" (C3 A9) across the limit goes whole.
    std::string utf8 = std::string(limit - 1, 'a') + "\xC3\xA9" + "b";
    EXPECT_EQ(bdfFitTextLength(utf8), limit - 1);
    std::string cut = utf8;
    EXPECT_TRUE(bdfFitText(&cut));
    EXPECT_EQ(cut, std::string(limit - 1, 'a'));
    EXPECT_FALSE(bdfFitText(&cut));

    BdfFont font;
    bdfAppendComment(&font, utf8.data(), utf8.size());
    EXPECT_EQ(font.comments, std::string(limit - 1, 'a') + "\n");
    // The limit holds for each line, not for the whole text: the middle line loses five characters
    // and its neighbours stay.
    std::string comments = "short\n" + std::string(limit + 5, 'c') + "\nlast";
    ASSERT_TRUE(bdfReplaceComments(&font, comments.data(), comments.size()));
    EXPECT_EQ(font.comments, "short\n" + std::string(limit, 'c') + "\nlast");

    bdfAddFontPropertyAtom(&font, "COPYRIGHT", std::string(limit + 3, 'x'));
    ASSERT_NE(bdfGetFontProperty(&font, "COPYRIGHT"), nullptr);
    EXPECT_EQ(bdfGetFontProperty(&font, "COPYRIGHT")->value.atom.size(), limit);
    const std::string long_name(limit + 1, 'P');
    bdfAddFontPropertyAtom(&font, long_name.c_str(), "v");
    // Unlike a long value, which is cut, a name that is too long cannot be found afterwards.
    EXPECT_EQ(bdfGetFontProperty(&font, long_name.c_str()), nullptr);
}

TEST(PixelSize, RoundedFromPointsAndResolution) {
    struct Case {
        // 64 bits wide, since 4294967295 does not fit a signed 32-bit number. Rounding is not
        // symmetrical: 12 points at 75 dpi give 12, but -12 give -11.
        int64_t points, resolution;
        int32_t pixels;
    };
    for (const Case& c : {Case{12, 75, 12}, Case{10, 600, 83}, Case{14, 75, 15}, Case{12, 300, 50},
                          Case{0, 75, 0}, Case{12, 0, 0}, Case{-12, 75, -11},
                          // Sizes a damaged file can claim stay inside 32 bits.
                          Case{2047, 4294967295, INT32_MAX}, Case{-2047, 4294967295, INT32_MIN}})
        EXPECT_EQ(bdfComputePixelSize(c.points, c.resolution), c.pixels)
            << c.points << " " << c.resolution;
}

TEST(ScreenResolution, DotsPerInchRoundedFromTheScreenSize) {
    // 1280 dots * 25.4 / 338 mm is 96.2, rounded to 96. A screen size of zero or less gives 0.
    EXPECT_EQ(bdfScreenResolution(1280, 338), 96);
    EXPECT_EQ(bdfScreenResolution(1024, 347), 75);
    EXPECT_EQ(bdfScreenResolution(1000, 0), 0);
    EXPECT_EQ(bdfScreenResolution(1000, -5), 0);
}
