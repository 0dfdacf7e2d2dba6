// Large glyphs in the glyph editor window, driven with real events through
// xdotool in the test process on Xvfb: the window within 90% of the screen
// with the bitmap scrolled, drawing at the four corners of a 200 x 200
// glyph after scrolling (checked in the grid, in the pixels on the screen
// and in the font after Update), the zoom keys and View menu, and drags
// that start while another window has the keyboard focus.
#include "gui_app_inprocess.h"
#include "gui_app_support.h"

#include <X11/Xutil.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/TextF.h>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEditP.h"
#include "glyph/glyph_grid.h"
#include "glyphed/glyph_editor.h"
#include "glyphed/glyph_view.h"
#include "ui/motif.h"

using namespace qa;

namespace {

class GlyphViewTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }

    void TearDown() override {
        if (!session) return;
        session->closeGlyphEditors();
        session->pump();
    }

    Display* dpy() { return session->dpy(); }

    // A font editor on a font whose glyph `code` is a `side` x `side` box
    // with one ink pixel at the left edge, half way down.
    FontEditor* openFont(const std::string& name, int side, long code = 65) {
        const int row_bytes = (side + 7) / 8;
        std::string text =
            "STARTFONT 2.1\nFONT -test-big-medium-r-normal--" + std::to_string(side) + "-" +
            std::to_string(side * 10) + "-75-75-p-" + std::to_string(side * 10) +
            "-iso10646-1\nSIZE " + std::to_string(side) + " 75 75\nFONTBOUNDINGBOX " +
            std::to_string(side) + " " + std::to_string(side) +
            " 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT " + std::to_string(side) +
            "\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING " +
            std::to_string(code) + "\nSWIDTH 1000 0\nDWIDTH " + std::to_string(side) + " 0\nBBX " +
            std::to_string(side) + " " + std::to_string(side) + " 0 0\nBITMAP\n";
        for (int y = 0; y < side; ++y) {
            std::string row(size_t(row_bytes) * 2, '0');
            if (y == side / 2) row[0] = '8';
            text += row + "\n";
        }
        text += "ENDCHAR\nENDFONT\n";
        std::string path = session->home() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // Opens a glyph editor on `code` as the grid's activation does.
    GlyphEditor* open(FontEditor* ed, long code) {
        XvorlFontGridGotoCode(ed->font_grid, code);
        XvorlFontGridCallbackStruct cb{};
        XvorlFontGridGetSelectionInfo(ed->font_grid, &cb);
        cb.reason = XVORL_FG_ACTIVATE;
        XtCallCallbacks(ed->font_grid, XmNactivateCallback, &cb);
        session->pump();
        for (auto& ge : glyphEditors)
            if (ge->font_editor == EditorId(ed->id) && XvorlGlyphEditEncoding(ge->editor) == code)
                return ge.get();
        ADD_FAILURE() << "no glyph editor on " << code;
        return nullptr;
    }

    static XvorlGlyphEditWidget edit(GlyphEditor* ge) {
        return reinterpret_cast<XvorlGlyphEditWidget>(ge->editor);
    }

    // The centre of a cell, in the editor widget's window.
    static void cellCentre(GlyphEditor* ge, int cx, int cy, int* x, int* y) {
        int m = geditMargin(edit(ge)), p = geditPitch(edit(ge));
        *x = m + cx * p + p / 2;
        *y = m + cy * p + p / 2;
    }

    // The same on the screen.
    void cellOnScreen(GlyphEditor* ge, int cx, int cy, int* sx, int* sy) {
        int x, y;
        cellCentre(ge, cx, cy, &x, &y);
        Window child;
        XTranslateCoordinates(dpy(), XtWindow(ge->editor), DefaultRootWindow(dpy()), x, y, sx, sy,
                              &child);
    }

    void pointerTo(int x, int y) {
        ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
        session->pump();
    }

    void clickCell(GlyphEditor* ge, int cx, int cy) {
        int x, y;
        cellOnScreen(ge, cx, cy, &x, &y);
        pointerTo(x, y);
        ASSERT_TRUE(xdotool({"click", "1"}));
        session->pump();
    }

    // Presses button 1 on the first cell, moves cell by cell over the
    // others and releases on the last.
    void dragCells(GlyphEditor* ge, const std::vector<std::pair<int, int>>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            int x, y;
            cellOnScreen(ge, cells[i].first, cells[i].second, &x, &y);
            pointerTo(x, y);
            if (i == 0) {
                ASSERT_TRUE(xdotool({"mousedown", "1"}));
            }
            session->pump();
        }
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        session->pump();
    }

    // Keys pressed with the keyboard focus in window `w` (a shell).
    void keysIn(Widget shell, const std::vector<std::string>& names) {
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", id(XtWindow(shell))}));
        session->pump();
        std::vector<std::string> args = {"key", "--delay", "20"};
        args.insert(args.end(), names.begin(), names.end());
        ASSERT_TRUE(xdotool(args));
        session->pump();
    }

    void focusWindow(Widget shell) {
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", id(XtWindow(shell))}));
        session->pump();
    }

    static int gridPixel(GlyphEditor* ge, int x, int y) {
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
        return bdfGetPixel(g->bitmap.data(), bdfGridRowBytes(g), g->bpp, x, y);
    }

    // The screen's pixel at the centre of a cell, as drawn.
    unsigned long shownPixel(GlyphEditor* ge, int cx, int cy) {
        int x, y;
        cellCentre(ge, cx, cy, &x, &y);
        XImage* image = XGetImage(dpy(), XtWindow(ge->editor), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return ~0ul;
        unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }

    static Pixel foreground(GlyphEditor* ge) { return edit(ge)->primitive.foreground; }
    static Pixel background(GlyphEditor* ge) { return edit(ge)->core.background_pixel; }

    static Widget bar(GlyphEditor* ge, bool vertical) {
        Widget b = nullptr;
        XtVaGetValues(ge->view, vertical ? XmNverticalScrollBar : XmNhorizontalScrollBar, &b,
                      nullptr);
        return b;
    }

    // Scrolls to the start (false) or the end (true) on each axis, as a
    // drag of the scroll bars does.
    void scrollTo(GlyphEditor* ge, bool right, bool bottom) {
        for (bool vertical : {false, true}) {
            Widget b = bar(ge, vertical);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(XtIsManaged(b)) << (vertical ? "vertical" : "horizontal");
            int minimum = 0, maximum = 0, slider = 0;
            XtVaGetValues(b, XmNminimum, &minimum, XmNmaximum, &maximum, XmNsliderSize, &slider,
                          nullptr);
            bool end = vertical ? bottom : right;
            XmScrollBarSetValues(b, end ? maximum - slider : minimum, slider, 0, 0, True);
        }
        session->pump();
    }

    // The window's size on the screen against 90% of the screen's.
    void expectWithinScreen(GlyphEditor* ge) {
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(dpy(), XtWindow(ge->shell), &a));
        Screen* s = XtScreen(ge->shell);
        EXPECT_LE(a.width, WidthOfScreen(s) * 9 / 10) << "width";
        EXPECT_LE(a.height, HeightOfScreen(s) * 9 / 10) << "height";
        // and lies on it.
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(dpy(), XtWindow(ge->shell), DefaultRootWindow(dpy()), 0, 0, &rx, &ry,
                              &child);
        EXPECT_GE(rx, 0);
        EXPECT_GE(ry, 0);
        EXPECT_LE(rx + a.width, WidthOfScreen(s)) << "right edge";
        EXPECT_LE(ry + a.height, HeightOfScreen(s)) << "bottom edge";
        // The toolbox stays inside the window.
        int tx = 0, ty = 0;
        XTranslateCoordinates(dpy(), XtWindow(ge->toolbox), XtWindow(ge->shell), 0, 0, &tx, &ty,
                              &child);
        EXPECT_LE(tx + int(ge->toolbox->core.width), a.width);
        EXPECT_LE(ty + int(ge->toolbox->core.height), a.height);
    }

    AppSession* session = nullptr;
};

TEST_F(GlyphViewTest, ABigGlyphIsDrawnAtItsFourCornersAfterScrolling) {
    FontEditor* ed = openFont("big200.bdf", 200);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    expectWithinScreen(ge);
    // At the smallest pixel size 200 cells do not fit in 1024 pixels less
    // the menus and fields: the view scrolls.
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), 1);
    ASSERT_TRUE(XtIsManaged(bar(ge, true)));
    // Two zoom steps in, so that the corner cells are well apart.
    keysIn(ge->shell, {"ctrl+plus", "ctrl+plus"});
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), 3);
    expectWithinScreen(ge);

    const struct {
        int x, y;
        bool right, bottom;
    } corners[] = {{0, 0, false, false},
                   {199, 0, true, false},
                   {0, 199, false, true},
                   {199, 199, true, true}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y);
        scrollTo(ge, c.right, c.bottom);
        clickCell(ge, c.x, c.y);
        EXPECT_EQ(gridPixel(ge, c.x, c.y), 1);
        EXPECT_EQ(shownPixel(ge, c.x, c.y), foreground(ge));
    }
    // Nothing else was drawn: the ink is the fixture's pixel and the four.
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    int ink = 0;
    for (int y = 0; y < g->grid_height; ++y)
        for (int x = 0; x < g->grid_width; ++x) ink += gridPixel(ge, x, y) != 0;
    EXPECT_EQ(ink, 5);

    UpdateGlyph(ge);
    session->pump();
    const BdfGlyph* glyph = bdfFindGlyph(XvorlFontGridFont(ed->font_grid), 65, false);
    ASSERT_NE(glyph, nullptr);
    ASSERT_EQ(glyph->bbx.width, 200);
    ASSERT_EQ(glyph->bbx.height, 200);
    uint32_t row = bdfRowBytes(200, 1);
    for (const auto& c : corners)
        EXPECT_EQ(bdfGetPixel(glyph->bitmap.data(), row, 1, uint32_t(c.x), uint32_t(c.y)), 1)
            << c.x << "," << c.y;
}

TEST_F(GlyphViewTest, ZoomKeysAndTheViewMenuChangeThePixelSizeAndClicksStayOnTheirCell) {
    FontEditor* ed = openFont("zoom32.bdf", 32);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    // A glyph that fits keeps the configured size.
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), appSettings.pixel_size);
    const int start = XvorlGlyphEditPixelSize(ge->editor);
    const int in1 = ZoomedPixelSize(start, 1), in2 = ZoomedPixelSize(in1, 1);
    keysIn(ge->shell, {"ctrl+plus"});
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), in1);
    keysIn(ge->shell, {"ctrl+equal"});
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), in2);
    keysIn(ge->shell, {"ctrl+minus", "ctrl+minus", "ctrl+minus"});
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), ZoomedPixelSize(start, -1));
    keysIn(ge->shell, {"ctrl+KP_Add"});
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), start);
    // The keys reach the window from its text fields as well, and type
    // nothing there.
    XmProcessTraversal(ge->name_field, XmTRAVERSE_CURRENT);
    keysIn(ge->shell, {"ctrl+plus"});
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), in1);
    char* name = XmTextFieldGetString(ge->name_field);
    EXPECT_STREQ(name, "A");
    XtFree(name);

    // The View menu's items.
    Widget zoom_in = XtNameToWidget(ge->shell, "*Zoom In");
    Widget zoom_out = XtNameToWidget(ge->shell, "*Zoom Out");
    ASSERT_NE(zoom_in, nullptr);
    ASSERT_NE(zoom_out, nullptr);
    XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
    XtCallCallbacks(zoom_out, XmNactivateCallback, &cb);
    session->pump();
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), start);
    XtCallCallbacks(zoom_in, XmNactivateCallback, &cb);
    XtCallCallbacks(zoom_in, XmNactivateCallback, &cb);
    session->pump();
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), in2);
    expectWithinScreen(ge);

    // After each zoom a click sets the cell under the pointer, and the
    // pointer label names it.
    const std::pair<int, int> cells[] = {{3, 4}, {30, 2}, {17, 31}};
    int step = 0;
    for (const auto& [cx, cy] : cells) {
        keysIn(ge->shell, {step++ % 2 ? "ctrl+plus" : "ctrl+minus"});
        SCOPED_TRACE(testing::Message() << "pixel size " << XvorlGlyphEditPixelSize(ge->editor));
        clickCell(ge, cx, cy);
        EXPECT_EQ(gridPixel(ge, cx, cy), 1) << cx << "," << cy;
        EXPECT_EQ(shownPixel(ge, cx, cy), foreground(ge));
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
        // Moving the pointer one cell on reports that cell.
        int x, y;
        cellOnScreen(ge, cx, cy == 0 ? 1 : cy - 1, &x, &y);
        pointerTo(x, y);
        EXPECT_EQ(compoundText(ge->pointer_label),
                  Format("(%d,%d)", cx - g->base_x, g->base_y - (cy == 0 ? 1 : cy - 1) - 1));
    }
}

TEST_F(GlyphViewTest, ADragStartedWhileTheFontEditorHasTheFocusDrawsItsWholePath) {
    FontEditor* ed = openFont("drag16.bdf", 16);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    Widget font_shell = ed->font_grid;
    while (!XtIsShell(font_shell)) font_shell = XtParent(font_shell);
    focusWindow(font_shell);
    std::vector<std::pair<int, int>> path;
    for (int x = 2; x <= 12; ++x) path.emplace_back(x, 5);
    for (int y = 6; y <= 10; ++y) path.emplace_back(12, y);
    dragCells(ge, path);
    for (const auto& [x, y] : path) {
        EXPECT_EQ(gridPixel(ge, x, y), 1) << x << "," << y;
        EXPECT_EQ(shownPixel(ge, x, y), foreground(ge)) << x << "," << y;
    }
    // The press took the keyboard focus: keys now reach the editor.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy(), &focus, &revert);
    EXPECT_EQ(focus, XtWindow(ge->shell));
    EXPECT_TRUE(edit(ge)->gedit.focused);
}

TEST_F(GlyphViewTest, TheFirstDragAfterResizeBBXDrawsAndTheWindowStaysOnTheScreen) {
    FontEditor* ed = openFont("resize8.bdf", 8);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    const int before = XvorlGlyphEditPixelSize(ge->editor);
    OpenResizeBBXDialog(ge);
    session->pump();
    ASSERT_TRUE(ge->resize.shell);
    for (auto [field, value] : {std::pair{ge->resize.lbearing, "0"},
                                {ge->resize.rbearing, "120"},
                                {ge->resize.ascent, "120"},
                                {ge->resize.descent, "0"}})
        XmTextFieldSetString(field, STR(value));
    focusWindow(ge->resize.shell);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy(), XtWindow(ge->resize.apply), DefaultRootWindow(dpy()),
                          ge->resize.apply->core.width / 2, ge->resize.apply->core.height / 2, &x,
                          &y, &child);
    pointerTo(x, y);
    ASSERT_TRUE(xdotool({"click", "1"}));
    session->pump();
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    ASSERT_GE(g->grid_width, 120);
    ASSERT_GE(g->grid_height, 120);
    expectWithinScreen(ge);
    // The pixel size was lowered until the grown grid fits.
    int size = XvorlGlyphEditPixelSize(ge->editor);
    EXPECT_LT(size, before);
    Dimension pw = 0, ph = 0;
    XvorlGlyphEditPreferredSize(ge->editor, size, &pw, &ph);
    EXPECT_EQ(ge->editor->core.width, pw);
    EXPECT_EQ(ge->editor->core.height, ph);
    Widget clip = nullptr;
    XtVaGetValues(ge->view, XmNclipWindow, &clip, nullptr);
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->core.width, pw);
    EXPECT_GE(clip->core.height, ph);

    std::vector<std::pair<int, int>> path;
    for (int i = 20; i <= 30; ++i) path.emplace_back(i, i + 40);
    dragCells(ge, path);
    for (const auto& [px, py] : path) EXPECT_EQ(gridPixel(ge, px, py), 1) << px << "," << py;
}

TEST_F(GlyphViewTest, TabMovesBetweenTheFieldsAndTheBitmapAndArrowsStayInside) {
    FontEditor* ed = openFont("tab16.bdf", 16);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    XmProcessTraversal(ge->name_field, XmTRAVERSE_CURRENT);
    session->pump();
    auto focused = [&] { return XmGetFocusWidget(ge->shell); };
    const Widget order[] = {ge->name_field, ge->dwidth_field, ge->editor};
    for (int i = 1; i <= 4; ++i) {
        keysIn(ge->shell, {"Tab"});
        EXPECT_EQ(focused(), order[i % 3]) << "Tab " << i;
    }
    // From the device width field back round to it.
    for (int i = 1; i <= 3; ++i) {
        keysIn(ge->shell, {"shift+Tab"});
        EXPECT_EQ(focused(), order[(1 - i + 3) % 3]) << "Shift+Tab " << i;
    }
    // Arrows act inside the bitmap: they shift the glyph, the focus stays.
    XmProcessTraversal(ge->editor, XmTRAVERSE_CURRENT);
    session->pump();
    keysIn(ge->shell, {"Down"});
    EXPECT_EQ(focused(), ge->editor);
    EXPECT_EQ(gridPixel(ge, 0, 9), 1);
    EXPECT_EQ(gridPixel(ge, 0, 8), 0);
    // In a field they move the cursor.
    XmProcessTraversal(ge->name_field, XmTRAVERSE_CURRENT);
    keysIn(ge->shell, {"Left"});
    EXPECT_EQ(focused(), ge->name_field);
    EXPECT_EQ(XmTextFieldGetInsertionPosition(ge->name_field), 0);
}

TEST_F(GlyphViewTest, TheWindowKeepsItsSizeAcrossCodeBaseChanges) {
    // A narrow glyph, whose window is as wide as its fields, and a code
    // whose octal, decimal and hexadecimal forms differ in length.
    FontEditor* ed = openFont("base4.bdf", 4, 0xFFFD);
    GlyphEditor* ge = open(ed, 0xFFFD);
    ASSERT_NE(ge, nullptr);
    auto size = [&] {
        XWindowAttributes a;
        XGetWindowAttributes(dpy(), XtWindow(ge->shell), &a);
        return std::pair{a.width, a.height};
    };
    const auto before = size();
    for (int base : {8, 10, 16, 8, 16}) {
        XvorlFontGridSetCodeBase(ed->font_grid, base);
        UpdateGlyphEditorCodeBase(ed->id, base);
        session->pump();
        EXPECT_EQ(size(), before) << "base " << base;
    }
    EXPECT_EQ(compoundText(ge->encoding_label), "FFFD");
}

TEST_F(GlyphViewTest, ZoomKeepsTheCellAtTheViewsCentre) {
    FontEditor* ed = openFont("centre200.bdf", 200);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    Widget clip = nullptr;
    XtVaGetValues(ge->view, XmNclipWindow, &clip, nullptr);
    ASSERT_NE(clip, nullptr);
    // The cell at the clip window's centre.
    auto centreCell = [&] {
        int x = clip->core.width / 2 - ge->editor->core.x;
        int y = clip->core.height / 2 - ge->editor->core.y;
        int m = geditMargin(edit(ge)), p = geditPitch(edit(ge));
        return std::pair{(x - m) / p, (y - m) / p};
    };
    keysIn(ge->shell, {"ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus"});
    // Away from the edges, where the scrolling can follow.
    for (Widget b : {bar(ge, false), bar(ge, true)}) {
        int maximum = 0, slider = 0;
        XtVaGetValues(b, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
        XmScrollBarSetValues(b, (maximum - slider) * 2 / 5, slider, 0, 0, True);
    }
    session->pump();
    for (const char* key : {"ctrl+plus", "ctrl+plus", "ctrl+minus", "ctrl+plus", "ctrl+minus"}) {
        auto before = centreCell();
        keysIn(ge->shell, {key});
        auto after = centreCell();
        EXPECT_NEAR(after.first, before.first, 1) << key;
        EXPECT_NEAR(after.second, before.second, 1) << key;
    }
}

TEST_F(GlyphViewTest, SelectionMoveAndPasteWorkWhereTheBigGlyphIsScrolledTo) {
    FontEditor* ed = openFont("move200.bdf", 200);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    keysIn(ge->shell, {"ctrl+plus", "ctrl+plus"});
    scrollTo(ge, true, true);
    clickCell(ge, 195, 195);
    clickCell(ge, 196, 195);
    ASSERT_EQ(gridPixel(ge, 195, 195), 1);
    // Move: a rectangle round the two pixels, then the selection dragged
    // five cells up and left, and put down by Draw.
    keysIn(ge->shell, {"ctrl+m"});
    dragCells(ge, {{194, 194}, {195, 195}, {196, 196}, {197, 196}});
    ASSERT_TRUE(XvorlGlyphEditHasSelection(ge->editor));
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i <= 5; ++i) path.emplace_back(195 - i, 195 - i);
    dragCells(ge, path);
    keysIn(ge->shell, {"ctrl+d"});
    EXPECT_FALSE(XvorlGlyphEditHasSelection(ge->editor));
    EXPECT_EQ(gridPixel(ge, 190, 190), 1);
    EXPECT_EQ(gridPixel(ge, 191, 190), 1);
    EXPECT_EQ(gridPixel(ge, 195, 195), 0);
    EXPECT_EQ(gridPixel(ge, 196, 195), 0);
    EXPECT_EQ(shownPixel(ge, 190, 190), foreground(ge));
    EXPECT_EQ(shownPixel(ge, 195, 195), background(ge));

    // Copy a selection of them and paste it where the pointer is.
    keysIn(ge->shell, {"ctrl+m"});
    dragCells(ge, {{189, 189}, {190, 190}, {192, 191}});
    keysIn(ge->shell, {"ctrl+c", "ctrl+d"});
    int x, y;
    cellOnScreen(ge, 180, 185, &x, &y);
    pointerTo(x, y);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    EXPECT_EQ(compoundText(ge->pointer_label),
              Format("(%d,%d)", 180 - g->base_x, g->base_y - 185 - 1));
    keysIn(ge->shell, {"ctrl+v"});
    ASSERT_TRUE(XvorlGlyphEditHasSelection(ge->editor));
    keysIn(ge->shell, {"ctrl+d"});
    EXPECT_EQ(gridPixel(ge, 181, 186), 1);
    EXPECT_EQ(gridPixel(ge, 182, 186), 1);
    EXPECT_EQ(gridPixel(ge, 190, 190), 1) << "the copied pixels stay";
    EXPECT_EQ(shownPixel(ge, 181, 186), foreground(ge));
}

TEST_F(GlyphViewTest, AGlyphAsLargeAsTheEditorHoldsIsEditedAtItsFarCorner) {
    FontEditor* ed = openFont("limit8.bdf", 8);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    OpenResizeBBXDialog(ge);
    session->pump();
    const std::string side = std::to_string(BDF_GRID_MAX_SIDE);
    for (auto [field, value] : {std::pair{ge->resize.lbearing, std::string("0")},
                                {ge->resize.rbearing, side},
                                {ge->resize.ascent, side},
                                {ge->resize.descent, std::string("0")}})
        XmTextFieldSetString(field, STR(value.c_str()));
    XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
    XtCallCallbacks(ge->resize.apply, XmNactivateCallback, &cb);
    session->pump();
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    ASSERT_EQ(g->grid_width, BDF_GRID_MAX_SIDE);
    ASSERT_EQ(g->grid_height, BDF_GRID_MAX_SIDE);
    EXPECT_EQ(XvorlGlyphEditPixelSize(ge->editor), 1);
    expectWithinScreen(ge);
    scrollTo(ge, true, true);
    const int last = BDF_GRID_MAX_SIDE - 1;
    clickCell(ge, last, last);
    EXPECT_EQ(gridPixel(ge, last, last), 1);
    EXPECT_EQ(shownPixel(ge, last, last), foreground(ge));
    // The ink now spans the whole box: the toolbox's preview is reduced,
    // and the window still fits.
    expectWithinScreen(ge);
}

TEST(ToolboxPreview, ImagesUpToTheLimitStayAndLargerOnesAreReducedByAWholeFactor) {
    auto image = [](int width, int height, int bpp) {
        BdfBitmap b;
        b.width = uint16_t(width);
        b.height = uint16_t(height);
        b.bpp = uint16_t(bpp);
        b.bitmap.assign(size_t(bdfRowBytes(width, bpp)) * height, 0);
        return b;
    };
    auto pixel = [](const BdfBitmap& b, int x, int y) {
        return bdfGetPixel(b.bitmap.data(), bdfRowBytes(b.width, b.bpp), b.bpp, x, y);
    };
    BdfBitmap fits = image(kPreviewSide, 3, 1);
    bdfSetPixel(fits.bitmap.data(), bdfRowBytes(fits.width, 1), 1, kPreviewSide - 1, 2, 1);
    BdfBitmap same = ToolboxPreview(fits);
    EXPECT_EQ(same.width, kPreviewSide);
    EXPECT_EQ(same.bitmap, fits.bitmap);

    // 3 x the limit wide: a third in each direction, rounded up.
    BdfBitmap wide = image(3 * kPreviewSide + 1, 10, 4);
    const uint32_t row = bdfRowBytes(wide.width, 4);
    bdfSetPixel(wide.bitmap.data(), row, 4, 3 * kPreviewSide, 9, 5);
    bdfSetPixel(wide.bitmap.data(), row, 4, 0, 0, 3);
    bdfSetPixel(wide.bitmap.data(), row, 4, 3, 3, 9);  // darker, in the same block
    BdfBitmap small = ToolboxPreview(wide);
    EXPECT_EQ(small.width, (3 * kPreviewSide + 1 + 3) / 4);
    EXPECT_EQ(small.height, 3);
    EXPECT_EQ(small.bpp, 4);
    EXPECT_EQ(pixel(small, 0, 0), 9);
    EXPECT_EQ(pixel(small, 3 * kPreviewSide / 4, 2), 5);
    EXPECT_EQ(pixel(small, 1, 1), 0);
}

}  // namespace
