// The font grid's selection and navigation, driven through its translations
// with synthetic button, motion and key events: clicks and drags, double
// clicks, shift-clicks, the count prefix with the arrow keys, page keys,
// Return and Ctrl+Return, focus, and the limits at both ends of the codes.
#include "fgrid_harness.h"

#include <Xm/Xm.h>

namespace {

// Reads the bit from the view now shown. The same number can stand for different glyphs in the
// encoded and the unencoded view, so the answer depends on which one is active.
bool selected(Widget w, long code) { return fgridBit(fgridViewBits(G(w)), code); }

// Input goes through FGridInput, which sends events to the widget, and results are read from three
// sides: the recorded callbacks, selection() and the selection bits. in.advance() moves the event
// time on; 600 ms is more than the default multiClickTime of 475, so the next press cannot pair
// with an earlier one.
class FGridSelect : public FGridTest {};

}  // namespace

// Follows one drag from press to release. The press reports a start, each newly entered cell an
// extend, and the release a single end, after which the widget owns the clipboard selection.
TEST_F(FGridSelect, DragSelectsARangeAndReleaseClaimsTheClipboard) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, codeRange(0x41, 0x45)));
    FGridRecorder rec(w);
    FGridInput in(w);
    in.pressCell(0x41);
    ASSERT_EQ(rec.of("start").size(), 1u);
    EXPECT_EQ(rec.of("start")[0].reason, XVORL_FG_START_SELECTION);
    EXPECT_EQ(rec.of("start")[0].start, 0x41);
    EXPECT_EQ(rec.of("start")[0].first_glyph, 0x41);
    EXPECT_EQ(rec.of("start")[0].num_glyphs, 1);
    EXPECT_EQ(rec.of("start")[0].placeholder, false);
    for (long c = 0x42; c <= 0x45; ++c) {
        int x, y;
        in.cellCentre(c, &x, &y);
        in.motion(x, y);
        // Three pixels further is still inside the cell. Were each motion reported, there would be
        // eight extend calls instead of the four asserted below.
        in.motion(x + 3, y);  // same cell: no report
    }
    auto ext = rec.of("extend");
    ASSERT_EQ(ext.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ext[i].reason, XVORL_FG_EXTEND_SELECTION);
        EXPECT_EQ(ext[i].start, 0x41);
        EXPECT_EQ(ext[i].end, 0x42 + i);
        // Glyphs are not looked up while the drag is under way: the count stays 0 and the first
        // glyph -1 until the release reports the final range.
        EXPECT_EQ(ext[i].num_glyphs, 0);
        EXPECT_EQ(ext[i].first_glyph, -1);
    }
    int x, y;
    in.cellCentre(0x45, &x, &y);
    in.release(x, y);
    auto end = rec.of("end");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].reason, XVORL_FG_END_SELECTION);
    EXPECT_EQ(end[0].start, 0x41);
    EXPECT_EQ(end[0].end, 0x45);
    EXPECT_EQ(end[0].num_glyphs, 5);
    EXPECT_EQ(end[0].first_glyph, 0x41);
    for (long c = 0x41; c <= 0x45; ++c) EXPECT_TRUE(selected(w, c)) << c;
    Atom clipboard = XInternAtom(s->display(), "FONTGRID_CLIPBOARD", False);
    // The X server's view of the owner and the widget's own flag must agree; the next line checks
    // the flag.
    EXPECT_EQ(XGetSelectionOwner(s->display(), clipboard), XtWindow(w));
    EXPECT_TRUE(G(w)->fgrid.owner);
}

TEST_F(FGridSelect, DraggingBackwardsKeepsTheAnchorAndReportsNoGlyphs) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, codeRange(0x41, 0x45)));
    FGridRecorder rec(w);
    FGridInput in(w);
    in.pressCell(0x45);
    int x, y;
    for (long c = 0x44; c >= 0x41; --c) {
        in.cellCentre(c, &x, &y);
        in.motion(x, y);
    }
    // Coming back over the anchor deselects what lay beyond it.
    in.cellCentre(0x47, &x, &y);
    in.motion(x, y);
    EXPECT_FALSE(selected(w, 0x41));
    EXPECT_FALSE(selected(w, 0x44));
    EXPECT_TRUE(selected(w, 0x45));
    EXPECT_TRUE(selected(w, 0x47));
    in.cellCentre(0x41, &x, &y);
    in.motion(x, y);
    EXPECT_FALSE(selected(w, 0x46));
    EXPECT_FALSE(selected(w, 0x47));
    in.release(x, y);
    auto end = rec.of("end");
    ASSERT_EQ(end.size(), 1u);
    // Start is the anchor and end the pointer, so after a backward drag start is greater than end.
    // Receivers must not assume an order.
    EXPECT_EQ(end[0].start, 0x45);
    EXPECT_EQ(end[0].end, 0x41);
    // A backward range reports a count of 0 even though all five cells hold glyphs and stay
    // selected, as the loop below shows.
    EXPECT_EQ(end[0].num_glyphs, 0);
    for (long c = 0x41; c <= 0x45; ++c) EXPECT_TRUE(selected(w, c)) << c;
}

TEST_F(FGridSelect, DoubleClicksActivateOnlyOnTheSameCell) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, codeRange(0x41, 0x45)));
    FGridRecorder rec(w);
    FGridInput in(w);
    in.clickCell(0x42);
    in.clickCell(0x42);
    ASSERT_EQ(rec.calls.size() >= 2, true);
    // The second click of a pair turns into an activate and does not start another selection,
    // hence one start for two clicks.
    EXPECT_EQ(rec.of("start").size(), 1u);
    ASSERT_EQ(rec.of("activate").size(), 1u);
    EXPECT_EQ(rec.of("activate")[0].reason, XVORL_FG_ACTIVATE);
    EXPECT_EQ(rec.of("activate")[0].start, 0x42);
    EXPECT_EQ(rec.of("activate")[0].first_glyph, 0x42);
    rec.clear();
    in.advance(600);
    in.clickCell(0x43);
    in.clickCell(0x44);  // quick, but another cell
    EXPECT_EQ(rec.of("start").size(), 2u);
    EXPECT_TRUE(rec.of("activate").empty());
    rec.clear();
    // Slow presses on one cell are two single clicks.
    in.advance(600);
    // The previous click was on this same cell, so the elapsed time alone keeps the two from
    // becoming a double click.
    in.clickCell(0x44);
    EXPECT_EQ(rec.of("start").size(), 1u);
    EXPECT_TRUE(rec.of("activate").empty());
}

// The effective time is the larger of the two settings. First it is max(200, 475) = 475, which
// covers a gap of 300 ms; with the resource lowered to 100 it is max(200, 100) = 200, which does
// not.
TEST_F(FGridSelect, DoubleClickTimeIsTheLargerOfDisplayAndResource) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, {0x41}));
    XtSetMultiClickTime(s->display(), 200);
    FGridRecorder rec(w);
    FGridInput in(w);
    in.pressCell(0x30);
    in.advance(300);
    in.pressCell(0x30);
    EXPECT_EQ(rec.of("activate").size(), 1u) << "300 ms is within multiClickTime 475";
    rec.clear();
    Arg a;
    XtSetArg(a, XvorlNmultiClickTime, 100);
    XtSetValues(w, &a, 1);
    // Separates the second pair from the first, so that just the 300 ms gap inside it is under
    // test.
    in.advance(600);
    in.pressCell(0x31);
    in.advance(300);
    in.pressCell(0x31);
    EXPECT_TRUE(rec.of("activate").empty()) << "300 ms is beyond both 100 and 200";
    EXPECT_EQ(rec.of("start").size(), 2u);
}

TEST_F(FGridSelect, CountPrefixAndArrowKeys) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, codeRange(0x40, 0x50)));
    FGridRecorder rec(w);
    FGridInput in(w);
    in.clickCell(0x41);
    rec.clear();
    in.typeDigits("3");
    // The typed digits multiply the next movement: 0x41 + 3 = 0x44. The jump counts as one
    // movement and is reported once, not three times.
    in.key(XK_Right);
    ASSERT_EQ(rec.of("start").size(), 1u);
    EXPECT_EQ(rec.of("start")[0].start, 0x44);
    EXPECT_EQ(rec.of("start")[0].first_glyph, 0x44);
    EXPECT_EQ(G(w)->fgrid.count, 0) << "a movement resets the count";
    in.typeDigits("3");
    in.key(XK_Down);  // 3 rows of 16
    EXPECT_EQ(selection(w).start, 0x44 + 48);
    // The count was used up by the Down key, so this moves a single row of 16: from 0x44 + 48 back
    // to 0x44 + 32.
    in.key(XK_Up);
    EXPECT_EQ(selection(w).start, 0x44 + 32);
    in.key(XK_Left);
    EXPECT_EQ(selection(w).start, 0x44 + 31);
    EXPECT_FALSE(selected(w, 0x44 + 32));
    // A count carries the cursor to another page; the page callback comes
    // first, the selection is reported once.
    rec.clear();
    in.typeDigits("12");
    in.key(XK_Down);
    // The cursor stands at 68 + 31 = 99 on page 0. Twelve rows add 192, which makes 291, and 291 /
    // 128 puts it on page 2.
    long expected = 0x44 + 31 + 12 * 16;
    EXPECT_EQ(selection(w).start, expected);
    EXPECT_EQ(rec.of("start").size(), 1u);
    ASSERT_EQ(rec.of("page").size(), 1u);
    EXPECT_EQ(rec.of("page")[0].page.current_page, expected / 128);
    // Keypad arrows work as well.
    in.key(XK_KP_Left);
    EXPECT_EQ(selection(w).start, expected - 1);
}

// Glyphs at 0 and 65535 put the cursor on both limits of the code range. A key that cannot move
// must leave the selection alone and report nothing; a jump that goes too far is cut to the limit.
TEST_F(FGridSelect, ArrowsStopAtBothEndsOfTheCodes) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, {0, 65535}));
    FGridRecorder rec(w);
    FGridInput in(w);
    EXPECT_EQ(selection(w).start, 0);
    in.key(XK_Left);
    in.key(XK_Up);
    EXPECT_TRUE(rec.of("start").empty());
    EXPECT_EQ(selection(w).start, 0);
    XvorlFontGridGotoCode(w, 70000);
    EXPECT_EQ(selection(w).start, 65535) << "codes are limited to 65535";
    EXPECT_EQ(rec.of("start").back().start, 65535);
    rec.clear();
    in.key(XK_Right);
    in.key(XK_Down);
    EXPECT_TRUE(rec.of("start").empty());
    EXPECT_EQ(selection(w).start, 65535);
    // A count larger than what is left stops at the end.
    XvorlFontGridGotoCode(w, 65530);
    // 65530 + 99 would be 65629. The movement is cut to 65535 and not refused, unlike a key
    // pressed when the cursor already stands at the end.
    in.typeDigits("99");
    in.key(XK_Right);
    EXPECT_EQ(selection(w).start, 65535);
}

// In the unencoded view the limit is the number of glyphs, not 65535: ten glyphs make 9 the last
// position.
TEST_F(FGridSelect, UnencodedViewStopsAtTheLastGlyph) {
    BdfFont* font = makeTestFont(1, 8, 16, 4, {0x41});
    for (int i = 0; i < 10; ++i) {
        // Copying an existing glyph gives each entry a valid box and bitmap. They are added before
        // the grid is built, so the widget sees the complete list from the beginning.
        BdfGlyph g = font->glyphs[0];
        g.encoding = i;
        font->unencoded.push_back(g);
    }
    Widget w = grid(font);
    XvorlFontGridViewUnencoded(w, True);
    FGridRecorder rec(w);
    FGridInput in(w);
    in.clickCell(7);
    EXPECT_TRUE(rec.of("start")[0].unencoded);
    in.typeDigits("5");
    // 7 + 5 would be 12; the cursor stops at 9, the last of the ten.
    in.key(XK_Right);
    EXPECT_EQ(selection(w).start, 9);
    EXPECT_TRUE(selection(w).unencoded);
    rec.clear();
    in.key(XK_Right);
    EXPECT_TRUE(rec.of("start").empty()) << "the bell rings at the last glyph";
    // Return in the encoded view finds the selection in the other view.
    XvorlFontGridViewUnencoded(w, False);
    // The selection still lies at 9 among the unencoded glyphs although the encoded view is shown.
    // Return switches the view back to it before activating, so the report carries the unencoded
    // flag.
    in.key(XK_Return);
    EXPECT_TRUE(G(w)->fgrid.unencoded);
    ASSERT_EQ(rec.of("activate").size(), 1u);
    EXPECT_EQ(rec.of("activate")[0].start, 9);
    EXPECT_TRUE(rec.of("activate")[0].unencoded);
}

// A shift-click alters an existing range of several cells: inside it the end moves to the click,
// and outside it the nearer limit is pushed out. The steps share one selection, so each
// expectation relies on the result of the previous click.
TEST_F(FGridSelect, ShiftClickAdjustsTheRange) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, codeRange(0x08, 0x20)));
    FGridRecorder rec(w);
    FGridInput in(w);
    int x, y;
    in.pressCell(0x10);
    in.cellCentre(0x20, &x, &y);
    in.motion(x, y);
    in.release(x, y);
    rec.clear();
    // 0x18 lies inside 0x10 to 0x20, so the end is pulled in and 0x19 to 0x20 are deselected.
    in.pressCell(0x18, 1, ShiftMask);
    XvorlFontGridCallbackStruct sel = selection(w);
    EXPECT_EQ(sel.start, 0x10);
    EXPECT_EQ(sel.end, 0x18);
    EXPECT_FALSE(selected(w, 0x19));
    ASSERT_EQ(rec.of("extend").size(), 1u);
    EXPECT_EQ(rec.of("extend")[0].end, 0x18);
    // x and y still point at 0x20, yet the end is expected at 0x18 in the next step: a release
    // does not move the range, which is the task of motion events.
    in.release(x, y, 1, ShiftMask);
    // Beyond the lower end: extended downwards, nothing lost.
    in.pressCell(0x08, 1, ShiftMask);
    sel = selection(w);
    EXPECT_EQ(sel.start, 0x08);
    EXPECT_EQ(sel.end, 0x18);
    for (long c = 0x08; c <= 0x18; ++c) EXPECT_TRUE(selected(w, c)) << c;
    // Beyond the upper end.
    in.pressCell(0x20, 1, ShiftMask);
    sel = selection(w);
    EXPECT_EQ(sel.start, 0x08);
    EXPECT_EQ(sel.end, 0x20);
    // On a single cell a shift-click starts a new selection.
    in.clickCell(0x30);
    rec.clear();
    in.advance(600);
    in.pressCell(0x33, 1, ShiftMask);
    EXPECT_EQ(selection(w).start, 0x33);
    EXPECT_EQ(rec.of("start").size(), 1u);
}

TEST_F(FGridSelect, ReturnCollapsesLongRangesAndActivates) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, codeRange(0x41, 0x45)));
    FGridRecorder rec(w);
    FGridInput in(w);
    int x, y;
    in.pressCell(0x41);
    in.cellCentre(0x45, &x, &y);
    in.motion(x, y);
    in.release(x, y);
    // Return activates one glyph, so the five cells shrink to the first, in the report as well as
    // in the selection itself.
    in.key(XK_Return);
    ASSERT_EQ(rec.of("activate").size(), 1u);
    EXPECT_EQ(rec.of("activate")[0].start, 0x41);
    EXPECT_EQ(rec.of("activate")[0].end, 0x41);
    EXPECT_EQ(selection(w).end, 0x41);
    EXPECT_FALSE(selected(w, 0x42));
    // Two cells stay selected.
    in.advance(600);
    in.pressCell(0x41);
    in.cellCentre(0x42, &x, &y);
    in.motion(x, y);
    in.release(x, y);
    rec.clear();
    in.key(XK_Return);
    // A range of two is the exception to the shrinking: the report names 0x41 while 0x42 keeps its
    // mark.
    ASSERT_EQ(rec.of("activate").size(), 1u);
    EXPECT_EQ(rec.of("activate")[0].start, 0x41);
    EXPECT_TRUE(selected(w, 0x42));
    EXPECT_EQ(selection(w).end, 0x42);
    // Ctrl+Return reports a single cell's end of selection only.
    rec.clear();
    // Two cells are still selected at this point, so the key has nothing to report.
    in.key(XK_Return, ControlMask);
    EXPECT_TRUE(rec.of("end").empty());
    in.advance(600);
    in.clickCell(0x43);
    // The click makes its own callbacks; clearing them leaves the one caused by Ctrl+Return to be
    // counted.
    rec.clear();
    in.key(XK_Return, ControlMask);
    ASSERT_EQ(rec.of("end").size(), 1u);
    EXPECT_EQ(rec.of("end")[0].start, 0x43);
    EXPECT_EQ(rec.of("end")[0].num_glyphs, 1);
    in.advance(600);
    in.clickCell(0x50);
    rec.clear();
    in.key(XK_Return, ControlMask);
    ASSERT_EQ(rec.of("end").size(), 1u);
    EXPECT_EQ(rec.of("end")[0].num_glyphs, 0) << "an empty cell has no glyph to report";
}

TEST_F(FGridSelect, PageKeysCarryTheCursorAndShiftExtends) {
    // With 128 cells to a page the glyphs lie on pages 0, 1 and 4 (517 / 128 = 4), while 2 and 3
    // are blank.
    Widget w = grid(makeTestFont(1, 8, 16, 4, {0x05, 0x85, 0x205}));
    FGridRecorder rec(w);
    FGridInput in(w);
    in.clickCell(0x07);
    rec.clear();
    in.key(XK_Next);
    EXPECT_EQ(G(w)->fgrid.npage.current_page, 1);
    EXPECT_EQ(selection(w).start, 0x87) << "same position on the next page";
    ASSERT_EQ(rec.of("start").size(), 1u);
    EXPECT_EQ(rec.of("start")[0].start, 0x87);
    EXPECT_EQ(rec.of("page").size(), 1u);
    in.key(XK_End);
    EXPECT_EQ(G(w)->fgrid.npage.current_page, 4);
    // The cursor keeps its place within the page: 7 + 4 * 128 = 519 = 0x207. An empty cell is as
    // good a cursor position as one with a glyph.
    EXPECT_EQ(selection(w).start, 0x207);
    in.key(XK_Home);
    EXPECT_EQ(selection(w).start, 0x07);
    // Shift+Next extends the selection by a page (twice with a count of 2).
    rec.clear();
    in.typeDigits("2");
    // Extending goes by code distance, not by pages that hold glyphs: 7 + 2 * 128 = 263, which
    // lies on the blank page 2. Both pages are covered by one extend report.
    in.key(XK_Next, ShiftMask);
    XvorlFontGridCallbackStruct sel = selection(w);
    EXPECT_EQ(sel.start, 0x07);
    EXPECT_EQ(sel.end, 0x07 + 256);
    ASSERT_EQ(rec.of("extend").size(), 1u);
    EXPECT_EQ(G(w)->fgrid.npage.current_page, 2) << "the view follows the end";
    EXPECT_TRUE(selected(w, 0x90));
    // Shift+Home: back down to the first page.
    in.key(XK_Home, ShiftMask);
    sel = selection(w);
    // Home takes off as many whole pages as lie above the first one: 263 - 256 = 7. The end meets
    // the start again and the range is back to one cell.
    EXPECT_EQ(sel.end, 0x07 + 256 - 2 * 128);
    EXPECT_FALSE(selected(w, 0x90));
    // Shift+arrows move the end.
    in.typeDigits("2");
    in.key(XK_Right, ShiftMask);
    EXPECT_EQ(selection(w).end, 0x09);
    EXPECT_TRUE(selected(w, 0x09));
    // A selection on another page than the one shown stays where it is.
    XvorlFontGridGotoCode(w, 0x207);
    // The view now shows page 0 while the selection is on page 4. Page keys carry the selection
    // along only from the page on display, so Next changes the page and makes no start report.
    XvorlFontGridGotoPage(w, 0);
    rec.clear();
    in.key(XK_Next);
    EXPECT_EQ(G(w)->fgrid.npage.current_page, 1);
    EXPECT_EQ(selection(w).start, 0x207);
    EXPECT_TRUE(rec.of("start").empty());
}

TEST_F(FGridSelect, SelectionStaysInsideTheCodesOnTheLastPage) {
    Arg args[3];
    // A page of 100 cells does not divide the 65536 codes evenly. The last page runs from 65500 to
    // 65599, so the cells from 65536 on stand for no code. With blank pages not skipped, LastPage
    // goes there.
    XtSetArg(args[0], XvorlNcellRows, 10);
    XtSetArg(args[1], XvorlNcellColumns, 10);
    XtSetArg(args[2], XvorlNskipBlankPages, False);
    Widget w = grid(makeTestFont(1, 8, 16, 4, {65530}), {args, args + 3});
    XvorlFontGridLastPage(w);
    FGridRecorder rec(w);
    FGridInput in(w);
    // A plain press beyond the limit is refused and the old selection stays, whereas a drag or a
    // shift-click to such a cell, tested below, is cut to 65535.
    in.pressCell(65540);
    EXPECT_TRUE(rec.of("start").empty()) << "a press beyond 65535 rings the bell";
    EXPECT_EQ(selection(w).start, 65530);
    in.release(0, 0);
    in.advance(600);
    in.pressCell(65530);
    int x, y;
    in.cellCentre(65560, &x, &y);
    in.motion(x, y);
    XvorlFontGridCallbackStruct sel = selection(w);
    EXPECT_EQ(sel.end, 65535) << "the end is limited to the last code";
    EXPECT_EQ(rec.of("extend").back().end, 65535);
    in.release(x, y);
    // A shift-click on a crossed cell: limited likewise.
    in.pressCell(65534, 1, ShiftMask);
    EXPECT_EQ(selection(w).end, 65534);
    in.pressCell(65599, 1, ShiftMask);
    EXPECT_EQ(selection(w).end, 65535);
    // Page-extend upwards from the end cannot pass it either.
    in.key(XK_Next, ShiftMask);
    EXPECT_EQ(selection(w).end, 65535);
}

TEST_F(FGridSelect, FocusDrawsTheHighlightAndGatesTheClipboardKeys) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, {0x41}));
    FGridInput in(w);
    Pixel highlight = G(w)->primitive.highlight_color;
    // The pixel checks below tell the highlight from the background by colour, so they would prove
    // nothing if both were white.
    ASSERT_NE(highlight, whitePixel(s->display()));
    EXPECT_FALSE(G(w)->fgrid.has_focus);
    {
        // The highlight is drawn along the edge of the window, so the corner pixel is enough to
        // tell whether it is there.
        WindowPixels px(s->display(), XtWindow(w), 0, 0, 4, 4);
        EXPECT_EQ(px.at(0, 0), whitePixel(s->display()));
    }
    // Without the focus Button 3 does not copy.
    in.pressCell(0x41, 3);
    Atom clipboard = XInternAtom(s->display(), "FONTGRID_CLIPBOARD", False);
    // The press itself is delivered; it is the missing focus that keeps the grid from taking the
    // clipboard. The same press after focusIn() makes it the owner.
    EXPECT_NE(XGetSelectionOwner(s->display(), clipboard), XtWindow(w));
    in.focusIn();
    EXPECT_TRUE(G(w)->fgrid.has_focus);
    {
        WindowPixels px(s->display(), XtWindow(w), 0, 0, 4, 4);
        EXPECT_EQ(px.at(0, 0), highlight);
    }
    in.pressCell(0x41, 3);
    EXPECT_EQ(XGetSelectionOwner(s->display(), clipboard), XtWindow(w));
    EXPECT_FALSE(XvorlFontGridClipboardEmpty(w));
    in.focusOut();
    EXPECT_FALSE(G(w)->fgrid.has_focus);
    WindowPixels px(s->display(), XtWindow(w), 0, 0, 4, 4);
    EXPECT_EQ(px.at(0, 0), whitePixel(s->display()));
}

// Unlike the test before, which sends focus events itself, this one moves the real input focus
// between two shells. Each grid must follow its own shell, and the first must give up the focus
// when the second gains it.
TEST_F(FGridSelect, MotifTraversalGivesAndTakesTheFocus) {
    Widget w = grid(makeTestFont(1, 8, 16, 4, {0x41}));
    Widget other = grid(makeTestFont(1, 8, 16, 4, {0x41}));
    // The server's focus on the shell: Motif's traversal hands it on to the
    // grid with a sent FocusIn, which gain-focus accepts.
    XSetInputFocus(s->display(), XtWindow(XtParent(w)), RevertToParent, CurrentTime);
    // Both the server's focus event for the shell and the one Motif sends on to the grid have to
    // be dispatched before has_focus can be read.
    s->pump();
    EXPECT_TRUE(G(w)->fgrid.has_focus);
    EXPECT_FALSE(G(other)->fgrid.has_focus);
    XSetInputFocus(s->display(), XtWindow(XtParent(other)), RevertToParent, CurrentTime);
    s->pump();
    EXPECT_FALSE(G(w)->fgrid.has_focus);
    EXPECT_TRUE(G(other)->fgrid.has_focus);
    {
        WindowPixels px(s->display(), XtWindow(other), 0, 0, 4, 4);
        EXPECT_EQ(px.at(0, 0), G(other)->primitive.highlight_color);
    }
    // Takes the focus away from the shell again, so that it does not stay on a window of this
    // test.
    XSetInputFocus(s->display(), PointerRoot, RevertToPointerRoot, CurrentTime);
    s->pump();
}
