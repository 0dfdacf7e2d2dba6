// The font grid's font operations: names and XLFD, comments, font info, the
// font box, writing back an edited glyph, mappings and the four font-wide
// transforms, each with its fontModified reason, its re-measuring and its
// redraw.
#include "fgrid_harness.h"
#include "load_bdf.h"

#include <Xm/Xm.h>

#include <algorithm>

namespace {

// Adds nothing to FGridTest; it gives these tests a group name of their own, while s, grid() and
// grids come from the base.
class FGridFontOps : public FGridTest {};

void addAtom(BdfFont* font, const char* name, const char* value) {
    bdfAddFontPropertyAtom(font, name, value);
}

// Collects the progress reports of a transform. A test passes report as the callback and the
// address of a Progress as its data.
struct Progress {
    std::vector<BdfCallbackRecord> records;
    static void report(BdfCallbackRecord* r, void* data) {
        // The record is copied by value, so the test can look at it after the transform has
        // returned and no longer depends on the pointer handed to the callback.
        static_cast<Progress*>(data)->records.push_back(*r);
    }
};

}  // namespace

TEST_F(FGridFontOps, FontNames) {
    BdfFont* font = makeTestFont(1, 8, 16, 4, {0x41});
    // "fixed" has none of the dash-separated fields of an XLFD name, so XvorlFontGridMakeXlfdName
    // has work to do and an old name to keep in _ORIGINAL_FONT_NAME.
    font->name = "fixed";
    Widget w = grid(font);
    FGridRecorder rec(w);
    EXPECT_FALSE(XvorlFontGridHasXlfdName(w));
    XvorlFontGridMakeXlfdName(w);
    BdfProperty* original = bdfGetFontProperty(font, "_ORIGINAL_FONT_NAME");
    ASSERT_TRUE(original);
    EXPECT_EQ(original->value.atom, "fixed");
    EXPECT_TRUE(XvorlFontGridHasXlfdName(w));
    std::string name = XvorlFontGridFontName(w);
    // With position 0, rfind can match only at the start, which makes this a prefix test; the
    // later fields of the generated name are left open.
    EXPECT_EQ(name.rfind("-quorvin-Unknown-", 0), 0u) << name;
    auto mod = rec.of("modified");
    ASSERT_EQ(mod.size(), 1u);
    EXPECT_EQ(mod[0].reason, XVORL_FG_NAME_CHANGED);
    EXPECT_EQ(mod[0].font_name, name);
    EXPECT_TRUE(XvorlFontGridModified(w));
    rec.clear();
    XvorlFontGridMakeXlfdName(w);  // already an XLFD name: nothing
    EXPECT_TRUE(rec.calls.empty());

    // A name that is not an XLFD one is taken as it stands; only an empty or null one is replaced
    // by a generated name.
    XvorlFontGridSetFontName(w, "my font");
    EXPECT_STREQ(XvorlFontGridFontName(w), "my font");
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].font_name, "my font");
    // An empty name becomes a generated one, taking FOUNDRY and FAMILY_NAME.
    addAtom(font, "FOUNDRY", "Acme");
    // With both properties set, the generated name begins with -Acme-Grid- where the one made
    // earlier in this test began with -quorvin-Unknown-.
    addAtom(font, "FAMILY_NAME", "Grid");
    XvorlFontGridSetFontName(w, "");
    name = XvorlFontGridFontName(w);
    EXPECT_EQ(name.rfind("-Acme-Grid-", 0), 0u) << name;
    XvorlFontGridSetFontName(w, nullptr);
    EXPECT_EQ(std::string(XvorlFontGridFontName(w)).rfind("-Acme-Grid-", 0), 0u);
    EXPECT_EQ(rec.of("modified").back().reason, XVORL_FG_NAME_CHANGED);
    // A name past the text limit is cut, so that its FONT line reads back.
    const std::string huge(BDF_MAX_TEXT_LENGTH + 10, 'n');
    XvorlFontGridSetFontName(w, huge.c_str());
    EXPECT_EQ(std::string(XvorlFontGridFontName(w)), huge.substr(0, BDF_MAX_TEXT_LENGTH));
}

TEST_F(FGridFontOps, NameAndPropertiesFollowEachOther) {
    BdfFont* font = makeTestFont(1, 8, 16, 4, {0x41, 0x42});
    font->name = "-A-B-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1";
    Widget w = grid(font);
    FGridRecorder rec(w);
    // From the name to the properties the name itself stays as it is, so the reason is
    // XVORL_FG_MODIFIED; the opposite direction further down reports XVORL_FG_NAME_CHANGED.
    XvorlFontGridUpdatePropertiesFromName(w);
    ASSERT_TRUE(bdfGetFontProperty(font, "FAMILY_NAME"));
    EXPECT_EQ(bdfGetFontProperty(font, "FAMILY_NAME")->value.atom, "B");
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_MODIFIED);
    // This changes the font behind the grid's back: the name still says B until
    // XvorlFontGridUpdateNameFromProperties runs. Clearing the recorder afterwards leaves just
    // that call's report to count.
    addAtom(font, "FAMILY_NAME", "C");
    rec.clear();
    XvorlFontGridUpdateNameFromProperties(w);
    EXPECT_STREQ(XvorlFontGridFontName(w), "-A-C-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1");
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_NAME_CHANGED);
    // Average width: DWIDTH 6 and 7 give 65.
    font->glyphs[0].dwidth = 6;
    font->glyphs[1].dwidth = 7;
    rec.clear();
    // An XLFD name gives the average width in tenths of a pixel: (6 + 7) / 2 = 6.5 pixels, written
    // as 65 in place of the 80 there before.
    XvorlFontGridUpdateAverageWidth(w);
    EXPECT_STREQ(XvorlFontGridFontName(w), "-A-C-Medium-R-Normal--12-120-75-75-P-65-ISO8859-1");
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_NAME_CHANGED);
    rec.clear();
    XvorlFontGridUpdateAverageWidth(w);
    EXPECT_TRUE(rec.calls.empty()) << "no change, no report";
}

TEST_F(FGridFontOps, CommentsAndMappings) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, {0x41}));
    FGridRecorder rec(w);
    // The length counts the newline: ten characters of text and one line end make 11.
    XvorlFontGridSetComments(w, "first line\n", 11);
    EXPECT_STREQ(XvorlFontGridFontComments(w), "first line\n");
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_MODIFIED);
    rec.clear();
    // An empty text removes the comments; once they are gone it changes nothing.
    XvorlFontGridSetComments(w, "", 0);
    // Removed comments read back as a null pointer, not as an empty string, so callers have to
    // test for null.
    EXPECT_EQ(XvorlFontGridFontComments(w), nullptr);
    ASSERT_EQ(rec.of("modified").size(), 1u);
    rec.clear();
    XvorlFontGridSetComments(w, "", 0);
    EXPECT_TRUE(rec.calls.empty());

    XvorlFontGridSetGlyphMappings(w, 0x41, {0x00, 0x41, 0xFF, 0xFF}, False);
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_MAPPINGS_CHANGED);
    EXPECT_EQ(rec.of("modified")[0].start, 0x41);
    EXPECT_EQ(rec.of("modified")[0].end, 0x41);
    // The size counts bytes, so the four values passed in give 4. The report's start and end both
    // hold the one code changed.
    EXPECT_EQ(XvorlFontGridFont(w)->glyphs[0].unicode.size(), 4u);
    rec.clear();
    XvorlFontGridSetGlyphMappings(w, 0x42, {0x01}, False);  // no such glyph
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(FGridFontOps, FontInfoRoundTripAndChanges) {
    BdfFont* font = makeTestFont(1, 8, 16, 4, {0x41});
    font->spacing = BDF_SPACING_MONOWIDTH;
    bdfAddFontPropertyAtom(font, "SPACING", "M");
    // POINT_SIZE is in tenths of a point: 125 is 12.5 points, which the info structure can only
    // show as 12. Applying that 12 unchanged must not turn the property into 120.
    bdfAddFontPropertyInteger(font, "POINT_SIZE", 125);
    bdfAddFontPropertyCardinal(font, "DEFAULT_CHAR", 0x41);
    bdfAddFontPropertyInteger(font, "FONT_ASCENT", 12);
    bdfAddFontPropertyInteger(font, "FONT_DESCENT", 4);
    bdfAddFontPropertyCardinal(font, "RESOLUTION_X", 75);
    bdfAddFontPropertyCardinal(font, "RESOLUTION_Y", 75);
    // The modified flag is set back to 0 before the grid takes the font, so that the later checks
    // of XvorlFontGridModified see only what XvorlFontGridSetFontInfo does.
    font->modified = 0;
    Widget w = grid(font);
    FGridRecorder rec(w);
    XvorlFontGridFontInfo info;
    XvorlFontGridGetFontInfo(w, &info);
    EXPECT_EQ(info.point_size, 12);
    EXPECT_EQ(info.default_char, 0x41);
    EXPECT_EQ(info.monowidth, 8);
    EXPECT_EQ(info.spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(info.bbx.width, 8);
    // Applied unchanged: nothing reported, nothing modified, 12.5 points kept.
    XvorlFontGridSetFontInfo(w, &info);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_FALSE(XvorlFontGridModified(w));
    EXPECT_EQ(bdfGetFontProperty(font, "POINT_SIZE")->value.int32, 125);
    // No default char removes DEFAULT_CHAR.
    info.default_char = -1;
    XvorlFontGridSetFontInfo(w, &info);
    EXPECT_EQ(bdfGetFontProperty(font, "DEFAULT_CHAR"), nullptr);
    EXPECT_EQ(font->default_code, -1);
    ASSERT_EQ(rec.of("modified").size(), 2u) << "the XLFD name follows, then the change";
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_NAME_CHANGED);
    EXPECT_EQ(rec.of("modified")[1].reason, XVORL_FG_MODIFIED);
    EXPECT_TRUE(XvorlFontGridModified(w));
    // Monowidth 9 on a monowidth font of width 8: the box follows, and a
    // font that kept several widths gives every glyph the new one.
    rec.clear();
    font->several_widths = true;
    info.spacing = BDF_SPACING_MONOWIDTH;
    // Here info.monowidth is still the 8 the font has. This step has to come before the one with
    // 9, which clears several_widths and would leave nothing to tell the two cases apart.
    XvorlFontGridSetFontInfo(w, &info);
    EXPECT_TRUE(font->several_widths) << "an unchanged width keeps the glyphs' own";
    uint16_t cell_width = G(w)->fgrid.cell_width;
    info.monowidth = 9;
    XvorlFontGridSetFontInfo(w, &info);
    EXPECT_EQ(font->bbx.width, 9);
    EXPECT_EQ(font->monowidth, 9);
    EXPECT_FALSE(font->several_widths);
    ASSERT_FALSE(rec.of("modified").empty());
    EXPECT_EQ(rec.of("modified").back().reason, XVORL_FG_BBX_CHANGED);
    EXPECT_EQ(G(w)->fgrid.cell_width, cell_width) << "9 + 6 is still narrower than a label";
    // The modified state is the old one OR the new one.
    XvorlFontGridSetModified(w, False);
    // The info is read anew, so it holds the font's present values and applying it changes
    // nothing. The flag was cleared just before and no change is added, so it stays false.
    XvorlFontGridGetFontInfo(w, &info);
    XvorlFontGridSetFontInfo(w, &info);
    EXPECT_FALSE(XvorlFontGridModified(w));
    // Both functions accept a null info. There is no result to compare; the calls only have to
    // return.
    XvorlFontGridSetFontInfo(w, nullptr);
    XvorlFontGridGetFontInfo(w, nullptr);
    // Monowidth through the small accessor: no re-measure, a report.
    rec.clear();
    font->several_widths = true;
    XvorlFontGridSetMonowidth(w, 11);
    EXPECT_EQ(font->bbx.width, 11);
    EXPECT_FALSE(font->several_widths);
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_BBX_CHANGED);
    rec.clear();
    XvorlFontGridSetMonowidth(w, 11);
    EXPECT_TRUE(rec.calls.empty());
    // The resolution and spacing set at the start must have come through all the changes of width
    // above.
    const BdfFont* shown = XvorlFontGridFont(w);
    EXPECT_EQ(shown->resolution_x, 75u);
    EXPECT_EQ(shown->resolution_y, 75u);
    EXPECT_EQ(shown->spacing, BDF_SPACING_MONOWIDTH);
}

TEST_F(FGridFontOps, ALargerFontBoxRemeasuresTheGrid) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, {0x41}));
    FGridRecorder rec(w);
    Dimension width = G(w)->core.width, height = G(w)->core.height;
    BdfMetrics metrics;
    metrics.bbx.width = 60;
    metrics.bbx.height = 40;
    metrics.bbx.y_offset = -8;
    // The derived fields of the box are computed from its size and offsets, so this call has to
    // follow the assignments. Height 40 with offset -8 puts 8 rows below the baseline and 32 above
    // it.
    bdfUpdateBBXDerived(&metrics.bbx);
    XvorlFontGridSetFontBBX(w, &metrics);
    s->pump();
    // The cell is as wide as the label or the box plus 6 pixels, whichever is more: 60 + 6 = 66
    // now beats 42. Its height is 40 + 6 = 46 for the glyph area and 14 for the label, less 1,
    // which makes 59 instead of 35.
    EXPECT_EQ(G(w)->fgrid.cell_width, 66);
    EXPECT_EQ(G(w)->fgrid.cell_height, 46 + 14 - 1);
    EXPECT_GT(G(w)->core.width, width);
    EXPECT_GT(G(w)->core.height, height);
    Dimension pw, ph;
    fgridPreferredSize(G(w), &pw, &ph);
    EXPECT_EQ(G(w)->core.width, pw) << "the shell granted the preferred size";
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_BBX_CHANGED);
    EXPECT_TRUE(XvorlFontGridModified(w));
    rec.clear();
    XvorlFontGridSetFontBBX(w, &metrics);  // same size: nothing
    EXPECT_TRUE(rec.calls.empty());

    // A parent that refuses: the grid keeps its size and fits fewer cells.
    Widget fixed = s->createGrid(makeTestFont(1, 8, 16, 4, {0x41}), {}, "fixed", false);
    // The tests of this group do not destroy their grids themselves, so one made by the session
    // instead of grid() is entered in the list by hand.
    grids.push_back(fixed);
    width = G(fixed)->core.width;
    XvorlFontGridSetFontBBX(fixed, &metrics);
    s->pump();
    EXPECT_EQ(G(fixed)->core.width, width);
    // The width was just found unchanged, so the bracket leaves the 42 * 16 = 672 pixels that the
    // sixteen old columns took. 672 / 66 gives 10 whole columns, and the 12 pixels left over hold
    // no cell.
    EXPECT_EQ(G(fixed)->fgrid.cell_cols, (width - (G(fixed)->core.width - 42 * 16)) / 66)
        << "as many 66-pixel columns as fit";
    // The page size has to follow the new columns and rows, since the page of a code is found by
    // dividing by it.
    EXPECT_EQ(G(fixed)->fgrid.cells_per_page,
              G(fixed)->fgrid.cell_cols * G(fixed)->fgrid.cell_rows);
}

TEST_F(FGridFontOps, UpdateGlyphWritesBackAndGrowsTheBox) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, {0x41, 0x42}));
    FGridRecorder rec(w);
    BdfFont* font = XvorlFontGridFont(w);
    // A same-size edit: the cell is redrawn, the label inverted.
    BdfGlyph g = font->glyphs[1];
    std::fill(g.bitmap.begin(), g.bitmap.end(), 0);
    // At one bit per pixel the highest bit of a row's first byte is its leftmost pixel, so 0x80
    // sets the top left pixel alone. The edit is made in a copy; the font's own glyph changes only
    // through XvorlFontGridUpdateGlyph.
    g.bitmap[0] = 0x80;
    XvorlFontGridUpdateGlyph(w, &g, False);
    s->pump();
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_GLYPHS_CHANGED);
    EXPECT_EQ(rec.of("modified")[0].start, 0x42);
    EXPECT_EQ(rec.of("modified")[0].end, 0x42);
    EXPECT_TRUE(bdfGlyphModified(font, 0x42, false));
    {
        int x, y;
        FGridInput(w).cellCentre(0x42, &x, &y);
        // Corner of the cell from its centre.
        int cx = x - G(w)->fgrid.cell_width / 2;
        // The centre is that of the glyph area below the label, not of the whole cell: with a
        // label of 14 and a cell of 35 it lies (14 + 35) / 2 = 24 rows below the corner.
        int cy = y - (G(w)->fgrid.label_height + G(w)->fgrid.cell_height) / 2;
        WindowPixels px(s->display(), XtWindow(w), 0, 0, G(w)->core.width, G(w)->core.height);
        // An 8 x 16 glyph starts at (18, 17) within its cell. The colours hold because 0x42 is not
        // selected; in a selected cell ink and background change places.
        EXPECT_EQ(px.at(cx + 18, cy + 17), blackPixel(s->display())) << "the new pixel";
        EXPECT_EQ(px.at(cx + 19, cy + 17), whitePixel(s->display()));
        EXPECT_EQ(px.at(cx + 3, cy + 3), blackPixel(s->display())) << "inverted label";
    }
    // A glyph wider than the box grows it and re-measures the grid.
    rec.clear();
    BdfGlyph wide;
    wide.encoding = 0x300;
    wide.dwidth = 50;
    wide.bbx.width = 50;
    wide.bbx.height = 10;
    bdfUpdateBBXDerived(&wide.bbx);
    // The bitmap must hold whole rows, so its size is the row length from bdfRowBytes times the
    // height of 10, not the bare number of pixels in bits.
    wide.bitmap.assign(bdfRowBytes(50, 1) * 10, 0xFF);
    XvorlFontGridUpdateGlyph(w, &wide, False);
    s->pump();
    EXPECT_GE(font->bbx.width, 50);
    // The cell is compared with the box the font ended up with rather than with 50, since the
    // check above allows a box wider than the glyph.
    EXPECT_EQ(G(w)->fgrid.cell_width, font->bbx.width + 6);
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].start, 0x300);
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(w, &info);
    // 0x300 is 768, which would be page 6 with 128 cells to a page. The divisor is read from the
    // grid because the wider cells may have changed how many fit.
    EXPECT_EQ(G(w)->fgrid.npage.last_page, 0x300 / G(w)->fgrid.cells_per_page)
        << "skip blank pages: the last page follows the new glyph";
}

// A proportional font, whose transforms are the library's alone (see
// ACharacterCellFontKeepsItsCell).
BdfFont* proportional(BdfFont* font) {
    // The font is changed in place and handed back, so the call can be wrapped around makeTestFont
    // inside grid().
    font->spacing = BDF_SPACING_PROPORTIONAL;
    return font;
}

TEST_F(FGridFontOps, TransformAllCoversEveryPageBetweenTheBounds) {
    // With 128 cells to a page the codes 16, 144 and 272 lie on pages 0, 1 and 2, one glyph on
    // each.
    Widget w = grid(proportional(makeTestFont(1, 8, 16, 4, {0x10, 0x90, 0x110})));
    FGridRecorder rec(w);
    Progress progress;
    XvorlFontGridTranslateGlyphs(w, 2, 0, Progress::report, &progress, True);
    ASSERT_FALSE(progress.records.empty());
    EXPECT_EQ(progress.records[0].reason, BDF_TRANSLATE_START);
    // The range runs from the first code of page 0 to 128 codes past the start of page 2: 256 +
    // 128 = 384. Both ends count, which gives 385.
    EXPECT_EQ(progress.records[0].maximum, 384 - 0 + 1) << "range 0..384";
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_MODIFIED);
    BdfFont* font = XvorlFontGridFont(w);
    EXPECT_EQ(font->glyphs[0].bbx.x_offset, 2);
    EXPECT_EQ(font->glyphs[2].bbx.x_offset, 2);
    // Nothing to do: no report.
    rec.clear();
    // A shift by nothing, a turn by 0 degrees and a shear of 46 degrees all end without a report;
    // 45 degrees is still accepted, as the tests below show.
    XvorlFontGridTranslateGlyphs(w, 0, 0, nullptr, nullptr, True);
    XvorlFontGridRotateGlyphs(w, 0, nullptr, nullptr, True);
    XvorlFontGridShearGlyphs(w, 46, nullptr, nullptr, True);
    EXPECT_TRUE(rec.calls.empty());
}

// A transform that moves ink out of a character-cell font's cell widens
// the cell for every glyph, as one step that Undo takes back whole; one
// whose ink stays inside leaves the font box alone.
TEST_F(FGridFontOps, ACharacterCellFontKeepsItsCell) {
    Widget w = grid(makeTestFont(1, 8, 4, 0, codeRange(0x41, 0x44),
                                 [](int32_t, int x, int) { return int(x == 0); }));
    BdfFont* font = XvorlFontGridFont(w);
    // The whole font as BDF text is the yardstick for Undo: any glyph, box or property written
    // there that is not restored makes the comparison at the end fail.
    const std::string before = writeBdfText(*font);
    const BdfBBX cell = font->bbx;
    FGridRecorder rec(w);
    // The left column turned half round is the right one: inside the cell.
    XvorlFontGridGotoCode(w, 0x42);
    XvorlFontGridRotateGlyphs(w, 180, nullptr, nullptr, False);
    EXPECT_EQ(font->bbx, cell) << "the turn's grown box goes back to the cell";
    // Shearing all of them moves their tops out to the right: the cell widens.
    XvorlFontGridShearGlyphs(w, 45, nullptr, nullptr, True);
    // At 45 degrees each row moves one pixel further than the row below it, so the ink spreads
    // sideways while the number of rows stays the same.
    EXPECT_GT(font->bbx.width, cell.width);
    EXPECT_EQ(font->bbx.height, cell.height);
    // In a character-cell font every glyph fills the font box and advances by its width. That
    // covers 0x42 too, which was turned before the shear.
    for (const BdfGlyph& g : font->glyphs) {
        EXPECT_EQ(g.bbx, font->bbx) << g.encoding;
        EXPECT_EQ(g.dwidth, font->bbx.width) << g.encoding;
    }
    // The turn and the shear both report, so the test looks for the box change among all the
    // reports and fixes neither their number nor their order.
    const std::vector<RecordedCall> modified = rec.of("modified");
    EXPECT_TRUE(std::any_of(modified.begin(), modified.end(), [](const RecordedCall& c) {
        return c.reason == XVORL_FG_BBX_CHANGED;
    })) << "the grid tells of the new font box";
    // The first call takes back the shear together with the widened cell of all four glyphs, the
    // second the turn of 0x42. A transform stored as several steps would not be back at the old
    // text after two calls.
    EXPECT_TRUE(XvorlFontGridUndo(w));
    EXPECT_TRUE(XvorlFontGridUndo(w));
    EXPECT_EQ(writeBdfText(*font), before) << "two steps, each taken back whole";
}

TEST_F(FGridFontOps, TransformsOfTheSelectionRedrawAndRemeasure) {
    Widget w = grid(proportional(makeTestFont(1, 8, 4, 0, codeRange(0x41, 0x44),
                                              [](int32_t, int x, int) { return int(x == 0); })));
    FGridRecorder rec(w);
    BdfFont* font = XvorlFontGridFont(w);
    XvorlFontGridGotoCode(w, 0x42);
    XvorlFontGridRotateGlyphs(w, 90, nullptr, nullptr, False);
    // A quarter turn exchanges the sides of the 8 x 4 glyph. The codes start at 0x41, so glyphs[1]
    // is the selected 0x42 and glyphs[0] its unselected neighbour.
    EXPECT_EQ(font->glyphs[1].bbx.width, 4);
    EXPECT_EQ(font->glyphs[1].bbx.height, 8);
    EXPECT_EQ(font->glyphs[0].bbx.width, 8) << "only the selection turns";
    // The font box grows here from 4 rows to at least 8, and still there is one report, with the
    // general reason and not XVORL_FG_BBX_CHANGED.
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_MODIFIED);
    EXPECT_GE(font->bbx.height, 8);
    // The glyph area is the box height plus 6 but at least 14 rows. A box 8 high gives 14 either
    // way, and with the label of 14 less 1 the cell is 27 high.
    EXPECT_EQ(G(w)->fgrid.cell_height, std::max(font->bbx.height + 6, 14) + 14 - 1);

    rec.clear();
    XvorlFontGridGotoCode(w, 0x43);
    XvorlFontGridShearGlyphs(w, 45, nullptr, nullptr, False);
    EXPECT_GT(font->glyphs[2].bbx.width, 8);
    ASSERT_EQ(rec.of("modified").size(), 1u);

    // Embolden a one-pixel stroke: the redrawn cell shows two columns.
    rec.clear();
    XvorlFontGridGotoCode(w, 0x44);
    XvorlFontGridGotoCode(w, 0x41);  // 0x41 is unselected after this? no: select 0x41
    XvorlFontGridCallbackStruct sel;
    XvorlFontGridGetSelectionInfo(w, &sel);
    // The emboldening works on the selection and its result is read from glyphs[0], so the test
    // stops here if anything but 0x41 is selected.
    ASSERT_EQ(sel.start, 0x41);
    XvorlFontGridEmboldenGlyphs(w, nullptr, nullptr, False);
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_MODIFIED);
    const BdfGlyph& g = font->glyphs[0];
    // The stroke filled column 0 only, so ink in column 1 of the top row is what the emboldening
    // added.
    EXPECT_EQ(bdfGetPixel(g.bitmap.data(), bdfRowBytes(g.bbx.width, 1), 1, 1, 0), 1);
    // Nothing selected anywhere: the selection transforms do nothing.
    rec.clear();
    fgridClearSelection(G(w));
    XvorlFontGridEmboldenGlyphs(w, nullptr, nullptr, False);
    XvorlFontGridRotateGlyphs(w, 90, nullptr, nullptr, False);
    EXPECT_TRUE(rec.calls.empty());
}
