// Real fonts in the grid: a 1-bit X core font (converted from Debian's PCF
// with pcf2bdf) and the 4-bit DejaVu Serif fixture, each glyph compared
// pixel by pixel with the drawn cell.  With FGRID_SCREENSHOT_DIR set the
// windows are also written there as PPM images for looking at.
#include "fgrid_harness.h"

#include <cstdlib>
#include <filesystem>

#include "real_fonts.h"
#include "test_files.h"

namespace {

// Checks every pixel of the glyph's cell area against the glyph bitmap.
// `colour(v)` is the pixel expected for value v (0: background).
template <typename Colour>
int compareCell(Widget w, long code, Colour colour) {
    auto fw = G(w);
    BdfFont* font = fw->fgrid.font;
    BdfGlyph* g = bdfFindGlyph(font, code, false);
    if (!g || g->encoding != code) return -1;
    int cx, cy;
    FGridInput(w).cellCentre(code, &cx, &cy);
    int x = cx - fw->fgrid.cell_width / 2;
    int y = cy - (fw->fgrid.label_height + fw->fgrid.cell_height) / 2;
    int cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    int gx = x + 1 + cw / 2 - (int(font->bbx.width) + font->bbx.x_offset) / 2;
    int top = y + lh + font->bbx.ascent + 3 - g->bbx.ascent;
    WindowPixels px(XtDisplay(w), XtWindow(w), 0, 0, fw->core.width, fw->core.height);
    uint32_t rb = bdfRowBytes(g->bbx.width, font->bpp);
    int mismatches = 0, ink = 0;
    for (int yy = y + lh + 1; yy < y + ch - 2; ++yy)
        for (int xx = x + 1; xx < x + cw - 2; ++xx) {
            int j = xx - (gx + g->bbx.x_offset), i = yy - top;
            int v = 0;
            if (j >= 0 && i >= 0 && j < g->bbx.width && i < g->bbx.height)
                v = bdfGetPixel(g->bitmap.data(), rb, font->bpp, j, i);
            ink += v != 0;
            if (px.at(xx, yy) != colour(v)) ++mismatches;
        }
    EXPECT_GT(ink, 0) << "glyph " << code << " has ink inside its cell";
    return mismatches;
}

void screenshot(Widget w, const char* name) {
    const char* dir = std::getenv("FGRID_SCREENSHOT_DIR");
    if (!dir) return;
    saveWindowPPM(XtDisplay(w), XtWindow(w), std::string(dir) + "/" + name + ".ppm");
}

}  // namespace

TEST(FGridRealFont, OneBitCoreFontDrawsEveryPixel) {
    const char* pcf = "/usr/share/fonts/X11/misc/9x15.pcf.gz";
    if (!std::filesystem::exists(pcf)) GTEST_SKIP() << pcf << " missing (xfonts-base)";
    TempDir dir("fgrid");
    std::string why, bdf = pcfToBdf(pcf, dir.path(), &why);
    if (bdf.empty()) GTEST_SKIP() << why;
    BdfFont* font = loadTestFont(bdf);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->bpp, 1);
    // Read as it is (its SWIDTHs included); then every glyph counts as
    // changed, so that every label shows inverted.
    EXPECT_EQ(font->modified, 0) << font->messages;
    for (const BdfGlyph& g : font->glyphs) bdfMarkGlyphModified(font, g.encoding, false);
    FGridSession* s = FGridSession::shared();
    ASSERT_TRUE(s);
    Arg a;
    XtSetArg(a, XvorlNinitialGlyph, 0x20);
    Widget w = s->createGrid(font, {a});
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(w, &info);
    EXPECT_EQ(info.current_page, 0);
    unsigned long black = blackPixel(s->display()), white = whitePixel(s->display());
    for (long code : {0x41L, 0x67L, 0x7EL, 0x57L})
        EXPECT_EQ(compareCell(w, code, [&](int v) { return v ? black : white; }), 0) << code;
    screenshot(w, "fgrid-9x15-as-read");
    // After a save the labels turn normal.
    EXPECT_TRUE(XvorlFontGridModified(w));
    XvorlFontGridSetModified(w, False);
    int cx, cy;
    FGridInput(w).cellCentre(0x41, &cx, &cy);
    int x = cx - G(w)->fgrid.cell_width / 2;
    int y = cy - (G(w)->fgrid.label_height + G(w)->fgrid.cell_height) / 2;
    {
        WindowPixels px(s->display(), XtWindow(w), x, y, 8, 8);
        EXPECT_EQ(px.at(x + 3, y + 3), white) << "label drawn normal again";
        EXPECT_EQ(px.at(x + 2, y + 3), black) << "with the frame of a glyph cell";
    }
    screenshot(w, "fgrid-9x15");
    s->destroyGrid(w);
}

TEST(FGridRealFont, FourBitDejaVuUsesTheGrayLevels) {
    std::string path = std::string(QUORVIN_FIXTURES_DIR) + "/bdf/dejavuserif-12-4bpp.bdf";
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " missing";
    BdfFont* font = loadTestFont(path);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->bpp, 4);
    FGridSession* s = FGridSession::shared();
    ASSERT_TRUE(s);
    // Entries 5..19 hold gray levels 1..15, darker for more ink.
    static Pixel colours[20];
    Colormap cmap = DefaultColormap(s->display(), DefaultScreen(s->display()));
    for (int v = 0; v < 16; ++v) {
        XColor c;
        c.red = c.green = c.blue = uint16_t((255 - v * 17) * 257);
        c.flags = DoRed | DoGreen | DoBlue;
        ASSERT_TRUE(XAllocColor(s->display(), cmap, &c));
        colours[4 + v] = c.pixel;
        if (v <= 3) colours[v] = c.pixel;
    }
    Arg args[2];
    XtSetArg(args[0], XvorlNcolorList, colours);
    XtSetArg(args[1], XvorlNinitialGlyph, 0x20);
    Widget w = s->createGrid(font, {args, args + 2});
    unsigned long white = whitePixel(s->display());
    for (long code : {0x41L, 0x67L, 0x26L, 0x57L})
        EXPECT_EQ(compareCell(w, code, [&](int v) { return v ? colours[4 + v] : white; }), 0)
            << code;
    XvorlFontGridSetModified(w, False);
    screenshot(w, "fgrid-dejavuserif-4bpp");
    s->destroyGrid(w);
}
