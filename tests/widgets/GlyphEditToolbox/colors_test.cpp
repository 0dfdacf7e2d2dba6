// The colour strip: no cells at 1 bpp, 4 at 2 bpp and 16 at 4 bpp, filled
// from the colour list; picking a colour by a click (reported) and through
// XvorlGlyphEditToolboxSetColor (as the window does for the editor's colour
// keys, not reported); the selection frame's pixels; the selected colour
// kept valid when the image changes depth.
#include "toolbox_harness.h"

namespace {

class ToolboxColors : public ToolboxTest {
protected:
    // The pixel of the selection frame's left edge beside cell `value`.
    Pixel framePixel(Widget w, int value) {
        const XPoint& c = TB(w)->toolbox.cells_position;
        WindowPixels px(s->display(), XtWindow(w), 0, 0, TB(w)->core.width, TB(w)->core.height);
        return px.at(c.x - 1, c.y + value * TOOLBOX_CELL_PITCH + 5);
    }
};

int zero(int, int) { return 0; }

}  // namespace

TEST_F(ToolboxColors, OneBitGlyphsHaveNoCells) {
    BdfBitmap image = makeImage(1, 8, 8, zero);
    Widget w = toolbox(&image);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    EXPECT_EQ(toolboxColorCount(TB(w)), 0);
    EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), 1);
    int x, y;
    cellCentre(w, 0, &x, &y);
    in.press(x, y);
    in.release(x, y);
    EXPECT_TRUE(rec.of("activate").empty());
    // Nothing drawn where the cells would be.
    WindowPixels px(s->display(), XtWindow(w), 0, 0, TB(w)->core.width, TB(w)->core.height);
    for (int v = 0; v < 16; ++v) {
        cellCentre(w, v, &x, &y);
        EXPECT_EQ(px.at(x, y), background) << v;
    }
}

TEST_F(ToolboxColors, CellsShowTheColourListAtTwoAndFourBits) {
    const Pixel* colors = grayColorList();
    for (auto [bpp, cells, first] : {std::tuple{2, 4, 0}, std::tuple{4, 16, 4}}) {
        SCOPED_TRACE(bpp);
        BdfBitmap image = makeImage(uint16_t(bpp), 8, 8, zero);
        Widget w = toolbox(&image);
        EXPECT_EQ(toolboxColorCount(TB(w)), cells);
        EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), cells - 1);
        WindowPixels px(s->display(), XtWindow(w), 0, 0, TB(w)->core.width, TB(w)->core.height);
        const XPoint& c = TB(w)->toolbox.cells_position;
        for (int v = 0; v < cells; ++v) {
            int top = c.y + v * TOOLBOX_CELL_PITCH;
            // The whole 20 x 10 cell in its colour.
            for (int yy = top + 1; yy <= top + TOOLBOX_CELL_HEIGHT; ++yy)
                for (int xx = c.x + 1; xx <= c.x + TOOLBOX_CELL_WIDTH; ++xx)
                    ASSERT_EQ(px.at(xx, yy), colors[first + v]) << v << " " << xx << "," << yy;
        }
        // Only the selected (last) cell is framed in the foreground.
        for (int v = 0; v < cells; ++v)
            EXPECT_EQ(px.at(c.x - 1, c.y + v * TOOLBOX_CELL_PITCH + 5),
                      v == cells - 1 ? blackPixel(s->display()) : background)
                << v;
        // No cell below the last one.
        int x, y;
        cellCentre(w, cells, &x, &y);
        EXPECT_EQ(toolboxHitTest(TB(w), x, y), TOOLBOX_NO_ELEMENT);
    }
}

TEST_F(ToolboxColors, ClickingACellPicksItsColour) {
    BdfBitmap image = makeImage(4, 8, 8, zero);
    Widget w = toolbox(&image);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    for (int v : {4, 0, 15, 9}) {
        rec.clear();
        int x, y;
        cellCentre(w, v, &x, &y);
        in.press(x, y);
        auto calls = rec.of("activate");
        ASSERT_EQ(calls.size(), 1u) << v;
        EXPECT_EQ(calls[0].reason, XVORL_TOOLBOX_COLOR);
        EXPECT_EQ(calls[0].color, v);
        EXPECT_EQ(calls[0].event_type, ButtonPress);
        in.release(x, y);
        EXPECT_EQ(rec.of("activate").size(), 1u);
        EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), v);
        EXPECT_EQ(framePixel(w, v), blackPixel(s->display()));
    }
    // The frames of the earlier choices are gone.
    for (int v : {4, 0, 15}) EXPECT_EQ(framePixel(w, v), background) << v;
    // The gap between two cells picks nothing.
    rec.clear();
    const XPoint& c = TB(w)->toolbox.cells_position;
    in.press(c.x + 10, c.y + TOOLBOX_CELL_PITCH - 1);
    in.release(c.x + 10, c.y + TOOLBOX_CELL_PITCH - 1);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(ToolboxColors, SetColorMovesTheSelectionSilently) {
    BdfBitmap image = makeImage(2, 8, 8, zero);
    Widget w = toolbox(&image);
    ToolboxRecorder rec(w);
    // The editor's colour keys step the colour; the window passes each on.
    for (int v : {0, 1, 2, 3, 0}) {
        XvorlGlyphEditToolboxSetColor(w, v);
        s->pump();
        EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), v);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(framePixel(w, k), k == v ? blackPixel(s->display()) : background)
                << v << " " << k;
    }
    // Values beyond the depth are ignored.
    XvorlGlyphEditToolboxSetColor(w, 4);
    XvorlGlyphEditToolboxSetColor(w, -1);
    EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), 0);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(ToolboxColors, TheColourStaysValidWhenTheDepthChanges) {
    BdfBitmap four = makeImage(4, 8, 8, zero);
    BdfBitmap two = makeImage(2, 8, 8, zero);
    BdfBitmap one = makeImage(1, 8, 8, zero);
    Widget w = toolbox(nullptr);
    EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), -1);
    setImage(w, &four);
    EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), 15);
    XvorlGlyphEditToolboxSetColor(w, 12);
    setImage(w, &two);  // cut to the largest 2-bit value
    EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), 3);
    EXPECT_EQ(framePixel(w, 3), blackPixel(s->display()));
    XvorlGlyphEditToolboxSetColor(w, 2);
    setImage(w, &four);  // kept
    EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), 2);
    EXPECT_EQ(framePixel(w, 2), blackPixel(s->display()));
    EXPECT_EQ(framePixel(w, 15), background);
    setImage(w, &one);
    EXPECT_EQ(XvorlGlyphEditToolboxGetColor(w), 1);
}

TEST_F(ToolboxColors, NoCellsWithoutAllocatedColours) {
    Pixel unallocated[20];
    for (Pixel& p : unallocated) p = Pixel(-1);
    BdfBitmap image = makeImage(4, 8, 8, zero);
    Arg a;
    XtSetArg(a, XvorlNcolorList, unallocated);
    Widget w = toolbox(&image, {a});
    ToolboxRecorder rec(w);
    FGridInput in(w);
    EXPECT_EQ(toolboxColorCount(TB(w)), 0);
    int x, y;
    cellCentre(w, 3, &x, &y);
    in.press(x, y);
    in.release(x, y);
    EXPECT_TRUE(rec.calls.empty());
    // Allocated later, the strip appears.
    XtVaSetValues(w, XvorlNcolorList, grayColorList(), nullptr);
    s->pump();
    EXPECT_EQ(toolboxColorCount(TB(w)), 16);
    WindowPixels px(s->display(), XtWindow(w), 0, 0, TB(w)->core.width, TB(w)->core.height);
    EXPECT_EQ(px.at(x, y), grayColorList()[4 + 3]);
}
