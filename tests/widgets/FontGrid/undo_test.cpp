// Undo and redo in the font grid: every public function that changes the
// font makes one step that gives back the exact font and makes it again,
// the modified state follows the saved state, a new font has no steps, and
// undo and redo report through fontModified.
#include "fgrid_harness.h"

#include <functional>

#include "edit_fonts.h"

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class FGridUndo : public FGridTest {};

// Selects by writing the page state directly, without pointer events. The ends may come in either
// order: the bits run from the smaller to the larger code, while sel_start and sel_end keep the
// order given. Bits are only added, so an earlier selection is not cleared here. In the unencoded
// view the codes are indices.
void selectRange(Widget w, long a, long b) {
    // Goes first, so that the view fetched next is the one showing a.
    XvorlFontGridGotoCode(w, a);
    XvorlFontGridPageState* ps = fgridView(G(w));
    for (long c = std::min(a, b); c <= std::max(a, b); ++c)
        fgridSetBit(fgridViewBits(G(w)), c, true);
    ps->sel_start = int32_t(a);
    ps->sel_end = int32_t(b);
}

// Builds the starting font of these tests. The codes run without a gap from 0x20, so 0x41 sits at
// index 0x21 of glyphs, which a later test relies on. The caller owns the result: it goes to a
// grid or must be freed.
BdfFont* undoFont() {
    std::vector<int32_t> codes = codeRange(0x20, 0x7E);
    codes.push_back(0xFFFD);
    BdfFont* font = makeTestFont(1, 8, 12, 2, codes);
    font->name = "-Test-Undo-Medium-R-Normal--12-120-75-75-C-80-ISO10646-1";
    font->spacing = BDF_SPACING_CHARCELL;
    for (int i = 0; i < 3; ++i) {
        // Works on a copy, so the encoded glyph keeps its code and name. The three copies become
        // u0 to u2, with their index as encoding.
        BdfGlyph g = font->glyphs[size_t(i)];
        g.encoding = i;
        g.name = "u" + std::to_string(i);
        font->unencoded.push_back(g);
    }
    bdfAddFontPropertyInteger(font, "FONT_ASCENT", 10);
    bdfAddFontPropertyInteger(font, "FONT_DESCENT", 2);
    // Comes last, so that the font counts as saved whatever the calls above did to its state. The
    // tests expect an unmodified font once all steps are undone.
    bdfSetModified(font, 0);
    return font;
}

}  // namespace

// Runs each change on a new grid and compares whole fonts: the state after the change against the
// redone one, and the state before it against the one undone a second time. A change that left two
// steps fails at the end, where nothing may remain to undo.
TEST_F(FGridUndo, EachChangeOfTheGridIsOneStep) {
    // The clipboard comes from a second grid (again for every case: a cut
    // takes it over).
    Widget source = grid(makeTestFont(1, 10, 14, 3, {0x30, 0x31, 0x33}));

    // One change to try. Only its last step is checked, so a case that needs a preparing step has
    // to mark that one as saved itself.
    struct Case {
        const char* name;
        std::function<void(Widget)> change;
    };
    const Case cases[] = {
        {"cut a range",
         [](Widget w) {
             // Given backwards on purpose: the selection starts at 0x45 and ends at 0x41, but
             // covers the same five codes.
             selectRange(w, 0x45, 0x41);
             XvorlFontGridCutSelection(w);
         }},
        {"cut unencoded glyphs",
         [](Widget w) {
             // The view has to switch before selecting, because the bits go into the view shown at
             // that moment. 0 and 1 then mean u0 and u1.
             XvorlFontGridViewUnencoded(w, True);
             selectRange(w, 0, 1);
             XvorlFontGridCutSelection(w);
         }},
        {"paste over glyphs",
         [](Widget w) {
             XvorlFontGridGotoCode(w, 0x50);
             XvorlFontGridPasteSelection(w, XVORL_FG_PASTE);
         }},
        {"insert, pushing the last glyph to the unencoded ones",
         [](Widget w) {
             // The copied range reaches from 0x30 to 0x33. Making room for it moves 0xFFFD up, and
             // even a shift by 3 gives 0x10000, beyond the last two-byte code.
             XvorlFontGridGotoCode(w, 0x50);
             XvorlFontGridPasteSelection(w, XVORL_FG_INSERT);
         }},
        {"paste past the last code",
         [](Widget w) {
             // From 0xFFFE on, 0x30 and 0x31 land on 0xFFFE and 0xFFFF, while 0x33 would need
             // 0x10001.
             XvorlFontGridGotoCode(w, 0xFFFE);
             XvorlFontGridPasteSelection(w, XVORL_FG_OVERLAY);
         }},
        {"paste into the unencoded view",
         [](Widget w) {
             XvorlFontGridViewUnencoded(w, True);
             selectRange(w, 0, 0);
             XvorlFontGridPasteSelection(w, XVORL_FG_PASTE);
         }},
        {"glyph written back",
         [](Widget w) {
             BdfGlyph g = XvorlFontGridFont(w)->glyphs[3];
             g.bbx.width = 20;  // grows the font box
             // The bitmap must be resized with the width: 20 pixels at 1 bit take 3 bytes a row,
             // times the unchanged height.
             g.bitmap.assign(size_t(bdfRowBytes(20, 1)) * g.bbx.height, 0x81);
             XvorlFontGridUpdateGlyph(w, &g, False);
         }},
        {"glyph mapping",
         [](Widget w) {
             XvorlFontGridSetGlyphMappings(w, 0x41, {0, 0x41, 0xFF, 0xFF}, False);
         }},
        {"font name", [](Widget w) { XvorlFontGridSetFontName(w, "plain"); }},
        {"XLFD name made",
         [](Widget w) {
             // The font starts with an XLFD name, so a plain one is set first to give the last
             // call something to make.
             XvorlFontGridSetFontName(w, "plain");
             XvorlFontGridSetModified(w, False);  // the step above is saved
             XvorlFontGridMakeXlfdName(w);
         }},
        {"comments", [](Widget w) { XvorlFontGridSetComments(w, "a\nb", 3); }},
        {"font info",
         [](Widget w) {
             // Reading the current values first keeps the other fields as they are, so the step
             // holds just these three changes.
             XvorlFontGridFontInfo info;
             XvorlFontGridGetFontInfo(w, &info);
             info.point_size = 20;
             info.monowidth = 9;
             info.default_char = 0x41;
             XvorlFontGridSetFontInfo(w, &info);
         }},
        {"font box",
         [](Widget w) {
             BdfMetrics m;
             m.bbx = XvorlFontGridFont(w)->bbx;
             m.bbx.width = 16;
             XvorlFontGridSetFontBBX(w, &m);
         }},
        {"monowidth", [](Widget w) { XvorlFontGridSetMonowidth(w, 11); }},
        {"translate all",
         [](Widget w) { XvorlFontGridTranslateGlyphs(w, 2, 1, nullptr, nullptr, True); }},
        {"rotate a selection",
         [](Widget w) {
             // The final False limits the rotation to the selection; the neighbouring transforms
             // pass True for all glyphs.
             selectRange(w, 0x41, 0x5A);
             XvorlFontGridRotateGlyphs(w, 90, nullptr, nullptr, False);
         }},
        {"shear all", [](Widget w) { XvorlFontGridShearGlyphs(w, 20, nullptr, nullptr, True); }},
        {"embolden all", [](Widget w) { XvorlFontGridEmboldenGlyphs(w, nullptr, nullptr, True); }},
        {"name glyphs",
         [](Widget w) {
             // Naming and the marking after it must end up as a single step, since one undo has to
             // lead back to the font as made.
             BdfResult<bool> named = XvorlFontGridNameGlyphs(
                 w, [](BdfFont* f) { return bdfNameGlyphsByCode('x', f, nullptr, nullptr); });
             EXPECT_TRUE(named) << named.error();
             XvorlFontGridSetModified(w, True);
         }},
        {"properties changed beside the grid",
         [](Widget w) {
             // Changes the font behind the grid's back; the signal that follows is what lets the
             // grid record it.
             bdfAddFontPropertyAtom(XvorlFontGridFont(w), "FOUNDRY", "Elsewhere");
             XvorlFontGridSignalModified(w);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The range includes 0x32, for which the source font has no glyph, so the pastes also meet
        // a gap.
        selectRange(source, 0x30, 0x33);
        XvorlFontGridCopySelection(source);
        Widget w = grid(undoFont());
        s->pump();
        c.change(w);
        s->pump();
        BdfFont* font = XvorlFontGridFont(w);
        // Undoing the last step gives the state just before it.
        ASSERT_TRUE(XvorlFontGridCanUndo(w));
        // A copy by value, since undo and redo change the grid's font in place. The pointer is
        // used across those calls and must stay valid.
        BdfFont after = *font;
        // Attached after the change, so it records reports from the undo and later only.
        FGridRecorder rec(w);
        ASSERT_TRUE(XvorlFontGridUndo(w));
        s->pump();
        BdfFont before = *font;
        ASSERT_FALSE(rec.of("modified").empty());
        // Looks at the last report because others can come before it, such as the one for a
        // changed name.
        EXPECT_EQ(rec.of("modified").back().reason, XVORL_FG_MODIFIED);
        EXPECT_TRUE(XvorlFontGridCanRedo(w));
        ASSERT_TRUE(XvorlFontGridRedo(w));
        edit_test::expectSameFont(*font, after, std::string(c.name) + ": redone");
        ASSERT_TRUE(XvorlFontGridUndo(w));
        edit_test::expectSameFont(*font, before, std::string(c.name) + ": undone again");
        EXPECT_FALSE(XvorlFontGridModified(w)) << "back at the saved state";
        // Only the font as made (or as saved) came before.
        if (std::string(c.name) != "XLFD name made") {
            // This font never goes to a grid, so it is freed here once copied.
            BdfFont* fresh = undoFont();
            BdfFont made = *fresh;
            bdfFreeFont(fresh);
            edit_test::expectSameFont(*font, made, std::string(c.name) + ": the font as made");
            EXPECT_FALSE(XvorlFontGridCanUndo(w));
        }
        destroy(w);
    }
}

TEST_F(FGridUndo, ModifiedFollowsTheSavedStateAndANewFontHasNoSteps) {
    Widget w = grid(undoFont());
    XvorlFontGridGotoCode(w, 0x41);
    XvorlFontGridCutSelection(w);
    XvorlFontGridGotoCode(w, 0x42);
    XvorlFontGridCutSelection(w);
    ASSERT_TRUE(XvorlFontGridModified(w));
    // Moves the saved state to the end of the history: undo now leads away from it and sets the
    // modified state, and redo leads back and clears it.
    XvorlFontGridSetModified(w, False);  // saved after both cuts
    ASSERT_TRUE(XvorlFontGridUndo(w));
    EXPECT_TRUE(XvorlFontGridModified(w));
    EXPECT_TRUE(bdfGlyphModified(XvorlFontGridFont(w), 0x42, false)) << "its mark is back";
    ASSERT_TRUE(XvorlFontGridRedo(w));
    EXPECT_FALSE(XvorlFontGridModified(w));
    EXPECT_FALSE(XvorlFontGridRedo(w));

    // Replacing the font drops the history of the old one, down to zero bytes held.
    XtVaSetValues(w, XvorlNbdfFont, undoFont(), nullptr);
    EXPECT_FALSE(XvorlFontGridCanUndo(w));
    EXPECT_FALSE(XvorlFontGridUndo(w));
    EXPECT_EQ(XvorlFontGridUndoBytes(w), 0u);
}

TEST_F(FGridUndo, NameKeystrokesAreOneStepAndUndoReportsTheName) {
    Widget w = grid(undoFont());
    std::string original = XvorlFontGridFontName(w);
    // Three calls in a row merge: one undo skips "ne" and "n" and restores the original, and one
    // redo goes straight to "new".
    for (const char* typed : {"n", "ne", "new"}) XvorlFontGridSetFontName(w, typed);
    FGridRecorder rec(w);
    ASSERT_TRUE(XvorlFontGridUndo(w));
    EXPECT_EQ(XvorlFontGridFontName(w), original);
    auto mod = rec.of("modified");
    ASSERT_GE(mod.size(), 2u);
    EXPECT_EQ(mod[0].reason, XVORL_FG_NAME_CHANGED);
    EXPECT_EQ(mod[0].font_name, original);
    EXPECT_FALSE(XvorlFontGridCanUndo(w));
    ASSERT_TRUE(XvorlFontGridRedo(w));
    EXPECT_STREQ(XvorlFontGridFontName(w), "new");
}

TEST_F(FGridUndo, UndoRedrawsTheCellsOfThePage) {
    Widget w = grid(undoFont());
    s->pump();
    int x, y;
    FGridInput input(w);
    input.cellCentre(0x41, &x, &y);
    // Counts the black pixels in the 7 by 11 area around the cell centre. Each call reads the
    // window anew, so events have to be pumped before it for the drawing to be current.
    auto inkAround = [&] {
        WindowPixels px(s->display(), XtWindow(w), x - 3, y - 5, 7, 11);
        int black = 0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (px.at(x + dx, y + dy) == blackPixel(s->display())) ++black;
        return black;
    };
    int drawn = inkAround();
    ASSERT_GT(drawn, 0);
    XvorlFontGridGotoCode(w, 0x41);
    XvorlFontGridCutSelection(w);
    s->pump();
    XvorlFontGridGotoCode(w, 0x20);  // the cell itself is not selected
    s->pump();
    int cut = inkAround();
    EXPECT_LT(cut, drawn);
    ASSERT_TRUE(XvorlFontGridUndo(w));
    s->pump();
    EXPECT_EQ(inkAround(), drawn);
}

// A glyph editor holds its own copy: written back after its glyph's change
// was undone, it lands at the code as the font has it now, as a new step.
TEST_F(FGridUndo, AGlyphWrittenBackAfterAnUndoIsANewStep) {
    Widget w = grid(undoFont());
    BdfGlyph edited = XvorlFontGridFont(w)->glyphs[0x21];  // 0x41
    XvorlFontGridGotoCode(w, 0x41);
    XvorlFontGridCutSelection(w);
    ASSERT_TRUE(XvorlFontGridUndo(w));
    // Keeps the size, so the bitmap still fits the glyph's metrics, and fills it so that it
    // differs from the original.
    edited.bitmap.assign(edited.bitmap.size(), 0xFF);
    XvorlFontGridUpdateGlyph(w, &edited, False);
    EXPECT_FALSE(XvorlFontGridCanRedo(w)) << "the cut cannot come back over the update";
    BdfFont* font = XvorlFontGridFont(w);
    ASSERT_EQ(font->glyphs[0x21].encoding, 0x41);
    EXPECT_EQ(font->glyphs[0x21].bitmap, edited.bitmap);
    ASSERT_TRUE(XvorlFontGridUndo(w));
    EXPECT_NE(font->glyphs[0x21].bitmap, edited.bitmap);
    EXPECT_FALSE(XvorlFontGridModified(w));
}

// A transform reports progress (the editor's progress dialog then runs the
// event loop); an undo reaching the grid meanwhile does nothing.
TEST_F(FGridUndo, NoUndoWhileAChangeIsUnderWay) {
    Widget w = grid(undoFont());
    // The cut puts a step in the history before the rotation. Without it there would be nothing to
    // undo and the probe would pass for the wrong reason.
    XvorlFontGridGotoCode(w, 0x41);
    XvorlFontGridCutSelection(w);
    struct Probe {
        Widget grid;
        int reports = 0, undone = 0;
        static void report(BdfCallbackRecord*, void* data) {
            auto* p = static_cast<Probe*>(data);
            ++p->reports;
            // Counts a report if undo is offered or carried out; when it is offered, the second
            // call is not made.
            if (XvorlFontGridCanUndo(p->grid) || XvorlFontGridUndo(p->grid)) ++p->undone;
        }
    } probe{w};
    XvorlFontGridRotateGlyphs(w, 90, Probe::report, &probe, True);
    EXPECT_GT(probe.reports, 0);
    EXPECT_EQ(probe.undone, 0);
    // Two steps: the rotation, then the cut.
    ASSERT_TRUE(XvorlFontGridUndo(w));
    ASSERT_TRUE(XvorlFontGridUndo(w));
    EXPECT_FALSE(XvorlFontGridCanUndo(w));
    EXPECT_FALSE(XvorlFontGridModified(w));
}

// The properties editor deletes a property and then marks the font
// modified: that makes a step of its own, also when the font is modified
// already.
TEST_F(FGridUndo, MarkingTheFontModifiedRecordsAChangeMadeBesideTheGrid) {
    BdfFont* font = undoFont();
    bdfAddFontPropertyAtom(font, "FOUNDRY", "Test");
    bdfSetModified(font, 0);
    Widget w = grid(font);
    // Makes the font modified beforehand, so that the later marking does not change the flag and
    // the step must come from the changed content.
    XvorlFontGridSetFontName(w, "renamed");
    ASSERT_TRUE(XvorlFontGridModified(w));
    bdfDeleteFontProperty(font, "FOUNDRY");
    XvorlFontGridSetModified(w, True);
    // The first undo brings back the property and leaves the new name; the second takes back the
    // name and reaches the saved state.
    ASSERT_TRUE(XvorlFontGridUndo(w));
    EXPECT_TRUE(bdfGetFontProperty(font, "FOUNDRY")) << "the deletion was its own step";
    EXPECT_STREQ(XvorlFontGridFontName(w), "renamed");
    ASSERT_TRUE(XvorlFontGridUndo(w));
    EXPECT_FALSE(XvorlFontGridModified(w));
}
