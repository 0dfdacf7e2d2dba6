// XvorlGlyphTest drawing: the frame, the glyphs as points one colour at a
// time, and the baseline.  Nothing is drawn outside the inset, so that the
// shadow and the highlight stay whole whatever the glyphs' offsets.
#include "GlyphTest/GlyphTestP.h"
#include "common/XvorlFocus.h"

#include <algorithm>

namespace {

// Draws the glyph line into the window, clipping by arithmetic so that the frame around it is
// never touched. An expose draws the frame and then redraws the line, which clears the inside,
// puts the pen at its start and lets each glyph draw and move the pen on. The pen, the GC and the
// scratch vectors are shared state in the instance record, so glyphs must be drawn in line order,
// on a realized widget, after the baseline has been measured.
Display* display(XvorlGlyphTestWidget gw) { return XtDisplay(glyphTestWidget(gw)); }
Window window(XvorlGlyphTestWidget gw) { return XtWindow(glyphTestWidget(gw)); }

bool rightToLeft(XvorlGlyphTestWidget gw) { return gw->glyph_test.direction != 0; }

// The value of pixel (x, y); 0 past the end of the bitmap.
int pixelValue(const XvorlGlyphTestGlyph& g, uint32_t row_bytes, uint32_t x, uint32_t y) {
    // Pixels are packed from the high bit down. At 2 bits, x = 5 starts at bit 10: byte 1 of the
    // row, shift 8 - 2 - 2 = 4, mask 3.
    size_t bit = size_t(x) * g.bpp;
    size_t byte = size_t(y) * row_bytes + bit / 8;
    if (byte >= g.bitmap.size()) return 0;
    int shift = 8 - g.bpp - int(bit % 8);
    return (g.bitmap[byte] >> shift) & ((1 << g.bpp) - 1);
}

// The pixel of glyph value `value`, or false when that value is not drawn.
bool valuePixel(XvorlGlyphTestWidget gw, uint16_t bpp, int value, Pixel* pixel) {
    const Pixel* colors = gw->glyph_test.color_list;
    switch (bpp) {
        case 1:
            *pixel = gw->primitive.foreground;
            return value == 1;
        case 2:
            // Value 0 is left out at this depth, so whatever lies beneath shows through.
            if (value == 0) return false;
            *pixel = colors ? colors[value] : gw->primitive.foreground;
            return true;
        case 4:
            // Here 0 is painted in the background and covers what an overlapping neighbour drew.
            // The 16 levels follow the four 2-bit entries in the list, so value 15 reads entry 19.
            if (value == 0)
                *pixel = gw->core.background_pixel;
            else
                *pixel = colors ? colors[4 + value] : gw->primitive.foreground;
            return true;
        default:
            return false;
    }
}

}  // namespace

int glyphTestPenStart(XvorlGlyphTestWidget gw) {
    // With a width of 100 and an inset of 2 the pen starts at 4, or at 96 for right to left.
    int inset = glyphTestInset(gw);
    return rightToLeft(gw) ? int(gw->core.width) - inset - GLYPH_TEST_MARGIN
                           : inset + GLYPH_TEST_MARGIN;
}

void glyphTestDrawGlyph(XvorlGlyphTestWidget gw, const XvorlGlyphTestGlyph& g, bool first) {
    XvorlGlyphTestPart& t = gw->glyph_test;
    bool rtl = rightToLeft(gw);
    const long scale = glyphTestScale(gw);
    if (first) {
        // Keep the first glyph's ink inside the line.
        if (!rtl && g.bbx.x_offset < 0) t.pen_x += int(-g.bbx.x_offset * scale);
        if (rtl && g.bbx.x_offset > 0 && g.bbx.x_offset > int(g.bbx.width))
            t.pen_x += int((g.bbx.x_offset - int(g.bbx.width)) * scale);
    }
    // Right to left, the glyph lies before the pen: from 96 with an advance of 8, origin and new
    // pen are both 88. The pen moves before any clipping, so a glyph that is cut off still takes
    // its space.
    const int advance = int(g.dwidth * scale);
    int origin = rtl ? t.pen_x - advance : t.pen_x;
    t.pen_x += rtl ? -advance : advance;

    // Only the rows and columns that land inside the inset are looked at;
    // scaled squares are cut at its edges.
    const long inset = glyphTestInset(gw);
    const long right = long(gw->core.width) - inset, bottom = long(gw->core.height) - inset;
    long left = long(origin) + g.bbx.x_offset * scale;
    // With the baseline at 16, a glyph 10 high with a y offset of -2 has its top row at 8 and its
    // last at 17 at scale 1.
    long top = long(t.baseline_y) - (long(g.bbx.height) + g.bbx.y_offset) * scale;
    // The start rounds down and the end rounds up, so squares cut by an edge are kept. At scale 3
    // from 0, edges 4 and 10 give columns 1 to 3.
    auto firstInside = [scale](long from, long edge) {
        return edge > from ? (edge - from) / scale : 0L;
    };
    auto endInside = [scale](long from, long edge) {
        return edge > from ? (edge - from + scale - 1) / scale : 0L;
    };
    long c0 = firstInside(left, inset), c1 = std::min<long>(g.bbx.width, endInside(left, right));
    long r0 = firstInside(top, inset), r1 = std::min<long>(g.bbx.height, endInside(top, bottom));
    if (c0 >= c1 || r0 >= r1) return;

    uint32_t row_bytes = bdfRowBytes(g.bbx.width, g.bpp);
    // Rows past the bitmap are skipped, so an overlong height costs no time; the extra one keeps a
    // last, incomplete row.
    if (row_bytes > 0) r1 = std::min<long>(r1, long(g.bitmap.size() / row_bytes) + 1);
    int levels = 1 << g.bpp;
    std::vector<XPoint>& points = t.line->points;
    std::vector<XRectangle>& squares = t.line->squares;
    Display* dpy = display(gw);
    // One pass per value lets each colour be set once and its pixels go out in one call.
    for (int value = 0; value < levels; ++value) {
        Pixel pixel;
        if (!valuePixel(gw, g.bpp, value, &pixel)) continue;
        // Clearing keeps the capacity, which saves allocating for each colour and glyph.
        points.clear();
        squares.clear();
        for (long r = r0; r < r1; ++r)
            for (long c = c0; c < c1; ++c) {
                if (pixelValue(g, row_bytes, uint32_t(c), uint32_t(r)) != value) continue;
                if (scale == 1) {
                    points.push_back({short(left + c), short(top + r)});
                    continue;
                }
                // Edge squares are trimmed to the inset; at scale 1 the row and column ranges are
                // already exact.
                long x0 = std::max(inset, left + c * scale), y0 = std::max(inset, top + r * scale);
                long x1 = std::min(right, left + (c + 1) * scale);
                long y1 = std::min(bottom, top + (r + 1) * scale);
                squares.push_back(
                    {short(x0), short(y0), (unsigned short)(x1 - x0), (unsigned short)(y1 - y0)});
            }
        if (points.empty() && squares.empty()) continue;
        XSetForeground(dpy, t.gc, pixel);
        if (!points.empty())
            XDrawPoints(dpy, window(gw), t.gc, points.data(), int(points.size()), CoordModeOrigin);
        if (!squares.empty())
            XFillRectangles(dpy, window(gw), t.gc, squares.data(), int(squares.size()));
    }
    // The baseline is drawn with this GC and counts on finding the foreground in it.
    XSetForeground(dpy, t.gc, gw->primitive.foreground);
}

void glyphTestRedrawLine(XvorlGlyphTestWidget gw) {
    XvorlGlyphTestPart& t = gw->glyph_test;
    Display* dpy = display(gw);
    int inset = glyphTestInset(gw);
    int width = int(gw->core.width) - 2 * inset, height = int(gw->core.height) - 2 * inset;
    // XClearArea takes a zero size as "to the window's edge", which would wipe the frame, and a
    // negative one would turn huge as unsigned.
    if (width <= 0 || height <= 0) return;
    XClearArea(dpy, window(gw), inset, inset, unsigned(width), unsigned(height), False);
    t.pen_x = glyphTestPenStart(gw);
    const auto& glyphs = t.line->glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i) glyphTestDrawGlyph(gw, glyphs[i], i == 0);
    // Drawn last, over the glyphs, and left out when a widget too low would put it on the bottom
    // frame.
    if (t.show_baseline && t.baseline_y < int(gw->core.height) - inset)
        XDrawLine(dpy, window(gw), t.gc, inset + GLYPH_TEST_MARGIN, t.baseline_y,
                  int(gw->core.width) - inset - GLYPH_TEST_MARGIN, t.baseline_y);
}

void glyphTestExpose(XvorlGlyphTestWidget gw) {
    if (!XtIsRealized(glyphTestWidget(gw))) return;
    xvorlDrawFrame(glyphTestWidget(gw), gw->glyph_test.focused, gw->primitive.top_shadow_GC,
                   gw->primitive.bottom_shadow_GC);
    glyphTestRedrawLine(gw);
}
