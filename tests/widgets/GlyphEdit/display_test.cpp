// The glyph edit widget's geometry and drawing: the pixel-size rule, the
// preferred size, the event-to-cell mapping, and the pixels drawn for cells,
// gray levels, guides and selection marks, read back with XGetImage.
#include "gedit_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include "xvfb_server.h"

namespace {

class GEditDisplay : public GEditTest {};

Pixel allocColor(Display* dpy, const char* name) {
    XColor c, exact;
    XAllocNamedColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), name, &c, &exact);
    return c.pixel;
}

}  // namespace

TEST_F(GEditDisplay, PixelSizeKeepsTheWidgetBelowHalfTheScreen) {
    ASSERT_EQ(HeightOfScreen(DefaultScreenOfDisplay(dpy)), 1024);
    struct Case {
        int side, default_size, expected;
    } cases[] = {
        {16, 10, 10},  // 4 + 16 * 14 = 228 < 512
        {40, 10, 8},   // 4 + 40 * 13 = 524 is too high, 4 + 40 * 12 = 484 fits
        {200, 10, 2},  // nothing fits: never below 2
        {16, 1, 2},
    };
    for (const Case& c : cases) {
        Arg a;
        XtSetArg(a, XvorlNdefaultPixelSize, c.default_size);
        Widget w = edit(makeEditGrid(1, c.side, c.side, 0), {a});
        EXPECT_EQ(E(w)->gedit.pixel_size, c.expected) << c.side << " " << c.default_size;
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
        int p = c.expected + 4;
        EXPECT_EQ(E(w)->core.width, 4 + g->grid_width * p);
        EXPECT_EQ(E(w)->core.height, 4 + g->grid_height * p);
        destroy(w);
    }
}

TEST_F(GEditDisplay, ShadowAndHighlightWidenTheFrame) {
    Arg a[2];
    XtSetArg(a[0], XmNshadowThickness, 2);
    XtSetArg(a[1], XmNhighlightThickness, 1);
    Widget w = edit(makeEditGrid(1, 16, 16, 0), {a[0], a[1]});
    // T = 2 * 2 + 2 * 1 = 6, M = 6 / 2 + 2 = 5.
    EXPECT_EQ(geditMargin(E(w)), 5);
    EXPECT_EQ(E(w)->core.width, 6 + 4 + 16 * 14);
}

TEST_F(GEditDisplay, EventsMapToCellsAndTheGridLineBelongsToTheNextCell) {
    Widget w = edit(makeEditGrid(1, 16, 16, 0));
    int m = geditMargin(E(w)), p = geditPitch(E(w));
    ASSERT_EQ(m, 2);
    ASSERT_EQ(p, 14);
    int16_t cx, cy;
    EXPECT_TRUE(geditCellAt(E(w), m + p, m + 2 * p, &cx, &cy));
    EXPECT_EQ(cx, 1);
    EXPECT_EQ(cy, 2);
    EXPECT_TRUE(geditCellAt(E(w), m + 16 * p - 1, m, &cx, &cy));
    EXPECT_EQ(cx, 15);
    EXPECT_FALSE(geditCellAt(E(w), m + 16 * p, m, &cx, &cy));
    EXPECT_FALSE(geditCellAt(E(w), m - 1, m, &cx, &cy));

    // A press outside does nothing; inside it draws.
    GEditInput in(w);
    in.focusIn();
    in.press(m + 16 * p, m + 3);
    in.release(m + 16 * p, m + 3);
    EXPECT_FALSE(XvorlGlyphEditModified(w));
    in.press(m + 16 * p - 1, m + 3);
    in.release(m + 16 * p - 1, m + 3);
    EXPECT_EQ(gridPixel(XvorlGlyphEditGetGrid(w), 15, 0), 1);
}

TEST_F(GEditDisplay, CellsGuidesAndGridLinesArePaintedWhereTheyBelong) {
    // 8 x 8 font box, descent 2; the glyph's top-left pixel is set.
    Widget w = edit(makeEditGrid(1, 8, 8, 2,
                                 {"#.......", "........", "........", "........", "........",
                                  "........", "........", "........"}));
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    s->pump();
    int m = geditMargin(E(w)), p = geditPitch(E(w)), ps = E(w)->gedit.pixel_size;
    Pixel black = blackPixel(dpy), white = whitePixel(dpy);
    Pixel red = allocColor(dpy, "red");
    WindowPixels px(dpy, XtWindow(w), 0, 0, E(w)->core.width, E(w)->core.height);
    ASSERT_TRUE(px.ok());
    int gx = g->glyph_x, gy = g->glyph_y;
    // The set cell's square is filled from +2 to +2+ps, its gaps stay clear.
    int left = m + gx * p, top = m + gy * p;
    EXPECT_EQ(px.at(left + 2, top + 2), black);
    EXPECT_EQ(px.at(left + 2 + ps, top + 2 + ps), black);
    EXPECT_EQ(px.at(left + 1, top + 5), white);
    EXPECT_EQ(px.at(left + 3 + ps, top + 5), white);
    // An empty cell is background.
    EXPECT_EQ(px.at(left + p + 5, top + 5), white);
    // The base line is red along the font box, the origin too.
    int base = m + g->base_y * p;
    EXPECT_EQ(px.at(m + g->base_x * p + 5, base), red);
    EXPECT_EQ(px.at(m + g->base_x * p, base - 5), red);
}

TEST_F(GEditDisplay, GridLinesAreDashedOnePixelOnOneOff) {
    // A font box 8 wide in a 16-column grid: the line right of column 0 is
    // no guide.
    Widget w = edit(makeEditGrid(1, 8, 16, 0));
    s->pump();
    int m = geditMargin(E(w)), p = geditPitch(E(w));
    WindowPixels px(dpy, XtWindow(w), 0, 0, E(w)->core.width, E(w)->core.height);
    std::vector<Pixel> dash;
    for (int i = 0; i < 4; ++i) dash.push_back(px.at(m + p, m + 1 + i));
    EXPECT_NE(dash[0], dash[1]);
    EXPECT_EQ(dash[0], dash[2]);
    EXPECT_EQ(dash[1], dash[3]);
    EXPECT_TRUE(dash[0] == blackPixel(dpy) || dash[1] == blackPixel(dpy));
}

TEST_F(GEditDisplay, GrayLevelsUseTheColourList) {
    static Pixel colors[20];
    const char* names[] = {"white", "gray75", "gray50", "gray25"};
    for (int i = 0; i < 4; ++i) colors[i] = allocColor(dpy, names[i]);
    for (int i = 4; i < 20; ++i) colors[i] = allocColor(dpy, i == 19 ? "black" : "blue");
    Arg a;
    XtSetArg(a, XvorlNcolorList, colors);
    // Top-level shells overlap: one widget at a time is on the screen.
    auto cellPixel = [&](Widget w, int dx) {
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
        int x, y;
        editCellCentre(w, g->glyph_x + dx, g->glyph_y, &x, &y);
        WindowPixels px(dpy, XtWindow(w), x, y, 1, 1);
        return px.at(x, y);
    };
    Widget w2 = edit(makeEditGrid(2, 4, 4, 0, {"123.", "....", "....", "...."}), {a});
    EXPECT_EQ(cellPixel(w2, 0), colors[1]);
    EXPECT_EQ(cellPixel(w2, 1), colors[2]);
    EXPECT_EQ(cellPixel(w2, 2), colors[3]);
    destroy(w2);
    Widget w4 = edit(makeEditGrid(4, 4, 4, 0, {"F1..", "....", "....", "...."}), {a});
    EXPECT_EQ(cellPixel(w4, 0), colors[4 + 15]);
    EXPECT_EQ(cellPixel(w4, 1), colors[4 + 1]);
}

TEST_F(GEditDisplay, SelectedCellsCarryTheInnerMark) {
    Pixel green = allocColor(dpy, "green");
    Arg a;
    XtSetArg(a, XvorlNselectionColor, green);
    Widget w = edit(makeEditGrid(1, 8, 8, 0,
                                 {"##......", "........", "........", "........", "........",
                                  "........", "........", "........"}),
                    {a});
    XvorlGlyphEditSelectAll(w);
    s->pump();
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    int m = geditMargin(E(w)), p = geditPitch(E(w)), ps = E(w)->gedit.pixel_size;
    int left = m + g->selection.x * p, top = m + g->selection.y * p;
    WindowPixels px(dpy, XtWindow(w), 0, 0, E(w)->core.width, E(w)->core.height);
    // Outer ring of the square in the pixel's colour, inner square marked.
    EXPECT_EQ(px.at(left + 2, top + 2), blackPixel(dpy));
    EXPECT_EQ(px.at(left + 3, top + 3), green);
    EXPECT_EQ(px.at(left + 1 + ps, top + 1 + ps), green);
    EXPECT_EQ(px.at(left + 2 + ps, top + 2 + ps), blackPixel(dpy));
    // The cell outside the selection has no mark.
    EXPECT_EQ(px.at(left + 2 * p + 5, top + 5), whitePixel(dpy));
}

TEST_F(GEditDisplay, AnExposureRedrawsOnlyItsPart) {
    Widget w = edit(makeEditGrid(1, 16, 16, 0));
    s->pump();
    // Paint the window black behind the widget's back, then expose a part.
    XFillRectangle(dpy, XtWindow(w), DefaultGC(dpy, DefaultScreen(dpy)), 0, 0, E(w)->core.width,
                   E(w)->core.height);
    XSetForeground(dpy, DefaultGC(dpy, DefaultScreen(dpy)), blackPixel(dpy));
    XFillRectangle(dpy, XtWindow(w), DefaultGC(dpy, DefaultScreen(dpy)), 0, 0, E(w)->core.width,
                   E(w)->core.height);
    XClearArea(dpy, XtWindow(w), 30, 30, 20, 20, True);
    s->pump();
    WindowPixels px(dpy, XtWindow(w), 0, 0, E(w)->core.width, E(w)->core.height);
    int x, y;
    editCellCentre(w, 2, 2, &x, &y);  // inside the exposed area
    EXPECT_EQ(px.at(x, y), whitePixel(dpy));
    editCellCentre(w, 12, 12, &x, &y);  // far outside it
    EXPECT_EQ(px.at(x, y), blackPixel(dpy));
}

// The rule at two other screen heights, each on a server of its own.  The
// widget lives in a child process, which ends with _exit: Motif keeps
// per-display data that closing a display does not give back.
TEST_F(GEditDisplay, PixelSizeAtScreensOf600And400Pixels) {
    struct Case {
        const char* screen;
        int expected;
    } cases[] = {
        {"800x600x24", 10},  // 4 + 16 * 14 = 228 < 300
        {"800x400x24", 8},   // the size falls until 4 + 16 * (size + 4) < 200
    };
    for (const Case& c : cases) {
        XvfbServer server;
        std::string error;
        ASSERT_TRUE(server.start(&error, c.screen)) << error;
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_fds[0]);
            XtAppContext app = XtCreateApplicationContext();
            int argc = 0;
            Display* other = XtOpenDisplay(app, server.display().c_str(), "quorvin", "Quorvin",
                                           nullptr, 0, &argc, nullptr);
            if (!other) _exit(2);
            Arg a;
            XtSetArg(a, XtNwaitForWm, False);
            Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass,
                                            other, &a, 1);
            Arg args[3];
            XtSetArg(args[0], XvorlNglyphGrid, makeEditGrid(1, 16, 16, 0));
            XtSetArg(args[1], XmNshadowThickness, 0);
            XtSetArg(args[2], XmNhighlightThickness, 0);
            Widget w = XtCreateManagedWidget("gedit", xvorlGlyphEditWidgetClass, shell, args, 3);
            XtRealizeWidget(shell);
            int result[2] = {E(w)->gedit.pixel_size, E(w)->core.height};
            if (write(pipe_fds[1], result, sizeof result) != sizeof result) _exit(3);
            _exit(0);
        }
        close(pipe_fds[1]);
        int result[2] = {-1, -1};
        EXPECT_EQ(read(pipe_fds[0], result, sizeof result), ssize_t(sizeof result));
        close(pipe_fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(result[0], c.expected) << c.screen;
        EXPECT_EQ(result[1], 4 + 16 * (c.expected + 4)) << c.screen;
    }
}
