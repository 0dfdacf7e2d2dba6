// The glyph grid model: building grids from glyphs and glyphs from grids,
// pixel editing, fitting, font box changes, the floating selection, depth
// conversion and the size limits.
#include "glyph/glyph_grid.h"

#include <gtest/gtest.h>

#include "glyph_grid_test_support.h"

using namespace gridtest;

namespace {

// Side and origin in many tests below follow from this box. It spans heights -2 to 7 around the
// base line, and its larger side, 10, gives a 10 x 10 grid.
const BdfBBX kBox8x10 = makeBox(8, 10, 0, -2);

// EXPECT_TRUE does not stop the test, so after a refused build the error text is logged and the
// caller still receives whatever take() yields. Tests that expect a refusal call bdfMakeGlyphGrid
// directly instead.
BdfGlyphGridPtr gridOf(const BdfFont& font, long code, bool unencoded = false) {
    BdfResult<BdfGlyphGridPtr> g = bdfMakeGlyphGrid(&font, code, unencoded);
    EXPECT_TRUE(g.ok()) << g.error();
    return g.take();
}

}  // namespace

// ---------------------------------------------------------------------------
// Building a grid

TEST(GlyphGridBuild, MissingGlyphGivesEmptyNamedGrid) {
    // Codes 64 and 66 exist on both sides of the missing 65, so a lookup that settles for a
    // neighbour would show up as ink or as a wrong name.
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(64, 1, 0, 0, {"##"}), makeGlyph(66, 1, 0, 0, {"##"})});
    struct Case {
        bool unencoded;
        const char* name;
    } cases[] = {{false, "char65"}, {true, "unencoded65"}};
    for (const Case& c : cases) {
        auto g = gridOf(*font, 65, c.unencoded);
        EXPECT_EQ(g->name, c.name);
        // An empty glyph is written as an all-zero box whose position is the origin. The pixel
        // tests expect the same state after the last pixel is cleared.
        EXPECT_EQ(g->glyph_bbx, BdfBBX{});
        EXPECT_EQ(g->glyph_x, g->base_x);
        EXPECT_EQ(g->glyph_y, g->base_y);
        // The grid is square, so the 8 x 10 font box gives a side of max(8, 10) = 10.
        EXPECT_EQ(g->grid_width, 10);
        EXPECT_EQ(g->modified, 0);
        EXPECT_TRUE(gridInk(*g).empty());
        expectGridInvariants(*g, c.name);
    }
}

TEST(GlyphGridBuild, NullFontAndBadDepth) {
    EXPECT_EQ(bdfMakeGlyphGrid(nullptr, 0, false).error(), "no font");
    // The font has no glyphs at all, so the refusal must come from the font's depth and not from
    // reading a glyph.
    auto font = makeFont(3, BDF_SPACING_PROPORTIONAL, kBox8x10);
    EXPECT_EQ(bdfMakeGlyphGrid(font.get(), 0, false).error(),
              "the font has 3 bits per pixel; glyphs of 1, 2 or 4 can be edited");
}

TEST(GlyphGridBuild, CopiesFontValuesAndProperties) {
    bdfInitLibrary();
    // The glyph's own advance is 7 and the font's common width is set to 9 below. The two differ
    // so that the dwidth check shows which one the grid took.
    auto font = makeFont(2, BDF_SPACING_MONOWIDTH, kBox8x10,
                         {makeGlyph(65, 2, 1, 0, {"3", "3"}, 7)});
    font->point_size = 14;
    // The two resolutions differ so that a swap of x and y would be noticed.
    font->resolution_x = 96;
    font->resolution_y = 72;
    font->monowidth = 9;
    BdfProperty cap;
    cap.name = "CAP_HEIGHT";
    cap.format = BDF_PROPERTY_INTEGER;
    cap.value.int32 = 7;
    font->props.push_back(cap);
    // The index entry has to give the position of the property in props. Position 0 fits because
    // this is the first property pushed.
    font->property_index["CAP_HEIGHT"] = 0;
    font->glyphs[0].name = "A";
    font->glyphs[0].unicode = {0x41, 0x00, 0xff};
    auto g = gridOf(*font, 65);
    EXPECT_EQ(g->name, "A");
    EXPECT_EQ(g->bpp, 2);
    EXPECT_EQ(g->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(g->point_size, 14);
    EXPECT_EQ(g->resolution_x, 96u);
    EXPECT_EQ(g->resolution_y, 72u);
    EXPECT_EQ(g->cap_height, 7);
    // The font has no property for this height, so the value falls back to 0 instead of failing
    // the build.
    EXPECT_EQ(g->x_height, 0);
    EXPECT_EQ(g->dwidth, 9) << "a monowidth glyph takes the font's width";
    EXPECT_EQ(g->unicode, (std::vector<uint8_t>{0x41, 0x00, 0xff}));
    EXPECT_EQ(g->font_bbx, kBox8x10);
}

// A monowidth font that keeps several widths (read so, like Unifont) edits
// each glyph at its own advance; a glyph not yet in the font starts at the
// common one.
TEST(GlyphGridBuild, FontOfSeveralWidthsKeepsTheGlyphsAdvance) {
    auto font = makeFont(
        1, BDF_SPACING_CHARCELL, makeBox(16, 4, 0, -1),
        {makeGlyph(65, 1, 0, -1, {"#.......", "#.......", "#.......", "#......."}, 8),
         makeGlyph(66, 1, 0, -1, {"###############."}, 16)});
    // With the flag set, glyph 65 opens at its own 8 and glyph 66 at 16, while the missing 67 gets
    // the common 16. With the flag cleared further down, glyph 65 is forced to 16 as well.
    font->several_widths = true;
    auto narrow = gridOf(*font, 65);
    EXPECT_EQ(narrow->dwidth, 8);
    // The narrow advance has to survive the way back too, or opening and storing a glyph would
    // widen it to the full cell.
    auto back = bdfGetGridGlyph(narrow.get()).take();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dwidth, 8);
    EXPECT_EQ(gridOf(*font, 66)->dwidth, 16);
    EXPECT_EQ(gridOf(*font, 67)->dwidth, 16);
    font->several_widths = false;
    EXPECT_EQ(gridOf(*font, 65)->dwidth, 16);
}

TEST(GlyphGridBuild, LargeGlyphsEnlargeTheSquareGrid) {
    // Box larger than the font box: the side becomes the glyph's larger side.
    auto wide = makeFont(1, BDF_SPACING_PROPORTIONAL, makeBox(6, 6, 0, -1),
                         {makeGlyph(1, 1, -1, -4, std::vector<std::string>(12, "#........."))});
    // The glyph is 10 wide and 12 high in a 6 x 6 font box, so the side is 12.
    auto g = gridOf(*wide, 1);
    EXPECT_EQ(g->grid_width, 12);
    expectGridInvariants(*g, "box larger than font box");

    // A descent below the grid grows it further; the base line stays.
    auto deep = makeFont(1, BDF_SPACING_PROPORTIONAL, makeBox(8, 8, 0, -2),
                         {makeGlyph(1, 1, 0, -5, std::vector<std::string>(6, "##"))});
    // The 8 x 8 box with offset -2 puts the base line at 8 - 2 = 6. The glyph reaches 5 rows below
    // it, so 6 + 5 = 11 rows are needed and the square side becomes 11. Centring the 8 wide box in
    // 11 columns gives an origin of (11 - 8) / 2 = 1.
    g = gridOf(*deep, 1);
    EXPECT_EQ(g->grid_width, 11);
    EXPECT_EQ(g->grid_height, 11);
    EXPECT_EQ(g->base_y, 6);
    EXPECT_EQ(g->base_x, 1);
    // Ink is compared relative to the origin, so the check holds although the pixels sit at other
    // grid coordinates than in the glyph's bitmap.
    EXPECT_EQ(glyphInk(deep->glyphs[0], 1), gridInk(*g));
    expectGridInvariants(*g, "descent below the grid");
}

// Columns left of the origin need room in the grid, so a font offset of -3 moves the origin 3
// columns to the right of where offset 0 puts it.
TEST(GlyphGridBuild, NegativeFontOffsetMovesTheOrigin) {
    for (int offset : {-1, -2, -3}) {
        auto centred = makeFont(1, BDF_SPACING_PROPORTIONAL, makeBox(8, 10, 0, -2));
        auto shifted = makeFont(1, BDF_SPACING_PROPORTIONAL, makeBox(8, 10, offset, -2));
        auto a = gridOf(*centred, 0), b = gridOf(*shifted, 0);
        EXPECT_EQ(b->base_x, a->base_x - offset) << offset;
    }
}

// Opening a blank 4 x 2 glyph drops its box but must not count as an edit, and its advance of 5
// stays. Clearing pixels by hand behaves differently: there the advance of a proportional glyph
// goes to 0.
TEST(GlyphGridBuild, BoxWithoutInkBecomesEmptyAndUnmodified) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(32, 1, 0, 0, {"....", "...."}, 5)});
    auto g = gridOf(*font, 32);
    EXPECT_EQ(g->glyph_bbx, BdfBBX{});
    EXPECT_EQ(g->glyph_x, g->base_x);
    EXPECT_EQ(g->modified, 0);
    EXPECT_EQ(g->dwidth, 5);
}

TEST(GlyphGridBuild, OpeningKeepsTheAdvanceOfPaddedGlyphs) {
    // Blank columns around the ink are fitted away, but the device width
    // (the advance) is the glyph's own.
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(65, 1, 0, 0, {".#..", ".#..", "...."}, 9)});
    auto g = gridOf(*font, 65);
    EXPECT_EQ(g->dwidth, 9);
    // The 4 x 3 box holds ink only in column 1 of its two upper rows, which lie at heights 2 and
    // 1. The fitted box is therefore 1 x 2 at offset (1, 1).
    EXPECT_EQ(g->glyph_bbx, makeBox(1, 2, 1, 1));
    EXPECT_EQ(g->modified, 0);
    auto back = bdfGetGridGlyph(g.get()).take();
    EXPECT_EQ(back->dwidth, 9);
    // The box has changed, so the bitmaps differ. What has to agree is the ink at its place
    // relative to the origin.
    EXPECT_EQ(glyphInk(*back, 1), glyphInk(font->glyphs[0], 1));
}

TEST(GlyphGridBuild, GlyphOutsideTheFontBoxStaysInsideTheGrid) {
    // Fonts read without metric correction may have glyphs far outside the
    // font box; the grid grows instead of writing outside its bitmap.
    struct Case {
        const char* what;
        int x_offset, y_offset;
    } cases[] = {
        {"high above", 0, 9},
        {"far below", 0, -14},
        {"far left", -12, 0},
        {"far right", 11, 0},
        {"right of a positive offset", 6, 0},
    };
    for (const Case& c : cases) {
        // An x offset of 6 marks the last case, the one that gets a font box with offset 2. That
        // box covers columns 2 to 9 and the glyph columns 6 to 9, so a side of 8 counted from the
        // origin would be two columns short. A new case with offset 6 would get this box as well.
        BdfBBX fbox = makeBox(8, 8, c.x_offset == 6 ? 2 : 0, -2);
        auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, fbox,
                             {makeGlyph(7, 1, c.x_offset, c.y_offset, {"#..#", ".##.", "#..#"})});
        auto g = gridOf(*font, 7);
        expectGridInvariants(*g, c.what);
        EXPECT_EQ(gridInk(*g), glyphInk(font->glyphs[0], 1)) << c.what;
        auto back = bdfGetGridGlyph(g.get()).take();
        // Box and bitmap can be compared exactly because the sample has ink on all four edges, so
        // fitting takes nothing away from it.
        EXPECT_EQ(back->bbx, font->glyphs[0].bbx) << c.what;
        EXPECT_EQ(back->bitmap, font->glyphs[0].bitmap) << c.what;
    }
}

TEST(GlyphGridBuild, ShortGlyphBitmapIsReadSafely) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(1, 1, 0, 0, {"#.", ".#", "##", "#."})});
    // A row of two pixels takes one byte, so the rows at heights 3 and 2 remain. The missing rows
    // count as blank, which leaves a 2 x 2 box at height 2.
    font->glyphs[0].bitmap.resize(2);  // two of four rows
    auto g = gridOf(*font, 1);
    EXPECT_EQ(g->glyph_bbx, makeBox(2, 2, 0, 2));
}

// ---------------------------------------------------------------------------
// Taking the glyph back

TEST(GlyphGridWriteBack, RoundTripsMetricsAndBitmapAtEveryDepth) {
    // Each digit in a row is a pixel value in hexadecimal. Every sample has ink on all four edges
    // of its box; a blank edge would be fitted away and the byte comparison below would fail. Some
    // rows need more than one byte, such as 13 pixels of 2 bits, which take 4.
    struct Case {
        uint16_t bpp;
        int x_offset, y_offset;
        std::vector<std::string> rows;
    } cases[] = {
        {1, 0, 0, {"#"}},
        {1, 1, -2, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
        {1, -2, 3, {"#######.#", "........#"}},
        {2, 0, -1, {"123", "3.1", "2.2"}},
        {2, 3, 0, {"3333333333333", "1...........2"}},
        {4, -1, -3, {"f.1", "9a7", "2.e", "..c"}},
        {4, 0, 0, {"123456789abcdef"}},
    };
    for (const Case& c : cases) {
        for (int32_t spacing : {BDF_SPACING_PROPORTIONAL, BDF_SPACING_MONOWIDTH}) {
            BdfGlyph glyph = makeGlyph(200, c.bpp, c.x_offset, c.y_offset, c.rows, 11);
            glyph.name = "sample";
            glyph.unicode = {0x12, 0x34};
            auto font = makeFont(c.bpp, spacing, kBox8x10, {glyph});
            // The common width equals the glyph's own advance, so the same expected dwidth of 11
            // serves both spacings.
            font->monowidth = 11;
            auto g = gridOf(*font, 200);
            expectGridInvariants(*g, "built");
            auto back = bdfGetGridGlyph(g.get()).take();
            ASSERT_TRUE(back);
            SCOPED_TRACE(testing::Message() << "bpp " << c.bpp << " row0 " << c.rows[0]);
            EXPECT_EQ(back->name, "sample");
            EXPECT_EQ(back->encoding, 200);
            EXPECT_EQ(back->dwidth, 11);
            EXPECT_EQ(back->bbx, glyph.bbx);
            EXPECT_EQ(back->bitmap, glyph.bitmap);
            EXPECT_EQ(back->unicode, glyph.unicode);
            // For an advance of 11 this is 11 x 72000 / (12 x 75) = 880.
            EXPECT_EQ(back->swidth, bdfComputeSwidth(11, 12, 75));
        }
    }
}

TEST(GlyphGridWriteBack, Swidth) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {makeGlyph(1, 1, 0, 0, {"#"}, 8)});
    auto g = gridOf(*font, 1);
    // The scalable width is in thousandths of the point size: 8 x 72000 / (12 x 75) = 640. An
    // advance of 9 gives 720 in the same way.
    EXPECT_EQ(bdfGetGridGlyph(g.get()).take()->swidth, 640);

    // A glyph's own SWIDTH stays while its advance does, whatever else was
    // edited; a new advance gets the font's width for it.
    font->glyphs[0].swidth = 600;
    g = gridOf(*font, 1);
    // The new pixel lies straight above the existing one. The box grows in height only and the
    // advance stays 8, which the assertion below makes sure of before the kept width is checked.
    bdfGridSetPixel(g.get(), g->base_x, g->base_y - 3, 1);
    ASSERT_EQ(g->dwidth, 8);
    EXPECT_EQ(bdfGetGridGlyph(g.get()).take()->swidth, 600);
    g->dwidth = 9;
    EXPECT_EQ(bdfGetGridGlyph(g.get()).take()->swidth, 720);
}

TEST(GlyphGridWriteBack, CodesTheGlyphKeeps) {
    BdfGlyph glyph = makeGlyph(1, 1, 0, 0, {"#"}, 8);
    glyph.alternate_code = 65;
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {});
    font->unencoded = {glyph};
    // The glyph was made with code 1. Its copy gets 0 so that its number agrees both with its
    // position in the list and with the code asked for below.
    font->unencoded[0].encoding = 0;
    BdfGlyphGridPtr g = bdfMakeGlyphGrid(font.get(), 0, true).take();
    ASSERT_TRUE(g);
    auto back = bdfGetGridGlyph(g.get()).take();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->alternate_code, 65);
    // This code was not set on the glyph, so it must come back as -1, meaning none, and not as 0,
    // which is a valid code.
    EXPECT_EQ(back->wide_code, -1);
}

// The crop to the cell happens only when the glyph is taken back. The grid itself keeps the ink in
// columns -2 to 8, as the assertion on x_offset shows, and the returned glyph holds columns 0 to
// 7, a single row of 0xff.
TEST(GlyphGridWriteBack, CharacterCellDropsColumnsOutsideTheCell) {
    auto font = makeFont(1, BDF_SPACING_CHARCELL, makeBox(8, 16, 0, -4));
    auto g = gridOf(*font, 65);
    // Ink from two columns left of the origin to the cell's right edge and one past it.
    for (int x = g->base_x - 2; x <= g->base_x + 8; x++)
        bdfGridSetPixel(g.get(), x, g->base_y - 1, 1);
    ASSERT_EQ(g->glyph_bbx.x_offset, -2);
    auto back = bdfGetGridGlyph(g.get()).take();
    EXPECT_EQ(back->bbx.x_offset, 0);
    EXPECT_EQ(back->bbx.width, 8);
    EXPECT_EQ(back->bitmap, (std::vector<uint8_t>{0xff}));
}

TEST(GlyphGridWriteBack, ImageOverlaysTheSelection) {
    auto font = makeFont(2, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(1, 2, 0, 0, {"1.", ".."})});
    auto g = gridOf(*font, 1);
    int gx = g->glyph_x, gy = g->glyph_y;
    BdfBitmap piece;
    piece.bpp = 2;
    piece.width = piece.height = 1;
    piece.x = static_cast<int16_t>(gx);
    piece.y = static_cast<int16_t>(gy);
    // The leftmost pixel sits in the highest bits, so at 2 bits per pixel 0x80 is binary 10
    // followed by zeros.
    piece.bitmap = {0x80};  // value 2
    bdfGridPasteSelection(g.get(), piece);
    BdfBitmap image;
    bdfGetGridImage(g.get(), &image);
    EXPECT_EQ(image.width, g->grid_width);
    EXPECT_EQ(image.bpp, 2);
    // The grid's buffer is twice as long as one picture of the grid, and the image handed out
    // holds just one. Code that takes the size of the buffer for the size of the picture would
    // read too far.
    EXPECT_EQ(image.bitmap.size(), g->bitmap.size() / 2);
    // The grid pixel is 1 and the floating pixel 2, so the combined value is 1 | 2 = 3. Different
    // bits were chosen so that overwriting would give 2 and be noticed.
    EXPECT_EQ(bdfGetPixel(image.bitmap.data(), bdfGridRowBytes(g.get()), 2, gx, gy), 3)
        << "selection pixels are OR-ed over the image";
    EXPECT_EQ(gridPixel(*g, gx, gy), 1) << "the grid itself is unchanged";
}

// ---------------------------------------------------------------------------
// Pixels

TEST(GlyphGridPixels, SetLeftOfProportionalBoxGrowsLeftwards) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {makeGlyph(1, 1, 1, 0, {"#"})});
    auto g = gridOf(*font, 1);
    // The only pixel is in column 1, so two columns to the left is column -1. The box then runs
    // from -1 to 1, with width 3 and an advance of 3 - 1 = 2.
    int x = g->glyph_x - 2, y = g->glyph_y;
    EXPECT_TRUE(bdfGridSetPixel(g.get(), x, y, 1));
    EXPECT_EQ(g->glyph_bbx.width, 3);
    EXPECT_EQ(g->glyph_bbx.x_offset, -1);
    EXPECT_EQ(g->dwidth, g->glyph_bbx.width + g->glyph_bbx.x_offset);
    EXPECT_EQ(g->modified, 1);
    // The return value tells whether anything changed, so a repeated set must report false.
    EXPECT_FALSE(bdfGridSetPixel(g.get(), x, y, 1)) << "the same value twice";
    expectGridInvariants(*g, "after set");
}

TEST(GlyphGridPixels, BoxFollowsEverySideAndTheFirstPixel) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10);
    auto g = gridOf(*font, 1);
    // A pixel k rows above the base line lies in grid row base_y - 1 - k. The first pixel in row
    // by - 4 is therefore at height 3, and row by + 1 in the last step is at height -2.
    int bx = g->base_x, by = g->base_y;
    // The first pixel of an empty glyph is its whole box.
    ASSERT_TRUE(bdfGridSetPixel(g.get(), bx + 3, by - 4, 1));
    EXPECT_EQ(g->glyph_bbx, makeBox(1, 1, 3, 3));
    // While a proportional glyph is edited, the advance follows the right edge of its box: width 1
    // plus offset 3 is 4.
    EXPECT_EQ(g->dwidth, 4);
    struct Step {
        int dx, dy;
        BdfBBX box;
    } steps[] = {
        {5, -4, makeBox(3, 1, 3, 3)},  // right
        {1, -4, makeBox(5, 1, 1, 3)},  // left
        {1, -6, makeBox(5, 3, 1, 3)},  // up
        {1, 1, makeBox(5, 8, 1, -2)},  // below the base line
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(bdfGridSetPixel(g.get(), bx + s.dx, by + s.dy, 1));
        EXPECT_EQ(g->glyph_bbx, s.box) << s.dx << "," << s.dy;
        EXPECT_EQ(g->dwidth, g->glyph_bbx.width + g->glyph_bbx.x_offset);
        expectGridInvariants(*g, "step");
    }
}

TEST(GlyphGridPixels, ClearShrinksTheBoxAndTheLastPixelEmptiesIt) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(1, 1, 0, 0, {"#..", "...", "..#"}, 6)});
    auto g = gridOf(*font, 1);
    int gx = g->glyph_x, gy = g->glyph_y;
    // Clearing a pixel without ink changes nothing and must report false.
    EXPECT_FALSE(bdfGridClearPixel(g.get(), gx + 1, gy + 1)) << "already clear";
    EXPECT_TRUE(bdfGridClearPixel(g.get(), gx, gy));
    EXPECT_EQ(g->glyph_bbx, makeBox(1, 1, 2, 0));
    // The advance is set to the right edge of the remaining box, 1 + 2 = 3, whatever it was
    // before. Fitting works differently: it subtracts the lost width from the old advance.
    EXPECT_EQ(g->dwidth, 3);
    expectGridInvariants(*g, "one left");
    EXPECT_TRUE(bdfGridClearPixel(g.get(), gx + 2, gy + 2));
    EXPECT_EQ(g->glyph_bbx, BdfBBX{});
    EXPECT_EQ(g->glyph_x, g->base_x);
    EXPECT_EQ(g->glyph_y, g->base_y);
    EXPECT_EQ(g->dwidth, 0);
    expectGridInvariants(*g, "empty");
}

// With a common width the advance belongs to the font, so it stays 8 even when the last pixel goes
// and the box is empty.
TEST(GlyphGridPixels, ClearKeepsMonowidthAdvance) {
    auto font = makeFont(1, BDF_SPACING_MONOWIDTH, kBox8x10, {makeGlyph(1, 1, 0, 0, {"#"})});
    auto g = gridOf(*font, 1);
    EXPECT_TRUE(bdfGridClearPixel(g.get(), g->glyph_x, g->glyph_y));
    EXPECT_EQ(g->dwidth, 8);
}

TEST(GlyphGridPixels, InvertColorAndRange) {
    auto font = makeFont(4, BDF_SPACING_PROPORTIONAL, kBox8x10);
    auto g = gridOf(*font, 1);
    int x = g->base_x, y = g->base_y - 1;
    // 0x1a & 0x0f is 10, the value read back below.
    EXPECT_TRUE(bdfGridSetPixel(g.get(), x, y, 0x1a));  // masked to 4 bits
    EXPECT_TRUE(bdfGridSetPixel(g.get(), x + 1, y, 5));
    EXPECT_EQ(bdfGridPixelColor(g.get(), x, y), 10);
    EXPECT_EQ(bdfGridPixelColor(g.get(), x + 1, y), 5);
    // Inverting is not an exclusive or with the colour: a pixel with any ink goes to 0, and a
    // blank one takes the given colour. Here 10 becomes 0, and the second call makes it 7.
    EXPECT_TRUE(bdfGridInvertPixel(g.get(), x, y, 7));
    EXPECT_EQ(bdfGridPixelColor(g.get(), x, y), 0);
    EXPECT_TRUE(bdfGridInvertPixel(g.get(), x, y, 7));
    EXPECT_EQ(bdfGridPixelColor(g.get(), x, y), 7);
    // These four points lie one step beyond the left, top, right and bottom edges. Coordinates
    // equal to the width or height are already outside.
    for (auto [px, py] : {std::pair{-1, 0}, {0, -1}, {g->grid_width, 0}, {0, g->grid_height}}) {
        EXPECT_FALSE(bdfGridSetPixel(g.get(), px, py, 1));
        EXPECT_FALSE(bdfGridClearPixel(g.get(), px, py));
        EXPECT_FALSE(bdfGridInvertPixel(g.get(), px, py, 1));
    }
    auto mono = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10);
    auto m = gridOf(*mono, 1);
    bdfGridSetPixel(m.get(), 2, 2, 1);
    // At 1 bit per pixel there is no colour to report, so the answer is -1 even though the pixel
    // was just set. Callers must not use it as a test for ink.
    EXPECT_EQ(bdfGridPixelColor(m.get(), 2, 2), -1);
    EXPECT_FALSE(bdfGridSetPixel(nullptr, 0, 0, 1));
}

// ---------------------------------------------------------------------------
// Fitting and the font box

TEST(GlyphGridFit, FitsTheBoxAndTracksProportionalWidth) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(1, 1, 0, 0, {"####", "####"}, 6)});
    auto g = gridOf(*font, 1);
    EXPECT_FALSE(bdfGridFitGlyphBBX(g.get(), true)) << "already fitted";
    // Take the outer columns away behind the model's back, then fit.
    for (int y : {int(g->glyph_y), g->glyph_y + 1})
        for (int x : {int(g->glyph_x), g->glyph_x + 3})
            bdfSetPixel(g->bitmap.data(), bdfGridRowBytes(g.get()), 1, x, y, 0);
    EXPECT_TRUE(bdfGridFitGlyphBBX(g.get(), false));
    EXPECT_EQ(g->modified, 0) << "mark false leaves modified alone";
    EXPECT_EQ(g->glyph_bbx, makeBox(2, 2, 1, 0));
    // The old advance of 6 loses the 2 columns that were fitted away. The right edge of the box
    // would be 2 + 1 = 3, so this also shows that the space after the glyph is kept.
    EXPECT_EQ(g->dwidth, 4) << "the width shrank by 2";
    expectGridInvariants(*g, "fitted");
    // The first fit has moved glyph_x to the new left column, so this clears the left one of the
    // two that remain. One inked column is left, and the second fit has a change to report and to
    // mark.
    for (int y : {int(g->glyph_y), g->glyph_y + 1})
        bdfSetPixel(g->bitmap.data(), bdfGridRowBytes(g.get()), 1, g->glyph_x, y, 0);
    EXPECT_TRUE(bdfGridFitGlyphBBX(g.get(), true));
    EXPECT_EQ(g->modified, 1);
}

TEST(GlyphGridFontMetrics, GrowShrinkAndKeepTheInk) {
    auto font = makeFont(1, BDF_SPACING_MONOWIDTH, kBox8x10,
                         {makeGlyph(1, 1, 1, -2, {"#..#", ".##.", "....", "#..#"})});
    // The ink covers heights -2 to 1. The last box covers only heights 6 and 7, wholly above it,
    // and the grid is expected to grow although that box is smaller than the old one.
    struct Case {
        const char* what;
        BdfBBX box;
        bool grows;
    } cases[] = {
        {"wider and taller", makeBox(20, 24, -3, -5), true},
        {"same size, other base line", makeBox(8, 10, 0, -4), false},
        {"smaller", makeBox(4, 4, 0, -1), false},
        {"small box above the glyph", makeBox(2, 2, 0, 6), true},
    };
    for (const Case& c : cases) {
        // Each case starts from a newly built grid, so growth and the modified flag of one case
        // cannot leak into the next.
        auto g = gridOf(*font, 1);
        Ink before = gridInk(*g);
        BdfMetrics m;
        m.bbx = c.box;
        BdfResult<bool> grew = bdfGridSetFontMetrics(g.get(), &m);
        ASSERT_TRUE(grew.ok()) << grew.error();
        EXPECT_EQ(grew.value(), c.grows) << c.what;
        EXPECT_EQ(g->font_bbx, c.box);
        EXPECT_EQ(gridInk(*g), before) << c.what << ": ink keeps its place at the origin";
        EXPECT_EQ(g->modified, 1);
        if (c.grows && std::string(c.what) == "wider and taller") {
            // The side is max(20, 24) = 24, while the advance takes the box's width alone.
            EXPECT_EQ(g->grid_width, 24);
            EXPECT_EQ(g->dwidth, 20) << "a monowidth grid takes the new width";
        }
        expectGridInvariants(*g, c.what);
    }
}

TEST(GlyphGridFontMetrics, RefusesGridsBeyondTheLimit) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {makeGlyph(1, 1, 0, 0, {"#"})});
    auto g = gridOf(*font, 1);
    // The copy is needed to show that the refusal comes before any change: bitmap, font box and
    // modified flag must all be as they were.
    std::vector<uint8_t> bitmap = g->bitmap;
    BdfMetrics m;
    m.bbx = makeBox(BDF_GRID_MAX_SIDE + 1, 10, 0, 0);
    EXPECT_EQ(bdfGridSetFontMetrics(g.get(), &m).error(),
              "the glyph needs an edit grid larger than 4096 x 4096 pixels");
    EXPECT_EQ(g->bitmap, bitmap);
    EXPECT_EQ(g->font_bbx, kBox8x10);
    EXPECT_EQ(g->modified, 0);
}

// ---------------------------------------------------------------------------
// Size limits of the grid and of the glyph taken back

TEST(GlyphGridLimits, GridsBeyondTheOld16BitSizesWork) {
    // 511, 360 and 255 pixels were the largest sides with a 16-bit bitmap
    // size; each glyph here is a valid BdfGlyph (at most 65535 bytes).
    struct Case {
        uint16_t bpp;
        int width, height;
    } cases[] = {{1, 600, 100}, {1, 700, 700}, {2, 400, 200}, {4, 300, 300}, {4, 20, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp " << c.width << "x" << c.height);
        std::vector<std::string> rows(c.height, std::string(c.width, '.'));
        // Ink in two opposite corners keeps the box at its full size, so the glyph that comes back
        // can be compared byte for byte.
        rows[0][0] = rows[c.height - 1][c.width - 1] = '#';
        rows[c.height / 2][c.width / 2] = '1';
        BdfGlyph glyph = makeGlyph(5, c.bpp, 0, -1, rows);
        // The largest case here is 700 x 700 at 1 bit: 88 bytes a row times 700 rows is 61600
        // bytes, just under the limit. A larger sample would fail here rather than in the code
        // under test.
        ASSERT_LE(glyph.bitmap.size(), BDF_MAX_BITMAP_SIZE);
        auto font = makeFont(c.bpp, BDF_SPACING_PROPORTIONAL, makeBox(c.width, c.height, 0, -1),
                             {glyph});
        auto g = gridOf(*font, 5);
        EXPECT_EQ(g->grid_width, std::max(c.width, c.height));
        auto back = bdfGetGridGlyph(g.get()).take();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bbx, glyph.bbx);
        EXPECT_EQ(back->bitmap, glyph.bitmap);
    }
}

TEST(GlyphGridLimits, FontBoxBeyondTheLimitIsRefused) {
    // The limit is inclusive: a side of 4096 is built and one of 4097 is refused.
    auto at_limit = makeFont(4, BDF_SPACING_PROPORTIONAL, makeBox(BDF_GRID_MAX_SIDE, 8, 0, 0));
    auto g = gridOf(*at_limit, 0);
    EXPECT_EQ(g->grid_width, BDF_GRID_MAX_SIDE);
    expectGridInvariants(*g, "at the limit");
    // The last box uses the extreme values of 16-bit sizes and offsets, so edges and sides have to
    // be added up in a wider type; in 16 bits the sums would wrap and could pass the check.
    for (BdfBBX box : {makeBox(BDF_GRID_MAX_SIDE + 1, 8, 0, 0), makeBox(8, 60000, 0, 0),
                       makeBox(65535, 65535, -32768, -32768)}) {
        auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, box);
        EXPECT_EQ(bdfMakeGlyphGrid(font.get(), 0, false).error(),
                  "the glyph needs an edit grid larger than 4096 x 4096 pixels");
    }
    // A glyph far outside a small font box would need a grid beyond the limit.
    auto far = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {makeGlyph(1, 1, 30000, 0, {"#"})});
    EXPECT_EQ(bdfMakeGlyphGrid(far.get(), 1, false).error(),
              "the glyph needs an edit grid larger than 4096 x 4096 pixels");
}

// The grid may hold more ink than a glyph can store, because the two have different limits. The
// refusal comes when the glyph is taken back, and the grid stays usable, so the user can remove
// ink and try again.
TEST(GlyphGridLimits, GlyphLargerThanABdfGlyphIsRefusedNotCropped) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, makeBox(1000, 1000, 0, 0));
    auto g = gridOf(*font, 1);
    ASSERT_TRUE(bdfGridSetPixel(g.get(), 0, 0, 1));
    ASSERT_TRUE(bdfGridSetPixel(g.get(), 999, 999, 1));
    // 125 bytes a row for 1000 rows: past what a glyph's bitmap may hold.
    EXPECT_EQ(bdfGetGridGlyph(g.get()).error(),
              "the glyph bitmap would be larger than 65535 bytes");
    // Taking ink away makes it fit again: 125 x 524 = 65500 bytes.
    ASSERT_TRUE(bdfGridClearPixel(g.get(), 999, 999));
    ASSERT_TRUE(bdfGridSetPixel(g.get(), 999, 523, 1));
    BdfGlyphPtr back = bdfGetGridGlyph(g.get()).take();
    ASSERT_TRUE(back);
    // Ink in rows 0 to 523 makes 524 rows of 125 bytes. One more row would make 65625 bytes and
    // pass the limit of 65535.
    EXPECT_EQ(back->bitmap.size(), 65500u);
    EXPECT_EQ(back->bitmap_size(), 65500);
}

// ---------------------------------------------------------------------------
// The floating selection

TEST(GlyphGridSelection, SetCopiesAndClipsTheRectangle) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(1, 1, 0, 0, {"##", "#."})});
    auto g = gridOf(*font, 1);
    int gx = g->glyph_x, gy = g->glyph_y;
    // The first four numbers are the rectangle asked for, the last four the one expected. A start
    // outside the grid moves to 0 with the size unchanged, while a size that runs over the right
    // or bottom edge is cut: from 8 in a grid of 10, 50 becomes 2.
    struct Case {
        int x, y, w, h;
        int ex, ey, ew, eh;
    } cases[] = {
        {gx, gy, 2, 2, gx, gy, 2, 2},
        {-5, gy, 3, 1, 0, gy, 3, 1},                                  // x outside becomes 0
        {gx, 99, 1, 1, gx, 0, 1, 1},                                  // y outside becomes 0
        {8, 8, 50, 50, 8, 8, g->grid_width - 8, g->grid_height - 8},  // cut at the edges
    };
    for (const Case& c : cases) {
        bdfGridSetSelection(g.get(), c.x, c.y, c.w, c.h);
        int16_t x, y, w, h;
        ASSERT_TRUE(bdfGridGetSelection(g.get(), &x, &y, &w, &h));
        EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(c.ex, c.ey, c.ew, c.eh));
        expectGridInvariants(*g, "selection");
    }
    bdfGridSetSelection(g.get(), gx, gy, 2, 2);
    EXPECT_EQ(selectionPixel(*g, 0, 0), 1);
    EXPECT_EQ(selectionPixel(*g, 1, 1), 0);
    EXPECT_EQ(gridPixel(*g, gx, gy), 1) << "the grid keeps its pixels";
    EXPECT_TRUE(bdfGridInSelection(g.get(), gx + 1, gy + 1));
    // The right edge is exclusive: a selection 2 wide from gx holds the columns gx and gx + 1.
    EXPECT_FALSE(bdfGridInSelection(g.get(), gx + 2, gy));
    // A rectangle without width removes the selection that was there. The query below also shows
    // that null may be passed for values the caller does not want.
    bdfGridSetSelection(g.get(), gx, gy, 0, 5);
    EXPECT_FALSE(bdfGridGetSelection(g.get(), nullptr, nullptr, nullptr, nullptr));
}

TEST(GlyphGridSelection, EraseMergeCutAndInk) {
    auto font = makeFont(2, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(1, 2, 0, 0, {"1..2", "....", "3..."})});
    auto g = gridOf(*font, 1);
    int gx = g->glyph_x, gy = g->glyph_y;
    // The rectangle starts one column past the left ink, so the 1 and the 3 stay outside and must
    // survive the erase.
    bdfGridSetSelection(g.get(), gx + 1, gy, 4, 3);  // holds only the 2
    int16_t x, y, w, h;
    ASSERT_TRUE(bdfGridSelectionInk(g.get(), &x, &y, &w, &h));
    EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(gx + 3, gy, 1, 1));
    // Erasing clears the grid below the selection but keeps the floating copy, which is why the
    // merge that follows can put the 2 back and widen the box from 1 to 4 again.
    bdfGridEraseSelection(g.get());
    EXPECT_EQ(gridPixel(*g, gx + 3, gy), 0);
    EXPECT_EQ(g->glyph_bbx.width, 1) << "box fitted after erase";
    EXPECT_EQ(g->modified, 1);
    expectGridInvariants(*g, "erased");
    bdfGridMergeSelection(g.get());
    EXPECT_EQ(gridPixel(*g, gx + 3, gy), 2);
    EXPECT_EQ(g->glyph_bbx.width, 4);
    expectGridInvariants(*g, "merged");
    // Cutting removes both the ink in the grid and the floating copy, so afterwards there is
    // nothing left to merge.
    bdfGridCutSelection(g.get());
    EXPECT_FALSE(bdfGridGetSelection(g.get(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(gridPixel(*g, gx + 3, gy), 0);
    EXPECT_FALSE(bdfGridSelectionInk(g.get(), &x, &y, &w, &h));
    // Without a selection the call returns false and still writes a width of 0, so the old values
    // do not remain in the caller's variables.
    EXPECT_EQ(w, 0);

    // Erasing an interior selection changes no box but is a change.
    auto solid = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10,
                          {makeGlyph(1, 1, 0, 0, {"###", "###", "###"})});
    g = gridOf(*solid, 1);
    bdfGridSetSelection(g.get(), g->glyph_x + 1, g->glyph_y + 1, 1, 1);
    // The change has to be marked by the erase itself. The outer ring of ink keeps the 3 x 3 box,
    // so a flag that depended on the box changing would stay 0.
    bdfGridEraseSelection(g.get());
    EXPECT_EQ(g->modified, 1);
    EXPECT_EQ(gridPixel(*g, g->glyph_x + 1, g->glyph_y + 1), 0);
}

TEST(GlyphGridSelection, PasteConvertsDepthAndStaysInside) {
    struct Case {
        uint16_t from, to;
        std::vector<int> values, expected;
    } cases[] = {
        {1, 4, {1, 0, 1}, {15, 0, 15}},
        {1, 2, {1, 1, 0}, {3, 3, 0}},
        {4, 2, {1, 2, 3, 4, 15}, {0, 0, 0, 1, 3}},
        {2, 4, {1, 2, 3}, {7, 11, 15}},
        {2, 1, {1, 2, 3, 0}, {1, 1, 1, 0}},
        {4, 1, {1, 8, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        BdfBitmap b;
        b.bpp = c.from;
        b.width = static_cast<uint16_t>(c.values.size());
        b.height = 1;
        b.bitmap.assign(bdfRowBytes(b.width, b.bpp), 0);
        for (size_t i = 0; i < c.values.size(); i++)
            bdfSetPixel(b.bitmap.data(), 0, b.bpp, i, 0, c.values[i]);

        // The copy is converted by the direct call, while b keeps its old depth and is converted
        // by the paste. Both ways must give the same expected values.
        BdfBitmap converted = b;
        bdfConvertBitmapDepth(&converted, c.to);
        EXPECT_EQ(converted.bpp, c.to);
        EXPECT_EQ(converted.bitmap_size(), bdfRowBytes(b.width, c.to));

        auto font = makeFont(c.to, BDF_SPACING_PROPORTIONAL, kBox8x10);
        auto g = gridOf(*font, 1);
        // The paste starts in the last column, 9 of a grid 10 wide. Three pixels have to move to
        // column 7 and five to column 5, with none cut off.
        b.x = static_cast<int16_t>(g->grid_width - 1);  // would stick out on the right
        b.y = 2;
        bdfGridPasteSelection(g.get(), b);
        int16_t x, y, w, h;
        ASSERT_TRUE(bdfGridGetSelection(g.get(), &x, &y, &w, &h));
        EXPECT_EQ(x, g->grid_width - w) << "moved left until it fits";
        EXPECT_EQ(y, 2);
        for (size_t i = 0; i < c.expected.size(); i++) {
            EXPECT_EQ(selectionPixel(*g, static_cast<int>(i), 0), c.expected[i]) << i;
            // Only row 0 is read, so the row length of 0 passed here does not matter. The same
            // holds for the loop that fills b.
            EXPECT_EQ(bdfGetPixel(converted.bitmap.data(), 0, c.to, i, 0), c.expected[i]) << i;
        }
        EXPECT_TRUE(gridInk(*g).empty()) << "pasted pixels float";
        expectGridInvariants(*g, "pasted");
    }
}

TEST(GlyphGridSelection, PasteOfOddBitmapsIsSafe) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10);
    auto g = gridOf(*font, 1);
    BdfBitmap big;  // larger than the grid, with a buffer far too short
    big.bpp = 1;
    big.width = 30000;
    big.height = 30000;
    big.x = -40;
    big.y = 32000;
    // Two bytes stand for a bitmap that would need 3750 x 30000. The paste must cut the size to
    // the grid's 10 x 10, move the position to 0 and treat the bytes that are not there as absent
    // rather than read them.
    big.bitmap = {0xff, 0xff};
    bdfGridPasteSelection(g.get(), big);
    int16_t x, y, w, h;
    ASSERT_TRUE(bdfGridGetSelection(g.get(), &x, &y, &w, &h));
    EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(0, 0, 10, 10));
    expectGridInvariants(*g, "big paste");
    // The selection has to go first; otherwise the checks below could not tell whether the refused
    // bitmaps had made one.
    bdfGridClearSelection(g.get());

    BdfBitmap bad_depth;
    bad_depth.bpp = 3;
    bad_depth.width = bad_depth.height = 2;
    bad_depth.bitmap = {0xff, 0xff};
    bdfGridPasteSelection(g.get(), bad_depth);
    EXPECT_FALSE(bdfGridGetSelection(g.get(), nullptr, nullptr, nullptr, nullptr));
    // Only the width is set, and there are no bytes, so there is nothing to float.
    BdfBitmap empty;
    empty.width = 3;
    bdfGridPasteSelection(g.get(), empty);
    EXPECT_FALSE(bdfGridGetSelection(g.get(), nullptr, nullptr, nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Clipboard data

TEST(GlyphGridClipboard, SelectionTravelsThroughClipboardData) {
    auto font = makeFont(2, BDF_SPACING_PROPORTIONAL, kBox8x10,
                         {makeGlyph(1, 2, 0, 0, {"123", "3..", ".21", "..3", "1.."})});
    auto g = gridOf(*font, 1);
    EXPECT_TRUE(bdfGridClipboardData(g.get()).empty()) << "no selection, no data";
    bdfGridSetSelection(g.get(), g->glyph_x, g->glyph_y, 3, 5);
    std::vector<uint8_t> data = bdfGridClipboardData(g.get());
    // The data is a header of three 16-bit numbers followed by the rows: 6 + 5 = 11 bytes here,
    // since 3 pixels of 2 bits fit in one byte. As with the grid, the selection's buffer is twice
    // one picture, and only one goes out.
    ASSERT_EQ(data.size(), 6 + g->selection.bitmap_size() / 2);
    const bool little = bdfLittleEndian();
    // The header numbers are depth, width and height in the byte order of the machine, so they are
    // put together here according to that order instead of being compared as fixed bytes.
    auto header = [&](int i) {
        return little ? data[2 * i] | data[2 * i + 1] << 8 : data[2 * i] << 8 | data[2 * i + 1];
    };
    EXPECT_EQ(header(0), 2);
    EXPECT_EQ(header(1), 3);
    EXPECT_EQ(header(2), 5);

    BdfResult<BdfBitmap> parsed = bdfParseClipboardBitmap(data);
    ASSERT_TRUE(parsed) << parsed.error();
    BdfBitmap pasted = parsed.take();
    EXPECT_EQ(pasted.bpp, 2);
    EXPECT_EQ(pasted.width, 3);
    EXPECT_EQ(pasted.height, 5);
    EXPECT_EQ(pasted.bitmap_size(), 5u);
    // The font is a temporary that is gone after this statement, so the grid must have its own
    // copy of what it needs from the font.
    auto other = gridOf(*makeFont(2, BDF_SPACING_PROPORTIONAL, kBox8x10), 1);
    // The clipboard data carries no position, so the place is set by hand. Both grids come from
    // the same font box and have the same origin, so equal coordinates mean the same place in the
    // glyph.
    pasted.x = static_cast<int16_t>(g->glyph_x);
    pasted.y = static_cast<int16_t>(g->glyph_y);
    bdfGridPasteSelection(other.get(), pasted);
    bdfGridMergeSelection(other.get());
    EXPECT_EQ(gridInk(*other), gridInk(*g));
}

TEST(GlyphGridClipboard, BadDataIsRejectedWithItsReason) {
    const bool little = bdfLittleEndian();
    // The last argument is a number of bytes, not of pixel rows. They follow the header and are
    // filled with 0xff.
    auto make = [&](uint16_t bpp, uint16_t w, uint16_t h, size_t rows) {
        std::vector<uint8_t> d;
        for (uint16_t v : {bpp, w, h}) {
            d.push_back(static_cast<uint8_t>(little ? v & 0xff : v >> 8));
            d.push_back(static_cast<uint8_t>(little ? v >> 8 : v & 0xff));
        }
        d.resize(d.size() + rows, 0xff);
        return d;
    };
    // The reason is empty for data that is taken.
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* reason;
    } cases[] = {
        {"empty", {}, "clipboard bitmap shorter than its header (0 bytes)"},
        {"half a header", {1, 0, 8}, "clipboard bitmap shorter than its header (3 bytes)"},
        {"depth 3", make(3, 8, 1, 3), "clipboard bitmap has 3 bits per pixel"},
        {"depth 8", make(8, 1, 1, 1), "clipboard bitmap has 8 bits per pixel"},
        {"no width", make(1, 0, 4, 4), "clipboard bitmap of 0x4 pixels holds no pixels"},
        {"no height", make(1, 4, 0, 4), "clipboard bitmap of 4x0 pixels holds no pixels"},
        {"rows cut short", make(4, 3, 4, 7),
         "clipboard bitmap of 3x4 pixels needs 8 bytes of rows but holds 7"},
        {"huge claim", make(1, 65535, 65535, 100),
         "clipboard bitmap of 65535x65535 pixels needs 536862720 bytes of rows but holds 100"},
        {"exact", make(4, 3, 4, 8), ""},
        {"longer than needed", make(1, 9, 2, 40), ""},
    };
    for (const Case& c : cases) {
        BdfResult<BdfBitmap> b = bdfParseClipboardBitmap(c.data);
        EXPECT_EQ(b.error(), c.reason) << c.what;
        EXPECT_EQ(b.ok(), *c.reason == 0) << c.what;
        if (b) {
            // Surplus bytes are dropped: the last case needs 2 x 2 = 4 bytes, is given 40 and must
            // keep 4.
            EXPECT_EQ(b->bitmap_size(), bdfRowBytes(b->width, b->bpp) * b->height) << c.what;
            EXPECT_EQ(b->x, 0) << c.what;
            EXPECT_EQ(b->y, 0) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------
// Real fonts: every glyph goes into a grid and back out unchanged

namespace {

// Opens every glyph of the font in a grid and takes it back; returns the
// number of glyphs whose bitmap came back byte for byte.
int expectEveryGlyphRoundTrips(const BdfFont& font, const std::string& what) {
    SCOPED_TRACE(what);
    int identical = 0;
    for (const BdfGlyph& glyph : font.glyphs) {
        SCOPED_TRACE(testing::Message() << "glyph " << glyph.encoding);
        BdfResult<BdfGlyphGridPtr> made = bdfMakeGlyphGrid(&font, glyph.encoding, false);
        if (!made) {
            ADD_FAILURE() << made.error();
            continue;
        }
        BdfGlyphGridPtr g = made.take();
        EXPECT_EQ(g->modified, 0);
        // A glyph without a name gets the same made-up name as one missing from the font, for
        // example char65.
        EXPECT_EQ(g->name,
                  glyph.name.empty() ? "char" + std::to_string(glyph.encoding) : glyph.name.str());
        BdfResult<BdfGlyphPtr> taken = bdfGetGridGlyph(g.get());
        if (!taken) {
            ADD_FAILURE() << taken.error();
            continue;
        }
        BdfGlyphPtr back = taken.take();
        Ink ink = glyphInk(glyph, font.bpp);
        if (font.spacing == BDF_SPACING_CHARCELL) {
            // Character cells keep only the columns from the origin on, as
            // wide as the font box.
            int start = std::max(0, static_cast<int>(inkBox(ink).x_offset));
            for (auto it = ink.begin(); it != ink.end();)
                it = it->first.first < start || it->first.first >= start + font.bbx.width
                         ? ink.erase(it)
                         : std::next(it);
        }
        EXPECT_EQ(glyphInk(*back, font.bpp), ink);
        // The box is compared with the one around the ink, not with the glyph's own, because blank
        // edges in the font are fitted away when the grid is built.
        EXPECT_EQ(back->bbx, inkBox(ink));
        EXPECT_EQ(back->bitmap.size(), bdfRowBytes(back->bbx.width, font.bpp) * back->bbx.height);
        EXPECT_EQ(back->name, g->name);
        EXPECT_EQ(back->encoding, glyph.encoding);
        EXPECT_EQ(back->dwidth, bdfSharesMonowidth(&font) ? font.monowidth : glyph.dwidth);
        EXPECT_EQ(back->unicode, glyph.unicode);
        // The comparison counts as 1 or 0. Glyphs with loose boxes are not errors here; they just
        // do not add to the count the caller may check.
        identical += back->bbx == glyph.bbx && back->bitmap == glyph.bitmap;
        // HasFailure covers the whole test, so a failure in an earlier font also ends the loop for
        // a later one after its first checked glyph, and the returned count is then too low.
        if (testing::Test::HasFailure()) break;  // one glyph's report is enough
    }
    return identical;
}

}  // namespace

TEST(GlyphGridRealFonts, GrayFixturesRoundTrip) {
    for (const std::string& path : grayFixtures()) {
        auto font = loadBdfFile(path);
        ASSERT_TRUE(font) << path;
        // A file that loads with few or no glyphs would pass the loop without testing much, so a
        // minimum is asserted first. The depth check does the same for a fixture that is not gray
        // at all.
        ASSERT_GT(font->glyphs.size(), 100u) << path;
        ASSERT_NE(font->bpp, 1) << path;
        int identical = expectEveryGlyphRoundTrips(*font, path);
        // FontForge writes tight boxes except for blank glyphs.
        EXPECT_GT(identical, static_cast<int>(font->glyphs.size() * 9 / 10)) << path;
    }
}

TEST(GlyphGridRealFonts, PcfFontsRoundTrip) {
    const char* fonts[] = {
        "/usr/share/fonts/X11/misc/6x13.pcf.gz",  // character cell, thousands of glyphs
        "/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz",  // proportional
        "/usr/share/fonts/X11/misc/cursor.pcf.gz",              // odd metrics
    };
    for (const char* pcf : fonts) {
        std::string why;
        auto font = loadPcfFont(pcf, &why);
        // GTEST_SKIP leaves the whole test, not just this round of the loop, so a font that cannot
        // be loaded also keeps the ones after it from being tested.
        if (!font) GTEST_SKIP() << why;
        ASSERT_EQ(font->bpp, 1);
        // The returned count is not used: these fonts need only keep their ink, names and widths,
        // while their boxes may come back tighter.
        expectEveryGlyphRoundTrips(*font, pcf);
    }
}
