// The font grid's display on a private Xvfb: cell geometry, pages with and
// without blank-page skipping, the initial glyph, resources, and the drawn
// pixels of labels, glyphs at every depth, selected cells and the crosses of
// cells beyond 65535.
#include "fgrid_harness.h"

#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// Top-left corner of the cell at (column, row) on the page shown.
void cellCorner(Widget w, int col, int row, int* x, int* y) {
    auto fw = G(w);
    int base = 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness;
    *x = base / 2 + fw->fgrid.margin_width + fw->fgrid.xoff + fw->fgrid.cell_width * col;
    *y = base / 2 + fw->fgrid.margin_height + fw->fgrid.yoff + fw->fgrid.cell_height * row;
}

int diagonalPattern(int32_t, int x, int y) { return x == (y % 8) || x == 7 - (y % 8); }

XvorlFontGridPageInfo pageInfo(Widget w) {
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(w, &info);
    return info;
}

}  // namespace

TEST(FGridDisplay, ClassHasFifteenActionsInOrder) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Widget w = s->createGrid(nullptr);
    XtActionList list;
    Cardinal n;
    XtGetActionList(xvorlFontGridWidgetClass, &list, &n);
    const char* expected[] = {"gain-focus",       "lose-focus",         "traverse",
                              "start-selection",  "extend-selection",   "end-selection",
                              "adjust-selection", "handle-clipboard",   "page",
                              "set-count",        "move-cursor",        "extend-cursor",
                              "activate-cursor",  "send-end-selection", "page-extend-cursor"};
    ASSERT_EQ(n, 15u);
    // Xt hands the table back in its own order.
    std::set<std::string> names, want(std::begin(expected), std::end(expected));
    for (Cardinal i = 0; i < n; ++i) names.insert(list[i].string);
    EXPECT_EQ(names, want);
    XtFree(reinterpret_cast<char*>(list));
    s->destroyGrid(w);
}

TEST(FGridDisplay, EmptyGridCreatesANamedFont) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Arg args[3];
    XtSetArg(args[0], XvorlNpointSize, 12);
    XtSetArg(args[1], XvorlNhorizontalResolution, 75);
    XtSetArg(args[2], XvorlNverticalResolution, 75);
    Widget w = s->createGrid(nullptr, {args, args + 3});
    BdfFont* font = XvorlFontGridFont(w);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->bbx.height, 12);
    EXPECT_EQ(std::string(XvorlFontGridFontName(w)),
              "-quorvin-Unknown-Medium-R-Normal--12-120-75-75-P-80-FontSpecific-0");
    EXPECT_FALSE(XvorlFontGridModified(w));
    EXPECT_EQ(XvorlFontGridFontMessages(w), nullptr);
    XvorlFontGridPageInfo info = pageInfo(w);
    EXPECT_EQ(info.encoded_count, 0);
    EXPECT_EQ(info.current_page, 0);
    EXPECT_EQ(info.previous_page, -1);
    EXPECT_EQ(info.next_page, 1) << "without glyphs every page is reachable";
    s->destroyGrid(w);
}

TEST(FGridDisplay, CellGeometryAndGridLines) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    // An 8 x 16 box: cells of the label width (42 with "6x10") by 14 + 22 - 1.
    Widget w = s->createGrid(makeTestFont(1, 8, 16, 4, {0x41, 0x42}, diagonalPattern));
    auto fw = G(w);
    EXPECT_EQ(fw->fgrid.label_height, 14);
    EXPECT_EQ(fw->fgrid.cell_width, 42);
    EXPECT_EQ(fw->fgrid.cell_height, 35);
    EXPECT_EQ(fw->fgrid.cell_cols, 16);
    EXPECT_EQ(fw->fgrid.cell_rows, 8);
    // Preferred size: cells plus 4 x shadow + 2 x highlight + 4 x margin.
    int extra = 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness + 8;
    EXPECT_EQ(fw->core.width, 42 * 16 + extra);
    EXPECT_EQ(fw->core.height, 35 * 8 + extra);
    EXPECT_EQ(pageInfo(w).current_page, 0x41 / 128);
    if (getenv("FGRID_SHOT"))
        saveWindowPPM(s->display(), XtWindow(w), testing::TempDir() + "fgrid_geom.ppm");

    unsigned long black = blackPixel(s->display()), white = whitePixel(s->display());
    int x, y;
    cellCorner(w, 2, 4, &x, &y);  // code 0x42: row 4, column 2
    WindowPixels px(s->display(), XtWindow(w), 0, 0, fw->core.width, fw->core.height);
    ASSERT_TRUE(px.ok());
    EXPECT_EQ(px.at(x, y + 20), black) << "vertical grid line";
    EXPECT_EQ(px.at(x + 20, y), black) << "row top line";
    EXPECT_EQ(px.at(x + 20, y + 14), black) << "line under the label";
    EXPECT_EQ(px.at(x + 1, y + 7), black) << "label outline";
    EXPECT_EQ(px.at(x + 2, y + 7), black) << "second outline: the cell holds a glyph";
    EXPECT_EQ(px.at(x + 3, y + 7), white);
    // The glyph: column j, row i at (x + 18 + j, y + 17 + i).
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(px.at(x + 18 + j, y + 17 + i), diagonalPattern(0, j, i) ? black : white)
                << j << "," << i;
    EXPECT_EQ(px.at(x + 17, y + 17), white);
    EXPECT_EQ(px.at(x + 26, y + 17), white);
    // 0x41 is the initial selection: a filled area with the glyph in the
    // background colour.
    int sx, sy;
    cellCorner(w, 1, 4, &sx, &sy);
    EXPECT_EQ(px.at(sx + 2, sy + 16), black);
    EXPECT_EQ(px.at(sx + 39, sy + 32), black);
    EXPECT_EQ(px.at(sx + 1, sy + 15), white) << "the selected look leaves a one-pixel rim";
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(px.at(sx + 18 + j, sy + 17 + i), diagonalPattern(0, j, i) ? white : black);
    cellCorner(w, 2, 4, &x, &y);
    // An empty cell has a single label outline and a clear glyph area.
    int ex, ey;
    cellCorner(w, 3, 4, &ex, &ey);
    EXPECT_EQ(px.at(ex + 1, ey + 7), black);
    EXPECT_EQ(px.at(ex + 2, ey + 7), white);
    EXPECT_EQ(px.at(ex + 21, ey + 25), white);
    // The grid ends with a line below the last row and right of the last column.
    int lx, ly;
    cellCorner(w, 16, 8, &lx, &ly);
    EXPECT_EQ(px.at(lx, ly - 10), black);
    EXPECT_EQ(px.at(lx - 10, ly), black);
    EXPECT_EQ(px.at(lx + 1, ly - 10), white);
    s->destroyGrid(w);
}

TEST(FGridDisplay, CellsBeyondTheLastCodeShowACross) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Arg args[3];
    XtSetArg(args[0], XvorlNcellRows, 10);
    XtSetArg(args[1], XvorlNcellColumns, 10);
    XtSetArg(args[2], XvorlNskipBlankPages, False);
    Widget w = s->createGrid(makeTestFont(1, 8, 16, 4, {65535}), {args, args + 3});
    auto fw = G(w);
    ASSERT_EQ(fw->fgrid.cells_per_page, 100);
    XvorlFontGridLastPage(w);
    s->pump();
    XvorlFontGridPageInfo info = pageInfo(w);
    EXPECT_EQ(info.current_page, 655);
    EXPECT_EQ(info.next_page, -1);
    EXPECT_EQ(info.previous_page, 654);
    // 65500 + 36 = 65536 is row 3, column 6; 65535 is its left neighbour.
    unsigned long black = blackPixel(s->display()), white = whitePixel(s->display());
    WindowPixels px(s->display(), XtWindow(w), 0, 0, fw->core.width, fw->core.height);
    if (getenv("FGRID_SHOT"))
        saveWindowPPM(s->display(), XtWindow(w), testing::TempDir() + "fgrid_cross.ppm");
    int x, y;
    cellCorner(w, 6, 3, &x, &y);
    // The glyph area runs from (x + 1, y + 15) to (x + 40, y + 32).
    auto crossPixels = [&](int cx, int cy) {
        int n = 0;
        for (int py = cy + 15; py <= cy + 32; ++py)
            for (int pxl = cx + 1; pxl <= cx + 40; ++pxl) n += px.at(pxl, py) == black;
        return n;
    };
    EXPECT_EQ(px.at(x + 1, y + 15), black) << "the diagonals start in the corners";
    EXPECT_EQ(px.at(x + 40, y + 15), black);
    EXPECT_EQ(px.at(x + 21, y + 16), white) << "off the diagonals";
    int n = crossPixels(x, y);
    EXPECT_GE(n, 72) << "two diagonals of about 40 pixels";
    EXPECT_LE(n, 80);
    int vx, vy;
    cellCorner(w, 4, 3, &vx, &vy);  // 65534: usable and empty
    EXPECT_EQ(crossPixels(vx, vy), 0);
    cellCorner(w, 9, 9, &vx, &vy);  // the page's last cell, 65599
    EXPECT_GE(crossPixels(vx, vy), 72);
    s->destroyGrid(w);
}

TEST(FGridDisplay, PagesSkipBlankPagesOrNot) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Widget w = s->createGrid(makeTestFont(1, 8, 16, 4, {65, 300}));
    FGridRecorder rec(w);
    XvorlFontGridPageInfo info = pageInfo(w);
    EXPECT_EQ(info.current_page, 0);
    EXPECT_EQ(info.previous_page, -1);
    EXPECT_EQ(info.next_page, 2);
    EXPECT_EQ(info.encoded_count, 2);
    XvorlFontGridNextPage(w);
    info = pageInfo(w);
    EXPECT_EQ(info.current_page, 2);
    EXPECT_EQ(info.previous_page, 0);
    EXPECT_EQ(info.next_page, -1);
    ASSERT_EQ(rec.of("page").size(), 1u);
    EXPECT_EQ(rec.of("page")[0].page.current_page, 2);
    XvorlFontGridNextPage(w);  // on the last page: nothing
    XvorlFontGridLastPage(w);
    EXPECT_EQ(rec.of("page").size(), 1u);
    XvorlFontGridPreviousPage(w);
    EXPECT_EQ(pageInfo(w).current_page, 0);
    XvorlFontGridGotoPage(w, 1);  // reachable directly, never by next/previous
    EXPECT_EQ(pageInfo(w).current_page, 1);
    XvorlFontGridGotoPage(w, 100000);  // clamped to 65535 / 128
    EXPECT_EQ(pageInfo(w).current_page, 511);

    Arg a;
    XtSetArg(a, XvorlNskipBlankPages, False);
    XtSetValues(w, &a, 1);
    XvorlFontGridGotoPage(w, 0);
    info = pageInfo(w);
    EXPECT_EQ(info.previous_page, -1);
    EXPECT_EQ(info.next_page, 1);
    XvorlFontGridNextPage(w);
    EXPECT_EQ(pageInfo(w).current_page, 1);
    s->destroyGrid(w);

    // Without skipping from the start the bounds are 0..511.
    XtSetArg(a, XvorlNskipBlankPages, False);
    w = s->createGrid(makeTestFont(1, 8, 16, 4, {65, 300}), {a});
    XvorlFontGridLastPage(w);
    EXPECT_EQ(pageInfo(w).current_page, 511);
    XvorlFontGridFirstPage(w);
    EXPECT_EQ(pageInfo(w).current_page, 0);
    s->destroyGrid(w);
}

TEST(FGridDisplay, InitialGlyphCodeBaseAndVerticalLayout) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Arg args[2];
    XtSetArg(args[0], XvorlNinitialGlyph, 300);
    XtSetArg(args[1], XvorlNcodeBase, 12);
    Widget w = s->createGrid(makeTestFont(1, 8, 16, 4, {65, 300}), {args, args + 2});
    EXPECT_EQ(pageInfo(w).current_page, 2);
    XvorlFontGridCallbackStruct info;
    XvorlFontGridGetSelectionInfo(w, &info);
    EXPECT_EQ(info.reason, -1);
    EXPECT_EQ(info.start, 300);
    EXPECT_EQ(info.end, 300);
    EXPECT_EQ(info.num_glyphs, 1);
    ASSERT_TRUE(info.glyphs);
    EXPECT_EQ(info.glyphs->encoding, 300);
    EXPECT_EQ(XvorlFontGridCodeBase(w), 16) << "12 is not a code base";
    XvorlFontGridSetCodeBase(w, 8);
    EXPECT_EQ(XvorlFontGridCodeBase(w), 8);
    XvorlFontGridSetCodeBase(w, 7);
    EXPECT_EQ(XvorlFontGridCodeBase(w), 8);
    Arg a;
    XtSetArg(a, XvorlNcodeBase, 3);
    XtSetValues(w, &a, 1);
    EXPECT_EQ(XvorlFontGridCodeBase(w), 16);
    s->destroyGrid(w);

    // A vertical grid with the default size shows 8 columns of 16 rows; code
    // 17 sits in column 1, row 1.
    XtSetArg(a, XmNorientation, XmVERTICAL);
    w = s->createGrid(makeTestFont(1, 8, 16, 4, {}), {a});
    EXPECT_EQ(G(w)->fgrid.cell_cols, 8);
    EXPECT_EQ(G(w)->fgrid.cell_rows, 16);
    FGridRecorder rec(w);
    FGridInput in(w);
    int x, y;
    cellCorner(w, 1, 1, &x, &y);
    in.press(x + 20, y + 25);
    ASSERT_EQ(rec.of("start").size(), 1u);
    EXPECT_EQ(rec.of("start")[0].start, 17);
    EXPECT_TRUE(rec.of("start")[0].placeholder);
    EXPECT_EQ(rec.of("start")[0].first_glyph, 17);
    s->destroyGrid(w);
}

TEST(FGridDisplay, ModifiedLabelsAreInvertedInTheEncodedViewOnly) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    BdfFont* font = makeTestFont(1, 8, 16, 4, {0, 1});
    BdfGlyph u = font->glyphs[0];
    u.encoding = 0;
    font->unencoded.push_back(u);
    font->encoded_modified.set(1);
    font->unencoded_modified.set(0);
    font->encoded_modified.set(0);
    font->modified = 1;
    Widget w = s->createGrid(font);
    unsigned long black = blackPixel(s->display()), white = whitePixel(s->display());
    int x0, y0, x1, y1, x2, y2;
    cellCorner(w, 0, 0, &x0, &y0);
    cellCorner(w, 1, 0, &x1, &y1);
    cellCorner(w, 2, 0, &x2, &y2);
    {
        WindowPixels px(s->display(), XtWindow(w), 0, 0, G(w)->core.width, G(w)->core.height);
        EXPECT_EQ(px.at(x1 + 3, y1 + 3), black) << "modified: filled label";
        EXPECT_EQ(px.at(x1 + 5, y1 + 6), black);
        EXPECT_EQ(px.at(x2 + 3, y2 + 3), white) << "cell 2 is not modified";
    }
    // Clearing the modified state redraws the labels normal.
    FGridRecorder rec(w);
    XvorlFontGridSetModified(w, False);
    {
        WindowPixels px(s->display(), XtWindow(w), 0, 0, G(w)->core.width, G(w)->core.height);
        EXPECT_EQ(px.at(x1 + 3, y1 + 3), white);
    }
    ASSERT_EQ(rec.of("modified").size(), 1u);
    EXPECT_EQ(rec.of("modified")[0].reason, XVORL_FG_MODIFIED);
    EXPECT_FALSE(font->encoded_modified.test(1));
    // In the unencoded view a modified glyph keeps a normal label.
    font->unencoded_modified.set(0);
    font->encoded_modified.set(0);
    XvorlFontGridViewUnencoded(w, True);
    ASSERT_EQ(rec.of("page").size(), 1u);
    EXPECT_TRUE(rec.of("page")[0].page.unencoded);
    EXPECT_EQ(rec.of("page")[0].page.unencoded_count, 1);
    {
        WindowPixels px(s->display(), XtWindow(w), 0, 0, G(w)->core.width, G(w)->core.height);
        EXPECT_EQ(px.at(x0 + 2, y0 + 7), black) << "unencoded glyph 0 exists";
        EXPECT_EQ(px.at(x0 + 3, y0 + 3), white) << "not inverted in the unencoded view";
    }
    XvorlFontGridViewUnencoded(w, True);  // same view: nothing
    EXPECT_EQ(rec.of("page").size(), 1u);
    s->destroyGrid(w);
}

namespace {

Pixel colours[20];

int twoBitColumns(int32_t, int x, int) { return x % 4; }
int fourBitRamp(int32_t, int x, int y) { return (x + 8 * y) % 16; }

}  // namespace

TEST(FGridDisplay, GrayGlyphsUseTheColourList) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    for (int i = 0; i < 20; ++i) colours[i] = Pixel(0x0A0B0C * (i + 1)) & 0xFFFFFF;
    unsigned long white = whitePixel(s->display()), black = blackPixel(s->display());
    struct Case {
        uint16_t bpp;
        int (*fill)(int32_t, int, int);
        int first_entry;
    } cases[] = {{2, twoBitColumns, 0}, {4, fourBitRamp, 4}};
    for (const Case& c : cases) {
        Arg a;
        XtSetArg(a, XvorlNcolorList, colours);
        Widget w = s->createGrid(makeTestFont(c.bpp, 8, 16, 4, {0x41, 0x42}, c.fill), {a});
        EXPECT_EQ(G(w)->fgrid.bpp, c.bpp);
        int x, y;
        cellCorner(w, 2, 4, &x, &y);  // 0x42, not selected
        {
            WindowPixels px(s->display(), XtWindow(w), 0, 0, G(w)->core.width, G(w)->core.height);
            for (int i = 0; i < 16; ++i)
                for (int j = 0; j < 8; ++j) {
                    int v = c.fill(0x42, j, i);
                    unsigned long want = v ? colours[c.first_entry + v] : white;
                    EXPECT_EQ(px.at(x + 18 + j, y + 17 + i), want)
                        << "bpp " << c.bpp << " pixel " << j << "," << i;
                }
            // The selected cell 0x41: ink of any level in the inverse colour
            // on a filled area.
            int sx, sy;
            cellCorner(w, 1, 4, &sx, &sy);
            for (int j = 0; j < 8; ++j)
                EXPECT_EQ(px.at(sx + 18 + j, sy + 17), c.fill(0x41, j, 0) ? white : black);
            EXPECT_EQ(px.at(sx + 3, sy + 16), black);
            // Labels are still drawn in the foreground after the levels.
            EXPECT_EQ(px.at(x + 1, y + 7), black);
        }
        s->destroyGrid(w);
    }
}

TEST(FGridDisplay, ResizeRefitsAndReplacingTheFontResets) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Widget w = s->createGrid(makeTestFont(1, 8, 16, 4, {65, 300, 1000}));
    auto fw = G(w);
    FGridRecorder rec(w);
    XvorlFontGridGotoPage(w, 2);
    int extra = 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness + 8;
    XtResizeWidget(XtParent(w), 42 * 4 + extra, 35 * 2 + extra, 0);
    s->pump();
    EXPECT_EQ(fw->fgrid.cell_cols, 4);
    EXPECT_EQ(fw->fgrid.cell_rows, 2);
    EXPECT_EQ(fw->fgrid.cells_per_page, 8);
    // The old first code 256 lies on page 32 of 8 cells.
    XvorlFontGridPageInfo info = pageInfo(w);
    EXPECT_EQ(info.current_page, 32);
    EXPECT_EQ(info.previous_page, 8);
    EXPECT_EQ(info.next_page, 37);
    EXPECT_FALSE(rec.of("page").empty());

    // A new font through the resource: the old one is freed, both views reset.
    Arg a;
    XtSetArg(a, XvorlNbdfFont, makeTestFont(2, 10, 20, 5, {7, 9}));
    XtSetValues(w, &a, 1);
    s->pump();
    EXPECT_EQ(fw->fgrid.bpp, 2);
    info = pageInfo(w);
    EXPECT_EQ(info.encoded_count, 2);
    XvorlFontGridCallbackStruct sel;
    XvorlFontGridGetSelectionInfo(w, &sel);
    EXPECT_EQ(sel.start, 7) << "the first glyph is selected";
    // Replacing it by null gives an empty font of the widget's settings.
    XtSetArg(a, XvorlNbdfFont, nullptr);
    XtSetValues(w, &a, 1);
    s->pump();
    EXPECT_TRUE(XvorlFontGridFont(w));
    EXPECT_EQ(pageInfo(w).encoded_count, 0);
    s->destroyGrid(w);
}

TEST(FGridDisplayDeathTest, PublicFunctionsRefuseOtherWidgets) {
    // The child re-runs this test alone with a server of its own: a forked
    // child's exit would stop the parent's server.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, s->display(),
                                    nullptr, 0);
    Widget other = XtCreateManagedWidget("notagrid", xmPrimitiveWidgetClass, shell, nullptr, 0);
    XtRealizeWidget(shell);
    EXPECT_EXIT(XvorlFontGridCodeBase(other), ::testing::ExitedWithCode(1),
                "XvorlFontGrid: notagrid not an XvorlFontGridWidget.\n");
    EXPECT_EXIT(XvorlFontGridCopySelection(shell), ::testing::ExitedWithCode(1),
                "not an XvorlFontGridWidget");
    XtDestroyWidget(shell);
    s->pump();
}

// The class check reports through Xt's error handler: an application that
// installs its own gets the error, with the widget's name in its text.
void exitThroughOwnHandler(String name, String type, String, String defaults, String* params,
                           Cardinal* count) {
    char text[512];
    std::snprintf(text, sizeof text, defaults, *count > 0 ? params[0] : "");
    std::fprintf(stderr, "own handler: %s %s: %s\n", name, type, text);
    std::exit(3);
}

TEST(FGridDisplayDeathTest, TheClassCheckGoesThroughTheApplicationsErrorHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, s->display(),
                                    nullptr, 0);
    Widget other = XtCreateManagedWidget("plain", xmPrimitiveWidgetClass, shell, nullptr, 0);
    EXPECT_EXIT(
        {
            XtAppSetErrorMsgHandler(XtWidgetToApplicationContext(other), exitThroughOwnHandler);
            XvorlFontGridCodeBase(other);
        },
        ::testing::ExitedWithCode(3),
        "own handler: wrongClass XvorlFontGrid: XvorlFontGrid: plain not an XvorlFontGridWidget.");
    XtDestroyWidget(shell);
    s->pump();
}

TEST(FGridDisplay, OrientationChangeExchangesRowsAndColumns) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Widget w = s->createGrid(makeTestFont(1, 8, 16, 4, {0x41, 0x111}));
    FGridRecorder rec(w);
    XvorlFontGridGotoPage(w, 2);
    Arg a;
    XtSetArg(a, XmNorientation, XmVERTICAL);
    XtSetValues(w, &a, 1);
    s->pump();
    EXPECT_EQ(G(w)->fgrid.cell_cols, 8);
    EXPECT_EQ(G(w)->fgrid.cell_rows, 16);
    EXPECT_EQ(pageInfo(w).current_page, 2) << "the page of the old first code";
    // Column-major now: 0x111 = 256 + 17 sits in column 1, row 1 of page 2.
    FGridInput in(w);
    int x, y;
    cellCorner(w, 1, 1, &x, &y);
    in.press(x + 20, y + 25);
    ASSERT_FALSE(rec.of("start").empty());
    EXPECT_EQ(rec.of("start").back().start, 0x111);
    EXPECT_EQ(rec.of("start").back().first_glyph, 0x111);
    EXPECT_FALSE(rec.of("start").back().placeholder);
    s->destroyGrid(w);
}

TEST(FGridDisplay, EachCellSendsOnePointRequestPerColour) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    for (int i = 0; i < 20; ++i) colours[i] = Pixel(0x0A0B0C * (i + 1)) & 0xFFFFFF;
    Arg args[2];
    XtSetArg(args[0], XvorlNcolorList, colours);
    XtSetArg(args[1], XvorlNinitialGlyph, 0);
    // Glyph 0x42 uses all fifteen gray levels; 0x43 only levels 1..3.
    Widget w = s->createGrid(makeTestFont(4, 8, 16, 4, {0x42, 0x43},
                                          [](int32_t code, int x, int y) {
                                              return code == 0x42 ? (x + 8 * y) % 16 : (x % 4);
                                          }),
                             {args, args + 2});
    Display* dpy = s->display();
    auto requests = [&](long code) {
        XSync(dpy, False);
        unsigned long before = NextRequest(dpy);
        fgridDrawCells(G(w), code, code, false, true);
        unsigned long after = NextRequest(dpy);
        XSync(dpy, False);
        return after - before;
    };
    // One fill that clears the area, then per level a foreground change and
    // one point list; the foreground goes back lazily with the next use.
    EXPECT_EQ(requests(0x42), 1u + 2 * 15);
    // Three levels in wide columns cost less as one bitmap per level: after
    // the clear, the bitmaps go as one image, then per level a change of
    // colour and origin and one stippled fill.
    EXPECT_EQ(requests(0x43), 1u + 1 + 2 * 3);
    s->destroyGrid(w);
    // At one bit per pixel the glyph goes as a bitmap: the clear, the bitmap
    // put into the server's pixmap, and its copy to the cell.
    w = s->createGrid(makeTestFont(1, 8, 16, 4, {0x42, 0x43}), {args[1]});
    EXPECT_EQ(requests(0x42), 3u);
    s->destroyGrid(w);
}

TEST(FGridDisplay, PowersOfTwoRoundRowsAndColumnsDown) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Arg args[3];
    XtSetArg(args[0], XvorlNcellColumns, 12);
    XtSetArg(args[1], XvorlNcellRows, 7);
    XtSetArg(args[2], XvorlNpowersOfTwo, True);
    Widget w = s->createGrid(makeTestFont(1, 8, 16, 4, {0x41}), {args, args + 3});
    EXPECT_EQ(G(w)->fgrid.cell_cols, 8);
    EXPECT_EQ(G(w)->fgrid.cell_rows, 4);
    EXPECT_EQ(G(w)->fgrid.cells_per_page, 32);
    EXPECT_EQ(pageInfo(w).current_page, 0x41 / 32);
    // Turning it off refits the size the widget has.
    Arg a;
    XtSetArg(a, XvorlNpowersOfTwo, False);
    XtSetValues(w, &a, 1);
    EXPECT_EQ(G(w)->fgrid.cell_cols, 8);
    EXPECT_EQ(G(w)->fgrid.cell_rows, 4);
    // Columns beyond 16 are limited to 16.
    s->destroyGrid(w);
    XtSetArg(args[0], XvorlNcellColumns, 40);
    w = s->createGrid(makeTestFont(1, 8, 16, 4, {0x41}), {args[0]});
    EXPECT_EQ(G(w)->fgrid.cell_cols, 16);
    s->destroyGrid(w);
}

TEST(FGridDisplay, TheBitsPerPixelResourceIsFoundByItsClass) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    // A resource file names the class: "*BitsPerPixel" gives every grid
    // without a font of its own that depth.
    XrmDatabase db = XrmGetDatabase(s->display());
    XrmPutLineResource(&db, "*depthByClass.BitsPerPixel: 4");
    XrmSetDatabase(s->display(), db);
    Widget w = s->createGrid(nullptr, {}, "depthByClass");
    EXPECT_EQ(G(w)->fgrid.bpp, 4);
    EXPECT_EQ(XvorlFontGridFont(w)->bpp, 4);
    s->destroyGrid(w);
}

namespace {

// The window's pixels, row by row.
std::vector<unsigned long> windowImage(Display* dpy, Widget w) {
    XSync(dpy, False);
    std::vector<unsigned long> pixels;
    WindowPixels px(dpy, XtWindow(w), 0, 0, w->core.width, w->core.height);
    if (!px.ok()) return pixels;
    for (int y = 0; y < w->core.height; ++y)
        for (int x = 0; x < w->core.width; ++x) pixels.push_back(px.at(x, y));
    return pixels;
}

// A page of every kind of cell: dense, sparse and empty glyphs, one whose
// ink starts left of its area (clipped there), modified ones, and a
// selection over some of each.
BdfFont* everyKindOfCell(uint16_t bpp) {
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 0x60; ++c)
        if (c % 7 != 3) codes.push_back(c);
    BdfFont* font = makeTestFont(bpp, 8, 16, 4, codes, [](int32_t code, int x, int y) {
        if (code % 5 == 1) return int(x == 2 && y == 5);  // one pixel: sent as a point
        if (code % 5 == 2) return 0;                      // empty
        return ((x * 3 + y + code) % 4 != 0) ? (x + y + code) % 3 + 1 : 0;
    });
    for (BdfGlyph& g : font->glyphs) {
        if (g.encoding % 9 == 4) g.bbx.x_offset = -6;  // beyond the area's left edge
        if (g.encoding % 11 == 0) bdfMarkGlyphModified(font, g.encoding, false);
    }
    return font;
}

}  // namespace

// The frames from cell patterns and the glyphs as bitmaps give the same
// pixels as the fills and points drawn cell by cell where the background is
// a pixmap (of the same colour), for whole pages and single cells.
TEST(FGridDisplay, PatternsAndBitmapsDrawTheSamePixelsAsFillsAndPoints) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Display* dpy = s->display();
    for (int i = 0; i < 20; ++i) colours[i] = Pixel(0x0A0B0C * (i + 1)) & 0xFFFFFF;
    Window root = DefaultRootWindow(dpy);
    Pixmap white = XCreatePixmap(dpy, root, 4, 4, unsigned(DefaultDepth(dpy, DefaultScreen(dpy))));
    GC gc = XCreateGC(dpy, white, 0, nullptr);
    XSetForeground(dpy, gc, whitePixel(dpy));
    XFillRectangle(dpy, white, gc, 0, 0, 4, 4);
    XFreeGC(dpy, gc);
    for (auto [bpp, orientation] :
         {std::pair{uint16_t(1), XmHORIZONTAL}, std::pair{uint16_t(2), XmHORIZONTAL},
          std::pair{uint16_t(1), XmVERTICAL}}) {
        SCOPED_TRACE(bpp);
        SCOPED_TRACE(int(orientation));
        std::vector<unsigned long> images[2];
        for (int by_pixmap = 0; by_pixmap < 2; ++by_pixmap) {
            std::vector<Arg> args(3);
            XtSetArg(args[0], XvorlNcolorList, colours);
            XtSetArg(args[1], XvorlNinitialGlyph, 0);
            XtSetArg(args[2], XmNorientation, orientation);
            if (by_pixmap) {
                Arg a;
                XtSetArg(a, XmNbackgroundPixmap, white);
                args.push_back(a);
            }
            Widget w = s->createGrid(everyKindOfCell(bpp), args);
            EXPECT_EQ(G(w)->core.background_pixmap != XtUnspecifiedPixmap, by_pixmap == 1);
            EXPECT_EQ(G(w)->fgrid.orientation, orientation);
            fgridSelectRange(G(w), 0x05, 0x2E);
            s->pump();
            images[by_pixmap] = windowImage(dpy, w);
            if (!by_pixmap) {
                // Cells drawn one at a time, last first, look as the page did.
                for (long code = G(w)->fgrid.cells_per_page - 1; code >= 0; --code)
                    fgridDrawCells(G(w), code, code, true, true);
                EXPECT_TRUE(windowImage(dpy, w) == images[0]);
                // And the labels or the glyph areas alone.
                fgridDrawPage(G(w), true, false);
                fgridDrawPage(G(w), false, true);
                EXPECT_TRUE(windowImage(dpy, w) == images[0]);
            }
            s->destroyGrid(w);
        }
        ASSERT_FALSE(images[0].empty());
        ASSERT_EQ(images[0].size(), images[1].size());
        size_t differ = 0;
        for (size_t i = 0; i < images[0].size(); ++i) differ += images[0][i] != images[1][i];
        EXPECT_EQ(differ, 0u);
    }
    XFreePixmap(dpy, white);
}

namespace {

// Three pages of glyphs placed every which way: shifted left (clipped at
// the area's edge) and right, sparse and dense, some missing, with a
// selection across the first two pages.
BdfFont* threePages(uint16_t bpp) {
    std::vector<int32_t> codes;
    for (int32_t c = 0; c < 0x180; ++c)
        if (c % 13 != 6) codes.push_back(c);
    BdfFont* font = makeTestFont(bpp, 16, 16, 4, codes, [](int32_t code, int x, int y) {
        if (code % 6 == 1) return int(x == 15 - y);
        if (code % 6 == 2) return 0;
        return ((x * 5 + y * 3 + code) % 7 > 2) ? (x + y + code) % 3 + 1 : 0;
    });
    // Shifted in two columns of cells: the others keep their ink narrow.
    for (BdfGlyph& g : font->glyphs) {
        if (g.encoding % 16 == 4) g.bbx.x_offset = -6;
        if (g.encoding % 16 == 9) g.bbx.x_offset = 5;
        if (g.encoding % 17 == 3) bdfMarkGlyphModified(font, g.encoding, false);
    }
    return font;
}

}  // namespace

// A page turn draws the page over the one shown before: what it leaves is
// what a redraw of the cleared window gives, and what the cells drawn by
// fills and points give (a background pixmap of the same colour), in the
// few requests of whole rows and columns, not a few per glyph.
TEST(FGridDisplay, APageTurnDrawsWhatAFullRedrawDraws) {
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Display* dpy = s->display();
    for (int i = 0; i < 20; ++i) colours[i] = Pixel(0x0A0B0C * (i + 1)) & 0xFFFFFF;
    Window root = DefaultRootWindow(dpy);
    Pixmap white = XCreatePixmap(dpy, root, 4, 4, unsigned(DefaultDepth(dpy, DefaultScreen(dpy))));
    GC gc = XCreateGC(dpy, white, 0, nullptr);
    XSetForeground(dpy, gc, whitePixel(dpy));
    XFillRectangle(dpy, white, gc, 0, 0, 4, 4);
    XFreeGC(dpy, gc);
    const long pages[] = {1, 2, 0, 1};
    for (uint16_t bpp : {1, 2}) {
        SCOPED_TRACE(bpp);
        std::vector<std::vector<unsigned long>> turned[2];
        for (int by_pixmap = 0; by_pixmap < 2; ++by_pixmap) {
            std::vector<Arg> args(2);
            XtSetArg(args[0], XvorlNcolorList, colours);
            XtSetArg(args[1], XvorlNinitialGlyph, 0);
            if (by_pixmap) {
                Arg a;
                XtSetArg(a, XmNbackgroundPixmap, white);
                args.push_back(a);
            }
            Widget w = s->createGrid(threePages(bpp), args);
            fgridSelectRange(G(w), 0x60, 0x95);
            s->pump();
            ASSERT_LE(G(w)->fgrid.cells_per_page * 3, 0x180);
            for (long page : pages) {
                SCOPED_TRACE(page);
                XSync(dpy, False);
                const unsigned long before = NextRequest(dpy);
                XvorlFontGridGotoPage(w, page);
                const unsigned long requests = NextRequest(dpy) - before;
                s->pump();
                turned[by_pixmap].push_back(windowImage(dpy, w));
                ASSERT_FALSE(turned[by_pixmap].back().empty());
                if (by_pixmap) continue;
                XClearWindow(dpy, XtWindow(w));
                fgridRedisplay(G(w));
                EXPECT_TRUE(turned[0].back() == windowImage(dpy, w)) << "as a full redraw draws it";
                // By rows and columns, not glyph by glyph (which is a
                // request or two a glyph, and a colour change and a request
                // for each level of a gray one).
                EXPECT_LT(requests, unsigned(G(w)->fgrid.cells_per_page * (bpp == 1 ? 3 : 8) / 4))
                    << "of " << G(w)->fgrid.cells_per_page << " cells";
            }
            s->destroyGrid(w);
        }
        for (size_t i = 0; i < std::size(pages); ++i)
            EXPECT_TRUE(turned[0][i] == turned[1][i])
                << "page " << pages[i] << " as fills and points draw it";
    }
    XFreePixmap(dpy, white);
}
