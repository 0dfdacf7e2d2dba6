// The glyph edit widget as a view of large glyphs: grid lines keep their
// dots where a part of the window is drawn again, a widget larger than its
// scrolled window draws only the cells that show, the pixel size is set and
// fitted, and the smallest cells still show their selection.
#include "gedit_harness.h"

#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>

namespace {

class GEditView : public GEditTest {
protected:
    // A glyph edit widget in an automatically scrolling window of
    // `width` x `height` in a shell of its own.
    Widget scrolled(BdfGlyphGrid* grid, Dimension width, Dimension height) {
        Arg shell_args[1];
        XtSetArg(shell_args[0], XtNwaitForWm, False);
        Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, dpy,
                                        shell_args, 1);
        view_ = XtVaCreateManagedWidget("view", xmScrolledWindowWidgetClass, shell,
                                        XmNscrollingPolicy, XmAUTOMATIC, XmNwidth, width, XmNheight,
                                        height, XmNshadowThickness, 0, nullptr);
        Widget w = XtVaCreateManagedWidget("gedit", xvorlGlyphEditWidgetClass, view_, XmNforeground,
                                           blackPixel(dpy), XmNbackground, whitePixel(dpy),
                                           XmNshadowThickness, 0, XmNhighlightThickness, 0,
                                           XvorlNglyphGrid, grid, nullptr);
        XtVaSetValues(view_, XmNworkWindow, w, nullptr);
        XtRealizeWidget(shell);
        s->pump();
        shells_.push_back(shell);
        return w;
    }

    void TearDown() override {
        for (Widget shell : shells_) XtDestroyWidget(shell);
        s->pump();
        GEditTest::TearDown();
    }

    void scrollToEnd() {
        for (const char* which : {XmNhorizontalScrollBar, XmNverticalScrollBar}) {
            Widget bar = nullptr;
            XtVaGetValues(view_, which, &bar, nullptr);
            ASSERT_NE(bar, nullptr);
            int maximum = 0, slider = 0;
            XtVaGetValues(bar, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
            XmScrollBarSetValues(bar, maximum - slider, slider, 0, 0, True);
        }
        s->pump();
    }

    Widget view_ = nullptr;
    std::vector<Widget> shells_;
};

// The window's pixels, row by row.
std::vector<Pixel> snapshot(Display* dpy, Widget w) {
    WindowPixels px(dpy, XtWindow(w), 0, 0, w->core.width, w->core.height);
    std::vector<Pixel> out;
    for (int y = 0; y < w->core.height; ++y)
        for (int x = 0; x < w->core.width; ++x) out.push_back(px.at(x, y));
    return out;
}

TEST_F(GEditView, GridLinesKeepTheirDotsWherePartsAreExposedAgain) {
    Widget w = edit(makeEditGrid(1, 16, 16, 0, {"#.#.", ".#..", "....", "...#"}));
    s->pump();
    const std::vector<Pixel> first = snapshot(dpy, w);
    // Areas at every parity of their corners, as menus shown over the grid
    // and a growing window expose them; some end on a grid line.
    int m = geditMargin(E(w)), p = geditPitch(E(w));
    const XRectangle areas[] = {{31, 29, 17, 23},
                                {30, 30, 20, 20},
                                {short(m + p), short(m + 3), 9, 40},
                                {short(m + 2 * p - 1), short(m + p + 1), 33, 7},
                                {7, 8, 1, 1},
                                {0, 45, 200, 3}};
    for (const XRectangle& a : areas) {
        XClearArea(dpy, XtWindow(w), a.x, a.y, a.width, a.height, True);
        s->pump();
        EXPECT_TRUE(snapshot(dpy, w) == first)
            << "after exposing " << a.x << "," << a.y << " " << a.width << "x" << a.height;
    }
}

TEST_F(GEditView, AScrolledWidgetDrawsOnlyTheCellsThatShow) {
    BdfGlyphGrid* grid = makeEditGrid(1, 200, 200, 0);
    Widget w = scrolled(grid, 300, 240);
    XvorlGlyphEditSetPixelSize(w, 6);
    s->pump();
    int p = geditPitch(E(w)), m = geditMargin(E(w));
    int c1, r1, c2, r2;
    ASSERT_TRUE(geditVisibleCells(E(w), &c1, &r1, &c2, &r2));
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(r1, 0);
    // Less than the clip window's width in cells (the scroll bars take
    // their part), far less than the grid.
    EXPECT_LT(c2, 300 / p);
    EXPECT_LT(r2, 240 / p);
    EXPECT_GT(c2, 300 / p / 2);
    scrollToEnd();
    ASSERT_TRUE(geditVisibleCells(E(w), &c1, &r1, &c2, &r2));
    EXPECT_EQ(c2, 199);
    EXPECT_EQ(r2, 199);
    EXPECT_GT(c1, 150);
    EXPECT_GT(r1, 150);
    // Ink set where the window is scrolled to shows at once, and ink set
    // out of sight shows once it is scrolled into view.
    bdfGridSetPixel(XvorlGlyphEditGetGrid(w), 198, 197, 1);
    bdfGridSetPixel(XvorlGlyphEditGetGrid(w), 1, 1, 1);
    geditDrawAllCells(E(w));
    s->pump();
    {
        int x = m + 198 * p + 3, y = m + 197 * p + 3;
        WindowPixels px(dpy, XtWindow(w), x, y, 1, 1);
        EXPECT_EQ(px.at(x, y), blackPixel(dpy));
    }
    for (const char* which : {XmNhorizontalScrollBar, XmNverticalScrollBar}) {
        Widget bar = nullptr;
        XtVaGetValues(view_, which, &bar, nullptr);
        int slider = 0;
        XtVaGetValues(bar, XmNsliderSize, &slider, nullptr);
        XmScrollBarSetValues(bar, 0, slider, 0, 0, True);
    }
    s->pump();
    int x = m + 1 * p + 3, y = m + 1 * p + 3;
    WindowPixels px(dpy, XtWindow(w), x, y, 1, 1);
    EXPECT_EQ(px.at(x, y), blackPixel(dpy));
}

TEST_F(GEditView, ThePixelSizeIsSetWithinItsRangeAndFittedToASpace) {
    Widget w = edit(makeEditGrid(1, 20, 10, 0));
    s->pump();
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    const int columns = g->grid_width, rows = g->grid_height;
    // No shadow or highlight: the widget is 4 + cells x (size + 4) a side.
    struct Case {
        int largest, width, height, fitted;
    } cases[] = {
        {10, 2000, 2000, 10},             // fits at the largest
        {10, 4 + columns * 12, 2000, 8},  // the width decides
        {10, 4 + columns * 12 - 1, 2000, 7},
        {10, 2000, 4 + rows * 9, 5},  // the height decides
        {10, 10, 10, 1},              // nothing fits: the smallest
        {500, 100000, 100000, XVORL_GLYPHEDIT_MAX_PIXEL_SIZE},
        {0, 1000, 1000, XVORL_GLYPHEDIT_MIN_PIXEL_SIZE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XvorlGlyphEditFitPixelSize(w, c.largest, c.width, c.height), c.fitted)
            << c.largest << " in " << c.width << "x" << c.height;
    for (int size : {1, 7, 30}) {
        XvorlGlyphEditSetPixelSize(w, size);
        s->pump();
        EXPECT_EQ(XvorlGlyphEditPixelSize(w), size);
        EXPECT_EQ(E(w)->core.width, 4 + columns * (size + 4));
        EXPECT_EQ(E(w)->core.height, 4 + rows * (size + 4));
        EXPECT_EQ(cellsOffScreen(w), 0) << size;
    }
    XvorlGlyphEditSetPixelSize(w, 0);
    EXPECT_EQ(XvorlGlyphEditPixelSize(w), XVORL_GLYPHEDIT_MIN_PIXEL_SIZE);
    XvorlGlyphEditSetPixelSize(w, 1000);
    EXPECT_EQ(XvorlGlyphEditPixelSize(w), XVORL_GLYPHEDIT_MAX_PIXEL_SIZE);
}

TEST_F(GEditView, TheSmallestCellsShowTheirSelection) {
    Pixel green = 0;
    XColor c, exact;
    XAllocNamedColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), "green", &c, &exact);
    green = c.pixel;
    Arg a;
    XtSetArg(a, XvorlNselectionColor, green);
    Widget w = edit(makeEditGrid(1, 8, 8, 0, {"#.", ".."}), {a});
    XvorlGlyphEditSetPixelSize(w, 1);
    s->pump();
    XvorlGlyphEditSelectAll(w);
    s->pump();
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    int m = geditMargin(E(w)), p = geditPitch(E(w));
    int x = m + g->selection.x * p + 2, y = m + g->selection.y * p + 2;
    WindowPixels px(dpy, XtWindow(w), x, y, 2, 2);
    EXPECT_EQ(px.at(x, y), green);
    EXPECT_EQ(px.at(x + 1, y + 1), green);
}

}  // namespace
