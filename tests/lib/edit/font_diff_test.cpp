// Comparing fonts: which glyphs the comparison pairs, what it finds changed
// about each, moves, properties and font values, and the text it writes.
#include "edit/font_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/glyph_picture.h"
#include "edit_fonts.h"

namespace {

using edit_test::makeFont;
using edit_test::makeGlyph;

const std::vector<std::string> kArrow = {"..#..", ".###.", "#.#.#", "..#..", "..#.."};

BdfFontPtr fontWith(std::vector<BdfGlyph> glyphs, int bpp = 1) {
    BdfFontPtr font = makeFont(bpp);
    font->glyphs = std::move(glyphs);
    return font;
}

TEST(FontDiff, SameFontsHaveNoDifferencesAndNoText) {
    BdfFontPtr a = fontWith({makeGlyph(0x41, kArrow, 0, 0, 1, "A"), makeGlyph(0x42, {"#"})});
    bdfAddFontPropertyAtom(a.get(), "CHARSET_REGISTRY", "ISO10646");
    BdfFontPtr b = fontWith(a->glyphs);
    b->props = a->props;
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    EXPECT_TRUE(diff.same());
    EXPECT_EQ(bdfFontDiffText(diff), "");
}

// One glyph edited one way; the changes the comparison must report.
struct GlyphEdit {
    const char* name;
    std::function<void(BdfGlyph*)> edit;
    uint32_t changes;
};

class GlyphChanges : public testing::TestWithParam<GlyphEdit> {};

TEST_P(GlyphChanges, AreFoundAndNoOthers) {
    BdfFontPtr a = fontWith(
        {makeGlyph(0x40, {"#"}), makeGlyph(0x41, kArrow, 0, 0, 1, "A"), makeGlyph(0x42, {"##"})});
    BdfFontPtr b = fontWith(a->glyphs);
    GetParam().edit(&b->glyphs[1]);
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    ASSERT_EQ(diff.glyphs.size(), 1u);
    EXPECT_EQ(diff.glyphs[0].kind, BDF_GLYPH_CHANGED);
    EXPECT_EQ(diff.glyphs[0].changes, GetParam().changes);
    EXPECT_EQ(diff.glyphs[0].old_place.code, 0x41);
    EXPECT_EQ(diff.glyphs[0].new_place.index, 0x41);
}

// The arrow with the same pixels in a box one column and one row larger
// all round.
void padArrow(BdfGlyph* g) {
    *g = makeGlyph(0x41,
                   {".......", "...#...", "..###..", ".#.#.#.", "...#...", "...#...", "......."},
                   -1, -1, 1, "A");
    g->dwidth = 5;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, GlyphChanges,
    testing::Values(
        GlyphEdit{"Pixel", [](BdfGlyph* g) { g->bitmap[0] ^= 0x80; }, BDF_DIFF_PIXELS},
        GlyphEdit{"Advance", [](BdfGlyph* g) { g->dwidth = 7; }, BDF_DIFF_ADVANCE},
        GlyphEdit{"ScalableWidth", [](BdfGlyph* g) { g->swidth = 500; }, BDF_DIFF_SWIDTH},
        GlyphEdit{"Name", [](BdfGlyph* g) { g->name = "Alpha"; }, BDF_DIFF_NAME},
        GlyphEdit{"Mappings", [](BdfGlyph* g) { g->unicode = {'A'}; }, BDF_DIFF_MAPPINGS},
        GlyphEdit{"Alternate", [](BdfGlyph* g) { g->alternate_code = 0x41; }, BDF_DIFF_ALTERNATE},
        // The same pixels in another box are the same pixels.
        GlyphEdit{"PaddedBox", padArrow, BDF_DIFF_BOX},
        // Moving the box moves the pixels.
        GlyphEdit{"ShiftedBox", [](BdfGlyph* g) { g->bbx.x_offset = 1; },
                  BDF_DIFF_BOX | BDF_DIFF_PIXELS}),
    [](const testing::TestParamInfo<GlyphEdit>& info) { return info.param.name; });

TEST(FontDiff, PaddingBitsAloneAreNoDifference) {
    BdfFontPtr a = fontWith({makeGlyph(0x41, kArrow, 0, 0, 1, "A")});
    BdfFontPtr b = fontWith(a->glyphs);
    b->glyphs[0].bitmap[2] |= 0x07;  // row 2, bits past the fifth pixel
    EXPECT_TRUE(bdfDiffFonts(*a, *b).same());
}

TEST(FontDiff, AdvancesAreThoseTheFontGivesItsGlyphs) {
    // A character-cell font gives every glyph its one advance, whatever
    // the glyph holds.
    BdfFontPtr a = fontWith({makeGlyph(0x41, kArrow, 0, 0, 1, "A")});
    a->spacing = BDF_SPACING_CHARCELL;
    BdfFontPtr b = fontWith(a->glyphs);
    b->spacing = BDF_SPACING_CHARCELL;
    b->glyphs[0].dwidth = 8;
    a->glyphs[0].dwidth = 3;
    b->glyphs[0].swidth = a->glyphs[0].swidth = bdfComputeSwidth(8, 10, 72);
    EXPECT_TRUE(bdfDiffFonts(*a, *b).same());
}

TEST(FontDiff, AddedRemovedAndMovedGlyphs) {
    const BdfGlyph kept = makeGlyph(0x20, {"."}, 0, 0, 1, "space");
    BdfFontPtr a = fontWith(
        {kept, makeGlyph(0x41, kArrow, 0, 0, 1, "A"), makeGlyph(0x50, {"#.#"}, 0, 0, 1, "P")});
    BdfGlyph moved = makeGlyph(0x61, kArrow, 0, 0, 1, "A");
    moved.dwidth = 6;
    BdfFontPtr b = fontWith({kept, moved, makeGlyph(0x70, {"#.#"}, 0, 0, 1, "p")});
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    ASSERT_EQ(diff.glyphs.size(), 3u);
    // At the old place of the move, the removed glyph (its name differs
    // from the one added at 0x70, so it is no move), then the added one.
    EXPECT_EQ(diff.glyphs[0].kind, BDF_GLYPH_MOVED);
    EXPECT_EQ(diff.glyphs[0].old_place.code, 0x41);
    EXPECT_EQ(diff.glyphs[0].new_place.code, 0x61);
    EXPECT_EQ(diff.glyphs[0].changes, BDF_DIFF_ADVANCE);
    EXPECT_EQ(diff.glyphs[1].kind, BDF_GLYPH_REMOVED);
    EXPECT_EQ(diff.glyphs[1].old_place.code, 0x50);
    EXPECT_EQ(diff.glyphs[2].kind, BDF_GLYPH_ADDED);
    EXPECT_EQ(diff.glyphs[2].new_place.code, 0x70);
    EXPECT_EQ(bdfGlyphDiffSummary(diff, diff.glyphs[0]),
              "0x0041 A: moved to 0x0061, advance 5 -> 6");
    EXPECT_EQ(bdfGlyphDiffSummary(diff, diff.glyphs[1]), "0x0050 P: removed");
    EXPECT_EQ(bdfGlyphDiffSummary(diff, diff.glyphs[2]), "0x0070 p: added");
}

TEST(FontDiff, MovesPairInOrderAmongGlyphsAlike) {
    // Three blank unnamed glyphs move up by 0x100: each pairs with the
    // first one left of the same look, not all with one.
    std::vector<BdfGlyph> olds, news;
    for (long code : {0x10, 0x11, 0x12}) {
        olds.push_back(makeGlyph(code, {"..", ".."}, 0, 0, 1, "blank"));
        news.push_back(makeGlyph(code + 0x100, {"..", ".."}, 0, 0, 1, "blank"));
    }
    const BdfFontDiff diff = bdfDiffFonts(*fontWith(olds), *fontWith(news));
    ASSERT_EQ(diff.glyphs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(diff.glyphs[i].kind, BDF_GLYPH_MOVED);
        EXPECT_EQ(diff.glyphs[i].old_place.code, long(0x10 + i));
        EXPECT_EQ(diff.glyphs[i].new_place.code, long(0x110 + i));
    }
}

TEST(FontDiff, AMoveKeepsNameAndPixels) {
    BdfFontPtr a = fontWith({makeGlyph(0x41, kArrow, 0, 0, 1, "A")});
    BdfFontPtr renamed = fontWith({makeGlyph(0x61, kArrow, 0, 0, 1, "a")});
    BdfFontPtr redrawn = fontWith({makeGlyph(0x61, {"#"}, 0, 0, 1, "A")});
    for (const BdfFont* b : {renamed.get(), redrawn.get()}) {
        const BdfFontDiff diff = bdfDiffFonts(*a, *b);
        ASSERT_EQ(diff.glyphs.size(), 2u);
        EXPECT_EQ(diff.glyphs[0].kind, BDF_GLYPH_REMOVED);
        EXPECT_EQ(diff.glyphs[1].kind, BDF_GLYPH_ADDED);
    }
}

TEST(FontDiff, UnencodedGlyphsPairByWideCodeOrRank) {
    BdfFontPtr a = fontWith({});
    BdfFontPtr b = fontWith({});
    auto unencoded = [](BdfFont* font, int32_t wide, const std::vector<std::string>& rows,
                        const std::string& name) {
        BdfGlyph g = makeGlyph(0, rows, 0, 0, 1, name);
        g.encoding = int32_t(font->unencoded.size());
        g.wide_code = wide;
        font->unencoded.push_back(g);
    };
    // The old font's order: U+10300, a glyph without a code, U+10301; the
    // new one lists them otherwise and changes the glyph without a code.
    unencoded(a.get(), 0x10300, {"#."}, "u10300");
    unencoded(a.get(), -1, {"#"}, "first");
    unencoded(a.get(), 0x10301, {".#"}, "u10301");
    unencoded(b.get(), 0x10301, {".#"}, "u10301");
    unencoded(b.get(), -1, {"##"}, "first");
    b->unencoded.back().dwidth = 1;
    unencoded(b.get(), 0x10300, {"#."}, "u10300");
    bdfAddFontPropertyAtom(a.get(), "CHARSET_REGISTRY", "iso10646");
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    ASSERT_EQ(diff.glyphs.size(), 1u);
    const BdfGlyphDiff& d = diff.glyphs[0];
    EXPECT_TRUE(d.old_place.unencoded);
    EXPECT_EQ(d.old_place.rank, 0);
    EXPECT_EQ(d.old_place.index, 1);
    EXPECT_EQ(d.changes, BDF_DIFF_PIXELS | BDF_DIFF_BOX);
    EXPECT_EQ(bdfGlyphDiffSummary(diff, d), "unencoded 0 first: pixels, box 1x1+0+0 -> 2x1+0+0");

    b->unencoded[0].bitmap[0] = 0x80;
    const BdfFontDiff wide = bdfDiffFonts(*a, *b);
    ASSERT_EQ(wide.glyphs.size(), 2u);
    // Codes first: the glyph past U+FFFF, in Unicode form.
    EXPECT_EQ(bdfGlyphDiffSummary(wide, wide.glyphs[0]), "U+10301 u10301: pixels");
    EXPECT_EQ(wide.glyphs[0].new_place.index, 0);
}

TEST(FontDiff, DepthsCompareByLevel) {
    // Full ink at 1 bit is full ink at 2 bits; a middle level is not.
    BdfFontPtr a = fontWith({makeGlyph(0x41, {"#.#"})});
    BdfFontPtr same = fontWith({makeGlyph(0x41, {"#.#"}, 0, 0, 2)}, 2);
    BdfFontPtr gray = fontWith({makeGlyph(0x41, {"#.1"}, 0, 0, 2)}, 2);
    const BdfFontDiff d1 = bdfDiffFonts(*a, *same);
    EXPECT_TRUE(d1.glyphs.empty());
    ASSERT_EQ(d1.metrics.size(), 1u);
    EXPECT_EQ(bdfValueDiffSummary(d1.metrics[0], false), "bits per pixel: 1 -> 2");
    const BdfFontDiff d2 = bdfDiffFonts(*a, *gray);
    ASSERT_EQ(d2.glyphs.size(), 1u);
    EXPECT_EQ(bdfGlyphDiffText(d2, d2.glyphs[0]),
              "0x0041 g65: pixels\n"
              "  #.# _ #.1 _ *\n");
}

TEST(FontDiff, PropertiesAndFontValues) {
    BdfFontPtr a = fontWith({});
    BdfFontPtr b = fontWith({});
    bdfAddFontPropertyAtom(a.get(), "COPYRIGHT", "old");
    bdfAddFontPropertyInteger(a.get(), "FONT_ASCENT", 8);
    bdfAddFontPropertyInteger(a.get(), "WEIGHT", 10);
    bdfAddFontPropertyAtom(b.get(), "COPYRIGHT", "new");
    bdfAddFontPropertyInteger(b.get(), "FONT_ASCENT", 9);
    bdfAddFontPropertyInteger(b.get(), "X_HEIGHT", 5);
    a->logical_ascent = 8;
    b->logical_ascent = 9;
    b->bbx.height = 11;
    b->name = "new-name";
    b->default_code = 0x20;
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    std::vector<std::string> props, metrics;
    for (const BdfValueDiff& p : diff.properties) props.push_back(bdfValueDiffSummary(p, true));
    for (const BdfValueDiff& m : diff.metrics) metrics.push_back(bdfValueDiffSummary(m, false));
    EXPECT_EQ(props, (std::vector<std::string>{
                         "property COPYRIGHT: \"old\" -> \"new\"",
                         "property FONT_ASCENT: 8 -> 9",
                         "property WEIGHT: removed (was 10)",
                         "property X_HEIGHT: added 5",
                     }));
    // The ascent is shown once, by its property.
    EXPECT_EQ(metrics, (std::vector<std::string>{
                           "font name: (none) -> new-name",
                           "bounding box: 8x10+0-2 -> 8x11+0-2",
                           "default character: (none) -> 32",
                       }));
    EXPECT_FALSE(diff.same());
}

TEST(FontDiffText, PicturesStandOnOneBaseline) {
    // The old glyph stands on the baseline, the new one hangs below it.
    BdfFontPtr a = fontWith({makeGlyph(0x41, {"#.", "##"}, 0, 0, 1, "A")});
    BdfFontPtr b = fontWith({makeGlyph(0x41, {"#.", "##"}, 0, -1, 1, "A")});
    for (BdfFont* font : {a.get(), b.get()})
        bdfAddFontPropertyAtom(font, "CHARSET_REGISTRY", "ISO10646");
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    ASSERT_EQ(diff.glyphs.size(), 1u);
    EXPECT_EQ(bdfFontDiffText(diff),
              "U+0041 A: pixels, box 2x2+0+0 -> 2x2+0-1\n"
              "  #.   ..   *\n"
              "  ## _ #. _ *\n"
              "  ..   ##   *\n"
              "\n"
              "glyphs: 1 changed, 0 added, 0 removed, 0 moved; properties: 0; font values: 0\n");
}

TEST(FontDiffText, AddedAndRemovedGlyphsStandOnTheirSide) {
    BdfFontPtr a = fontWith({makeGlyph(0x41, {"#"}, 0, 1, 1, "A")});
    BdfFontPtr b = fontWith({makeGlyph(0x42, {"##"}, 0, 0, 1, "B")});
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    ASSERT_EQ(diff.glyphs.size(), 2u);
    // The baseline row is shown below a glyph that stands above it.
    EXPECT_EQ(bdfGlyphDiffText(diff, diff.glyphs[0]),
              "0x0041 A: removed\n"
              "  #\n"
              "  . _\n");
    EXPECT_EQ(bdfGlyphDiffText(diff, diff.glyphs[1]),
              "0x0042 B: added\n"
              "       ## _\n");
}

TEST(FontDiffText, PicturesTooLargeAreNamedBySize) {
    // Boxes far apart: compared pixel by pixel without the space between
    // them, and no picture of it.
    BdfFontPtr a = fontWith({makeGlyph(0x41, {"#"}, -20000, 0, 1, "A")});
    BdfFontPtr b = fontWith({makeGlyph(0x41, {"#"}, 20000, 0, 1, "A")});
    a->glyphs[0].dwidth = b->glyphs[0].dwidth = 1;
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    ASSERT_EQ(diff.glyphs.size(), 1u);
    EXPECT_EQ(diff.glyphs[0].changes, BDF_DIFF_PIXELS | BDF_DIFF_BOX);
    EXPECT_EQ(bdfGlyphDiffText(diff, diff.glyphs[0]),
              "0x0041 A: pixels, box 1x1-20000+0 -> 1x1+20000+0\n"
              "  (pictures of 40001 by 1 pixels, too large to show)\n");
}

TEST(FontDiffText, GlyphWithoutPixels) {
    BdfFontPtr a = fontWith({});
    BdfGlyph space = makeGlyph(0x20, {}, 0, 0, 1, "space");
    space.dwidth = 4;
    BdfFontPtr b = fontWith({space});
    const BdfFontDiff diff = bdfDiffFonts(*a, *b);
    ASSERT_EQ(diff.glyphs.size(), 1u);
    EXPECT_EQ(bdfGlyphDiffText(diff, diff.glyphs[0]), "0x0020 space: added\n  (no pixels)\n");
}

TEST(GlyphPicture, CharactersOfEachDepth) {
    EXPECT_EQ(std::string({bdfPictureChar(0, 1), bdfPictureChar(1, 1)}), ".#");
    EXPECT_EQ(std::string({bdfPictureChar(0, 2), bdfPictureChar(1, 2), bdfPictureChar(2, 2),
                           bdfPictureChar(3, 2)}),
              ".12#");
    std::string four;
    for (int v = 0; v < 16; ++v) four += bdfPictureChar(v, 4);
    EXPECT_EQ(four, ".123456789abcde#");
}

TEST(GlyphPicture, PixelsOutsideTheBitmapAreBlank) {
    // A bitmap shorter than its box (as no reader makes, but memory may
    // hold) reads blank where it has no bytes.
    BdfGlyph g = makeGlyph(0x41, {"##", "##"});
    g.bitmap.resize(1);
    std::string rows;
    for (int32_t y = 1; y >= 0; --y) bdfAppendPictureRow(&rows, g, 1, y, -1, 3);
    EXPECT_EQ(rows, ".##.....");
}

}  // namespace
