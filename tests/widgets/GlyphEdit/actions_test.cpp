// The glyph edit widget driven through its translations with synthetic
// events: drawing with each button and by drag, the rubber band, moving and
// copying a floating selection, the operation state table, the colour,
// rotate, flip and shift keys, Select All, and the callbacks each reports.
#include "gedit_harness.h"

namespace {

// Pairs a widget with the synthetic input that feeds it. Each call of focused() replaces input, so
// in a test with several widgets the keys and clicks go to the widget focused last.
class GEditActions : public GEditTest {
protected:
    // A focused widget on a 16 x 16 grid (font box 16 x 16, descent 4).
    Widget focused(BdfGlyphGrid* grid, std::vector<Arg> args = {}) {
        Widget w = edit(grid, std::move(args));
        input = std::make_unique<GEditInput>(w);
        // The key actions need the focus: RotateFlipAndShiftKeys shows that keys change nothing
        // once it is gone.
        input->focusIn();
        return w;
    }
    std::unique_ptr<GEditInput> input;
};

std::vector<std::string> picture(Widget w) { return gridPicture(XvorlGlyphEditGetGrid(w)); }

// Counts cells of the grid proper, one for each character other than '.', whatever its colour
// value. Pixels lifted into a floating selection are not in the grid, so the count drops to 0
// after Select All and comes back when the selection is merged.
int countInk(Widget w) {
    int n = 0;
    for (const auto& row : picture(w))
        for (char c : row) n += c != '.';
    return n;
}

}  // namespace

TEST_F(GEditActions, EachButtonSetsInvertsOrClearsAndReportsImageThenMetrics) {
    Widget w = focused(makeEditGrid(1, 16, 16, 4));
    // The recorder is attached once the widget is set up and focused, so the exact lists compared
    // below begin with the first click.
    GEditRecorder rec(w);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    input->clickCell(3, 4, 1);
    EXPECT_EQ(gridPixel(g, 3, 4), 1);
    EXPECT_EQ(rec.reasons(),
              (std::vector<int>{XVORL_GLYPHEDIT_IMAGE_CHANGE, XVORL_GLYPHEDIT_GLYPH_MODIFIED}));
    // The image report carries the event that caused it.
    EXPECT_TRUE(rec.calls[0].event);
    // One pixel in an empty glyph gives an ink box one cell wide, so the metrics reported second
    // already include the new pixel.
    EXPECT_EQ(rec.calls[1].metrics.bbx.width, 1);
    rec.clear();
    input->clickCell(3, 4, 1);  // already set: nothing to report
    EXPECT_TRUE(rec.calls.empty());
    input->clickCell(3, 4, 2);  // invert clears it
    EXPECT_EQ(gridPixel(g, 3, 4), 0);
    input->clickCell(5, 5, 2);  // invert sets it
    EXPECT_EQ(gridPixel(g, 5, 5), 1);
    input->clickCell(5, 5, 3);
    EXPECT_EQ(gridPixel(g, 5, 5), 0);
    EXPECT_EQ(countInk(w), 0);
    // The drawn pixel is on the screen.
    input->clickCell(7, 7, 1);
    int x, y;
    editCellCentre(w, 7, 7, &x, &y);
    // Reading a single pixel at the centre of the cell tells whether the change reached the
    // window; the grid checks above would pass even if nothing were redrawn.
    WindowPixels px(dpy, XtWindow(w), x, y, 1, 1);
    EXPECT_EQ(px.at(x, y), blackPixel(dpy));
}

TEST_F(GEditActions, DraggingDrawsAndButtonThreeClearsWhatItPasses) {
    Widget w = focused(makeEditGrid(1, 16, 16, 4));
    GEditRecorder rec(w);
    input->drag({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}});
    // Five different cells were passed, (1,1) to (4,1) and then (4,2), and each was set once.
    EXPECT_EQ(countInk(w), 5);
    // Motion over the same cell twice reports the pointer once.
    rec.clear();
    // The press itself clears (1,1), and the motion clears (2,1) and (3,1), which takes the five
    // pixels down to two.
    input->pressCell(1, 1, 3);
    input->motionCell(2, 1, Button3Mask);
    input->motionCell(2, 1, Button3Mask);
    input->motionCell(3, 1, Button3Mask);
    input->releaseCell(3, 1, 3);
    // Three motion events reach two new cells, (2,1) and (3,1), hence two reports. The press on
    // (1,1) adds none.
    EXPECT_EQ(rec.of(XVORL_GLYPHEDIT_POINTER_MOVED).size(), 2u);
    EXPECT_EQ(countInk(w), 2);  // (4,1) and (4,2) are left
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    auto moved = rec.of(XVORL_GLYPHEDIT_POINTER_MOVED);
    // Reports use glyph coordinates, not grid cells: x counts from the origin column base_x, and y
    // counts upwards from the baseline. Row base_y - 1 is therefore y 0, and row 1 is base_y - 2.
    EXPECT_EQ(moved[0].x, 2 - g->base_x);
    EXPECT_EQ(moved[0].y, g->base_y - 1 - 1);
    // At 1 bit per pixel there is no colour to tell, so the report holds -1. The next test gets
    // the pixel's value at 2 bits.
    EXPECT_EQ(moved[0].color, -1);
}

TEST_F(GEditActions, MotionWithoutButtonsOnlyReportsThePointer) {
    Widget w = focused(makeEditGrid(2, 16, 16, 4));
    GEditRecorder rec(w);
    // A state of 0 means that no button is held, so the motion must leave the grid alone.
    input->motionCell(2, 2, 0);
    input->motionCell(3, 2, 0);
    EXPECT_EQ(countInk(w), 0);
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[1].color, 0);  // 2 bpp: the pixel's value
}

TEST_F(GEditActions, RubberBandEndsInASelectionOrNoneOnOneCell) {
    Widget w = focused(makeEditGrid(1, 16, 16, 4, std::vector<std::string>(12, "############")));
    // MOVE needs something to move. Without a selection the widget goes to SELECT and keeps MOVE
    // in pending until a rectangle has been drawn.
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_MOVE);
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_SELECT);
    EXPECT_EQ(E(w)->gedit.pending, XVORL_GLYPHEDIT_MOVE);
    // One cell: no selection, still SELECT.
    input->clickCell(4, 4);
    EXPECT_FALSE(XvorlGlyphEditHasSelection(w));
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_SELECT);
    // Cells that leave the band are drawn unmarked again.
    input->pressCell(4, 4);
    // The band now spans (4,4) to (7,7) and takes in (6,6). Going back to (5,5) shrinks it, and
    // (6,6) has to lose its mark.
    input->motionCell(7, 7);
    EXPECT_TRUE(geditCellMarked(E(w), 6, 6));
    input->motionCell(5, 5);
    EXPECT_FALSE(geditCellMarked(E(w), 6, 6));
    input->releaseCell(5, 5);
    int16_t x, y, sw, sh;
    // Both corners belong to the rectangle: from cell 4 to cell 5 makes a width of 2, not 1.
    ASSERT_TRUE(bdfGridGetSelection(XvorlGlyphEditGetGrid(w), &x, &y, &sw, &sh));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(sw, 2);
    EXPECT_EQ(sh, 2);
    // Releasing the button completes the rectangle, which turns the pending operation into the
    // current one and resets pending to -1.
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_MOVE);
    EXPECT_EQ(E(w)->gedit.pending, -1);
    // MOVE lifted the pixels off the grid.
    EXPECT_EQ(gridPixel(XvorlGlyphEditGetGrid(w), 4, 4), 0);
    // The widget owns the clipboard by now, although the test never asked for a copy.
    EXPECT_EQ(E(w)->gedit.owner, True);
}

TEST_F(GEditActions, MoveAndCopyCarryTheSelectionAndAPressOutsidePutsItDown) {
    // Both operations go through the same steps; the one difference expected is whether the
    // original pixels are still there at the end.
    for (int op : {XVORL_GLYPHEDIT_MOVE, XVORL_GLYPHEDIT_COPY}) {
        std::vector<std::string> rows(16, "................");
        rows[2] = "..##............";
        rows[3] = "..##............";
        Widget w = focused(makeEditGrid(1, 16, 16, 0, rows));
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
        // The ink's place is read from the grid, so the drags below don't depend on where
        // makeEditGrid puts the glyph.
        int gx = g->glyph_x, gy = g->glyph_y;
        XvorlGlyphEditChangeOperation(w, op);
        // This drag frames the 2 x 2 block exactly and so completes the pending operation; the
        // next one starts inside the selection and moves it.
        input->drag({{gx, gy}, {gx + 1, gy + 1}});
        ASSERT_TRUE(XvorlGlyphEditHasSelection(w));
        // Attached only after the selection exists, so an image report found below belongs to the
        // move and not to the framing.
        GEditRecorder rec(w);
        // Grab inside, drag three cells right.
        input->drag({{gx, gy}, {gx + 1, gy}, {gx + 2, gy}, {gx + 3, gy}});
        // The selection follows the pointer's travel: grabbed at gx and released at gx + 3, it
        // shifts by three columns.
        EXPECT_EQ(g->selection.x, gx + 3);
        EXPECT_FALSE(rec.of(XVORL_GLYPHEDIT_IMAGE_CHANGE).empty());
        EXPECT_EQ(cellsOffScreen(w), 0);
        // A press outside merges and starts a rectangle of the same operation.
        input->clickCell(0, 15);
        EXPECT_FALSE(XvorlGlyphEditHasSelection(w));
        // The operation does not fall back to DRAW. It waits in pending, so the next rectangle
        // would be moved or copied the same way.
        EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_SELECT);
        EXPECT_EQ(E(w)->gedit.pending, op);
        // The block was two cells wide, so after the shift it covers columns gx + 3 and gx + 4.
        EXPECT_EQ(gridPixel(g, gx + 3, gy), 1);
        EXPECT_EQ(gridPixel(g, gx + 4, gy + 1), 1);
        // COPY left the original in the grid while a duplicate floated; MOVE had lifted it, so its
        // old cell stays blank.
        EXPECT_EQ(gridPixel(g, gx, gy), op == XVORL_GLYPHEDIT_COPY ? 1 : 0);
        destroy(w);
    }
}

TEST_F(GEditActions, ButtonThreeInMoveCopiesTheSelection) {
    Widget w = focused(makeEditGrid(1, 8, 8, 0, {"##", "##"}));
    XvorlGlyphEditSelectAll(w);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    // With the property deleted first, data found on the clipboard at the end must have been
    // written by the click.
    XDeleteProperty(dpy, XtWindow(w), E(w)->gedit.clipboard_atom);
    // The cell is taken from the selection itself, because the press has to fall inside it to act
    // on it.
    input->clickCell(g->selection.x, g->selection.y, 3);
    EXPECT_TRUE(XvorlGlyphEditHasSelection(w));
    EXPECT_FALSE(XvorlGlyphEditClipboardEmpty(w));
}

TEST_F(GEditActions, OperationStateTable) {
    Widget w = focused(makeEditGrid(1, 8, 8, 0, {"#.", ".#"}));
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    GEditRecorder rec(w);
    // Without selection: DRAW -> SELECT pending COPY -> DRAW.
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_COPY);
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_SELECT);
    EXPECT_EQ(E(w)->gedit.pending, XVORL_GLYPHEDIT_COPY);
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_DRAW);
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_DRAW);
    EXPECT_EQ(E(w)->gedit.pending, -1);
    // Each of the two changes reports GLYPH_MODIFIED, even though no pixel has changed.
    EXPECT_EQ(rec.of(XVORL_GLYPHEDIT_GLYPH_MODIFIED).size(), 2u);
    // Operations outside 1..3 are ignored.
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_SELECT);
    XvorlGlyphEditChangeOperation(w, 7);
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_DRAW);
    // Select All: MOVE with the glyph lifted.
    rec.clear();
    XvorlGlyphEditSelectAll(w);
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_MOVE);
    // Here the widget chose the operation itself, so it reports the switch. The explicit change to
    // DRAW further down reports none.
    ASSERT_EQ(rec.of(XVORL_GLYPHEDIT_OPERATION_SWITCH).size(), 1u);
    EXPECT_EQ(rec.of(XVORL_GLYPHEDIT_OPERATION_SWITCH)[0].operation, XVORL_GLYPHEDIT_MOVE);
    // Both pixels of the glyph now float in the selection, and the grid under them is blank.
    EXPECT_EQ(countInk(w), 0);
    // MOVE -> COPY with selection: merged back, a copy stays behind.
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_COPY);
    // The two pixels are in the grid again while the selection still floats above them.
    EXPECT_EQ(countInk(w), 2);
    EXPECT_TRUE(XvorlGlyphEditHasSelection(w));
    // COPY -> MOVE erases under the selection again.
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_MOVE);
    EXPECT_EQ(countInk(w), 0);
    // MOVE -> MOVE changes nothing (the floating pixels stay).
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_MOVE);
    EXPECT_TRUE(XvorlGlyphEditHasSelection(w));
    // DRAW puts it down and reports the image.
    rec.clear();
    XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_DRAW);
    EXPECT_FALSE(XvorlGlyphEditHasSelection(w));
    EXPECT_EQ(countInk(w), 2);
    // The comparison is exact: putting the selection down reports the image and then the metrics,
    // with no OPERATION_SWITCH between or after them.
    EXPECT_EQ(rec.reasons(),
              (std::vector<int>{XVORL_GLYPHEDIT_IMAGE_CHANGE, XVORL_GLYPHEDIT_GLYPH_MODIFIED}));
    // Cut from MOVE: SELECT with MOVE pending, the pixels gone.
    XvorlGlyphEditSelectAll(w);
    // MOVE had already erased the pixels under the selection, so dropping the floating copy is
    // enough to make them disappear from the glyph.
    XvorlGlyphEditCutSelection(w);
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_SELECT);
    EXPECT_EQ(E(w)->gedit.pending, XVORL_GLYPHEDIT_MOVE);
    EXPECT_EQ(countInk(w), 0);
    // A glyph without ink has an empty box; the old width must not linger.
    EXPECT_EQ(g->glyph_bbx.width, 0);
    // A new grid while floating: SELECT with the operation pending.
    XvorlGlyphEditPaste(w);
    // The paste brings the cut pixels back as a floating selection, which is the state the new
    // grid has to interrupt.
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_MOVE);
    Arg a;
    XtSetArg(a, XvorlNglyphGrid, makeEditGrid(1, 8, 8, 0));
    XtSetValues(w, &a, 1);
    // The selection went with the old grid, so MOVE has nothing to act on and returns to pending,
    // as it does after a cut.
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_SELECT);
    EXPECT_EQ(E(w)->gedit.pending, XVORL_GLYPHEDIT_MOVE);
}

TEST_F(GEditActions, ColourKeysWrapAtTwoAndFourBits) {
    Widget w = focused(makeEditGrid(2, 8, 8, 0));
    GEditRecorder rec(w);
    // A new widget starts with the highest value of its depth: 3 at 2 bits, and 15 at 4 bits
    // further down.
    EXPECT_EQ(E(w)->gedit.color, 3);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        input->key(XK_period);
        seen.push_back(E(w)->gedit.color);
    }
    // Starting from 3, the first step wraps to 0 and the fourth is back at 3.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    XvorlGlyphEditSetColor(w, 0);
    input->key(XK_comma);
    EXPECT_EQ(E(w)->gedit.color, 3);
    // The z key steps down as comma does and x steps up as period does, so the colour goes 3, 2,
    // 3.
    input->key(XK_z);
    EXPECT_EQ(E(w)->gedit.color, 2);
    input->key(XK_x);
    EXPECT_EQ(E(w)->gedit.color, 3);
    auto changes = rec.of(XVORL_GLYPHEDIT_COLOR_CHANGE);
    // Four periods, one comma, z and x make seven reports. The call of XvorlGlyphEditSetColor adds
    // none, so a program is not told of its own change.
    ASSERT_EQ(changes.size(), 7u);
    EXPECT_EQ(changes[0].color, 0);
    EXPECT_TRUE(changes[0].event);
    // Drawing uses the current colour.
    XvorlGlyphEditSetColor(w, 2);
    input->clickCell(1, 1);
    // The value 2 lies below full ink, so a click that ignored the current colour and drew 3 would
    // fail here.
    EXPECT_EQ(gridPixel(XvorlGlyphEditGetGrid(w), 1, 1), 2);
    destroy(w);

    Widget w4 = focused(makeEditGrid(4, 8, 8, 0));
    EXPECT_EQ(E(w4)->gedit.color, 15);
    input->key(XK_period);
    EXPECT_EQ(E(w4)->gedit.color, 0);
    input->key(XK_comma);
    input->key(XK_comma);
    // Two steps down from 0 pass through 15 to 14.
    EXPECT_EQ(E(w4)->gedit.color, 14);
    destroy(w4);

    Widget w1 = focused(makeEditGrid(1, 8, 8, 0));
    GEditRecorder rec1(w1);
    input->key(XK_period);
    EXPECT_EQ(E(w1)->gedit.color, 1);
    // At 1 bit the colour stays 1, and a key that changes nothing reports nothing.
    EXPECT_TRUE(rec1.calls.empty());
}

TEST_F(GEditActions, RotateFlipAndShiftKeys) {
    // An L differs from its mirror image both left to right and top to bottom, so each flip shows
    // in the picture.
    std::vector<std::string> rows = {"#...", "#...", "#...", "####"};
    Widget w = focused(makeEditGrid(1, 8, 8, 0, rows));
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    auto before = picture(w);
    int gx = g->glyph_x;
    // The keypad arrow and the plain arrow are mixed on purpose: one has to undo the other.
    input->key(XK_KP_Right);
    EXPECT_EQ(g->glyph_x, gx + 1);
    input->key(XK_Left);
    EXPECT_EQ(g->glyph_x, gx);
    // The edge check that follows means something only if the glyph really stands in column 0, so
    // the test stops here otherwise.
    ASSERT_EQ(gx, 0);
    input->key(XK_Left);  // at the grid's edge already
    EXPECT_EQ(g->glyph_x, gx);
    input->key(XK_Up);
    input->key(XK_Down);
    EXPECT_EQ(picture(w), before);
    // Flip horizontally twice gives the glyph back; once mirrors it.
    input->key(XK_minus);
    EXPECT_NE(picture(w), before);
    // The stem has moved from the first column to the fourth, which puts ink in the top right
    // corner of the 4 x 4 glyph.
    EXPECT_EQ(gridPixel(g, g->glyph_x + 3, g->glyph_y), 1);
    input->key(XK_minus);
    EXPECT_EQ(picture(w), before);
    input->key(XK_equal);
    // Upside down, the four-pixel foot is the top row, so both of its ends are set.
    EXPECT_EQ(gridPixel(g, g->glyph_x, g->glyph_y), 1);
    EXPECT_EQ(gridPixel(g, g->glyph_x + 3, g->glyph_y), 1);
    input->key(XK_equal);
    EXPECT_EQ(picture(w), before);
    // Rotate: one degree each way changes the glyph.
    GEditRecorder rec(w);
    input->key(XK_0);
    EXPECT_TRUE(XvorlGlyphEditModified(w));
    s->pump();
    EXPECT_EQ(rec.reasons(),
              (std::vector<int>{XVORL_GLYPHEDIT_IMAGE_CHANGE, XVORL_GLYPHEDIT_GLYPH_MODIFIED}));
    // Keys without focus do nothing.
    input->focusOut();
    auto now = picture(w);
    input->key(XK_9);
    input->key(XK_Left);
    EXPECT_EQ(picture(w), now);
}

TEST_F(GEditActions, RotatingATallGlyphGrowsTheGridAndAsksForMoreRoom) {
    // A column 1 pixel wide and 16 high fits the box of 4 x 16 upright, but a quarter turn lays it
    // across 16 columns and forces the box to grow.
    std::vector<std::string> rows(16, "#");
    Widget w = focused(makeEditGrid(1, 4, 16, 0, rows));
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    int side = g->grid_width;
    Dimension width = E(w)->core.width;
    ASSERT_TRUE(XvorlGlyphEditRotate(w, 90).ok());
    s->pump();
    EXPECT_GT(g->font_bbx.width, 4);
    // A wider font box need not widen the grid, which may have had columns to spare. The window
    // has to grow only if the grid did.
    if (g->grid_width > side) {
        EXPECT_GT(E(w)->core.width, width);
    }
    // The parent granted the size asked for, so the actual and the preferred width agree.
    EXPECT_EQ(E(w)->core.width, E(w)->gedit.preferred_width);
    EXPECT_EQ(cellsOffScreen(w), 0) << "the whole grown grid is drawn anew";
    EXPECT_TRUE(XvorlGlyphEditSetMetrics(w,
                                         [] {
                                             // Static, because the lambda returns its address and
                                             // the object must outlive the call.
                                             static BdfMetrics m;
                                             m.bbx.width = 40;
                                             m.bbx.height = 40;
                                             m.bbx.y_offset = -4;
                                             // Runs after the width, height and offset are set,
                                             // since the derived fields are computed from them.
                                             bdfUpdateBBXDerived(&m.bbx);
                                             return &m;
                                         }())
                    .ok());
    s->pump();
    EXPECT_EQ(g->grid_width, 40);
    // The width is 40 columns at the current pitch plus 4 pixels that do not depend on the number
    // of columns.
    EXPECT_EQ(E(w)->core.width, 4 + 40 * geditPitch(E(w)));
    EXPECT_EQ(cellsOffScreen(w), 0);
}

TEST_F(GEditActions, ShiftCtrlReturnInvertsTheCellUnderTheKey) {
    Widget w = focused(makeEditGrid(1, 8, 8, 0));
    Display* d = dpy;
    // Built by hand because this action takes its cell from the position inside the key event, and
    // the test needs both that position and the modifiers under its control.
    XEvent e = {};
    e.xkey.type = KeyPress;
    e.xkey.display = d;
    e.xkey.window = XtWindow(w);
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.time = CurrentTime;
    editCellCentre(w, 2, 3, &e.xkey.x, &e.xkey.y);
    e.xkey.state = ShiftMask | ControlMask;
    e.xkey.keycode = XKeysymToKeycode(d, XK_Return);
    e.xkey.same_screen = True;
    // The event travels through the server, so it reaches the widget only when the queue is
    // pumped.
    XSendEvent(d, XtWindow(w), True, KeyPressMask, &e);
    s->pump();
    EXPECT_EQ(gridPixel(XvorlGlyphEditGetGrid(w), 2, 3), 1);
}

TEST_F(GEditActions, InsertedBitmapsFloatAndGrowTheFontBox) {
    Widget w = focused(makeEditGrid(2, 8, 8, 2));
    GEditRecorder rec(w);
    BdfBitmap b;
    b.bpp = 1;
    b.width = 12;
    b.height = 3;
    // Twelve pixels at 1 bit take 2 bytes a row, 6 bytes for three rows. The last 4 bits of each
    // row are set too but lie beyond the width.
    b.bitmap.assign(2 * 3, 0xFF);
    XvorlGlyphEditInsertBitmap(w, &b);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    // The bitmap is wider than the box of 8, so the box grows to 12 and the selection keeps its
    // full width.
    EXPECT_EQ(g->font_bbx.width, 12);
    ASSERT_TRUE(XvorlGlyphEditHasSelection(w));
    EXPECT_EQ(g->selection.width, 12);
    // 1 bit became full ink at 2 bits.
    EXPECT_EQ(bdfGetPixel(g->selection.bitmap.data(), bdfRowBytes(12, 2), 2, 0, 0), 3);
    EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_MOVE);
    auto r = rec.reasons();
    // Only the last three reports are compared, as others may come before them. The size check
    // keeps the unsigned indices below from wrapping.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[r.size() - 3], XVORL_GLYPHEDIT_IMAGE_CHANGE);
    EXPECT_EQ(r[r.size() - 2], XVORL_GLYPHEDIT_OPERATION_SWITCH);
    EXPECT_EQ(r[r.size() - 1], XVORL_GLYPHEDIT_GLYPH_MODIFIED);
    // An inserted bitmap also lands on the clipboard.
    EXPECT_FALSE(XvorlGlyphEditClipboardEmpty(w));
}

TEST_F(GEditActions, ANewGridKeepsTheColourWithinItsDepth) {
    Widget w = focused(makeEditGrid(4, 8, 8, 0));
    EXPECT_EQ(E(w)->gedit.color, 15);
    Arg a;
    XtSetArg(a, XvorlNglyphGrid, makeEditGrid(2, 8, 8, 0));
    XtSetValues(w, &a, 1);
    // The colour 15 does not exist at 2 bits and is brought down to 3, the highest value there;
    // the next grid brings 3 down to 1.
    EXPECT_EQ(E(w)->gedit.color, 3);
    XtSetArg(a, XvorlNglyphGrid, makeEditGrid(1, 8, 8, 0));
    XtSetValues(w, &a, 1);
    EXPECT_EQ(E(w)->gedit.color, 1);
}
