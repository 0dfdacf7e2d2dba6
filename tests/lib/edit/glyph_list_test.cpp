// Glyph lists and range editing: copy, delete, replace, insert, merge and
// depth conversion, on small in-memory fonts, against a simple model of
// the operations, and on real fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "bdf.h"
#include "edit_fonts.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "test_files.h"

using namespace edit_test;

namespace {

// Builds a font whose glyphs are all "#.#" and get their codes in the order given. Nothing is
// sorted here, so callers list the codes in ascending order, as the range operations under test
// expect. The tests rely on the helper's default names, such as g12 for code 12, to tell which
// glyph ended up where.
BdfFontPtr fontWith(std::initializer_list<long> codes, int bpp = 1) {
    auto font = makeFont(bpp);
    for (long c : codes) font->glyphs.push_back(makeGlyph(c, {"#.#"}, 0, 0, bpp));
    return font;
}

// Each glyph's encoding is its index, counted from 0, so the numbering fits a font whose unencoded
// list is still empty. The names u0, u1 and so on do not change when an operation renumbers the
// glyphs, which lets a test follow one glyph to its new index.
void addUnencoded(BdfFont& font, int count) {
    for (int i = 0; i < count; ++i) {
        BdfGlyph g = makeGlyph(i, {"##"}, 0, 0, font.bpp, "u" + std::to_string(i));
        font.unencoded.push_back(g);
    }
}

// Turns the set bits into a list in ascending order, so that a whole set can be compared with one
// expected vector. This catches stray marks as well as missing ones.
std::vector<long> modifiedCodes(const BdfModifiedSet& set) {
    std::vector<long> out;
    for (size_t i = 0; i < set.size(); ++i)
        if (set.test(i)) out.push_back(long(i));
    return out;
}

}  // namespace

// The copied glyphs keep the codes they had in the source font; a paste later derives each target
// from code - start + position. The range itself is kept too, including the codes in it that have
// no glyph.
TEST(CopyGlyphs, RangeWithGapsKeepsCodesAndCopies) {
    auto font = fontWith({9, 12, 15, 21});
    // The second pair gives the ends in reverse. Both must yield the same list, with start as the
    // smaller code.
    for (auto [a, b] : {std::pair{10L, 20L}, std::pair{20L, 10L}}) {
        BdfGlyphList list;
        list.glyphs.push_back(dotGlyph(99));  // a reused list drops what it held
        bdfCopyGlyphs(font.get(), a, b, &list, false);
        EXPECT_EQ(list.start, 10);
        EXPECT_EQ(list.end, 20);
        EXPECT_EQ(codes(list.glyphs), (std::vector<long>{12, 15}));
        EXPECT_EQ(list.bpp, 1);
    }
    // The font glyph is altered after the copy to show that the list holds its own name and
    // bitmap. "#.#" at one bit per pixel is 101 padded to a byte, which is 0xA0.
    BdfGlyphList list;
    bdfCopyGlyphs(font.get(), 10, 20, &list, false);
    font->glyphs[1].name = "changed";
    font->glyphs[1].bitmap[0] = 0;
    EXPECT_EQ(list.glyphs[0].name, "g12");
    EXPECT_EQ(list.glyphs[0].bitmap[0], 0xA0);
    EXPECT_FALSE(font->modified);  // copying does not change the font

    // Reuses the filled list: the old glyphs must go, yet the range is still recorded, because an
    // empty list with a range has a meaning when it is pasted.
    bdfCopyGlyphs(font.get(), 30, 40, &list, false);  // no glyphs there
    EXPECT_EQ(list.glyphs_used(), 0u);
    EXPECT_EQ(list.start, 30);
}

// The list box is the union of the glyph boxes, not the largest width and height. Here the left
// and bottom edges come from the first glyph and the right and top edges from the second, so
// taking either box alone gives a wrong result.
TEST(CopyGlyphs, ListBox) {
    auto font = makeFont();
    font->glyphs.push_back(makeGlyph(1, {"#", "#", "#"}, -2, -1));  // ascent 2, descent 1
    font->glyphs.push_back(makeGlyph(2, {"####", "####"}, 3, 4));   // right edge 7, ascent 6
    BdfGlyphList list;
    bdfCopyGlyphs(font.get(), 0, 5, &list, false);
    EXPECT_EQ(list.bbx.width, 9);   // 7 - (-2)
    EXPECT_EQ(list.bbx.height, 7);  // 6 + 1
    EXPECT_EQ(list.bbx.x_offset, -2);
    EXPECT_EQ(list.bbx.y_offset, -1);
    EXPECT_EQ(list.bbx.ascent, 6);
    EXPECT_EQ(list.bbx.descent, 1);
}

// The cases cover a plain range, the same range reversed, a range that falls in a gap, the whole
// code space, a single code, and a start below zero. The second half deletes from the unencoded
// list, where the index is the code and so the glyphs behind the gap have to move down.
TEST(DeleteGlyphs, EncodedAndUnencoded) {
    struct Case {
        long start, end;
        std::vector<long> left;
    } cases[] = {
        {12, 15, {9, 21}}, {15, 12, {9, 21}},     {16, 20, {9, 12, 15, 21}},
        {0, 65535, {}},    {21, 21, {9, 12, 15}}, {-5, 9, {12, 15, 21}},
    };
    for (const auto& c : cases) {
        auto font = fontWith({9, 12, 15, 21});
        bdfDeleteGlyphs(font.get(), c.start, c.end, false);
        EXPECT_EQ(codes(font->glyphs), c.left) << c.start << ".." << c.end;
        // Fewer than the four initial glyphs means that something was deleted. The range 16..20
        // hits no glyph and must leave the font unmodified.
        EXPECT_EQ(font->modified, c.left.size() < 4 ? 1 : 0);
        // A deleted code is marked although no glyph is left there, while the surviving codes stay
        // unmarked.
        for (long code : {9L, 12L, 15L, 21L}) {
            bool removed = std::find(c.left.begin(), c.left.end(), code) == c.left.end();
            EXPECT_EQ(bdfGlyphModified(font.get(), code, false), removed) << code;
        }
    }
    // Unencoded glyph 2 of 5: the last two become 2 and 3, with their marks.
    auto font = makeFont();
    addUnencoded(*font, 5);
    // The mark is set on the last glyph, u4, so the test can see it travel with the glyph from
    // index 4 to index 3.
    font->unencoded_modified.set(4);
    bdfDeleteGlyphs(font.get(), 2, 2, true);
    EXPECT_EQ(names(font->unencoded), (std::vector<std::string>{"u0", "u1", "u3", "u4"}));
    EXPECT_EQ(codes(font->unencoded), (std::vector<long>{0, 1, 2, 3}));
    // Index 2 lost its glyph (marked); u4 carries its mark to 3; 4 is empty.
    EXPECT_EQ(modifiedCodes(font->unencoded_modified), (std::vector<long>{2, 3}));
    expectInvariants(*font);
}

TEST(ReplaceGlyphs, PartCases) {
    // A list 10..20 with glyphs 12 and 15, pasted at 100.
    auto source = fontWith({9, 12, 15, 21});
    // The list spans 11 codes, so pasting it at 100 covers 100..110. Glyph 12 goes to 100 + (12 -
    // 10) = 102 and glyph 15 to 105.
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 10, 20, &list, false);

    // 99 and 111 lie just outside the target range on either side and must survive. 100, 101, 105
    // and 110 lie inside it and are removed, even where the list has no glyph to put in their
    // place.
    auto font = fontWith({99, 100, 101, 105, 110, 111});
    font->glyphs[0].name = "keep99";
    font->glyphs[5].name = "keep111";
    // These values differ from the defaults so that the scalable width below depends on both of
    // them: 72000 * 3 / (12 * 100) is 180, where the 10 points and 72 dpi of a default font would
    // give 300.
    font->point_size = 12;
    font->resolution_x = 100;
    // The return value tells whether the font box grew. The three-pixel glyphs fit in the box, so
    // it is false although the glyphs changed.
    EXPECT_FALSE(bdfReplaceGlyphs(font.get(), 100, &list, false));
    EXPECT_EQ(codes(font->glyphs), (std::vector<long>{99, 102, 105, 111}));
    EXPECT_EQ(names(font->glyphs), (std::vector<std::string>{"keep99", "g12", "g15", "keep111"}));
    // The marks are the union of the codes that lost a glyph (100, 101, 105, 110) and those that
    // received one (102, 105). Codes in the range that were empty before and after stay unmarked.
    EXPECT_EQ(modifiedCodes(font->encoded_modified), (std::vector<long>{100, 101, 102, 105, 110}));
    EXPECT_EQ(font->glyphs[1].swidth, 72000 * 3 / (12 * 100));  // dwidth 3
    EXPECT_EQ(font->modified, 1);

    // A single glyph 100; a one-glyph list at 50 goes before it.
    auto one = fontWith({100});
    // The list's range is 12..12, so its glyph lands exactly on the paste position, 50, and has to
    // be put in front of the existing glyph to keep the codes ascending.
    BdfGlyphList single;
    bdfCopyGlyphs(source.get(), 12, 12, &single, false);
    bdfReplaceGlyphs(one.get(), 50, &single, false);
    EXPECT_EQ(codes(one->glyphs), (std::vector<long>{50, 100}));

    // An empty list whose range covers glyphs deletes them.
    auto covered = fontWith({5, 6, 7, 30});
    // The source has no glyphs at 100..102, but the range still spans three codes. Pasted at 5 it
    // covers 5..7, which clears those three glyphs and leaves 30.
    BdfGlyphList empty;
    bdfCopyGlyphs(source.get(), 100, 102, &empty, false);
    ASSERT_EQ(empty.glyphs_used(), 0u);
    EXPECT_FALSE(bdfReplaceGlyphs(covered.get(), 5, &empty, false));
    EXPECT_EQ(codes(covered->glyphs), (std::vector<long>{30}));
    expectInvariants(*covered);

    EXPECT_FALSE(bdfReplaceGlyphs(nullptr, 0, &list, false));
}

// Pasting a glyph that sticks out of the font box extends the box to the union of both. The return
// value reports this, so a caller can tell that the font's metrics changed.
TEST(ReplaceGlyphs, FontBoxGrowsOnlyInSize) {
    struct Case {
        std::vector<std::string> rows;
        int x_offset, y_offset;
        bool grows;
        // In the second case the glyph's top is 8 + 4 = 12, so the height becomes 12 + 2 = 14. In
        // the third the left edge moves to -3 while the right edge stays at 8, which gives a width
        // of 11.
        BdfBBX box;  // width, height, x, y, ascent, descent
    } cases[] = {
        // Inside the 8 x 10 box: nothing.
        {{"##"}, 0, 0, 0, {8, 10, 0, -2, 8, 2}},
        // Taller: ascent 12.
        {{"#", "#", "#", "#"}, 0, 8, 1, {8, 14, 0, -2, 12, 2}},
        // Wider to the left: x offset -3.
        {{"##"}, -3, 0, 1, {11, 10, -3, -2, 8, 2}},
    };
    for (const auto& c : cases) {
        auto source = makeFont();
        source->bbx.width = 1;  // the list box's left edge starts here
        source->glyphs.push_back(makeGlyph(0, c.rows, c.x_offset, c.y_offset));
        BdfGlyphList list;
        bdfCopyGlyphs(source.get(), 0, 0, &list, false);
        auto font = makeFont();
        EXPECT_EQ(bdfReplaceGlyphs(font.get(), 10, &list, false), c.grows);
        EXPECT_EQ(font->bbx, c.box);
    }
    // A list box equal to the font box changes nothing.
    auto font = makeFont();
    auto source = makeFont();
    source->glyphs.push_back(makeGlyph(0, {"#"}, 0, 0));
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 0, 0, &list, false);
    // Overwrites the box computed by the copy, so that the list box and the font box agree in
    // every field, the boundary between growing and not growing.
    list.bbx = {8, 10, 0, -2, 8, 2};  // identical box
    EXPECT_FALSE(bdfReplaceGlyphs(font.get(), 0, &list, false));
}

// An insertion first moves every glyph from the position onward up by the length of the list's
// range, then puts the list into the gap. Glyphs pushed beyond code 65535 are not lost but
// appended to the unencoded ones.
TEST(InsertGlyphs, ShiftsAndOverflowsIntoUnencoded) {
    auto font = makeFont();
    // 999 is the last glyph before the insertion point and 1000 the first one to move. With a
    // shift of 10, 65525 lands on 65535, the last code, and 65526 is the first glyph that no
    // longer fits.
    for (long c : {10L, 999L, 1000L, 1005L, 65525L, 65526L, 65530L})
        font->glyphs.push_back(makeGlyph(c, {"#"}, 0, 0, 1, "f" + std::to_string(c)));
    addUnencoded(*font, 2);
    auto source = fontWith({500, 503, 509});
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 500, 509, &list, false);  // 10 codes

    EXPECT_FALSE(bdfInsertGlyphs(font.get(), 1000, &list));
    // 500, 503 and 509 go to 1000, 1003 and 1009; 1000 and 1005 move to 1010 and 1015.
    EXPECT_EQ(codes(font->glyphs),
              (std::vector<long>{10, 999, 1000, 1003, 1009, 1010, 1015, 65535}));
    EXPECT_EQ(names(font->glyphs), (std::vector<std::string>{"f10", "f999", "g500", "g503", "g509",
                                                             "f1000", "f1005", "f65525"}));
    EXPECT_EQ(names(font->unencoded), (std::vector<std::string>{"u0", "u1", "f65526", "f65530"}));
    expectInvariants(*font);
    // Marked are the new places of the moved glyphs, the inserted codes, and the two codes whose
    // glyphs left the encoded range.
    for (long c : {1010L, 1015L, 65535L, 1000L, 1003L, 1009L, 65526L, 65530L})
        EXPECT_TRUE(bdfGlyphModified(font.get(), c, false)) << c;
    EXPECT_FALSE(bdfGlyphModified(font.get(), 999, false));
    // The two glyphs that overflowed were appended behind u0 and u1, so their indices 2 and 3 are
    // marked and the older index 1 is not.
    EXPECT_TRUE(bdfGlyphModified(font.get(), 2, true));
    EXPECT_TRUE(bdfGlyphModified(font.get(), 3, true));
    EXPECT_FALSE(bdfGlyphModified(font.get(), 1, true));

    // Past every glyph: a plain replace.
    auto tail = fontWith({1, 2});
    // No glyph has a code of 100 or more, so there is nothing to shift, and 1 and 2 keep their
    // places.
    bdfInsertGlyphs(tail.get(), 100, &list);
    EXPECT_EQ(codes(tail->glyphs), (std::vector<long>{1, 2, 100, 103, 109}));

    // An empty list still opens its range.
    auto gap = fontWith({5, 6});
    BdfGlyphList empty;
    // The range 0..2 has no glyphs but spans three codes, so 5 and 6 move up to 8 and 9.
    bdfCopyGlyphs(source.get(), 0, 2, &empty, false);
    bdfInsertGlyphs(gap.get(), 5, &empty);
    EXPECT_EQ(codes(gap->glyphs), (std::vector<long>{8, 9}));
}

// A merge needs both sides at one depth, so the list is converted to the font's depth before the
// glyphs are combined. The source ink becomes the full value of four bits and wins over the value
// 3 already in the font's first pixel.
TEST(MergeGlyphs, OneBitListIntoFourBitFont) {
    auto font = makeFont(4);
    font->glyphs.push_back(makeGlyph(0x41, {"3...", "...."}, 0, 0, 4));
    auto source = makeFont(1);
    source->glyphs.push_back(makeGlyph(0x10, {"#..#", "#..."}, 0, 0, 1));
    source->glyphs.push_back(makeGlyph(0x11, {"##"}, 0, 0, 1));
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 0x10, 0x11, &list, false);
    EXPECT_FALSE(bdfMergeGlyphs(font.get(), 0x41, &list, false));
    EXPECT_EQ(list.bpp, 4);  // converted in place
    ASSERT_EQ(codes(font->glyphs), (std::vector<long>{0x41, 0x42}));
    EXPECT_EQ(glyphRows(font->glyphs[0], 4), (std::vector<std::string>{"#..#", "#..."}));
    // The font's glyph has code 0x41, which is 65, and keeps the name made from it; g16 would mean
    // that the list's glyph had replaced it.
    EXPECT_EQ(font->glyphs[0].name, "g65");  // merged glyphs keep their names
    EXPECT_EQ(glyphRows(font->glyphs[1], 4), (std::vector<std::string>{"##"}));
    // Code 0x42 had no glyph before, so the merge adds the list's second one there and marks it.
    EXPECT_TRUE(bdfGlyphModified(font.get(), 0x42, false));
    expectInvariants(*font);
}

// Merging depends on how the two boxes lie. If one encloses the other, the result has the
// enclosing box; otherwise a new box is made around both. The blank rows of dots give a glyph a
// large box without ink, so the expected rows show where the other glyph's ink was placed.
TEST(MergeGlyphs, BoxCases) {
    struct Case {
        const char* what;
        std::vector<std::string> f_rows;
        int f_x, f_y;
        std::vector<std::string> l_rows;
        int l_x, l_y;
        std::vector<std::string> result;
        BdfBBX box;
        uint16_t dwidth;
    } cases[] = {
        {"list inside font",
         {"....", "....", "...."},
         0,
         0,
         {"#"},
         2,
         1,
         {"....", "..#.", "...."},
         {4, 3, 0, 0, 3, 0},
         4},
        {"font inside list",
         {"#"},
         1,
         1,
         {"....", "...."},
         0,
         0,
         {".#..", "...."},
         {4, 2, 0, 0, 2, 0},
         4},
        {"neither", {"#."}, 0, 0, {".#"}, 3, 1, {"....#", "#...."}, {5, 2, 0, 0, 2, 0}, 5},
    };
    for (const auto& c : cases) {
        auto font = makeFont();
        font->glyphs.push_back(makeGlyph(7, c.f_rows, c.f_x, c.f_y));
        auto source = makeFont();
        source->glyphs.push_back(makeGlyph(7, c.l_rows, c.l_x, c.l_y));
        BdfGlyphList list;
        bdfCopyGlyphs(source.get(), 7, 7, &list, false);
        // Both fonts have one bit per pixel, so no depth conversion touches the list and this
        // snapshot must still match after the merge.
        BdfGlyphList before = list;
        bdfMergeGlyphs(font.get(), 7, &list, false);
        ASSERT_EQ(font->glyphs.size(), 1u) << c.what;
        EXPECT_EQ(glyphRows(font->glyphs[0]), c.result) << c.what;
        EXPECT_EQ(font->glyphs[0].bbx, c.box) << c.what;
        EXPECT_EQ(font->glyphs[0].dwidth, c.dwidth) << c.what;
        // The list can be pasted again: merging did not change it.
        EXPECT_EQ(list.glyphs[0].bitmap, before.glyphs[0].bitmap) << c.what;
        EXPECT_EQ(list.glyphs[0].bbx, before.glyphs[0].bbx) << c.what;
        expectInvariants(*font, c.what);
    }
    // For a monowidth font the new box's glyph takes the common width.
    auto mono = makeFont(1, BDF_SPACING_MONOWIDTH);
    // The union box is 5 wide, as in the last case above, so an advance of 6 can come from the
    // font's common width and not from the boxes.
    mono->monowidth = 6;
    mono->glyphs.push_back(makeGlyph(7, {"#."}, 0, 0));
    auto source = makeFont();
    source->glyphs.push_back(makeGlyph(7, {".#"}, 3, 1));
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 7, 7, &list, false);
    bdfMergeGlyphs(mono.get(), 7, &list, false);
    EXPECT_EQ(mono->glyphs[0].dwidth, 6);
    // A monowidth font that keeps several widths keeps the larger advance,
    // as a proportional font does.
    mono->glyphs[0] = makeGlyph(7, {"#."}, 0, 0);
    // With this flag set the common width of 6 no longer applies, and the same merge gives 5.
    mono->several_widths = true;
    bdfMergeGlyphs(mono.get(), 7, &list, false);
    EXPECT_EQ(mono->glyphs[0].dwidth, 5);
}

// SWIDTH is the design's width, which the advance in pixels does not give
// back: a pasted, merged or moved glyph keeps its own, and only a glyph
// whose advance changes (or that comes without one) gets the font's for it
// (72000 * dwidth / (10 points * 72 dpi) = 100 * dwidth here).
TEST(PastedGlyphs, KeepTheirSwidthUnlessTheAdvanceChanges) {
    // A dwidth of 0 leaves the advance that makeGlyph set, so a case names one where it matters.
    auto withSwidth = [](BdfGlyph g, uint16_t swidth, uint16_t dwidth = 0) {
        g.swidth = swidth;
        if (dwidth) g.dwidth = dwidth;
        return g;
    };
    // The list is built by hand, so its range and box have to be filled in here, which
    // bdfCopyGlyphs otherwise does. The glyphs differ in their swidth: 600 does not match their
    // advance of 3, and 0 stands for none.
    BdfGlyphList list;
    list.start = 0;
    list.end = 1;
    list.glyphs = {withSwidth(makeGlyph(0, {"###"}), 600), withSwidth(makeGlyph(1, {"###"}), 0)};
    list.bbx = list.glyphs[0].bbx;
    auto font = makeFont();
    bdfReplaceGlyphs(font.get(), 0x41, &list, false);
    ASSERT_EQ(font->glyphs_used(), 2u);
    EXPECT_EQ(font->glyphs[0].swidth, 600) << "kept, though the advance 3 gives 300";
    EXPECT_EQ(font->glyphs[1].swidth, 300) << "none came along";
    // The same list is pasted again, now as unencoded glyphs, where the swidth must survive too.
    bdfReplaceGlyphs(font.get(), 0, &list, true);
    EXPECT_EQ(font->unencoded[0].swidth, 600);

    struct Case {
        const char* what;
        BdfGlyph f, l;
        uint16_t swidth;
    };
    // The two glyphs of a case carry different swidths, so the result shows whether it came from
    // the font glyph, from the list glyph or from the formula. In the case where the advance
    // grows, it goes from 2 to 5 and the formula gives 500. In the last case it is already 9, more
    // than the merged box needs, so 555 stays.
    const Case cases[] = {
        {"list inside font: the font glyph is unchanged",
         withSwidth(makeGlyph(7, {"....", "....", "...."}), 555),
         withSwidth(makeGlyph(7, {"#"}, 2, 1), 999), 555},
        {"font inside list: the list glyph's advance and its SWIDTH",
         withSwidth(makeGlyph(7, {"#"}, 1, 1), 555),
         withSwidth(makeGlyph(7, {"....", "...."}), 444), 444},
        {"font inside list, the list glyph without SWIDTH",
         withSwidth(makeGlyph(7, {"#"}, 1, 1), 555), withSwidth(makeGlyph(7, {"....", "...."}), 0),
         400},
        {"neither, the advance grows", withSwidth(makeGlyph(7, {"#."}), 555),
         withSwidth(makeGlyph(7, {".#"}, 3, 1), 999), 500},
        {"neither, the advance stays", withSwidth(makeGlyph(7, {"#."}), 555, 9),
         withSwidth(makeGlyph(7, {".#"}, 3, 1), 999), 555},
    };
    for (const Case& c : cases) {
        auto merged = makeFont();
        merged->glyphs.push_back(c.f);
        BdfGlyphList one;
        one.start = one.end = 7;
        one.glyphs = {c.l};
        one.bbx = c.l.bbx;
        bdfMergeGlyphs(merged.get(), 7, &one, false);
        EXPECT_EQ(merged->glyphs[0].swidth, c.swidth) << c.what;
    }

    // Glyphs an insertion pushes past the last code keep theirs.
    auto pushed = makeFont();
    // The list spans two codes, so inserting it at 65000 would move this glyph to 65537, and it
    // goes to the unencoded list instead.
    pushed->glyphs = {withSwidth(makeGlyph(65535, {"#"}), 777)};
    bdfInsertGlyphs(pushed.get(), 65000, &list);
    ASSERT_EQ(pushed->unencoded_used(), 1u);
    EXPECT_EQ(pushed->unencoded[0].swidth, 777);
}

// The targets alternate between codes that have a glyph and codes that have none, so the merge has
// to put new glyphs between existing ones. 3, 5 and 9 keep their names, 2, 4, 6, 7 and 8 are new,
// and 1 lies before the range.
TEST(MergeGlyphs, InsertsMissingGlyphsInOrder) {
    auto font = fontWith({1, 3, 5, 9});
    auto source = fontWith({0, 1, 2, 3, 4, 5, 6, 7});
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 0, 7, &list, false);
    for (auto& g : list.glyphs) g.name = "new";
    bdfMergeGlyphs(font.get(), 2, &list, false);  // targets 2..9
    EXPECT_EQ(codes(font->glyphs), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(names(font->glyphs), (std::vector<std::string>{"g1", "new", "g3", "new", "g5", "new",
                                                             "new", "new", "g9"}));
    expectInvariants(*font);
}

// Unencoded glyphs have no code by which two could be matched, so a merge adds the list at the
// end. The position 0 passed here has no effect: u0 stays as it is and the new glyphs get the
// indices 3 and 4.
TEST(MergeGlyphs, UnencodedAlwaysAppends) {
    auto font = makeFont();
    font->glyphs.push_back(dotGlyph(1));
    addUnencoded(*font, 3);
    auto source = fontWith({40, 41});
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 40, 41, &list, false);
    bdfMergeGlyphs(font.get(), 0, &list, true);
    EXPECT_EQ(names(font->unencoded), (std::vector<std::string>{"u0", "u1", "u2", "g40", "g41"}));
    expectInvariants(*font);
    EXPECT_EQ(modifiedCodes(font->unencoded_modified), (std::vector<long>{3, 4}));
}

// In the unencoded list a paste that removes more glyphs than it adds leaves no gap. The glyphs
// behind it move down, are renumbered, and take their marks along.
TEST(ReplaceGlyphs, UnencodedRenumbersAndMovesMarks) {
    auto font = makeFont();
    addUnencoded(*font, 6);
    font->unencoded_modified.set(5);
    auto source = makeFont();
    addUnencoded(*source, 1);
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 0, 0, &list, true);
    list.glyphs[0].name = "new";
    // One glyph replaces the range 1..1 (u1); nothing moves.
    bdfReplaceGlyphs(font.get(), 1, &list, true);
    EXPECT_EQ(names(font->unencoded),
              (std::vector<std::string>{"u0", "new", "u2", "u3", "u4", "u5"}));
    // A three-slot empty range at 2 deletes u2..u4; u5 moves to 2 with its mark.
    BdfGlyphList empty;
    empty.start = 0;
    empty.end = 2;
    bdfReplaceGlyphs(font.get(), 2, &empty, true);
    EXPECT_EQ(names(font->unencoded), (std::vector<std::string>{"u0", "new", "u5"}));
    expectInvariants(*font);
    // Index 2 now holds u5 with the mark set at the start, and index 1 is still marked from the
    // first paste.
    EXPECT_TRUE(bdfGlyphModified(font.get(), 2, true));
    EXPECT_TRUE(bdfGlyphModified(font.get(), 1, true));
    EXPECT_FALSE(bdfGlyphModified(font.get(), 0, true));
    EXPECT_FALSE(bdfGlyphModified(font.get(), 5, true));  // no glyph there any more
}

// The tables fix how a pixel value maps between depths. Going to one bit, any value other than
// zero becomes ink. From two to four bits, 1, 2 and 3 become 7, b and f. From four to two bits the
// low two bits are dropped, so 1 and 3 turn blank, 4 and 7 give 1, 8 and b give 2, and c and f
// give 3.
TEST(ConvertDepth, ValueTables) {
    struct Case {
        int from, to;
        std::string in, out;
    } cases[] = {
        {1, 2, "#.#", "#.#"},   {1, 4, "#..", "#.."},   {2, 1, "123.", "###."},
        {4, 1, "1f8.", "###."}, {2, 4, ".123", ".7b#"}, {4, 2, "13478bcf", "..1122##"},
    };
    for (const auto& c : cases) {
        BdfGlyphList list;
        list.bpp = uint16_t(c.from);
        list.glyphs.push_back(makeGlyph(0, {c.in}, 0, 0, c.from));
        list.glyphs.push_back(makeGlyph(1, {}, 0, 0, c.from));  // zero height: kept as is
        bdfConvertGlyphListDepth(&list, uint16_t(c.to));
        EXPECT_EQ(list.bpp, c.to);
        ASSERT_EQ(list.glyphs.size(), 2u);
        EXPECT_EQ(glyphRows(list.glyphs[0], c.to), std::vector<std::string>{c.out})
            << c.from << "->" << c.to;
        // The glyph has a single row, so its bitmap must be exactly one row long at the new depth.
        EXPECT_EQ(list.glyphs[0].bitmap.size(), bdfRowBytes(uint32_t(c.in.size()), c.to));
    }
    // 4 bits: "1f8." keeps full ink at full value after a round trip 4->1->4.
    BdfGlyphList list;
    list.bpp = 4;
    list.glyphs.push_back(makeGlyph(0, {"1f8."}, 0, 0, 4));
    // The way down to one bit keeps just ink or no ink, so 1, f and 8 all come back as the full
    // value and their shades are gone.
    bdfConvertGlyphListDepth(&list, 1);
    bdfConvertGlyphListDepth(&list, 4);
    EXPECT_EQ(glyphRows(list.glyphs[0], 4), std::vector<std::string>{"###."});
}

TEST(ConvertDepth, GlyphsTooLargeForTheNewDepthAreNotPasted) {
    // 16 x 4000 pixels: 8000 bytes at 1 bit, 32000 at 4 bits (fits);
    // 64 x 2000: 16000 at 1 bit, 64000 at 4 bits (fits); 128 x 1000 at
    // 4 bits is 64000; 200 x 1000 is 100000 bytes (does not fit).
    auto source = makeFont(1);
    // At one bit a row of 200 pixels takes 25 bytes, 25000 for the glyph, which is within the
    // limit, so the copy holds it. At four bits a row takes 100 bytes and the glyph 100000.
    BdfGlyph big;
    big.encoding = 1;
    big.bbx.width = 200;
    big.bbx.height = 1000;
    // The bitmap and box are set directly and not through makeGlyph, so the derived box fields
    // have to be brought up to date by hand.
    bdfUpdateBBXDerived(&big.bbx);
    big.bitmap.assign(size_t(bdfRowBytes(200, 1)) * 1000, 0xFF);
    source->glyphs.push_back(big);
    source->glyphs.push_back(makeGlyph(2, {"#"}));
    BdfGlyphList list;
    bdfCopyGlyphs(source.get(), 0, 5, &list, false);
    auto font = makeFont(4);
    bdfReplaceGlyphs(font.get(), 0, &list, false);
    // The oversized glyph is left out with a message in the font, while the small one in the same
    // list is still pasted.
    EXPECT_EQ(codes(font->glyphs), (std::vector<long>{2}));
    EXPECT_NE(font->messages.find("exceed 65535 bytes"), std::string::npos) << font->messages;
    expectInvariants(*font);
}

TEST(ReplaceGlyphs, HandMadeListsCannotBreakTheOrder) {
    // Codes out of order, twice, or outside the list's range; a bitmap that
    // disagrees with its box.
    BdfGlyphList list;
    // Pasted at 1 the range covers 1..4. Codes 11, 12 and 13 go to 2, 3 and 4, the second 12 must
    // not produce a second glyph at 3, and 40 is outside the range. No glyph has code 10, so 1 is
    // cleared.
    list.start = 10;
    list.end = 13;
    list.glyphs = {dotGlyph(12), dotGlyph(11), dotGlyph(12), dotGlyph(40), dotGlyph(13)};
    list.glyphs[4].bitmap.clear();
    list.bbx = {3, 1, 0, 0, 1, 0};
    auto font = fontWith({0, 1, 2, 3, 4, 5});
    bdfReplaceGlyphs(font.get(), 1, &list, false);
    EXPECT_EQ(codes(font->glyphs), (std::vector<long>{0, 2, 3, 4, 5}));
    expectInvariants(*font);
    // Merged at 2, the same list aims at 3, 4 and 5, which all exist, so the set of codes stays as
    // it was.
    bdfMergeGlyphs(font.get(), 2, &list, false);
    EXPECT_EQ(codes(font->glyphs), (std::vector<long>{0, 2, 3, 4, 5}));
    expectInvariants(*font);
    // Targets beyond 65535 cannot be held and are left out.
    BdfGlyphList tail;
    tail.start = 0;
    tail.end = 3;
    tail.glyphs = {dotGlyph(0), dotGlyph(3)};
    // Code 0 goes to 65534, which fits, but 3 would go to 65537.
    bdfReplaceGlyphs(font.get(), 65534, &tail, false);
    EXPECT_EQ(font->glyphs.back().encoding, 65534);
    expectInvariants(*font);
}

// A null font must be tolerated by the calls made here, and the ones that return a value report no
// box growth. On an empty font, deletes, pastes and merges of nothing must leave no trace, neither
// glyphs nor a changed box.
TEST(GlyphLists, NullAndEmpty) {
    BdfGlyphList list;
    bdfCopyGlyphs(nullptr, 0, 10, &list, false);
    bdfDeleteGlyphs(nullptr, 0, 10, false);
    EXPECT_FALSE(bdfInsertGlyphs(nullptr, 0, &list));
    EXPECT_FALSE(bdfMergeGlyphs(nullptr, 0, &list, false));
    auto font = makeFont();
    bdfDeleteGlyphs(font.get(), 0, 65535, false);
    bdfDeleteGlyphs(font.get(), 0, 65535, true);
    EXPECT_EQ(font->modified, 0);  // nothing to delete
    // Records the range 0..65535 without glyphs, so the calls below work with a list that is empty
    // yet spans the whole code space.
    bdfCopyGlyphs(font.get(), 0, 65535, &list, false);
    EXPECT_EQ(list.glyphs_used(), 0u);
    EXPECT_FALSE(bdfReplaceGlyphs(font.get(), 0, &list, false));
    EXPECT_FALSE(bdfInsertGlyphs(font.get(), 0, &list));
    EXPECT_FALSE(bdfMergeGlyphs(font.get(), 0, &list, false));
    EXPECT_FALSE(bdfMergeGlyphs(font.get(), 0, &list, true));
    EXPECT_TRUE(font->glyphs.empty());
    EXPECT_TRUE(font->unencoded.empty());
    // An empty list has no box worth adding, so the font box must equal that of a fresh font.
    EXPECT_EQ(font->bbx, makeFont()->bbx);
}

// The operations against a model that keeps glyphs in a map by code: the
// same glyphs (by name) must end up at the same codes, after any mix of
// deletes, replaces, inserts and merges.
TEST(GlyphLists, AgreeWithAMapModel) {
    // The seed is fixed so that a failing round and step can be run again with the same sequence.
    std::mt19937 rng(20240601);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        auto font = makeFont();
        std::map<long, std::string> model;
        std::vector<std::string> unencoded_model;
        int serial = 0;
        for (int i = 0; i < 300; ++i) {
            // Odd rounds crowd the glyphs against the last code, so that insertions push some of
            // them into the unencoded list. Even rounds stay low, where shifts have plenty of
            // room.
            long c = round % 2 ? pick(65000, 65535) : pick(0, 2000);
            // A code drawn twice is skipped, since a font holds one glyph per code. A round may
            // therefore start with fewer than 300 glyphs.
            if (model.count(c)) continue;
            model[c] = "n" + std::to_string(serial++);
        }
        // The map yields its codes in ascending order, which is the order the font's glyph vector
        // needs.
        for (auto& [c, n] : model) font->glyphs.push_back(makeGlyph(c, {"#"}, 0, 0, 1, n));

        for (int step = 0; step < 30; ++step) {
            long base = round % 2 ? 65000 : 0;
            // b can lie up to 20 below a, so reversed ranges come up as well.
            long a = base + pick(0, 600), b = a + pick(-20, 80);
            long at = base + pick(0, 600);
            int op = int(pick(0, 3));
            if (op == 0) {
                bdfDeleteGlyphs(font.get(), a, b, false);
                long lo = std::min(a, b), hi = std::max(a, b);
                model.erase(model.lower_bound(lo), model.upper_bound(hi));
                continue;
            }
            BdfGlyphList list;
            bdfCopyGlyphs(font.get(), a, b, &list, false);
            // The glyphs are copied from the same font, so new names are needed to tell a pasted
            // glyph from its original. This has to happen before the paste and before the model
            // records the names.
            for (auto& g : list.glyphs) g.name = "p" + std::to_string(serial++);
            long lo = std::min(a, b), hi = std::max(a, b), n = hi - lo + 1;
            std::map<long, std::string> pasted;
            // Holds the target code of each pasted glyph, the same arithmetic the library has to
            // do: its distance from the range's start, added to the paste position.
            for (auto& g : list.glyphs) pasted[g.encoding - lo + at] = g.name;
            if (op == 1) {
                if (at + n - 1 > BDF_MAX_CODE) continue;  // callers keep pastes inside
                bdfReplaceGlyphs(font.get(), at, &list, false);
                // A replace clears all n target codes first, including those for which the list
                // has no glyph, and then adds the pasted ones.
                model.erase(model.lower_bound(at), model.upper_bound(at + n - 1));
                for (auto& [c, name] : pasted) model[c] = name;
            } else if (op == 2) {
                if (at + n - 1 > BDF_MAX_CODE) continue;
                bdfInsertGlyphs(font.get(), at, &list);
                std::map<long, std::string> next;
                // Decides whether the insertion shifts at all: with no glyph at or after the
                // position it acts as a plain replace.
                bool any_after = model.lower_bound(at) != model.end();
                // Runs in ascending order, so glyphs that overflow are appended to the unencoded
                // model in code order. With n = 10, a glyph at 65530 would need 65540 and is
                // appended, while one at 65525 still fits.
                for (auto& [c, name] : model) {
                    if (c < at || !any_after)
                        next[c] = name;
                    else if (c + n <= BDF_MAX_CODE)
                        next[c + n] = name;
                    else
                        unencoded_model.push_back(name);
                }
                if (!any_after) next.erase(next.lower_bound(at), next.upper_bound(at + n - 1));
                for (auto& [c, name] : pasted) next[c] = name;
                model = next;
            } else {
                if (at + n - 1 > BDF_MAX_CODE) continue;
                bdfMergeGlyphs(font.get(), at, &list, false);
                for (auto& [c, name] : pasted)
                    if (!model.count(c)) model[c] = name;  // merged glyphs keep their names
            }
            // A fatal failure inside a helper function ends just that helper, so the wrapper is
            // needed to stop the test here as well.
            ASSERT_NO_FATAL_FAILURE(expectInvariants(*font, "model"));
            std::vector<long> want_codes;
            std::vector<std::string> want_names;
            for (auto& [c, name] : model) {
                want_codes.push_back(c);
                want_names.push_back(name);
            }
            // Stops at the first difference, since each step builds on the font left by the one
            // before and later mismatches would merely repeat it.
            ASSERT_EQ(codes(font->glyphs), want_codes) << "round " << round << " step " << step;
            ASSERT_EQ(names(font->glyphs), want_names) << "round " << round << " step " << step;
            // Checked after each compared step although just insertions add to it, so the encoded
            // deletes, replaces and merges are shown to leave the unencoded glyphs alone.
            ASSERT_EQ(names(font->unencoded), unencoded_model);
        }
    }
}

// ---------------------------------------------------------------------------
// Real fonts

namespace {

// Debian's X fonts through pcf2bdf (into `dir`), and the gray fixtures.
std::vector<std::string> realFonts(const std::string& dir) {
    std::vector<std::string> fonts;
    for (const char* pcf : {"/usr/share/fonts/X11/misc/9x15.pcf.gz",
                            "/usr/share/fonts/X11/100dpi/helvR12-ISO8859-1.pcf.gz"}) {
        std::string bdf = pcfToBdf(pcf, dir);
        if (!bdf.empty()) fonts.push_back(bdf);
    }
    for (const std::string& path : grayFixtures())
        if (std::filesystem::exists(path)) fonts.push_back(path);
    return fonts;
}

void expectSameGlyphs(const std::vector<BdfGlyph>& a, const std::vector<BdfGlyph>& b,
                      const char* what) {
    // Comparing the codes first also establishes that both vectors have the same length, so
    // indexing b in the loop stays within bounds.
    ASSERT_EQ(codes(a), codes(b)) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].name, b[i].name) << what;
        ASSERT_EQ(a[i].bbx, b[i].bbx) << what << " " << a[i].encoding;
        ASSERT_EQ(a[i].bitmap, b[i].bitmap) << what << " " << a[i].encoding;
        ASSERT_EQ(a[i].dwidth, b[i].dwidth) << what;
    }
}

}  // namespace

TEST(GlyphListsOnRealFonts, RoundTrips) {
    // The converted fonts are written into this directory, so it has to live as long as their
    // paths are in use.
    TempDir dir("glyphlist");
    auto paths = realFonts(dir.path());
    if (paths.empty()) GTEST_SKIP() << "no real fonts (xfonts-base with pcf2bdf, or the fixtures)";
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        auto original = loadBdfFile(path);
        ASSERT_TRUE(original);
        ASSERT_FALSE(original->glyphs.empty());

        // Copy everything and replace it into an empty font of the same depth.
        BdfGlyphList all;
        bdfCopyGlyphs(original.get(), 0, 65535, &all, false);
        BdfFont empty;
        // With equal depths the paste needs no conversion, so the bitmaps must come back byte for
        // byte.
        empty.bpp = original->bpp;
        // The list starts at 0 and is pasted at 0, so every glyph returns to its own code.
        bdfReplaceGlyphs(&empty, 0, &all, false);
        expectSameGlyphs(empty.glyphs, original->glyphs, "copy + replace");
        EXPECT_TRUE(encloses(empty.bbx, all.bbx));

        // Insert a list at the first code, then delete the opened range.
        long first = original->glyphs.front().encoding;
        long last_code = original->glyphs.back().encoding;
        BdfGlyphList some;
        bdfCopyGlyphs(original.get(), first, first + 40, &some, false);
        long n = some.end - some.start + 1;
        // If the last glyph did not fit after the shift, it would become unencoded and the delete
        // below could not bring it back, so such fonts skip this part.
        if (last_code + n <= BDF_MAX_CODE) {
            BdfFont font = *original;
            bdfInsertGlyphs(&font, first, &some);
            ASSERT_NO_FATAL_FAILURE(expectInvariants(font));
            EXPECT_EQ(font.glyphs.size(), original->glyphs.size() + some.glyphs.size());
            // The insertion moved all original glyphs up by n, because it began at the first code.
            // Deleting the opened range removes exactly the pasted glyphs, and subtracting n from
            // the codes restores the old numbering for the comparison.
            bdfDeleteGlyphs(&font, first, first + n - 1, false);
            for (auto& g : font.glyphs) g.encoding -= static_cast<int32_t>(n);
            expectSameGlyphs(font.glyphs, original->glyphs, "insert + delete");
        }

        // Overlaying the font with itself keeps every glyph's ink.
        BdfFont twice = *original;
        BdfGlyphList self;
        bdfCopyGlyphs(original.get(), 0, 65535, &self, false);
        // Each glyph meets an identical one with the same box, so no pixel may appear or vanish.
        // Ink positions are compared here, not bitmaps.
        bdfMergeGlyphs(&twice, 0, &self, false);
        ASSERT_EQ(codes(twice.glyphs), codes(original->glyphs));
        for (size_t i = 0; i < twice.glyphs.size(); ++i)
            ASSERT_EQ(inkPositions(twice.glyphs[i], twice.bpp),
                      inkPositions(original->glyphs[i], original->bpp))
                << twice.glyphs[i].encoding;
        ASSERT_NO_FATAL_FAILURE(expectInvariants(twice));

        // Pasted into a font of every other depth, ink stays where it was.
        for (int bpp : {1, 2, 4}) {
            // The same depth was already covered by the copy and replace above.
            if (bpp == original->bpp) continue;
            BdfFont other;
            other.bpp = uint16_t(bpp);
            BdfGlyphList list;
            bdfCopyGlyphs(original.get(), 0, 65535, &list, false);
            bdfReplaceGlyphs(&other, 0, &list, false);
            ASSERT_NO_FATAL_FAILURE(expectInvariants(other));
            ASSERT_EQ(codes(other.glyphs), codes(original->glyphs));
            for (size_t i = 0; i < other.glyphs.size(); ++i) {
                // Ink positions do not depend on the depth, whereas the bitmaps of two depths
                // cannot be compared directly.
                auto ink = inkPositions(other.glyphs[i], bpp);
                auto before = inkPositions(original->glyphs[i], original->bpp);
                // Going to fewer bits can blank faint pixels, as 4 to 2 bits does with the values
                // 1 to 3. The remaining ink must then be a subset of the old ink, with none in a
                // new place; std::includes needs both ranges sorted for this.
                if (bpp > original->bpp)
                    ASSERT_EQ(ink, before) << bpp;  // widening keeps every pixel
                else
                    ASSERT_TRUE(
                        std::includes(before.begin(), before.end(), ink.begin(), ink.end()));
            }
        }
    }
}
