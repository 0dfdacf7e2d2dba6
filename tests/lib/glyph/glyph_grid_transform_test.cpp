// Transforms of the glyph grid: the cases that catch real faults, the size
// limits of rotate and shear, and the algebra of the transforms on many
// glyphs (four quarter turns and two flips give the image back, embolden
// never removes ink, a shift there and back is the identity).
#include <gtest/gtest.h>

#include <cmath>

#include "glyph/glyph_grid.h"
#include "glyph_grid_test_support.h"

using namespace gridtest;

namespace {

// Eight pixels of ascent above the base line and two of descent below it. Most glyphs here are
// only a few pixels wide, so this box leaves them room to widen before the font box matters.
const BdfBBX kBox8x10 = makeBox(8, 10, 0, -2);

// Builds a one-glyph font and opens its glyph, code 1, in a grid. The font is freed on return
// while the grid lives on, so this also relies on a grid keeping no pointer into its font. The
// glyph's advance is x_offset plus the picture's width, because makeGlyph gets no dwidth.
BdfGlyphGridPtr gridWith(uint16_t bpp, int32_t spacing, BdfBBX box,
                         const std::vector<std::string>& rows, int x_offset = 0, int y_offset = 0) {
    auto font = makeFont(bpp, spacing, box, {makeGlyph(1, bpp, x_offset, y_offset, rows)});
    auto g = bdfMakeGlyphGrid(font.get(), 1, false).take();
    // EXPECT and not ASSERT: the ASSERT macros return without a value and so cannot be used in a
    // function that returns the grid.
    EXPECT_TRUE(g);
    return g;
}

// A grid with the same content, for comparing whole states.
struct Snapshot {
    // Only the first half of the grid's buffer, which is where gridPixel reads the image. The
    // second half is left out, so two grids that show the same image compare equal whatever that
    // half holds.
    std::vector<uint8_t> bitmap;
    BdfBBX glyph_bbx, font_bbx;
    // One side is enough, since a grid is square. The modified flag and the selection are not part
    // of the state, so tests that care about them check them separately.
    int glyph_x, glyph_y, base_x, base_y, side;
    uint16_t dwidth;

    explicit Snapshot(const BdfGlyphGrid& g)
        : bitmap(g.bitmap.begin(), g.bitmap.begin() + g.bitmap.size() / 2), glyph_bbx(g.glyph_bbx),
          font_bbx(g.font_bbx), glyph_x(g.glyph_x), glyph_y(g.glyph_y), base_x(g.base_x),
          base_y(g.base_y), side(g.grid_width), dwidth(g.dwidth) {}
    // Compares member by member, so equal ink at another place, in another box or with another
    // advance counts as a difference.
    bool operator==(const Snapshot&) const = default;
};

}  // namespace

// Positive values go up to the next whole number and whole ones stay: 0.2 gives 1, 1.0 gives 1.
// Negative values give their floor plus one, so -1.2 gives -1, but a whole negative moves up by
// one: -1.0 gives 0 and -2.0 gives -1. An ordinary ceiling would fail on those two.
TEST(GridRoundPixel, RoundsOutwardsAsSpecified) {
    struct Case {
        double v;
        long expected;
    } cases[] = {{0.2, 1},  {1.0, 1},   {1.5, 2},   {0, 0},    {-0.4, 0},
                 {-1.0, 0}, {-1.2, -1}, {-2.0, -1}, {-2.5, -2}};
    for (const Case& c : cases) EXPECT_EQ(bdfRoundPixel(c.v), c.expected) << c.v;
    // The tables are indexed by whole degrees and hold values rounded to six decimals.
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so entries computed afresh with
    // tan or cos would not pass.
    EXPECT_DOUBLE_EQ(BDF_TAN_TABLE[1], 0.017455);
    EXPECT_DOUBLE_EQ(BDF_TAN_TABLE[45], 1.0);
    EXPECT_DOUBLE_EQ(BDF_COS_TABLE[1], 0.999848);
}

// ---------------------------------------------------------------------------
// Rotate

TEST(GridRotate, ZeroAndFullTurnsDoNothing) {
    auto g = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"##", "#."});
    Snapshot before(*g);
    for (int degrees : {0, 360, -360, 720}) {
        // Starts as true so that the check below proves the call writes false even when it has
        // nothing to do.
        bool resized = true;
        EXPECT_FALSE(bdfGridRotate(g.get(), degrees, &resized).value()) << degrees;
        EXPECT_FALSE(resized);
    }
    EXPECT_TRUE(Snapshot(*g) == before);
    EXPECT_EQ(g->modified, 0);
    // Blank glyphs and a null grid are not errors: the result holds a value, and that value is
    // false for "nothing changed".
    auto empty = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"."});
    EXPECT_FALSE(bdfGridRotate(empty.get(), 90, nullptr).value());
    EXPECT_FALSE(bdfGridRotate(nullptr, 90, nullptr).value());
}

TEST(GridRotate, NegativeAnglesEqualTheirPositiveTurn) {
    // Angles wrap modulo 360, also past a full turn: -450 plus 720 is 270. The glyph is lopsided
    // and uses several gray values, so a turn the wrong way cannot pass by symmetry.
    struct Case {
        int negative, positive;
    } cases[] = {{-90, 270}, {-270, 90}, {-30, 330}, {-450, 270}};
    for (const Case& c : cases) {
        auto a = gridWith(2, BDF_SPACING_PROPORTIONAL, kBox8x10, {"3..", "21.", "..1", "2.."});
        auto b = gridWith(2, BDF_SPACING_PROPORTIONAL, kBox8x10, {"3..", "21.", "..1", "2.."});
        EXPECT_TRUE(bdfGridRotate(a.get(), c.negative, nullptr).value());
        EXPECT_TRUE(bdfGridRotate(b.get(), c.positive, nullptr).value());
        EXPECT_TRUE(Snapshot(*a) == Snapshot(*b)) << c.negative;
    }
}

TEST(GridRotate, QuarterTurnOfABarAndFontBoxGrowth) {
    // A bar one pixel wide and n tall becomes n wide after a quarter turn. The font box is 8 wide,
    // so 8 is the last length that fits and 9 the first that makes the box grow.
    struct Case {
        int length;
        bool grows;
    } cases[] = {{5, false}, {8, false}, {9, true}, {12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        auto g = gridWith(1, BDF_SPACING_PROPORTIONAL, makeBox(8, 14, 0, -2),
                          std::vector<std::string>(c.length, "#"));
        bool resized = false;
        ASSERT_TRUE(bdfGridRotate(g.get(), 90, &resized).value());
        EXPECT_EQ(resized, c.grows);
        EXPECT_EQ(g->glyph_bbx.width, c.length);
        EXPECT_EQ(g->glyph_bbx.height, 1);
        EXPECT_EQ(static_cast<int>(gridInk(*g).size()), c.length);
        EXPECT_GE(g->font_bbx.width, c.length);
        // When nothing had to grow, the font box must keep its exact width; the check above would
        // also accept a needlessly wider one.
        if (!c.grows) {
            EXPECT_EQ(g->font_bbx.width, 8);
        }
        EXPECT_EQ(g->modified, 1);
        expectGridInvariants(*g, "rotated bar");
    }
}

TEST(GridRotate, QuarterTurnsAndHalfTurnsComposeToTheImage) {
    // Sizes with one odd and one even side matter most: turning a 4 x 5 glyph to 5 x 4 moves its
    // centre by half a pixel, and the rounding of that half must cancel out over a whole sequence.
    const std::vector<std::vector<std::string>> shapes = {
        {"#"},
        {"##.", ".#.", ".##"},
        {"#...", "##..", "#.#.", "#..#", "####"},
        {"123", "...", "3.2", ".1."},
        {"#.#.#.#", "..#####"},
    };
    for (const auto& rows : shapes) {
        SCOPED_TRACE(rows[0]);
        auto g = gridWith(2, BDF_SPACING_PROPORTIONAL, makeBox(10, 12, 0, -3), rows);
        const Ink start = gridInk(*g);
        // The angles of each sequence add up to a multiple of 360: 360 three times, then 0 and
        // 720. The sequences run one after another on the same grid, so a drift left by one would
        // also show in the next.
        struct Sequence {
            std::vector<int> angles;
        } sequences[] = {{{90, 90, 90, 90}},
                         {{180, 180}},
                         {{90, 270}},
                         {{-90, 90}},
                         {{270, 270, 180}}};
        for (const auto& s : sequences) {
            for (int a : s.angles) {
                ASSERT_TRUE(bdfGridRotate(g.get(), a, nullptr).value());
                expectGridInvariants(*g, "turn");
            }
            // The same pixels at the same place relative to the origin.
            EXPECT_EQ(gridInk(*g), start);
        }
        // One quarter turn really turns: (x, y) goes to (h - 1 - y, x) within the box.
        auto q = gridWith(2, BDF_SPACING_PROPORTIONAL, makeBox(10, 12, 0, -3), rows);
        // Normalized, because a single quarter turn may put the box at another place; only the
        // shape is compared here.
        Ink before = normalized(gridInk(*q));
        int h = q->glyph_bbx.height;
        ASSERT_TRUE(bdfGridRotate(q.get(), 90, nullptr).value());
        Ink expected;
        // Ink keys have y upwards; a clockwise screen turn maps (x, y) to (y, w - 1 - x)
        // in those coordinates.
        int w = 0;
        // Normalized ink starts at x = 0, so the largest x plus one is the width.
        for (auto& [p, v] : before) w = std::max(w, p.first + 1);
        // With w = 3, the top left pixel (0, 2) of a 3 x 3 shape goes to (2, 2), the top right,
        // and the bottom right (2, 0) goes to (0, 0), the bottom left: a clockwise turn.
        for (auto& [p, v] : before) expected[{p.second, w - 1 - p.first}] = v;
        (void)h;
        EXPECT_EQ(normalized(gridInk(*q)), normalized(expected));
    }
}

TEST(GridRotate, SelectionKeepsItsCentreAndStaysInside) {
    struct Case {
        const char* what;
        int x, y;
    } cases[] = {{"middle", 6, 5},
                 {"left edge", 0, 5},
                 {"top edge", 6, 0},
                 {"bottom right", 14, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The font has no glyph with code 1, so the grid starts without ink and whatever turns is
        // the pasted selection.
        auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, makeBox(16, 16, 0, -4));
        auto g = bdfMakeGlyphGrid(font.get(), 1, false).take();
        BdfBitmap bar;  // 2 wide, 6 tall, an L shape
        bar.width = 2;
        bar.height = 6;
        bar.x = static_cast<int16_t>(c.x);
        bar.y = static_cast<int16_t>(c.y);
        // One byte per row with the leftmost pixel in the high bit: five rows of a single pixel at
        // the left, then 0xc0 for the two-pixel foot at the bottom right.
        bar.bitmap = {0x80, 0x80, 0x80, 0x80, 0x80, 0xc0};
        bdfGridPasteSelection(g.get(), bar);
        // The place is read back after the paste rather than taken from the case, because the
        // expected centre must come from where the selection really lies.
        int16_t x0, y0, w0, h0;
        ASSERT_TRUE(bdfGridGetSelection(g.get(), &x0, &y0, &w0, &h0));
        ASSERT_TRUE(bdfGridRotate(g.get(), 90, nullptr).value());
        int16_t x, y, w, h;
        ASSERT_TRUE(bdfGridGetSelection(g.get(), &x, &y, &w, &h));
        EXPECT_EQ(w, 6);
        EXPECT_EQ(h, 2);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, g->grid_width);
        EXPECT_LE(y + h, g->grid_height);
        // The centre is kept in whole pixels and the new corner is then clamped into the grid. A 2
        // x 6 bar at (6, 5) has its centre at (7, 8), so the 6 x 2 result starts at (4, 7). At (0,
        // 5) the centre column is 1, and 1 - 3 = -2 is clamped to 0.
        int cx = x0 + w0 / 2, cy = y0 + h0 / 2;
        int want_x = std::clamp(cx - w / 2, 0, g->grid_width - w);
        int want_y = std::clamp(cy - h / 2, 0, g->grid_height - h);
        EXPECT_EQ(x, want_x);
        EXPECT_EQ(y, want_y);
        // The L turned clockwise: the foot now points down at the left.
        EXPECT_EQ(selectionPixel(*g, 0, 0), 1);
        // A clockwise turn sends (x, y) to (5 - y, x) for a selection six rows tall. The stem in
        // column 0 fills the whole top row, and the foot at (1, 5) lands here at (0, 1), which
        // leaves (5, 1) blank.
        EXPECT_EQ(selectionPixel(*g, 0, 1), 1);
        EXPECT_EQ(selectionPixel(*g, 5, 0), 1);
        EXPECT_EQ(selectionPixel(*g, 5, 1), 0);
        EXPECT_TRUE(gridInk(*g).empty()) << "the grid image is not touched";
        expectGridInvariants(*g, "rotated selection");
    }
}

TEST(GridRotate, SelectionOfAnOtherwiseEmptyGridTurns) {
    // Select All lifts the whole glyph and erases it from the grid; the
    // selection must still turn.
    auto g = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"###", "#..", "#.."});
    bdfGridSetSelection(g.get(), g->glyph_x, g->glyph_y, g->glyph_bbx.width, g->glyph_bbx.height);
    bdfGridEraseSelection(g.get());
    // Makes sure the glyph box really is empty, or the rotation below could succeed by turning the
    // glyph instead of the selection.
    ASSERT_EQ(g->glyph_bbx.width, 0);
    EXPECT_TRUE(bdfGridRotate(g.get(), 180, nullptr).value());
    // A half turn of the 3 x 3 shape sends the corner (0, 0) to (2, 2). The old (2, 2) was blank,
    // so (0, 0) must now be blank too.
    EXPECT_EQ(selectionPixel(*g, 2, 2), 1);
    EXPECT_EQ(selectionPixel(*g, 0, 0), 0);
}

TEST(GridRotate, FreeAnglesKeepTheGridConsistent) {
    // A selection holding a full square loses nothing to wrapping at 45 degrees.
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, makeBox(30, 30, 0, -5));
    auto g = bdfMakeGlyphGrid(font.get(), 1, false).take();
    BdfBitmap square;
    square.width = square.height = 10;
    square.x = square.y = 10;
    square.bitmap.assign(20, 0);
    // Ten pixels per row at 1 bpp take two bytes: 0xff for the first eight and the top two bits of
    // 0xc0 for the rest.
    for (int r = 0; r < 10; r++) square.bitmap[r * 2] = 0xff, square.bitmap[r * 2 + 1] = 0xc0;
    bdfGridPasteSelection(g.get(), square);
    ASSERT_TRUE(bdfGridRotate(g.get(), 45, nullptr).value());
    int16_t x, y, w, h;
    ASSERT_TRUE(bdfGridGetSelection(g.get(), &x, &y, &w, &h));
    // The diagonal of a 10-pixel square is about 14.1, so the range leaves a little room for
    // rounding on either side.
    EXPECT_GE(w, 13);
    EXPECT_LE(w, 16);
    EXPECT_EQ(w, h);
    int ink = 0;
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) ink += selectionPixel(*g, c, r);
    EXPECT_GE(ink, 80) << "a turned square keeps most of its area";
    // The rotated diamond is connected in its middle row from edge to edge.
    for (int c = 1; c < w - 1; c++) EXPECT_EQ(selectionPixel(*g, c, h / 2), 1) << c;
    expectGridInvariants(*g, "45 degrees");
}

// ---------------------------------------------------------------------------
// Shear

TEST(GridShear, AngleLimitsAndGrowth) {
    auto g = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"#"});
    Snapshot before(*g);
    // Angles outside -45 to 45 are turned down with false, not with an error, just like 0. The
    // last one is the lowest 16-bit value, whose absolute value does not fit in 16 signed bits.
    for (int degrees : {0, 46, -46, 90, -32768})
        EXPECT_FALSE(bdfGridShear(g.get(), degrees, nullptr).value());
    EXPECT_TRUE(Snapshot(*g) == before);

    // At 45 degrees the tangent is 1, so each row moves one pixel further than the next one. Over
    // ten rows that is 9 pixels, and a width of 4 becomes 13. All 40 pixels survive because rows
    // move as a whole, and the 8-pixel font box has to grow.
    auto tall = gridWith(1, BDF_SPACING_PROPORTIONAL, makeBox(8, 16, 0, -4),
                         std::vector<std::string>(10, "####"));
    bool resized = false;
    ASSERT_TRUE(bdfGridShear(tall.get(), 45, &resized).value());
    EXPECT_TRUE(resized);
    EXPECT_GE(tall->font_bbx.width, 14);
    EXPECT_EQ(tall->glyph_bbx.width, 13);
    EXPECT_EQ(static_cast<int>(gridInk(*tall).size()), 40);
    expectGridInvariants(*tall, "sheared 45");
}

TEST(GridShear, RowsSlantTheRightWay) {
    for (int degrees : {20, -20, 45, -45, 1}) {
        SCOPED_TRACE(degrees);
        auto g = gridWith(1, BDF_SPACING_PROPORTIONAL, makeBox(12, 16, 0, -4),
                          std::vector<std::string>(8, "#"));
        ASSERT_TRUE(bdfGridShear(g.get(), degrees, nullptr).value());
        // Column of the ink in the top and in the bottom row.
        int top = -1, bottom = -1;
        // Each row holds a single ink pixel, so the last hit in a row is its only one.
        for (int x = 0; x < g->grid_width; x++) {
            if (gridPixel(*g, x, g->glyph_y)) top = x;
            if (gridPixel(*g, x, g->glyph_y + g->glyph_bbx.height - 1)) bottom = x;
        }
        double t = BDF_TAN_TABLE[std::abs(degrees)];
        // The top and bottom rows are 7 apart: 20 degrees gives 7 * 0.364, cut to 2, and 1 degree
        // gives 0. The checks allow one pixel of difference for rounding. A positive angle moves
        // the top to the right of the bottom.
        int slant = static_cast<int>(7 * t);
        if (degrees > 0)
            EXPECT_NEAR(top - bottom, slant, 1);
        else
            EXPECT_NEAR(bottom - top, slant, 1);
        EXPECT_EQ(gridInk(*g).size(), 8u) << "rows do not change";
        expectGridInvariants(*g, "sheared");
    }
}

// ---------------------------------------------------------------------------
// Shift

TEST(GridShift, GlyphStopsAtTheEdges) {
    auto g = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"##", "##"});
    Ink ink = gridInk(*g);
    // Right until the box touches the edge.
    while (bdfGridShift(g.get(), 1, 0)) expectGridInvariants(*g, "shifting");
    EXPECT_EQ(g->glyph_x + g->glyph_bbx.width, g->grid_width);
    EXPECT_FALSE(bdfGridShift(g.get(), 1, 0));
    EXPECT_FALSE(bdfGridShift(g.get(), 3, 0));
    // The distance is cut to the room left and the call still returns true, since the glyph moved.
    // Only a move with no room at all returns false, which is also what ends the loop above.
    EXPECT_TRUE(bdfGridShift(g.get(), -100, 0)) << "cut to the room left";
    EXPECT_EQ(g->glyph_x, 0);
    // Positive y is downwards in the grid, so this pushes the box to the bottom edge.
    EXPECT_TRUE(bdfGridShift(g.get(), 0, 100));
    EXPECT_EQ(g->glyph_y + g->glyph_bbx.height, g->grid_height);
    // The bottom of the box lies base_y - y_offset rows from the top. With the box on the last row
    // that equals the grid height, which gives a y_offset at or below the base line as the grid
    // allows.
    EXPECT_EQ(g->glyph_bbx.y_offset, g->base_y - g->grid_height);
    EXPECT_EQ(normalized(gridInk(*g)), normalized(ink));
    expectGridInvariants(*g, "shifted");

    auto empty = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"."});
    EXPECT_FALSE(bdfGridShift(empty.get(), 1, 1));
}

TEST(GridShift, SelectionMovesAsFarAsTheGridAllows) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, kBox8x10);
    auto g = bdfMakeGlyphGrid(font.get(), 1, false).take();
    BdfBitmap dot;
    dot.width = dot.height = 1;
    dot.bitmap = {0x80};
    dot.x = static_cast<int16_t>(g->grid_width - 3);  // two columns to its right
    dot.y = 4;
    bdfGridPasteSelection(g.get(), dot);
    // Five columns are asked for and two are free, so the dot stops in the last column.
    EXPECT_TRUE(bdfGridShift(g.get(), 5, 0));
    int16_t x, y;
    ASSERT_TRUE(bdfGridGetSelection(g.get(), &x, &y, nullptr, nullptr));
    EXPECT_EQ(x, g->grid_width - 1);
    EXPECT_EQ(y, 4);
    // The glyph box follows the floating ink, the image does not change.
    EXPECT_TRUE(gridInk(*g).empty());
    // While the dot floats over an empty image, the box runs from the origin to the dot's column.
    // After the merge below it shrinks to the single pixel.
    EXPECT_EQ(g->glyph_bbx.width, g->grid_width - g->base_x);
    EXPECT_EQ(g->modified, 1);
    EXPECT_FALSE(bdfGridShift(g.get(), 1, 0));
    bdfGridMergeSelection(g.get());
    // Row 4 of the grid is base_y - 1 - 4 rows above the base line, hence the y offset of base_y -
    // 5.
    EXPECT_EQ(g->glyph_bbx, makeBox(1, 1, g->grid_width - 1 - g->base_x, g->base_y - 5));
    expectGridInvariants(*g, "merged");
}

// ---------------------------------------------------------------------------
// Flip

TEST(GridFlip, MirrorsGlyphAndSelection) {
    auto sym = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"#.#", ".#.", "###"});
    Snapshot before(*sym);
    // A flip that finds ink counts as a change even if the image comes out the same, so the
    // modified flag is set.
    EXPECT_TRUE(bdfGridFlip(sym.get(), -1));
    EXPECT_TRUE(Snapshot(*sym) == before) << "a symmetric glyph is its own mirror";
    EXPECT_EQ(sym->modified, 1);

    // Direction -1 mirrors left to right, while both 1 and 0 mirror top to bottom. The glyph has
    // neither symmetry, so a mix-up of the two axes shows.
    struct Case {
        int direction;
        std::vector<std::string> expected;
    } cases[] = {{-1, {".##", "#.#"}}, {1, {"#.#", "##."}}, {0, {"#.#", "##."}}};
    for (const Case& c : cases) {
        auto g = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"##.", "#.#"});
        ASSERT_TRUE(bdfGridFlip(g.get(), c.direction));
        auto expected = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, c.expected);
        EXPECT_EQ(gridInk(*g), gridInk(*expected)) << c.direction;
        expectGridInvariants(*g, "flipped");

        // The same on a selection, which keeps its place.
        auto s = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"##.", "#.#"});
        bdfGridSetSelection(s.get(), s->glyph_x, s->glyph_y, 3, 2);
        bdfGridEraseSelection(s.get());
        ASSERT_TRUE(bdfGridFlip(s.get(), c.direction));
        bdfGridMergeSelection(s.get());
        EXPECT_EQ(gridInk(*s), gridInk(*expected)) << c.direction;
    }
    auto empty = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"."});
    EXPECT_FALSE(bdfGridFlip(empty.get(), -1));
    auto blank_sel = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"#"});
    bdfGridSetSelection(blank_sel.get(), 0, 0, 1, 1);
    // Cleared after the selection is made, so that the last check sees only what the flip does.
    blank_sel->modified = 0;
    EXPECT_FALSE(bdfGridFlip(blank_sel.get(), -1)) << "nothing set in the selection";
    EXPECT_EQ(blank_sel->modified, 0);
}

// ---------------------------------------------------------------------------
// Embolden

TEST(GridEmbolden, WidensProportionalButNotCharacterCells) {
    const std::vector<std::string> capital_i = {"###", ".#.", ".#.", "###"};
    // Every ink pixel also inks its right neighbour, which needs one more column. A proportional
    // glyph takes it, and so does a monowidth glyph narrower than the font box. At the full
    // monowidth of 3, or in a character cell font even with an 8-pixel box, the glyph keeps its
    // width and only thickens inside it.
    struct Case {
        int32_t spacing;
        BdfBBX font_box;
        int width_after;
        std::vector<std::string> expected;
    } cases[] = {
        {BDF_SPACING_PROPORTIONAL, kBox8x10, 4, {"####", ".##.", ".##.", "####"}},
        {BDF_SPACING_MONOWIDTH, kBox8x10, 4, {"####", ".##.", ".##.", "####"}},
        {BDF_SPACING_MONOWIDTH, makeBox(3, 10, 0, -2), 3, {"###", ".##", ".##", "###"}},
        {BDF_SPACING_CHARCELL, kBox8x10, 3, {"###", ".##", ".##", "###"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        auto g = gridWith(1, c.spacing, c.font_box, capital_i);
        uint16_t dwidth = g->dwidth;
        EXPECT_TRUE(bdfGridEmbolden(g.get()));
        EXPECT_EQ(g->glyph_bbx.width, c.width_after);
        // The advance stays as it was even when the ink gets a column wider.
        EXPECT_EQ(g->dwidth, dwidth);
        auto expected = gridWith(1, c.spacing, c.font_box, c.expected);
        EXPECT_EQ(gridInk(*g), gridInk(*expected));
        expectGridInvariants(*g, "emboldened");
    }
    // At the grid's right edge the span stays the box.
    auto edge = gridWith(1, BDF_SPACING_PROPORTIONAL, kBox8x10, {"#.#"});
    while (bdfGridShift(edge.get(), 1, 0)) {
    }
    // The box cannot widen here, but the gap in the middle still fills, so the call reports a
    // change.
    EXPECT_TRUE(bdfGridEmbolden(edge.get()));
    EXPECT_EQ(edge->glyph_bbx.width, 3);
    expectGridInvariants(*edge, "at the edge");
    // Every pixel of the box is already set and a character cell may not widen, so there is
    // nothing left to ink.
    auto full = gridWith(1, BDF_SPACING_CHARCELL, kBox8x10, {"##", "##"});
    full->modified = 0;
    EXPECT_FALSE(bdfGridEmbolden(full.get())) << "nothing to add";
    EXPECT_EQ(full->modified, 0);
}

TEST(GridEmbolden, GrayPixelsSpreadTheirValue) {
    // A blank pixel takes the value of the ink to its left, while existing ink keeps its own: the
    // gap becomes 5, the a stays, and the new column becomes a.
    auto g = gridWith(4, BDF_SPACING_PROPORTIONAL, kBox8x10, {"5.a"});
    ASSERT_TRUE(bdfGridEmbolden(g.get()));
    auto expected = gridWith(4, BDF_SPACING_PROPORTIONAL, kBox8x10, {"55aa"});
    EXPECT_EQ(gridInk(*g), gridInk(*expected));
}

// ---------------------------------------------------------------------------
// Size limits

TEST(GridTransformLimits, LargeGlyphsRotateAndShearPastTheOld16BitSides) {
    // 600 x 100 at 1 bpp: a quarter turn needs a 600-pixel grid side, a 30
    // degree turn more; both were beyond the 511 pixels of a 16-bit size.
    std::vector<std::string> rows(100, std::string(600, '.'));
    // Column 0 and the full last row stretch the ink to the whole 600 x 100 box. The slanted line,
    // five columns per row and ending at 495, makes the shape lopsided so that a wrong turn is
    // noticed.
    for (int r = 0; r < 100; r++) rows[r][r * 5] = rows[r][0] = '#';
    for (int c = 0; c < 600; c++) rows[99][c] = '#';
    auto g = gridWith(1, BDF_SPACING_PROPORTIONAL, makeBox(600, 100, 0, -10), rows);
    ASSERT_TRUE(g);
    // The grid is only as tall as the turned glyph, which is therefore moved
    // inside it: compare shapes.
    const Ink start = normalized(gridInk(*g));
    bool resized = false;
    ASSERT_TRUE(bdfGridRotate(g.get(), 90, &resized).value());
    EXPECT_TRUE(resized);
    EXPECT_EQ(g->glyph_bbx.width, 100);
    EXPECT_EQ(g->glyph_bbx.height, 600);
    ASSERT_TRUE(bdfGridRotate(g.get(), 270, &resized).value());
    EXPECT_EQ(normalized(gridInk(*g)), start);
    ASSERT_TRUE(bdfGridRotate(g.get(), 30, &resized).value());
    EXPECT_GT(g->grid_width, 511);
    expectGridInvariants(*g, "30 degrees");
    ASSERT_TRUE(bdfGridShear(g.get(), 20, &resized).value());
    expectGridInvariants(*g, "sheared");
    auto back = bdfGetGridGlyph(g.get()).take();
    EXPECT_TRUE(back) << "still a valid glyph";
}

TEST(GridTransformLimits, GrowthBeyondTheLimitIsRefusedAndChangesNothing) {
    auto font = makeFont(1, BDF_SPACING_PROPORTIONAL, makeBox(4000, 4000, 0, 0));
    auto g = bdfMakeGlyphGrid(font.get(), 1, false).take();
    ASSERT_TRUE(g);
    // Two pixels in opposite corners are enough to make the glyph box 4000 x 4000.
    ASSERT_TRUE(bdfGridSetPixel(g.get(), 0, 0, 1));
    ASSERT_TRUE(bdfGridSetPixel(g.get(), 3999, 3999, 1));
    g->modified = 0;
    Snapshot before(*g);
    // Each of these needs more than 4096 pixels: the 45-degree turn about 5657, the shear by 30
    // about 6309 and the one by -10 about 4705. They share one grid, so a refused call must leave
    // it untouched for the next.
    struct Case {
        const char* what;
        BdfResult<bool> (*op)(BdfGlyphGrid*, bool*);
    } cases[] = {
        {"rotate 45", [](BdfGlyphGrid* gr, bool* r) { return bdfGridRotate(gr, 45, r); }},
        {"shear 30", [](BdfGlyphGrid* gr, bool* r) { return bdfGridShear(gr, 30, r); }},
        {"shear -10", [](BdfGlyphGrid* gr, bool* r) { return bdfGridShear(gr, -10, r); }},
    };
    for (const Case& c : cases) {
        // Starts as true, so a refusal has to write false and not merely return early.
        bool resized = true;
        EXPECT_EQ(c.op(g.get(), &resized).error(),
                  "the glyph needs an edit grid larger than 4096 x 4096 pixels")
            << c.what;
        EXPECT_FALSE(resized) << c.what;
        EXPECT_TRUE(Snapshot(*g) == before) << c.what;
        EXPECT_EQ(g->modified, 0) << c.what;
    }
    // A quarter turn of the square fits the grid it has.
    BdfResult<bool> turned = bdfGridRotate(g.get(), 90, nullptr);
    ASSERT_TRUE(turned.ok()) << turned.error();
    EXPECT_TRUE(turned.value());
}

// ---------------------------------------------------------------------------
// Algebra on real fonts

namespace {

// Runs the algebraic identities on every `stride`-th glyph of the font.
void expectTransformAlgebra(const BdfFont& font, const std::string& what, size_t stride) {
    SCOPED_TRACE(what);
    int checked = 0;
    for (size_t i = 0; i < font.glyphs.size(); i += stride) {
        const BdfGlyph& glyph = font.glyphs[i];
        SCOPED_TRACE(testing::Message() << "glyph " << glyph.encoding);
        auto g = bdfMakeGlyphGrid(&font, glyph.encoding, false).take();
        ASSERT_TRUE(g);
        if (g->glyph_bbx.width == 0) continue;  // blank glyphs have nothing to move
        // Room on every side, so that no turn or move is cut by the grid's edges.
        BdfMetrics roomy;
        roomy.bbx = g->font_bbx;
        // Three times the old side, with the origin a third of the way in from the left and the
        // bottom: a 13-pixel grid becomes 39 with offsets of -13. Without this room a shift could
        // be cut short and a turned box pushed back inside, and the way back would not restore the
        // start.
        int side = 3 * std::max<int>(g->grid_width, 8);
        roomy.bbx = makeBox(side, side, -side / 3, -side / 3);
        ASSERT_TRUE(bdfGridSetFontMetrics(g.get(), &roomy).value());
        const Ink ink = gridInk(*g);
        const Snapshot start(*g);

        for (int turn = 0; turn < 4; turn++)
            ASSERT_TRUE(bdfGridRotate(g.get(), 90, nullptr).value());
        EXPECT_EQ(gridInk(*g), ink) << "four quarter turns";
        // Besides the ink, the boxes, the origin and the advance must come back too.
        EXPECT_TRUE(Snapshot(*g) == start) << "four quarter turns";
        ASSERT_TRUE(bdfGridRotate(g.get(), 180, nullptr).value());
        ASSERT_TRUE(bdfGridRotate(g.get(), -180, nullptr).value());
        EXPECT_TRUE(Snapshot(*g) == start) << "two half turns";
        EXPECT_FALSE(bdfGridRotate(g.get(), 360, nullptr).value());
        EXPECT_TRUE(Snapshot(*g) == start) << "a full turn";

        for (int direction : {-1, 1}) {
            ASSERT_TRUE(bdfGridFlip(g.get(), direction));
            ASSERT_TRUE(bdfGridFlip(g.get(), direction));
            EXPECT_TRUE(Snapshot(*g) == start) << "flip twice, direction " << direction;
        }
        ASSERT_TRUE(bdfGridShift(g.get(), 3, -2));
        ASSERT_TRUE(bdfGridShift(g.get(), -3, 2));
        EXPECT_TRUE(Snapshot(*g) == start) << "shift there and back";

        // The same turns of the glyph lifted into a floating selection.
        bdfGridSetSelection(g.get(), g->glyph_x, g->glyph_y, g->glyph_bbx.width,
                            g->glyph_bbx.height);
        bdfGridEraseSelection(g.get());
        for (int turn = 0; turn < 4; turn++)
            ASSERT_TRUE(bdfGridRotate(g.get(), -90, nullptr).value());
        bdfGridFlip(g.get(), -1);
        bdfGridFlip(g.get(), -1);
        bdfGridMergeSelection(g.get());
        // With a selection present, the rotations further down would turn that instead of the
        // glyph.
        bdfGridClearSelection(g.get());
        EXPECT_EQ(gridInk(*g), ink) << "selection turned and flipped";

        // A fresh grid with the font's own box, so that emboldening is tried against the real
        // limits and not in the roomy grid.
        auto bold = bdfMakeGlyphGrid(&font, glyph.encoding, false).take();
        const Ink before = gridInk(*bold);
        bool added = bdfGridEmbolden(bold.get());
        Ink after = gridInk(*bold);
        // A lookup of a missing pixel yields 0, which never equals v since only ink is stored. It
        // would also insert an entry, but if no ink was lost nothing is inserted, and the size
        // comparison below counts real pixels.
        for (auto& [p, v] : before) EXPECT_EQ(after[p], v) << "embolden removed ink";
        EXPECT_EQ(added, after.size() > before.size());
        if (font.spacing == BDF_SPACING_PROPORTIONAL) {
            EXPECT_TRUE(added);
        }
        expectGridInvariants(*bold, "emboldened");

        // Free angles and shears keep the grid consistent and the glyph valid.
        for (int degrees : {30, -45, 7}) {
            bool resized;
            ASSERT_TRUE(bdfGridRotate(g.get(), degrees, &resized).value());
            expectGridInvariants(*g, "turned");
        }
        for (int degrees : {20, -30}) {
            bool resized;
            ASSERT_TRUE(bdfGridShear(g.get(), degrees, &resized).value());
            expectGridInvariants(*g, "sheared");
        }
        EXPECT_TRUE(bdfGetGridGlyph(g.get()).take());
        checked++;
        if (testing::Test::HasFailure()) return;  // one glyph's report is enough
    }
    // Blank glyphs are not counted, so this guards against a run that passes because it tested
    // almost nothing.
    EXPECT_GT(checked, 20);
}

}  // namespace

TEST(GridTransformRealFonts, GrayFixtures) {
    for (const std::string& path : grayFixtures()) {
        auto font = loadBdfFile(path);
        ASSERT_TRUE(font) << path;
        // With every seventh glyph taken, a fixture needs at least 141 glyphs to reach the 21
        // checks the helper asks for.
        expectTransformAlgebra(*font, path, 7);
    }
}

TEST(GridTransformRealFonts, PcfFonts) {
    const char* fonts[] = {
        "/usr/share/fonts/X11/misc/6x13.pcf.gz",
        "/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz",
        "/usr/share/fonts/X11/misc/cursor.pcf.gz",
    };
    for (const char* pcf : fonts) {
        std::string why;
        auto font = loadPcfFont(pcf, &why);
        // These are system fonts that may not be installed, so a font that does not load reports
        // the test as skipped, with the reason, and not as failed.
        if (!font) GTEST_SKIP() << why;
        // Large fonts are sampled to keep the run short: 1001 glyphs at a stride of 17 still give
        // 59 samples. Smaller fonts are tested glyph by glyph.
        expectTransformAlgebra(*font, pcf, font->glyphs.size() > 1000 ? 17 : 1);
    }
}
