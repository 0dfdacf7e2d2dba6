// The glyph test line on the process's private Xvfb, checked by the pixels
// it draws: the empty line's box, glyphs set left to right and right to
// left on the baseline, the first glyph's offset, gray levels, Clear,
// growing, removing and refreshing a font's glyphs, a line that keeps
// drawing its glyphs after their font is gone, and the focus highlight.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Shell.h>

#include <memory>
#include <vector>

#include "GlyphTest/GlyphTestP.h"
#include "fgrid_harness.h"

namespace {

constexpr Pixel kBackground = 0xc0c0c0;
constexpr int kShadow = 2;
constexpr int kHighlight = 2;
constexpr int kInset = kShadow + kHighlight;

// Gray levels as a 24-bit TrueColor server shows them, all different from
// the background and from black.
Pixel* grayColors() {
    static Pixel colors[20];
    auto gray = [](int level) { return Pixel(level) << 16 | Pixel(level) << 8 | Pixel(level); };
    for (int v = 0; v < 4; ++v) colors[v] = gray(250 - v * 70);
    for (int v = 0; v < 16; ++v) colors[4 + v] = gray(240 - v * 15) + 1;
    return colors;
}

// A glyph of depth `bpp` whose pixel (x, y) has the value fill(x, y).
BdfGlyph makeGlyph(int32_t code, uint16_t bpp, int width, int height, int x_offset, int y_offset,
                   int dwidth, int (*fill)(int x, int y)) {
    BdfGlyph g;
    g.encoding = code;
    g.dwidth = uint16_t(dwidth);
    g.bbx.width = uint16_t(width);
    g.bbx.height = uint16_t(height);
    g.bbx.x_offset = int16_t(x_offset);
    g.bbx.y_offset = int16_t(y_offset);
    bdfUpdateBBXDerived(&g.bbx);
    uint32_t row_bytes = bdfRowBytes(uint32_t(width), bpp);
    g.bitmap.assign(size_t(row_bytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (int v = fill(x, y)) bdfSetPixel(g.bitmap.data(), row_bytes, bpp, x, y, v);
    return g;
}

int ink(int, int) { return 1; }

// A font of depth `bpp` with an 8 x 10 box (descent 2) holding `glyphs`
// (encoded, in code order).
std::unique_ptr<BdfFont> makeFont(uint16_t bpp, std::vector<BdfGlyph> glyphs) {
    auto font = std::make_unique<BdfFont>();
    font->bpp = bpp;
    font->bbx.width = 8;
    font->bbx.height = 10;
    font->bbx.y_offset = -2;
    bdfUpdateBBXDerived(&font->bbx);
    font->glyphs = std::move(glyphs);
    return font;
}

class GlyphTestLine : public ::testing::Test {
protected:
    void SetUp() override {
        s = gridSession();
        ASSERT_TRUE(s);
    }
    void TearDown() override {
        for (Widget w : widgets) {
            XtDestroyWidget(XtParent(w));
            s->pump();
        }
    }
    Widget line(std::vector<Arg> args = {}, bool allow_shell_resize = true) {
        Arg shell_args[2];
        XtSetArg(shell_args[0], XtNwaitForWm, False);
        XtSetArg(shell_args[1], XtNallowShellResize, allow_shell_resize);
        Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass,
                                        s->display(), shell_args, 2);
        Arg a;
        std::vector<Arg> all;
        XtSetArg(a, XmNforeground, blackPixel(s->display())), all.push_back(a);
        XtSetArg(a, XmNbackground, kBackground), all.push_back(a);
        XtSetArg(a, XmNshadowThickness, kShadow), all.push_back(a);
        XtSetArg(a, XmNhighlightThickness, kHighlight), all.push_back(a);
        XtSetArg(a, XvorlNcolorList, grayColors()), all.push_back(a);
        all.insert(all.end(), args.begin(), args.end());
        Widget w = XtCreateManagedWidget("glyphtest", xvorlGlyphTestWidgetClass, shell, all.data(),
                                         Cardinal(all.size()));
        XtAddCallback(w, XvorlNaddGlyphCallback, countAdd, &added);
        XtRealizeWidget(shell);
        s->pump();
        widgets.push_back(w);
        return w;
    }
    static void countAdd(Widget, XtPointer client, XtPointer call) {
        EXPECT_EQ(call, nullptr);
        ++*static_cast<int*>(client);
    }
    static int width(Widget w) { return glyphTest(w)->core.width; }
    static int height(Widget w) { return glyphTest(w)->core.height; }
    static int baseline(Widget w) { return glyphTest(w)->glyph_test.baseline_y; }
    std::unique_ptr<WindowPixels> pixels(Widget w) {
        s->pump();
        return std::make_unique<WindowPixels>(s->display(), XtWindow(w), 0, 0, width(w), height(w));
    }
    // The columns inside the inset that hold `pixel` on row `y`.
    std::vector<int> columnsOf(Widget w, int y, Pixel pixel) {
        auto px = pixels(w);
        std::vector<int> out;
        for (int x = kInset; x < width(w) - kInset; ++x)
            if (px->at(x, y) == pixel) out.push_back(x);
        return out;
    }
    std::vector<int> span(int from, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(from + i);
        return out;
    }
    Pixel black() const { return blackPixel(s->display()); }

    FGridSession* s = nullptr;
    std::vector<Widget> widgets;
    int added = 0;
};

TEST_F(GlyphTestLine, EmptyLineReservesItsBoxAndShowsTheBaseline) {
    Widget w = line();
    EXPECT_EQ(width(w), 2 * kInset + 84);
    EXPECT_EQ(height(w), 2 * kInset + 12 + 3 + 4);
    EXPECT_EQ(baseline(w), kInset + 12 + 2);
    EXPECT_EQ(columnsOf(w, baseline(w), black()), span(kInset + 2, width(w) - 2 * kInset - 3));
    auto px = pixels(w);
    EXPECT_EQ(px->at(kInset + 10, baseline(w) - 1), kBackground);
    EXPECT_EQ(XvorlGlyphTestCount(w), 0);
}

TEST_F(GlyphTestLine, GlyphsRunLeftToRightOnTheBaseline) {
    Arg a;
    XtSetArg(a, XvorlNshowBaseline, False);
    Widget w = line({a});
    // A 3 x 4 block standing on the baseline, advancing 5; a 2 x 2 block one
    // pixel right of its origin and one below the baseline, advancing 4.
    auto font = makeFont(
        1, {makeGlyph(65, 1, 3, 4, 0, 0, 5, ink), makeGlyph(66, 1, 2, 2, 1, -1, 4, ink)});
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[1]);
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    EXPECT_EQ(added, 3);
    int x0 = kInset + 2, b = baseline(w);
    // Row just above the baseline: A, then B's top row (y offset -1, height
    // 2: rows b-1 and b), then A again at 5 + 4.
    std::vector<int> expected = span(x0, 3);
    for (int x : span(x0 + 5 + 1, 2)) expected.push_back(x);
    for (int x : span(x0 + 9, 3)) expected.push_back(x);
    EXPECT_EQ(columnsOf(w, b - 1, black()), expected);
    EXPECT_EQ(columnsOf(w, b - 4, black()),
              (std::vector<int>{x0, x0 + 1, x0 + 2, x0 + 9, x0 + 10, x0 + 11}));
    EXPECT_EQ(columnsOf(w, b, black()), span(x0 + 6, 2));
    EXPECT_TRUE(columnsOf(w, b - 5, black()).empty());
    // A full redraw (an expose) draws the same.
    XClearArea(s->display(), XtWindow(w), 0, 0, 0, 0, True);
    EXPECT_EQ(columnsOf(w, b - 1, black()), expected);
}

TEST_F(GlyphTestLine, FirstGlyphWithANegativeOffsetStartsFurtherRight) {
    Arg a;
    XtSetArg(a, XvorlNshowBaseline, False);
    Widget w = line({a});
    auto font = makeFont(1, {makeGlyph(65, 1, 3, 4, -2, 0, 3, ink)});
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    int x0 = kInset + 2, b = baseline(w);
    // The first starts at the pen (not 2 pixels left of it); the second
    // follows 3 further on and reaches 2 back into it.
    EXPECT_EQ(columnsOf(w, b - 1, black()), span(x0, 6));
    XvorlGlyphTestErase(w);
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    EXPECT_EQ(columnsOf(w, b - 1, black()), span(x0, 3));
}

TEST_F(GlyphTestLine, RightToLeftStartsAtTheRightEdge) {
    Arg a[2];
    XtSetArg(a[0], XvorlNshowBaseline, False);
    XtSetArg(a[1], XvorlNdirection, 1);
    Widget w = line({a[0], a[1]});
    auto font = makeFont(
        1, {makeGlyph(65, 1, 3, 4, 0, 0, 5, ink), makeGlyph(66, 1, 2, 2, 1, 0, 4, ink)});
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[1]);
    int pen = width(w) - kInset - 2, b = baseline(w);
    // A's origin is pen - 5; B's is pen - 5 - 4, its ink one pixel right.
    std::vector<int> expected = span(pen - 9 + 1, 2);
    for (int x : span(pen - 5, 3)) expected.push_back(x);
    EXPECT_EQ(columnsOf(w, b - 1, black()), expected);

    // Switching the direction redraws the whole line from the other edge.
    XtVaSetValues(w, XvorlNdirection, 0, nullptr);
    int x0 = kInset + 2;
    expected = span(x0, 3);
    for (int x : span(x0 + 6, 2)) expected.push_back(x);
    EXPECT_EQ(columnsOf(w, b - 1, black()), expected);
    XtVaSetValues(w, XvorlNdirection, 1, nullptr);
    EXPECT_EQ(columnsOf(w, b - 1, black()),
              (std::vector<int>{pen - 8, pen - 7, pen - 5, pen - 4, pen - 3}));
}

TEST_F(GlyphTestLine, FirstGlyphRightToLeftWithAnOffsetPastItsWidth) {
    Arg a[2];
    XtSetArg(a[0], XvorlNshowBaseline, False);
    XtSetArg(a[1], XvorlNdirection, 1);
    Widget w = line({a[0], a[1]});
    // Ink 2 wide at x offset 5, advance 4: the pen moves right by 5 - 2.
    auto font = makeFont(1, {makeGlyph(65, 1, 2, 3, 5, 0, 4, ink)});
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    int start = width(w) - kInset - 2;
    EXPECT_EQ(glyphTest(w)->glyph_test.pen_x, start + 3 - 4);
    // A second glyph gets no such move.
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    EXPECT_EQ(glyphTest(w)->glyph_test.pen_x, start + 3 - 8);
}

TEST_F(GlyphTestLine, GrayGlyphsAreDrawnInTheColourList) {
    Arg a;
    XtSetArg(a, XvorlNshowBaseline, False);
    Widget w = line({a});
    const Pixel* colors = grayColors();
    // One column per value, two rows high.
    auto two = makeFont(2, {makeGlyph(65, 2, 4, 2, 0, 0, 4, [](int x, int) { return x; })});
    auto four = makeFont(4, {makeGlyph(65, 4, 16, 2, 0, 0, 16, [](int x, int) { return x; })});
    auto one = makeFont(1, {makeGlyph(65, 1, 2, 2, 0, 0, 2, ink)});
    XvorlGlyphTestAddGlyph(w, two.get(), &two->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, four.get(), &four->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, one.get(), &one->glyphs[0]);
    auto px = pixels(w);
    int x0 = kInset + 2, y = baseline(w) - 1;
    EXPECT_EQ(px->at(x0, y), kBackground);  // 2-bit 0: not drawn
    for (int v = 1; v < 4; ++v) EXPECT_EQ(px->at(x0 + v, y), colors[v]) << v;
    for (int v = 1; v < 16; ++v) EXPECT_EQ(px->at(x0 + 4 + v, y), colors[4 + v]) << v;
    // The 1-bit glyph after them is in the foreground again.
    EXPECT_EQ(px->at(x0 + 20, y), black());
    EXPECT_EQ(px->at(x0 + 21, y - 1), black());
}

TEST_F(GlyphTestLine, ClearEmptiesTheLine) {
    Widget w = line();
    auto font = makeFont(1, {makeGlyph(65, 1, 3, 4, 0, 0, 5, ink)});
    for (int i = 0; i < 3; ++i) XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    EXPECT_EQ(columnsOf(w, baseline(w) - 1, black()).size(), 9u);
    XvorlGlyphTestErase(w);
    EXPECT_EQ(XvorlGlyphTestCount(w), 0);
    EXPECT_TRUE(columnsOf(w, baseline(w) - 1, black()).empty());
    // The baseline stays.
    EXPECT_EQ(columnsOf(w, baseline(w), black()).size(), size_t(width(w) - 2 * kInset - 3));
    // The next glyph starts at the pen's start again.
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    EXPECT_EQ(columnsOf(w, baseline(w) - 1, black()), span(kInset + 2, 3));
}

TEST_F(GlyphTestLine, MissingFontOrGlyphAddsNothing) {
    Widget w = line();
    auto font = makeFont(1, {makeGlyph(65, 1, 3, 4, 0, 0, 5, ink)});
    XvorlGlyphTestAddGlyph(w, nullptr, &font->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, font.get(), nullptr);
    EXPECT_EQ(XvorlGlyphTestCount(w), 0);
    EXPECT_EQ(added, 0);
}

TEST_F(GlyphTestLine, GlyphsBeyondTheFreeWidthGrowTheWidget) {
    Widget w = line();
    int before = width(w);
    auto font = makeFont(1, {makeGlyph(65, 1, 20, 4, 0, 0, 30, ink)});
    for (int i = 0; i < 5; ++i) XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    s->pump();
    EXPECT_EQ(width(w), 2 * kInset + 150 + 4);
    EXPECT_GT(width(w), before);
    // The last glyph is whole, just inside the right margin.
    std::vector<int> cols = columnsOf(w, baseline(w) - 1, black());
    ASSERT_EQ(cols.size(), 100u);
    EXPECT_EQ(cols.back(), kInset + 2 + 4 * 30 + 19);
}

TEST_F(GlyphTestLine, ATallerFontGrowsTheLineAndMovesTheBaseline) {
    Widget w = line();
    auto font = makeFont(1, {makeGlyph(65, 1, 3, 4, 0, 0, 5, ink)});
    font->bbx.height = 30;
    font->bbx.y_offset = -5;
    bdfUpdateBBXDerived(&font->bbx);
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    s->pump();
    EXPECT_EQ(baseline(w), kInset + 25 + 2);
    EXPECT_EQ(height(w), 2 * kInset + 30 + 4);
    EXPECT_EQ(columnsOf(w, baseline(w) - 1, black()), span(kInset + 2, 3));
}

TEST_F(GlyphTestLine, RemovingAFontDropsOnlyItsGlyphs) {
    Arg a;
    XtSetArg(a, XvorlNshowBaseline, False);
    Widget w = line({a});
    auto first = makeFont(1, {makeGlyph(65, 1, 3, 4, 0, 0, 5, ink)});
    auto second = makeFont(1, {makeGlyph(65, 1, 2, 4, 0, 0, 3, ink)});
    auto absent = makeFont(1, {});
    XvorlGlyphTestAddGlyph(w, first.get(), &first->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, second.get(), &second->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, first.get(), &first->glyphs[0]);
    // A mark the widget did not draw shows whether it draws again.
    int b = baseline(w);
    XDrawPoint(s->display(), XtWindow(w), glyphTest(w)->glyph_test.gc, kInset + 60, b - 8);
    XvorlGlyphTestRemoveFont(w, absent.get());
    EXPECT_EQ(XvorlGlyphTestCount(w), 3);
    EXPECT_EQ(pixels(w)->at(kInset + 60, b - 8), black());
    XvorlGlyphTestRemoveFont(w, first.get());
    EXPECT_EQ(XvorlGlyphTestCount(w), 1);
    EXPECT_EQ(pixels(w)->at(kInset + 60, b - 8), kBackground);
    EXPECT_EQ(columnsOf(w, b - 1, black()), span(kInset + 2, 2));
}

TEST_F(GlyphTestLine, TheLineOutlivesItsFonts) {
    Arg a;
    XtSetArg(a, XvorlNshowBaseline, False);
    Widget w = line({a});
    auto font = makeFont(1, {makeGlyph(65, 1, 3, 4, 0, 0, 5, ink)});
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    // The glyph moves (an insert reallocates the array) and the font goes.
    font->glyphs.insert(font->glyphs.begin(), makeGlyph(10, 1, 1, 1, 0, 0, 1, ink));
    font->glyphs.shrink_to_fit();
    font.reset();
    XvorlGlyphTestRedisplay(w);
    XvorlGlyphTestUpdate(w);
    XClearArea(s->display(), XtWindow(w), 0, 0, 0, 0, True);
    EXPECT_EQ(columnsOf(w, baseline(w) - 1, black()), span(kInset + 2, 3));
    EXPECT_EQ(columnsOf(w, baseline(w) - 4, black()), span(kInset + 2, 3));
}

TEST_F(GlyphTestLine, RefreshingAFontFollowsItsGlyphsAndDropsTheGoneOnes) {
    Arg a;
    XtSetArg(a, XvorlNshowBaseline, False);
    Widget w = line({a});
    auto font = makeFont(
        1, {makeGlyph(65, 1, 3, 4, 0, 0, 5, ink), makeGlyph(66, 1, 2, 4, 0, 0, 3, ink)});
    auto other = makeFont(1, {makeGlyph(65, 1, 1, 4, 0, 0, 2, ink)});
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, other.get(), &other->glyphs[0]);
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[1]);
    int x0 = kInset + 2, b = baseline(w);
    // 66 is cut (gone) and 65 edited to 4 wide.
    font->glyphs.pop_back();
    font->glyphs[0] = makeGlyph(65, 1, 4, 4, 0, 0, 6, ink);
    XvorlGlyphTestRefreshFont(w, font.get());
    EXPECT_EQ(XvorlGlyphTestCount(w), 2);
    std::vector<int> expected = span(x0, 4);
    expected.push_back(x0 + 6);
    EXPECT_EQ(columnsOf(w, b - 1, black()), expected);
}

TEST_F(GlyphTestLine, HugeOrShortGlyphsAreDrawnOnlyWhereTheyShow) {
    Arg a;
    XtSetArg(a, XvorlNshowBaseline, False);
    Widget w = line({a}, false);
    // A glyph claiming 60000 x 60000 pixels with one byte of bitmap, and one
    // far outside the window.
    BdfGlyph huge = makeGlyph(65, 1, 8, 1, 0, 0, 2, ink);
    huge.bbx.width = 60000;
    huge.bbx.height = 60000;
    BdfGlyph far = makeGlyph(66, 1, 3, 3, 30000, -30000, 2, ink);
    auto font = makeFont(1, {huge, far});
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[1]);
    XvorlGlyphTestAddGlyph(w, font.get(), &font->glyphs[0]);
    XvorlGlyphTestRedisplay(w);
    auto px = pixels(w);
    // Nothing over the shadow or the highlight.
    EXPECT_NE(px->at(0, 0), black());
    EXPECT_EQ(XvorlGlyphTestCount(w), 2);
}

TEST_F(GlyphTestLine, TheFocusIsHighlighted) {
    Widget w = line();
    Pixel highlight = glyphTest(w)->primitive.highlight_color;
    ASSERT_NE(highlight, kBackground);
    FGridInput in(w);
    in.focusIn();
    EXPECT_TRUE(glyphTest(w)->glyph_test.focused);
    EXPECT_EQ(pixels(w)->at(0, height(w) / 2), highlight);
    in.focusOut();
    EXPECT_FALSE(glyphTest(w)->glyph_test.focused);
    EXPECT_NE(pixels(w)->at(0, height(w) / 2), highlight);
    // The line itself is left as it was.
    EXPECT_EQ(columnsOf(w, baseline(w), black()).size(), size_t(width(w) - 2 * kInset - 3));
}

TEST(GlyphTestDeathTest, PublicFunctionsRefuseOtherWidgets) {
    // The child re-runs this test alone with a server of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, s->display(),
                                    nullptr, 0);
    Widget other = XtCreateManagedWidget("notatest", xmPrimitiveWidgetClass, shell, nullptr, 0);
    XtRealizeWidget(shell);
    EXPECT_EXIT(XvorlGlyphTestErase(other), ::testing::ExitedWithCode(1),
                "XvorlGlyphTest: notatest not an XvorlGlyphTestWidget.");
    EXPECT_EXIT(XvorlGlyphTestAddGlyph(shell, nullptr, nullptr), ::testing::ExitedWithCode(1),
                "not an XvorlGlyphTestWidget");
    XtDestroyWidget(shell);
    s->pump();
}

}  // namespace
