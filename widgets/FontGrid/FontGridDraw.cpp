// XvorlFontGrid drawing: border, grid lines, labels and glyph cells.
//
// A page draw walks the view's sorted glyph array once, in step with the
// codes, and sends each cell's pixels as one point list per colour.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <Xm/DrawP.h>

#include "FontGrid/FontGridP.h"
#include "common/XvorlCommon.h"
#include "common/XvorlFocus.h"

namespace {

int baseSpace(XvorlFontGridWidget fw) {
    return 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness;
}

void cellOrigin(XvorlFontGridWidget fw, long code, int* x, int* y) {
    int base = baseSpace(fw);
    long d = code - fgridView(fw)->first_code;
    long row, col;
    if (fw->fgrid.orientation == XmVERTICAL) {
        col = d / fw->fgrid.cell_rows;
        row = d % fw->fgrid.cell_rows;
    } else {
        row = d / fw->fgrid.cell_cols;
        col = d % fw->fgrid.cell_cols;
    }
    *x = base / 2 + fw->fgrid.margin_width + fw->fgrid.xoff + int(fw->fgrid.cell_width * col);
    *y = base / 2 + fw->fgrid.margin_height + fw->fgrid.yoff + int(fw->fgrid.cell_height * row);
}

void computeOffsets(XvorlFontGridWidget fw) {
    int base = baseSpace(fw);
    fw->fgrid.xoff = int16_t((int(fw->core.width) - base) / 2 -
                             (int(fw->fgrid.cell_width) * fw->fgrid.cell_cols) / 2);
    fw->fgrid.yoff = int16_t((int(fw->core.height) - base) / 2 -
                             (int(fw->fgrid.cell_height) * fw->fgrid.cell_rows) / 2);
}

// Grows a point buffer to hold `needed` points, in steps of `step`.
XPoint* reserve(XPoint** points, int32_t* size, int32_t needed, int32_t step) {
    if (needed > *size) {
        int32_t grown = (needed + step - 1) / step * step;
        *points = reinterpret_cast<XPoint*>(
            XtRealloc(reinterpret_cast<char*>(*points), grown * sizeof(XPoint)));
        *size = grown;
    }
    return *points;
}

XPoint* reservePoints(XvorlFontGridWidget fw, int32_t needed) {
    return reserve(&fw->fgrid.points, &fw->fgrid.points_size, needed, 128);
}

XPoint* reserveLevelPoints(XvorlFontGridWidget fw, int32_t needed) {
    return reserve(&fw->fgrid.level_points, &fw->fgrid.level_points_size, needed, 64);
}

// Where a glyph's pixels go and which part of the cell they may cover.
struct GlyphPlacement {
    int left;                                // x of glyph column 0
    int top;                                 // y of glyph row 0
    int clip_x0, clip_y0, clip_x1, clip_y1;  // drawable: x0 <= x < x1, y0 <= y < y1
};

GlyphPlacement placeGlyph(XvorlFontGridWidget fw, const BdfGlyph& g, int x, int y) {
    const BdfBBX& fb = fw->fgrid.font->bbx;
    int cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    int gx = x + 1 + cw / 2 - (int(fb.width) + fb.x_offset) / 2;
    int baseline = y + lh + fb.ascent + 3;
    GlyphPlacement p;
    p.left = gx + g.bbx.x_offset;
    p.top = baseline - g.bbx.ascent;
    // The right and bottom edges clip; a glyph that reaches beyond the font
    // box to the left or top is kept inside its own glyph area too.
    p.clip_x0 = x + 1;
    p.clip_y0 = y + lh + 1;
    p.clip_x1 = x + cw - 2;
    p.clip_y1 = y + ch - 2;
    return p;
}

// Calls visit(px, py, value) for every non-zero pixel inside the clip.
template <typename Visit>
void forEachPixel(const BdfGlyph& g, uint32_t bpp, const GlyphPlacement& p, Visit visit) {
    uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    if (row_bytes == 0) return;
    uint32_t rows = std::min<uint32_t>(g.bbx.height, uint32_t(g.bitmap.size() / row_bytes));
    // The columns and rows inside the clip, once per glyph.
    int j0 = std::max(0, p.clip_x0 - p.left);
    int j1 = std::min<int>(g.bbx.width, p.clip_x1 - p.left);
    int i0 = std::max(0, p.clip_y0 - p.top);
    int i1 = std::min<int>(int(rows), p.clip_y1 - p.top);
    if (j0 >= j1 || i0 >= i1) return;
    const uint8_t* bits = g.bitmap.data();
    const uint32_t per_byte = 8 / bpp;
    const uint32_t mask = (1u << bpp) - 1;
    for (int i = i0; i < i1; ++i) {
        const uint8_t* row = bits + size_t(i) * row_bytes;
        int py = p.top + i;
        uint32_t first_byte = uint32_t(j0) / per_byte, last_byte = uint32_t(j1 - 1) / per_byte;
        for (uint32_t byte = first_byte; byte <= last_byte; ++byte) {
            uint32_t b = row[byte];
            if (b == 0) continue;
            int base = int(byte * per_byte);
            if (bpp == 1) {
                // Set bits from the most significant one down.
                while (b) {
                    int k = __builtin_clz(b) - 24;
                    b &= ~(0x80u >> k);
                    int j = base + k;
                    if (j >= j0 && j < j1) visit(p.left + j, py, 1u);
                }
                continue;
            }
            for (uint32_t k = 0; k < per_byte; ++k) {
                uint32_t v = (b >> (8 - bpp * (k + 1))) & mask;
                int j = base + int(k);
                if (v && j >= j0 && j < j1) visit(p.left + j, py, v);
            }
        }
    }
}

// Upper bound of the pixels forEachPixel can visit.
int32_t maxPixels(const BdfGlyph& g, uint32_t bpp) {
    uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    if (row_bytes == 0) return 0;
    uint32_t rows = std::min<uint32_t>(g.bbx.height, uint32_t(g.bitmap.size() / row_bytes));
    return int32_t(rows * g.bbx.width);
}

// All non-zero pixels in one request with `gc`.
void drawInk(XvorlFontGridWidget fw, const BdfGlyph& g, const GlyphPlacement& p, GC gc) {
    Display* dpy = XtDisplay(reinterpret_cast<Widget>(fw));
    int32_t n = 0;
    uint32_t bpp = fw->fgrid.font->bpp;
    XPoint* pts = reservePoints(fw, maxPixels(g, bpp));
    forEachPixel(g, bpp, p, [&](int px, int py, uint32_t) {
        pts[n].x = short(px);
        pts[n].y = short(py);
        ++n;
    });
    fw->fgrid.points_used = n;
    if (n)
        XDrawPoints(dpy, XtWindow(reinterpret_cast<Widget>(fw)), gc, fw->fgrid.points, n,
                    CoordModeOrigin);
}

// Gray pixels: one request per level, each in its colour-list entry.
void drawLevels(XvorlFontGridWidget fw, const BdfGlyph& g, const GlyphPlacement& p) {
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    uint32_t bpp = fw->fgrid.font->bpp;
    if (!fw->fgrid.color_list) {
        // Without colours every gray level shows as ink.
        drawInk(fw, g, p, fw->fgrid.gc);
        return;
    }
    int32_t counts[16] = {0};
    forEachPixel(g, bpp, p, [&](int, int, uint32_t v) { ++counts[v]; });
    int32_t offsets[16];
    int32_t total = 0;
    for (int v = 0; v < 16; ++v) {
        offsets[v] = total;
        total += counts[v];
    }
    if (total == 0) return;
    XPoint* pts = reserveLevelPoints(fw, total);
    int32_t fill[16];
    std::copy(std::begin(offsets), std::end(offsets), fill);
    forEachPixel(g, bpp, p, [&](int px, int py, uint32_t v) {
        pts[fill[v]].x = short(px);
        pts[fill[v]].y = short(py);
        ++fill[v];
    });
    int levels = bpp == 2 ? 3 : 15;
    int first_entry = bpp == 2 ? 0 : 4;
    bool changed = false;
    for (int v = 1; v <= levels; ++v) {
        if (!counts[v]) continue;
        XSetForeground(dpy, fw->fgrid.gc, fw->fgrid.color_list[first_entry + v]);
        XDrawPoints(dpy, XtWindow(w), fw->fgrid.gc, pts + offsets[v], counts[v], CoordModeOrigin);
        changed = true;
    }
    if (changed) XSetForeground(dpy, fw->fgrid.gc, fw->primitive.foreground);
}

void labelText(XvorlFontGridWidget fw, long code, char* text, size_t size) {
    if (fw->fgrid.unencoded)
        std::snprintf(text, size, "-1");
    else if (fw->fgrid.code_base == 8)
        std::snprintf(text, size, "%lo", code);
    else if (fw->fgrid.code_base == 10)
        std::snprintf(text, size, "%ld", code);
    else
        std::snprintf(text, size, "%lX", code);
}

// The requests of one draw of a range of cells, gathered so that the many
// rectangles and fills of a page go to the server in a few requests.  Cells
// never overlap, so drawing kind by kind (clears, outlines, fills, texts,
// glyph pixels, crosses) gives the same picture as drawing cell by cell.
struct CellBatch {
    std::vector<XRectangle> clears;    // background
    std::vector<XRectangle> outlines;  // drawing GC, outlines
    std::vector<XRectangle> fills;     // drawing GC, filled
    std::vector<XSegment> crosses;     // drawing GC
    struct Text {
        short x, y;
        short width;
        bool inverse;
        char text[12];
    };
    std::vector<Text> texts;
    struct Ink {
        const BdfGlyph* glyph;
        int x, y;
        bool selected;
    };
    std::vector<Ink> inks;
    void clear() {
        clears.clear();
        outlines.clear();
        fills.clear();
        crosses.clear();
        texts.clear();
        inks.clear();
    }
};

XRectangle rect(int x, int y, int w, int h) {
    return {short(x), short(y), (unsigned short)std::max(w, 0), (unsigned short)std::max(h, 0)};
}

void addLabel(XvorlFontGridWidget fw, CellBatch& batch, long code, int x, int y, bool has_glyph) {
    int cw = fw->fgrid.cell_width, lh = fw->fgrid.label_height;
    batch.outlines.push_back(rect(x + 1, y + 1, cw - 2, lh - 2));
    batch.clears.push_back(rect(x + 2, y + 2, cw - 3, lh - 3));
    CellBatch::Text t;
    labelText(fw, code, t.text, sizeof t.text);
    int len = int(std::strlen(t.text));
    int direction, ascent, descent;
    XCharStruct overall;
    XTextExtents(fw->fgrid.label_font, t.text, len, &direction, &ascent, &descent, &overall);
    t.x = short(x + cw / 2 - overall.width / 2);
    t.width = short(overall.width);
    t.y = short(y + lh / 2 - (overall.ascent + overall.descent) / 2 + overall.ascent);
    t.inverse = false;
    if (!fw->fgrid.unencoded && code <= BDF_MAX_CODE &&
        bdfGlyphModified(fw->fgrid.font, code, false)) {
        batch.fills.push_back(rect(x + 3, y + 3, cw - 5, lh - 5));
        t.inverse = true;
    } else if (has_glyph) {
        batch.outlines.push_back(rect(x + 2, y + 2, cw - 4, lh - 4));
    }
    batch.texts.push_back(t);
}

void addGlyphArea(XvorlFontGridWidget fw, CellBatch& batch, long code, int x, int y,
                  const BdfGlyph* glyph) {
    int cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    int ax = x + 1, ay = y + lh + 1, aw = cw - 2, ah = ch - lh - 2;
    bool selected = code <= BDF_MAX_CODE && fgridBit(fgridViewBits(fw), code);
    if (selected) {
        batch.fills.push_back(rect(x + 2, y + lh + 2, cw - 3, ch - lh - 3));
    } else {
        batch.clears.push_back(rect(ax, ay, aw, ah));
        if (code > BDF_MAX_CODE) {
            short x1 = short(ax + aw - 1), y1 = short(ay + ah - 1);
            batch.crosses.push_back({short(ax), short(ay), x1, y1});
            batch.crosses.push_back({x1, short(ay), short(ax), y1});
        }
    }
    if (code <= BDF_MAX_CODE && glyph) batch.inks.push_back({glyph, x, y, selected});
}

void flushBatch(XvorlFontGridWidget fw, CellBatch& batch) {
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    Window win = XtWindow(w);
    if (!batch.clears.empty()) {
        if (fw->core.background_pixmap != XtUnspecifiedPixmap) {
            for (const XRectangle& r : batch.clears)
                XClearArea(dpy, win, r.x, r.y, r.width, r.height, False);
        } else {
            XFillRectangles(dpy, win, fw->fgrid.igc, batch.clears.data(), int(batch.clears.size()));
        }
    }
    // An outline of w x h (as XDrawRectangle draws it: w + 1 by h + 1
    // pixels) is four one-pixel fills, which the server draws faster than
    // thin lines; they go out with the other fills.
    for (const XRectangle& r : batch.outlines) {
        unsigned short w1 = (unsigned short)(r.width + 1), h1 = (unsigned short)(r.height + 1);
        batch.fills.push_back({r.x, r.y, w1, 1});
        batch.fills.push_back({r.x, short(r.y + r.height), w1, 1});
        batch.fills.push_back({r.x, r.y, 1, h1});
        batch.fills.push_back({short(r.x + r.width), r.y, 1, h1});
    }
    if (!batch.fills.empty())
        XFillRectangles(dpy, win, fw->fgrid.gc, batch.fills.data(), int(batch.fills.size()));
    // Labels of one row in one colour go out as one text request.
    static std::vector<XTextItem> items;
    for (size_t first = 0; first < batch.texts.size();) {
        const CellBatch::Text& head = batch.texts[first];
        items.clear();
        int pen = head.x;
        size_t next = first;
        for (; next < batch.texts.size(); ++next) {
            CellBatch::Text& t = batch.texts[next];
            if (t.y != head.y || t.inverse != head.inverse || t.x < pen) break;
            items.push_back({t.text, int(std::strlen(t.text)), t.x - pen, None});
            pen = t.x + t.width;
        }
        XDrawText(dpy, win, head.inverse ? fw->fgrid.igc : fw->fgrid.gc, head.x, head.y,
                  items.data(), int(items.size()));
        first = next;
    }
    for (const CellBatch::Ink& ink : batch.inks) {
        GlyphPlacement p = placeGlyph(fw, *ink.glyph, ink.x, ink.y);
        if (ink.selected)
            drawInk(fw, *ink.glyph, p, fw->fgrid.igc);
        else if (fw->fgrid.font->bpp == 1)
            drawInk(fw, *ink.glyph, p, fw->fgrid.gc);
        else
            drawLevels(fw, *ink.glyph, p);
    }
    if (!batch.crosses.empty())
        XDrawSegments(dpy, win, fw->fgrid.gc, batch.crosses.data(), int(batch.crosses.size()));
    batch.clear();
}

void drawGridLines(XvorlFontGridWidget fw) {
    Widget w = reinterpret_cast<Widget>(fw);
    int x, y;
    cellOrigin(fw, fgridView(fw)->first_code, &x, &y);
    // The first code of the page sits in the top-left cell in both
    // orientations.
    int rows = fw->fgrid.cell_rows, cols = fw->fgrid.cell_cols;
    int cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    int gw = cw * cols, gh = ch * rows;
    std::vector<XSegment> segments;
    segments.reserve(size_t(2 * rows + 1 + cols + 1));
    for (int r = 0; r < rows; ++r) {
        short top = short(y + r * ch);
        segments.push_back({short(x), top, short(x + gw), top});
        segments.push_back({short(x), short(top + lh), short(x + gw), short(top + lh)});
    }
    segments.push_back({short(x), short(y + gh), short(x + gw), short(y + gh)});
    for (int c = 0; c <= cols; ++c) {
        short left = short(x + c * cw);
        segments.push_back({left, short(y), left, short(y + gh)});
    }
    XDrawSegments(XtDisplay(w), XtWindow(w), fw->fgrid.gc, segments.data(), int(segments.size()));
}

}  // namespace

void fgridCreateGCs(XvorlFontGridWidget fw) {
    Widget w = reinterpret_cast<Widget>(fw);
    if (!XtIsRealized(w)) return;
    Pixel foreground = fw->primitive.foreground, background = fw->core.background_pixel;
    if (!fw->fgrid.gc)
        fw->fgrid.gc = xvorlCreateGC(w, GXcopy, foreground, background, fw->fgrid.label_font);
    if (!fw->fgrid.igc)
        fw->fgrid.igc = xvorlCreateGC(w, GXcopy, background, foreground, fw->fgrid.label_font);
}

void fgridDrawCells(XvorlFontGridWidget fw, long a, long b, bool labels, bool glyphs) {
    Widget w = reinterpret_cast<Widget>(fw);
    if (!XtIsRealized(w) || (!labels && !glyphs) || !fw->fgrid.gc) return;
    if (a > b) std::swap(a, b);
    XvorlFontGridPageState* ps = fgridView(fw);
    long page_first = ps->first_code;
    long page_last = page_first + fw->fgrid.cells_per_page - 1;
    a = std::max(a, page_first);
    b = std::min(b, page_last);
    if (a > b) return;
    // One walk along the sorted glyphs, in step with the codes.
    static CellBatch batch;
    batch.clear();
    const std::vector<BdfGlyph>& array = fgridViewGlyphs(fw);
    size_t i = bdfLowerBound(array, a);
    for (long code = a; code <= b; ++code) {
        while (i < array.size() && array[i].encoding < code) ++i;
        const BdfGlyph* glyph =
            (code <= BDF_MAX_CODE && i < array.size() && array[i].encoding == code) ? &array[i]
                                                                                    : nullptr;
        int x, y;
        cellOrigin(fw, code, &x, &y);
        if (labels) addLabel(fw, batch, code, x, y, glyph != nullptr);
        if (glyphs) addGlyphArea(fw, batch, code, x, y, glyph);
        if (glyph) ++i;
    }
    flushBatch(fw, batch);
}

void fgridDrawPage(XvorlFontGridWidget fw, bool labels, bool glyphs) {
    long first = fgridView(fw)->first_code;
    fgridDrawCells(fw, first, first + fw->fgrid.cells_per_page - 1, labels, glyphs);
}

void fgridDrawBorder(XvorlFontGridWidget fw) {
    xvorlDrawFrame(reinterpret_cast<Widget>(fw), fw->fgrid.has_focus, fw->primitive.top_shadow_GC,
                   fw->primitive.bottom_shadow_GC);
}

void fgridRedisplay(XvorlFontGridWidget fw) {
    Widget w = reinterpret_cast<Widget>(fw);
    if (!XtIsRealized(w)) return;
    fgridCreateGCs(fw);
    if (fw->fgrid.clear_on_expose) {
        fw->fgrid.clear_on_expose = False;
        XClearWindow(XtDisplay(w), XtWindow(w));
    }
    computeOffsets(fw);
    fgridDrawBorder(fw);
    drawGridLines(fw);
    fgridDrawPage(fw, true, true);
}
