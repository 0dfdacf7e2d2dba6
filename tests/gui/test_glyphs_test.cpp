// The glyph test window of the editor in the test process on Xvfb: opened
// from the Edit menu, glyphs picked in two font editors (a 1-bit and a 4-bit
// font) set on its line and drawn in their pixels, right to left, Clear and
// Close; and the line's glyphs outliving what the editors do to their fonts
// (a cut, a paste over the glyph, a new font opened) through redraws.
#include "gui_app_inprocess.h"

#include <X11/Xutil.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>

#include "FontGrid/FontGrid.h"
#include "GlyphTest/GlyphTestP.h"
#include "bdf.h"
#include "dialogs/glyph_test.h"
#include "fonted/open.h"
#include "load_bdf.h"
#include "ui/motif.h"

using namespace qa;

namespace {

class TestGlyphsWindow : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }
    void TearDown() override {
        if (GlyphTestWindowOpen()) ToggleGlyphTestWindow();
        if (Widget line = GlyphTestLineWidget()) XvorlGlyphTestErase(line);
        session->pump();
    }

    // A 1-bit font with three glyphs: A a 4 x 6 frame, B a 3 x 6 block, C a
    // 2 x 2 dot below the baseline.
    std::string writeFont(const std::string& name) {
        std::string path = session->home() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(
            "STARTFONT 2.1\nFONT one\nSIZE 8 75 75\nFONTBOUNDINGBOX 6 8 0 -2\n"
            "STARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 3\n"
            "STARTCHAR A\nENCODING 65\nSWIDTH 640 0\nDWIDTH 6 0\nBBX 4 6 1 0\nBITMAP\n"
            "F0\n90\n90\n90\n90\nF0\nENDCHAR\n"
            "STARTCHAR B\nENCODING 66\nSWIDTH 533 0\nDWIDTH 5 0\nBBX 3 6 0 0\nBITMAP\n"
            "E0\nE0\nE0\nE0\nE0\nE0\nENDCHAR\n"
            "STARTCHAR C\nENCODING 67\nSWIDTH 320 0\nDWIDTH 3 0\nBBX 2 2 0 -2\nBITMAP\n"
            "C0\nC0\nENDCHAR\nENDFONT\n",
            f);
        std::fclose(f);
        return path;
    }

    FontEditor* open(const std::string& path) {
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    static std::string grayFont() {
        return std::string(QUORVIN_FIXTURES_DIR) + "/bdf/dejavuserif-12-4bpp.bdf";
    }

    // Picks `code` in editor `ed` as the keyboard does: the cursor moves to
    // the cell, and the key's release reports the end of the selection.
    void pick(FontEditor* ed, long code) {
        XvorlFontGridGotoCode(ed->font_grid, code);
        XEvent key = {};
        key.type = KeyRelease;
        XtCallActionProc(ed->font_grid, "send-end-selection", &key, nullptr, 0);
        session->pump();
    }

    void menu(FontEditor* ed, const char* label) {
        Widget w = XtNameToWidget(
            ed->shell, Format("*quorvin_editor_%ld_edit_menu.%s", long(ed->id), label).c_str());
        ASSERT_NE(w, nullptr) << label;
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
        session->pump();
    }

    Widget shell() const { return XtNameToWidget(appState.toplevel, "quorvin_glyphtest_shell"); }
    Widget part(const char* name) const {
        Widget w = XtNameToWidget(shell(), (std::string("*") + name).c_str());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void press(Widget w) {
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    // The line's window as an image, after everything pending was drawn.
    struct Shot {
        XImage* image = nullptr;
        ~Shot() {
            if (image) XDestroyImage(image);
        }
        Pixel at(int x, int y) const { return XGetPixel(image, x, y); }
    };
    std::unique_ptr<Shot> shot(Widget line) {
        session->pump();
        auto s = std::make_unique<Shot>();
        s->image = XGetImage(session->dpy(), XtWindow(line), 0, 0, line->core.width,
                             line->core.height, AllPlanes, ZPixmap);
        return s;
    }
    // Redraws the line as the server asks (an expose of the whole window).
    void expose(Widget line) {
        XClearArea(session->dpy(), XtWindow(line), 0, 0, 0, 0, True);
        session->pump();
    }

    // Whether glyph `g` of a font of depth `bpp` shows at origin (x, baseline
    // y) in its colours: the foreground for 1 bit, the gray cells else, each
    // pixel a square of `scale` screen pixels.  The baseline's row is left
    // out (the baseline is drawn over the glyphs).
    ::testing::AssertionResult shows(const Shot& s, const BdfGlyph& g, int bpp, int x, int y,
                                     int scale = 1) {
        uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
        int inked = 0;
        for (int r = 0; r < g.bbx.height; ++r)
            for (int c = 0; c < g.bbx.width; ++c) {
                int v = bdfGetPixel(g.bitmap.data(), row_bytes, uint32_t(bpp), uint32_t(c),
                                    uint32_t(r));
                if (v == 0) continue;
                Pixel want = bpp == 1 ? BlackPixelOfScreen(XtScreen(appState.toplevel))
                                      : appSettings.pixels[4 + v];
                for (int i = 0; i < scale * scale; ++i) {
                    int px = x + (c + g.bbx.x_offset) * scale + i % scale;
                    int py = y + (r - (g.bbx.height + g.bbx.y_offset)) * scale + i / scale;
                    if (py == y) continue;
                    if (s.at(px, py) != want)
                        return ::testing::AssertionFailure()
                               << "pixel " << c << "," << r << " (value " << v << ") at " << px
                               << "," << py << " is " << std::hex << s.at(px, py) << ", not "
                               << want;
                }
                ++inked;
            }
        if (inked == 0) return ::testing::AssertionFailure() << "the glyph has no ink";
        return ::testing::AssertionSuccess();
    }

    AppSession* session = nullptr;
};

TEST_F(TestGlyphsWindow, GlyphsOfTwoFontsRunBothWaysAndClear) {
    FontEditor* one = open(writeFont("one.bdf"));
    FontEditor* gray = open(grayFont());
    ASSERT_TRUE(one && gray);
    BdfFont* gray_font = XvorlFontGridFont(gray->font_grid);
    ASSERT_EQ(gray_font->bpp, 4);

    menu(one, "Test Glyphs");
    ASSERT_TRUE(GlyphTestWindowOpen());
    ASSERT_TRUE(shell());
    EXPECT_TRUE(poppedUp(shell()));
    EXPECT_EQ(shellTitle(shell()), "quorvin - Test Glyphs");
    Widget line = part("quorvin_glyphtest_test");
    Widget clear = part("Clear");
    EXPECT_FALSE(XtIsSensitive(clear));
    EXPECT_TRUE(XmToggleButtonGetState(part("Show Baseline")));
    EXPECT_FALSE(XmToggleButtonGetState(part("Draw Right To Left")));

    pick(one, 'A');
    pick(gray, 'g');
    pick(one, 'B');
    EXPECT_EQ(XvorlGlyphTestCount(line), 3);
    EXPECT_TRUE(XtIsSensitive(clear));

    // Left to right: A (6 wide), then g, then B.
    BdfFont* one_font = XvorlFontGridFont(one->font_grid);
    ASSERT_TRUE(bdfFindGlyph(one_font, 'A', false) && bdfFindGlyph(one_font, 'B', false) &&
                bdfFindGlyph(gray_font, 'g', false));
    const BdfGlyph& a = *bdfFindGlyph(one_font, 'A', false);
    const BdfGlyph& g = *bdfFindGlyph(gray_font, 'g', false);
    const BdfGlyph& b = *bdfFindGlyph(one_font, 'B', false);
    auto gw = glyphTest(line);
    int inset = glyphTestInset(gw), base = gw->glyph_test.baseline_y;
    int x = inset + 2;
    {
        auto s = shot(line);
        EXPECT_TRUE(shows(*s, a, 1, x, base));
        EXPECT_TRUE(shows(*s, g, 4, x + a.dwidth, base));
        EXPECT_TRUE(shows(*s, b, 1, x + a.dwidth + g.dwidth, base));
    }

    // Right to left: from the right edge, A first.
    XmToggleButtonSetState(part("Draw Right To Left"), True, True);
    EXPECT_EQ(gw->glyph_test.direction, 1);
    int right = int(line->core.width) - inset - 2;
    {
        auto s = shot(line);
        EXPECT_TRUE(shows(*s, a, 1, right - a.dwidth, base));
        EXPECT_TRUE(shows(*s, g, 4, right - a.dwidth - g.dwidth, base));
        EXPECT_TRUE(shows(*s, b, 1, right - a.dwidth - g.dwidth - b.dwidth, base));
    }

    // The baseline toggle.
    XmToggleButtonSetState(part("Show Baseline"), False, True);
    EXPECT_FALSE(gw->glyph_test.show_baseline);

    press(clear);
    session->pump();
    EXPECT_EQ(XvorlGlyphTestCount(line), 0);
    EXPECT_FALSE(XtIsSensitive(clear));
    {
        auto s = shot(line);
        Pixel white = WhitePixelOfScreen(XtScreen(line));
        for (int yy = inset; yy < int(line->core.height) - inset; ++yy)
            for (int xx = inset; xx < int(line->core.width) - inset; ++xx)
                ASSERT_EQ(s->at(xx, yy), white) << xx << "," << yy;
    }

    // Close: the window goes, and picks no longer reach it.
    press(part("Close"));
    session->pump();
    EXPECT_FALSE(GlyphTestWindowOpen());
    EXPECT_FALSE(poppedUp(shell()));
    pick(one, 'A');
    EXPECT_EQ(XvorlGlyphTestCount(line), 0);
    // The menu item toggles it.
    menu(gray, "Test Glyphs");
    EXPECT_TRUE(GlyphTestWindowOpen());
    menu(gray, "Test Glyphs");
    EXPECT_FALSE(GlyphTestWindowOpen());
    XmToggleButtonSetState(part("Draw Right To Left"), False, True);
    XmToggleButtonSetState(part("Show Baseline"), True, True);
}

TEST_F(TestGlyphsWindow, TheLineOutlivesCutsPastesAndReplacedFonts) {
    FontEditor* one = open(writeFont("two.bdf"));
    FontEditor* gray = open(grayFont());
    ASSERT_TRUE(one && gray);
    menu(one, "Test Glyphs");
    Widget line = GlyphTestLineWidget();
    ASSERT_TRUE(line);
    pick(one, 'A');
    pick(gray, 'g');
    pick(one, 'C');
    ASSERT_EQ(XvorlGlyphTestCount(line), 3);

    // Cut A: its glyph is freed; the line drops it and draws the rest.
    XvorlFontGridGotoCode(one->font_grid, 'A');
    XvorlFontGridCutSelection(one->font_grid);
    session->pump();
    expose(line);
    EXPECT_EQ(XvorlGlyphTestCount(line), 2);
    BdfFont* gray_font = XvorlFontGridFont(gray->font_grid);
    auto gw = glyphTest(line);
    int x = glyphTestInset(gw) + 2, base = gw->glyph_test.baseline_y;
    const BdfGlyph& g = *bdfFindGlyph(gray_font, 'g', false);
    EXPECT_TRUE(shows(*shot(line), g, 4, x + std::max(0, -int(g.bbx.x_offset)), base));

    // Paste the cut A over C: the line's C follows the font and shows A.
    XvorlFontGridGotoCode(one->font_grid, 'C');
    XvorlFontGridPasteSelection(one->font_grid, XVORL_FG_PASTE);
    session->pump();
    expose(line);
    ASSERT_EQ(XvorlGlyphTestCount(line), 2);
    BdfFont* one_font = XvorlFontGridFont(one->font_grid);
    const BdfGlyph* c = bdfFindGlyph(one_font, 'C', false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->bbx.width, 4);
    EXPECT_TRUE(shows(*shot(line), *c, 1, x + g.dwidth, base));

    // Insert before B moves the glyphs after it; the line still draws.
    XvorlFontGridGotoCode(one->font_grid, 'B');
    XvorlFontGridPasteSelection(one->font_grid, XVORL_FG_INSERT);
    session->pump();
    expose(line);
    EXPECT_EQ(XvorlGlyphTestCount(line), 2);

    // A new font in the first editor: its old glyphs leave the line.
    BdfFontPtr replacement = loadBdfFile(writeFont("three.bdf"));
    ASSERT_TRUE(replacement);
    // The edited font is given up for it (the save question answered No).
    QuestionAnswerer answerer;
    answerer.answerWith([](Widget q) { pressQuestionButton(q, 1); });
    ASSERT_TRUE(InstallFont(one->id, session->home() + "/three.bdf", replacement.release()));
    session->pump();
    expose(line);
    EXPECT_EQ(XvorlGlyphTestCount(line), 1);
    EXPECT_TRUE(shows(*shot(line), g, 4, x + std::max(0, -int(g.bbx.x_offset)), base));
}

TEST_F(TestGlyphsWindow, TheScaleMagnifiesTheLineAndItsSizeFollows) {
    FontEditor* one = open(writeFont("scale.bdf"));
    ASSERT_TRUE(one);
    menu(one, "Test Glyphs");
    Widget line = part("quorvin_glyphtest_test");
    Widget scale = part("quorvin_glyphtest_scale");
    ASSERT_TRUE(line && scale);
    int minimum = 0, maximum = 0, value = 0;
    XtVaGetValues(scale, XmNminimum, &minimum, XmNmaximum, &maximum, XmNvalue, &value, nullptr);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 8);
    EXPECT_EQ(value, 1);
    pick(one, 'A');
    pick(one, 'C');
    pick(one, 'B');
    BdfFont* font = XvorlFontGridFont(one->font_grid);
    const BdfGlyph& a = *bdfFindGlyph(font, 'A', false);
    const BdfGlyph& c = *bdfFindGlyph(font, 'C', false);
    const BdfGlyph& b = *bdfFindGlyph(font, 'B', false);
    auto gw = glyphTest(line);
    const int inset = glyphTestInset(gw);

    auto setScale = [&](int n) {
        XmScaleSetValue(scale, n);
        XmScaleCallbackStruct cb{};
        cb.reason = XmCR_VALUE_CHANGED;
        cb.value = n;
        XtCallCallbacks(scale, XmNvalueChangedCallback, &cb);
        session->pump();
    };
    for (int n : {3, 8}) {
        SCOPED_TRACE(testing::Message() << "scale " << n);
        setScale(n);
        EXPECT_EQ(gw->glyph_test.scale, n);
        // The font box is 8 high (6 up, 2 down): the line grows with it.
        EXPECT_GE(line->core.height, 2 * inset + 4 + 8 * n);
        EXPECT_GE(line->core.width, 2 * inset + 4 + (a.dwidth + c.dwidth + b.dwidth) * n);
        int base = gw->glyph_test.baseline_y;
        EXPECT_EQ(base, inset + 2 + 6 * n);
        int x = inset + 2;
        auto s = shot(line);
        EXPECT_TRUE(shows(*s, a, 1, x, base, n));
        EXPECT_TRUE(shows(*s, c, 1, x + a.dwidth * n, base, n));
        EXPECT_TRUE(shows(*s, b, 1, x + (a.dwidth + c.dwidth) * n, base, n));
        // A new glyph is drawn scaled at the end of the line.
        pick(one, 'A');
        auto s2 = shot(line);
        EXPECT_TRUE(shows(*s2, a, 1, x + (a.dwidth + c.dwidth + b.dwidth) * n, base, n));
        XvorlGlyphTestErase(line);
        pick(one, 'A');
        pick(one, 'C');
        pick(one, 'B');
    }
    // Back at 1 the line shrinks to the font box again (its width is the
    // window's, which its controls make wider).
    setScale(1);
    EXPECT_EQ(line->core.height, 2 * inset + 4 + 8);
    auto s = shot(line);
    EXPECT_TRUE(shows(*s, a, 1, inset + 2, gw->glyph_test.baseline_y));
}

}  // namespace
