// Undo and redo in the glyph edit widget: a stroke is one step, every kind
// of change comes back exactly (also after the grid grew), hundreds of steps
// deep, a new change drops the redo steps, the key bindings, the reports,
// and the memory a step takes.
#include "gedit_harness.h"

#include <functional>

namespace {

// Everything undo must bring back.
struct Snapshot {
    std::vector<std::string> picture;
    BdfBBX font_bbx, glyph_bbx;
    int16_t grid_width, base_x, base_y;
    uint16_t dwidth;
    bool selection;
    int operation;
    // Compares member by member, so a field added to the struct is checked by every test here once
    // snap() fills it in.
    bool operator==(const Snapshot&) const = default;
};

Snapshot snap(Widget w) {
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    BdfBitmap image;
    bdfGetGridImage(g, &image);
    Snapshot s;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        // One character for each pixel, counted up from '0'; level 15 of a 4-bit grid becomes '?'.
        // Rows are strings so that a failed comparison can be narrowed down to a row.
        for (int x = 0; x < image.width; ++x)
            row += char('0' + bdfGetPixel(image.bitmap.data(), bdfRowBytes(image.width, g->bpp),
                                          g->bpp, x, y));
        s.picture.push_back(row);
    }
    s.font_bbx = g->font_bbx;
    s.glyph_bbx = g->glyph_bbx;
    s.grid_width = g->grid_width;
    s.base_x = g->base_x;
    s.base_y = g->base_y;
    s.dwidth = g->dwidth;
    // The mode and the presence of a selection are part of the state, so an undo that restores the
    // pixels but leaves the widget in another operation fails.
    s.selection = XvorlGlyphEditHasSelection(w);
    s.operation = E(w)->gedit.operation;
    return s;
}

class GEditUndo : public GEditTest {
protected:
    Widget focused(BdfGlyphGrid* grid) {
        Widget w = edit(grid);
        // The helper belongs to the latest widget: each call replaces the one before, so a test
        // drives one widget at a time through input.
        input = std::make_unique<GEditInput>(w);
        input->focusIn();
        return w;
    }
    std::unique_ptr<GEditInput> input;
};

// A 6 x 6 shape that is the same from left to right but not from top to bottom. A left-right
// mirror could leave its pixels unchanged, which matters when adding a case that must alter the
// picture.
const std::vector<std::string> kGlyph = {"..##..", ".#..#.", "#....#",
                                         "######", "#....#", "#....#"};

}  // namespace

TEST_F(GEditUndo, AStrokeIsOneStep) {
    Widget w = focused(makeEditGrid(1, 16, 16, 4));
    Snapshot start = snap(w);
    EXPECT_FALSE(XvorlGlyphEditCanUndo(w));
    input->drag({{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}});
    Snapshot after = snap(w);
    ASSERT_NE(after, start);
    // Attached after the stroke, so it records the reports of the undo alone.
    GEditRecorder rec(w);
    XvorlGlyphEditUndo(w);
    EXPECT_EQ(snap(w), start);
    // The drag crossed five cells, yet a single undo empties the history.
    EXPECT_FALSE(XvorlGlyphEditCanUndo(w));
    EXPECT_TRUE(XvorlGlyphEditCanRedo(w));
    EXPECT_EQ(rec.reasons(),
              (std::vector<int>{XVORL_GLYPHEDIT_IMAGE_CHANGE, XVORL_GLYPHEDIT_GLYPH_MODIFIED}));
    EXPECT_FALSE(XvorlGlyphEditModified(w)) << "back to the grid as it was set";
    // The screen follows, once the toolkit is idle.
    int x, y;
    // Cell (2, 1) lies in the middle of the stroke, so it must turn white with the undo and black
    // again with the redo.
    editCellCentre(w, 2, 1, &x, &y);
    idle();
    EXPECT_EQ(WindowPixels(dpy, XtWindow(w), x, y, 1, 1).at(x, y), whitePixel(dpy));
    XvorlGlyphEditRedo(w);
    EXPECT_EQ(snap(w), after);
    EXPECT_FALSE(XvorlGlyphEditCanRedo(w));
    idle();
    EXPECT_EQ(WindowPixels(dpy, XtWindow(w), x, y, 1, 1).at(x, y), blackPixel(dpy));
}

TEST_F(GEditUndo, EveryKindOfChangeComesBack) {
    BdfBitmap bitmap;
    bitmap.bpp = 1;
    bitmap.width = 20;
    bitmap.height = 2;
    bitmap.bitmap.assign(3 * 2, 0xAA);
    struct Case {
        const char* what;
        std::function<void(Widget)> change;
    } cases[] = {
        {"shift", [](Widget w) { XvorlGlyphEditShift(w, 2, 1); }},
        {"flip", [](Widget w) { XvorlGlyphEditFlip(w, 0); }},
        {"rotate", [](Widget w) { EXPECT_TRUE(XvorlGlyphEditRotate(w, 30).ok()); }},
        {"shear", [](Widget w) { EXPECT_TRUE(XvorlGlyphEditShear(w, 20).ok()); }},
        {"embolden", [](Widget w) { XvorlGlyphEditEmbolden(w); }},
        {"select all and shift",
         [](Widget w) {
             XvorlGlyphEditSelectAll(w);
             XvorlGlyphEditShift(w, 1, 0);
         }},
        {"cut",
         [](Widget w) {
             XvorlGlyphEditSelectAll(w);
             XvorlGlyphEditCutSelection(w);
         }},
        {"insert bitmap", [&](Widget w) { XvorlGlyphEditInsertBitmap(w, &bitmap); }},
        {"metrics",
         [](Widget w) {
             BdfMetrics m;
             XvorlGlyphEditGetMetrics(w, &m, True);
             m.bbx.width = 30;
             m.bbx.height = 30;
             bdfUpdateBBXDerived(&m.bbx);
             EXPECT_TRUE(XvorlGlyphEditSetMetrics(w, &m).ok());
         }},
        {"crop",
         [](Widget w) {
             XvorlGlyphEditGetGrid(w)->glyph_bbx.width += 2;  // a box wider than the ink
             XvorlGlyphEditCrop(w);
         }},
        {"spacing", [](Widget w) { XvorlGlyphEditSetSpacing(w, BDF_SPACING_MONOWIDTH, 14); }},
    };
    for (const Case& c : cases) {
        Widget w = focused(makeEditGrid(1, 12, 12, 2, kGlyph));
        // Crop's case edits the box behind the widget's back first.
        Snapshot start = snap(w);
        c.change(w);
        s->pump();
        Snapshot after = snap(w);
        if (std::string(c.what) == "crop") start.glyph_bbx.width += 2;
        EXPECT_NE(after, start) << c.what;
        ASSERT_TRUE(XvorlGlyphEditCanUndo(w)) << c.what;
        while (XvorlGlyphEditCanUndo(w)) XvorlGlyphEditUndo(w);
        s->pump();
        EXPECT_EQ(snap(w), start) << c.what;
        EXPECT_EQ(E(w)->core.width, E(w)->gedit.preferred_width) << c.what;
        while (XvorlGlyphEditCanRedo(w)) XvorlGlyphEditRedo(w);
        s->pump();
        EXPECT_EQ(snap(w), after) << c.what;
        destroy(w);
    }
}

TEST_F(GEditUndo, UndoAfterTheGridGrewRestoresItsSize) {
    std::vector<std::string> bar(16, "#");
    Widget w = focused(makeEditGrid(1, 4, 16, 0, bar));
    Snapshot start = snap(w);
    Dimension width = E(w)->core.width;
    ASSERT_TRUE(XvorlGlyphEditRotate(w, 45).ok());
    ASSERT_TRUE(XvorlGlyphEditRotate(w, 45).ok());
    s->pump();
    Snapshot grown = snap(w);
    ASSERT_GT(grown.font_bbx.width, start.font_bbx.width);
    XvorlGlyphEditUndo(w);
    XvorlGlyphEditUndo(w);
    idle();
    EXPECT_EQ(snap(w), start);
    EXPECT_EQ(E(w)->gedit.preferred_width, width);
    EXPECT_EQ(E(w)->core.width, width);
    EXPECT_EQ(cellsOffScreen(w), 0);
    // A stroke after the growth, undone and redone.
    XvorlGlyphEditRedo(w);
    XvorlGlyphEditRedo(w);
    input->clickCell(0, 0);
    XvorlGlyphEditUndo(w);
    EXPECT_EQ(snap(w), grown);
    idle();
    EXPECT_EQ(cellsOffScreen(w), 0);
}

TEST_F(GEditUndo, HundredsOfStepsAndANewChangeDropsTheRedoSteps) {
    Widget w = focused(makeEditGrid(1, 16, 16, 0));
    Snapshot start = snap(w);
    for (int i = 0; i < 250; ++i) XvorlGlyphEditShift(w, 0, 0);  // no change, no step
    EXPECT_FALSE(XvorlGlyphEditCanUndo(w));
    std::vector<Snapshot> states = {start};
    for (int i = 0; i < 250; ++i) {
        XvorlGlyphEditSetColor(w, 1);
        BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
        int x = i % 16, y = (i / 16) % 16;
        // Alternate set and clear so that every step changes something.
        GeditChange change(E(w));
        // 250 turns stay within the 256 cells, the last one at (9, 15), so no cell is visited
        // twice and each turn makes a real change.
        if (gridPixel(g, x, y))
            bdfGridClearPixel(g, x, y);
        else
            bdfGridSetPixel(g, x, y, 1);
        (void)change;
    }
    int undone = 0;
    while (XvorlGlyphEditCanUndo(w)) {
        XvorlGlyphEditUndo(w);
        ++undone;
    }
    EXPECT_EQ(undone, 250);
    EXPECT_EQ(snap(w), start);
    XvorlGlyphEditRedo(w);
    XvorlGlyphEditRedo(w);
    EXPECT_TRUE(XvorlGlyphEditCanRedo(w));
    // Two steps are redone and 248 still wait when the shift is made, which drops them. Three
    // steps then remain, the two redone and the shift, so three undos reach the start.
    XvorlGlyphEditShift(w, 3, 3);
    EXPECT_FALSE(XvorlGlyphEditCanRedo(w));
    XvorlGlyphEditUndo(w);
    XvorlGlyphEditUndo(w);
    XvorlGlyphEditUndo(w);
    EXPECT_EQ(snap(w), start);
}

TEST_F(GEditUndo, TheKeysUndoAndRedo) {
    Widget w = focused(makeEditGrid(1, 16, 16, 0));
    Snapshot start = snap(w);
    input->clickCell(3, 3);
    Snapshot one = snap(w);
    input->clickCell(4, 4);
    Snapshot two = snap(w);
    input->key(XK_z, ControlMask);
    EXPECT_EQ(snap(w), one);
    input->key(XK_BackSpace, Mod1Mask);
    EXPECT_EQ(snap(w), start);
    input->key(XK_z, ShiftMask | ControlMask);
    EXPECT_EQ(snap(w), one);
    input->key(XK_BackSpace, ShiftMask | Mod1Mask);
    EXPECT_EQ(snap(w), two);
    // Plain z stays the colour key, plain BackSpace the cut.
    input->key(XK_z);
    EXPECT_EQ(snap(w), two);
}

TEST_F(GEditUndo, AStepCostsWhatItChanged) {
    // A 256 x 256 4-bit glyph box filled with a pattern.
    std::vector<std::string> rows(256, std::string(256, '.'));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) rows[y][x] = "0123456789ABCDEF"[(x * 7 + y * 3) % 16];
    // Ink in two opposite corners makes the glyph span the whole box; the pattern alone gives
    // level 0 at (0, 0).
    rows[0][0] = rows[255][255] = 'F';
    Widget w = focused(makeEditGrid(4, 256, 256, 0, rows));
    input->step = 1;
    size_t base = geditHistoryBytes(E(w));
    for (int i = 0; i < 200; ++i) input->clickCell(i % 200, 10, i % 2 ? 1 : 3);
    size_t per_step = (geditHistoryBytes(E(w)) - base) / 200;
    // A pixel's byte before and after, and the step's own record.
    EXPECT_LT(per_step, 1024u) << per_step;
    size_t glyph_bytes = size_t(bdfRowBytes(256, 4)) * 256;
    // The glyph takes 128 bytes times 256 rows, 32768 in all, so this demands fewer than 512 bytes
    // a step, a tighter limit than the one above. Steps that stored the whole bitmap would fail
    // both.
    EXPECT_GT(glyph_bytes, 64 * per_step);
}

TEST_F(GEditUndo, UndoSendsTheCellsThatChangedAndAnExposureAllOfThem) {
    std::vector<std::string> rows(24, std::string(24, '.'));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x + y) % 3 == 0) rows[y][x] = '#';
    Widget w = focused(makeEditGrid(1, 24, 24, 0, rows));
    // Two strokes far apart: undone together, they redraw once, over the
    // box around both.
    input->clickCell(1, 1, 1);
    input->clickCell(22, 22, 1);
    ASSERT_EQ(cellsOffScreen(w), 0);
    // A mark the widget did not draw, on a cell inside that box that no
    // step changes: it stays, as the cell is not sent again.
    XvorlGlyphEditWidget gw = E(w);
    int m = geditMargin(gw), p = geditPitch(gw);
    GC gc = XCreateGC(dpy, XtWindow(w), 0, nullptr);
    XSetForeground(dpy, gc, blackPixel(dpy));
    XFillRectangle(dpy, XtWindow(w), gc, m + 10 * p + 2, m + 12 * p + 2, 1, 1);
    XFreeGC(dpy, gc);
    XvorlGlyphEditUndo(w);
    XvorlGlyphEditUndo(w);
    idle();
    EXPECT_EQ(gridPixel(XvorlGlyphEditGetGrid(w), 1, 1), 0);
    EXPECT_EQ(cellsOffScreen(w), 1);  // the marked cell only
    XvorlGlyphEditRedo(w);
    idle();
    EXPECT_EQ(cellsOffScreen(w), 1);
    // An exposure draws every cell it meets.
    XClearArea(dpy, XtWindow(w), 0, 0, 0, 0, True);
    s->pump();
    EXPECT_EQ(cellsOffScreen(w), 0);
}
