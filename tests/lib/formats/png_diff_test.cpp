// The picture of a comparison: how many image pixels each colour covers
// for glyphs changed, added and removed (the pixels that differ in red and
// green, the others in their gray), at several scales; a comparison of no
// pixels, and pictures too large, refused with their size.
#include "formats/png_diff.h"

#include <gtest/gtest.h>

#include <map>

#include "edit_fonts.h"
#include "formats/png_chart.h"
#include "formats/png_drawing.h"

namespace {

using edit_test::makeFont;
using edit_test::makeGlyph;

std::map<uint32_t, size_t> colourCounts(const BdfImage& image) {
    std::map<uint32_t, size_t> counts;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        ++counts[uint32_t(image.rgba[i]) << 16 | uint32_t(image.rgba[i + 1]) << 8 |
                 image.rgba[i + 2]];
    return counts;
}

BdfFontPtr fontWith(std::vector<BdfGlyph> glyphs, int bpp = 1) {
    BdfFontPtr font = makeFont(bpp);
    font->glyphs = std::move(glyphs);
    return font;
}

TEST(PngDiff, ChangedAddedAndRemovedPixelsInTheirColours) {
    // 0x41: two pixels more and one less; 0x42 removed (3 ink); 0x43 added
    // (2 ink); 0x44 only renamed, not drawn.
    BdfFontPtr a = fontWith({makeGlyph(0x41, {"#.#", "##."}), makeGlyph(0x42, {"###"}),
                             makeGlyph(0x44, {"#"}, 0, 0, 1, "d")});
    BdfFontPtr b = fontWith({makeGlyph(0x41, {"###", "#.#"}), makeGlyph(0x43, {".#", "#."}),
                             makeGlyph(0x44, {"#"}, 0, 0, 1, "dee")});
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    ASSERT_EQ(diff.glyphs.size(), 4u);
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        BdfResult<BdfImage> image = bdfRenderPngDiff(diff, scale);
        ASSERT_TRUE(image) << image.error();
        std::map<uint32_t, size_t> counts = colourCounts(image.value());
        const size_t pixel = size_t(scale) * scale;
        // Old side: 0x41 has ink at (1,1) that the new lacks, blank at
        // (1,0) and (2,1) where the new has ink; all of 0x42 is gone.
        EXPECT_EQ(counts[BDF_PNG_DIFF_OLD_INK], (1 + 3) * pixel);
        EXPECT_EQ(counts[BDF_PNG_DIFF_OLD_BLANK], 2 * pixel);
        // New side: the two pixels of 0x41 and both of 0x43.
        EXPECT_EQ(counts[BDF_PNG_DIFF_NEW_INK], (2 + 2) * pixel);
        EXPECT_EQ(counts[BDF_PNG_DIFF_NEW_BLANK], 1 * pixel);
        // The three pixels of 0x41 alike on both sides, drawn on both, and
        // nothing else black (the labels are tinted).
        EXPECT_EQ(counts[0x000000], 2 * 3 * pixel);
        // The sides without a glyph (0x42's new, 0x43's old), tinted in
        // cells of 3 + 2 by 2 + 2 font pixels.
        EXPECT_EQ(counts[BDF_PNG_NO_GLYPH], 2 * (5 * 4) * pixel);
    }
}

TEST(PngDiff, GrayLevelsThatDifferAreMarked) {
    BdfFontPtr a = fontWith({makeGlyph(0x41, {"#.1"}, 0, 0, 2)}, 2);
    BdfFontPtr b = fontWith({makeGlyph(0x41, {"#.2"}, 0, 0, 2)}, 2);
    BdfResult<BdfImage> image = bdfRenderPngDiff(bdfDiffFonts(*a, *b), 1);
    ASSERT_TRUE(image) << image.error();
    std::map<uint32_t, size_t> counts = colourCounts(image.value());
    EXPECT_EQ(counts[BDF_PNG_DIFF_OLD_INK], 1u);
    EXPECT_EQ(counts[BDF_PNG_DIFF_NEW_INK], 1u);
    EXPECT_EQ(counts[0x000000], 2u);
    EXPECT_EQ(counts[bdfPngLevelColour(1, 2)], 0u);
}

TEST(PngDiff, NoPixelsToDrawSaysSo) {
    BdfFontPtr a = fontWith({makeGlyph(0x41, {"#"}, 0, 0, 1, "a")});
    BdfFontPtr b = fontWith({makeGlyph(0x41, {"#"}, 0, 0, 1, "b")});
    BdfResult<BdfImage> image = bdfRenderPngDiff(bdfDiffFonts(*a, *b), 2);
    ASSERT_TRUE(image) << image.error();
    std::map<uint32_t, size_t> counts = colourCounts(image.value());
    EXPECT_GT(counts[BDF_PNG_LABEL], 0u);
    EXPECT_EQ(counts[0x000000], 0u);
    EXPECT_EQ(counts[BDF_PNG_DIFF_OLD_INK] + counts[BDF_PNG_DIFF_NEW_INK], 0u);
}

TEST(PngDiff, RefusesBadScalesAndPicturesTooLarge) {
    BdfFontPtr a = fontWith({makeGlyph(0x41, {"#"})});
    BdfFontPtr b = fontWith({});
    const BdfFontDiff small = bdfDiffFonts(*a, *b);
    for (int scale : {0, BDF_PNG_MAX_SCALE + 1})
        EXPECT_FALSE(bdfRenderPngDiff(small, scale)) << scale;
    // A glyph 4000 pixels wide, side by side at scale 3, is more than a
    // picture may be wide.
    std::vector<BdfGlyph> wide = {makeGlyph(0x41, {std::string(4000, '#')})};
    BdfResult<BdfImage> image = bdfRenderPngDiff(bdfDiffFonts(*fontWith(wide), *b), 3);
    ASSERT_FALSE(image);
    EXPECT_NE(image.error().find("more than one PNG picture holds"), std::string::npos)
        << image.error();
}

}  // namespace
