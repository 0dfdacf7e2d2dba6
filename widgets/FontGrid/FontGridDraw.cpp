// XvorlFontGrid drawing: border, grid lines, labels and glyph cells.
//
// A page draw walks the view's sorted glyph array once, in step with the
// codes.  Where the window's background is a plain colour, the cells'
// frames (grid lines, label boxes, the cleared or selected glyph areas) are
// fills with a tile of one cell for each look, one rectangle for a run of
// cells that look alike, and the glyph bitmaps go to the server as bitmaps:
// for many cells, one image a row of cells, spread out to the cells' places
// by one copy a column and painted by stippled fills (drawSpreadInks); for
// a few, put together into one depth-1 pixmap and copied to their cells.  A
// glyph whose few pixels cost less as points, and the gray levels, go as
// point lists, one per colour, or as bitmaps of one level each.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <Xm/DrawP.h>

#include "FontGrid/FontGridP.h"
#include "common/XvorlCommon.h"
#include "common/XvorlFocus.h"

namespace {

// Room the frame takes across a whole dimension, both sides together. With a shadow of 2 and a
// highlight of 1 it is 4 * 2 + 2 * 1 = 10, and cellOrigin starts base / 2 = 5 pixels in from the
// edge. computeOffsets subtracts the same value, so a change here moves the grid lines and the
// cells together.
int baseSpace(XvorlFontGridWidget fw) {
    return 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness;
}

// Top-left pixel of the cell of `code`, counted from the first code of the page. The code must not
// lie before first_code, as a negative distance gives a negative row or column; fgridDrawCells
// clamps its range for this. xoff and yoff come from computeOffsets, so that has to run after a
// size change and before the next draw.
void cellOrigin(XvorlFontGridWidget fw, long code, int* x, int* y) {
    int base = baseSpace(fw);
    long d = code - fgridView(fw)->first_code;
    long row, col;
    // Vertical pages fill column by column, others row by row. At distance 19 from the first code,
    // 8 rows give column 2, row 3 in a vertical page, while 16 columns give row 1, column 3 in a
    // horizontal one.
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

// Centres the block of cells in the space the frame leaves. For a width of 700, a base of 10 and
// 16 cells of 40 pixels, xoff is 690 / 2 - 640 / 2 = 25. The offset turns negative when the cells
// need more room than the window has.
void computeOffsets(XvorlFontGridWidget fw) {
    int base = baseSpace(fw);
    fw->fgrid.xoff = int16_t((int(fw->core.width) - base) / 2 -
                             (int(fw->fgrid.cell_width) * fw->fgrid.cell_cols) / 2);
    fw->fgrid.yoff = int16_t((int(fw->core.height) - base) / 2 -
                             (int(fw->fgrid.cell_height) * fw->fgrid.cell_rows) / 2);
}

// Grows a point buffer to hold `needed` points, in steps of `step`.
XPoint* reserve(XPoint** points, int32_t* size, int32_t needed, int32_t step) {
    // Shrinking never happens, so the buffer settles at the largest glyph drawn. With a step of
    // 128, a need of 130 rounds up to 256. Growing may move the block, so a pointer from an
    // earlier call is stale afterwards. A need of 0 leaves everything as it is, and the result can
    // then still be null.
    if (needed > *size) {
        int32_t grown = (needed + step - 1) / step * step;
        *points = reinterpret_cast<XPoint*>(
            XtRealloc(reinterpret_cast<char*>(*points), grown * sizeof(XPoint)));
        *size = grown;
    }
    return *points;
}

// Buffer for drawInk, separate from the one for gray levels.
XPoint* reservePoints(XvorlFontGridWidget fw, int32_t needed) {
    return reserve(&fw->fgrid.points, &fw->fgrid.points_size, needed, 128);
}

// Buffer for drawLevels, where the points lie grouped by gray level.
XPoint* reserveLevelPoints(XvorlFontGridWidget fw, int32_t needed) {
    return reserve(&fw->fgrid.level_points, &fw->fgrid.level_points_size, needed, 64);
}

// Where a glyph's pixels go and which part of the cell they may cover.
struct GlyphPlacement {
    int left;                                // x of glyph column 0
    int top;                                 // y of glyph row 0
    int clip_x0, clip_y0, clip_x1, clip_y1;  // drawable: x0 <= x < x1, y0 <= y < y1
};

// Places a glyph from the font's box rather than its own, so that glyphs of different sizes share
// one baseline and one origin across a row of cells. The glyph's own offset and ascent then shift
// it from there.
GlyphPlacement placeGlyph(XvorlFontGridWidget fw, const BdfGlyph& g, int x, int y) {
    const BdfBBX& fb = fw->fgrid.font->bbx;
    int cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    // Centres the font box in the cell: with a cell width of 20, a font box 8 wide and an x_offset
    // of 0, gx is x + 1 + 10 - 4 = x + 7.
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
    // A row size of 0 must leave here, because the next line divides by it.
    uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    if (row_bytes == 0) return;
    // The row count is limited by the data present, so a bitmap shorter than the box height says
    // is not read past its end.
    uint32_t rows = std::min<uint32_t>(g.bbx.height, uint32_t(g.bitmap.size() / row_bytes));
    // The columns and rows inside the clip, once per glyph.
    int j0 = std::max(0, p.clip_x0 - p.left);
    // This can be negative when the glyph lies wholly to the right of the clip; the test below
    // then ends the call. That test also ensures j1 is at least 1 before j1 - 1 is turned into an
    // unsigned number.
    int j1 = std::min<int>(g.bbx.width, p.clip_x1 - p.left);
    int i0 = std::max(0, p.clip_y0 - p.top);
    int i1 = std::min<int>(int(rows), p.clip_y1 - p.top);
    if (j0 >= j1 || i0 >= i1) return;
    const uint8_t* bits = g.bitmap.data();
    // Pixels are packed with the leftmost in the highest bits. At 2 bits per pixel a byte holds 4
    // pixels and the mask is 3, so the byte 0xE4 reads as the values 3, 2, 1, 0.
    const uint32_t per_byte = 8 / bpp;
    const uint32_t mask = (1u << bpp) - 1;
    for (int i = i0; i < i1; ++i) {
        const uint8_t* row = bits + size_t(i) * row_bytes;
        int py = p.top + i;
        // Whole bytes are read, so the first and last may hold pixels outside the clip, and each
        // pixel is tested again below. Columns 3 to 9 at 1 bit per pixel touch bytes 0 and 1, of
        // which columns 0 to 2 and 10 to 15 are dropped.
        uint32_t first_byte = uint32_t(j0) / per_byte, last_byte = uint32_t(j1 - 1) / per_byte;
        for (uint32_t byte = first_byte; byte <= last_byte; ++byte) {
            uint32_t b = row[byte];
            if (b == 0) continue;
            int base = int(byte * per_byte);
            if (bpp == 1) {
                // Set bits from the most significant one down.
                while (b) {
                    // The count is taken on 32 bits, so 24 is subtracted to get the position
                    // within the byte: 0x40 has 25 leading zeros and gives k = 1. The loop
                    // condition keeps 0 away from __builtin_clz, whose result is undefined for it.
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
    // The buffer is sized before the walk, since the visitor writes through `pts` without checking
    // for room.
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
    // Indexed directly by pixel value, so the depth must not exceed 4 bits. Entry 0 stays 0,
    // because forEachPixel skips zero pixels.
    int32_t counts[16] = {0};
    forEachPixel(g, bpp, p, [&](int, int, uint32_t v) { ++counts[v]; });
    int32_t offsets[16];
    int32_t total = 0;
    // Running sums give the start of each run: 3 pixels of level 1 and 2 of level 2 put level 1 at
    // offset 0, level 2 at 3, and a total of 5.
    for (int v = 0; v < 16; ++v) {
        offsets[v] = total;
        total += counts[v];
    }
    if (total == 0) return;
    XPoint* pts = reserveLevelPoints(fw, total);
    // A second copy advances while placing; `offsets` has to keep the run starts for the draw
    // calls below.
    int32_t fill[16];
    std::copy(std::begin(offsets), std::end(offsets), fill);
    forEachPixel(g, bpp, p, [&](int px, int py, uint32_t v) {
        pts[fill[v]].x = short(px);
        pts[fill[v]].y = short(py);
        ++fill[v];
    });
    // Level v takes colour entry v at 2 bits per pixel, so entries 1 to 3, and entry 4 + v
    // otherwise, so entries 5 to 19.
    int levels = bpp == 2 ? 3 : 15;
    int first_entry = bpp == 2 ? 0 : 4;
    bool changed = false;
    for (int v = 1; v <= levels; ++v) {
        if (!counts[v]) continue;
        XSetForeground(dpy, fw->fgrid.gc, fw->fgrid.color_list[first_entry + v]);
        XDrawPoints(dpy, XtWindow(w), fw->fgrid.gc, pts + offsets[v], counts[v], CoordModeOrigin);
        changed = true;
    }
    // The drawing GC is shared with outlines, labels, crosses and grid lines, which would
    // otherwise come out in the last gray level.
    if (changed) XSetForeground(dpy, fw->fgrid.gc, fw->primitive.foreground);
}

// An unencoded view shows -1 in every cell, whatever the code. Otherwise code 65 reads 101 in base
// 8, 65 in base 10 and 41 in any other base, which means hexadecimal. The text is cut to `size`,
// terminator included.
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
    // Cells drawn from the frame patterns (their looks, see framePattern).
    struct Look {
        short x, y;
        uint8_t pattern;
    };
    std::vector<Look> looks;
    bool patterned = false;
    bool labels = false, glyphs = false;
    void clear() {
        looks.clear();
        clears.clear();
        outlines.clear();
        fills.clear();
        crosses.clear();
        texts.clear();
        inks.clear();
    }
};

// Negative sizes from very small cells become 0; cast to unsigned short, -1 would turn into a
// width of 65535.
XRectangle rect(int x, int y, int w, int h) {
    return {short(x), short(y), (unsigned short)std::max(w, 0), (unsigned short)std::max(h, 0)};
}

// The looks of a cell label, kept as bytes in the cell records.
constexpr uint8_t kLabelPlain = 0, kLabelGlyph = 1, kLabelModified = 2;

// The label look of a cell (kLabel*), for the patterns.
uint8_t addLabel(XvorlFontGridWidget fw, CellBatch& batch, long code, int x, int y,
                 bool has_glyph) {
    int cw = fw->fgrid.cell_width, lh = fw->fgrid.label_height;
    if (!batch.patterned) {
        batch.outlines.push_back(rect(x + 1, y + 1, cw - 2, lh - 2));
        batch.clears.push_back(rect(x + 2, y + 2, cw - 3, lh - 3));
    }
    uint8_t look = kLabelPlain;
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
        if (!batch.patterned) batch.fills.push_back(rect(x + 3, y + 3, cw - 5, lh - 5));
        t.inverse = true;
        look = kLabelModified;
    } else if (has_glyph) {
        if (!batch.patterned) batch.outlines.push_back(rect(x + 2, y + 2, cw - 4, lh - 4));
        look = kLabelGlyph;
    }
    batch.texts.push_back(t);
    return look;
}

// Whether the cell's glyph area is selected.
bool addGlyphArea(XvorlFontGridWidget fw, CellBatch& batch, long code, int x, int y,
                  const BdfGlyph* glyph) {
    int cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    int ax = x + 1, ay = y + lh + 1, aw = cw - 2, ah = ch - lh - 2;
    bool selected = code <= BDF_MAX_CODE && fgridBit(fgridViewBits(fw), code);
    if (selected) {
        if (!batch.patterned) batch.fills.push_back(rect(x + 2, y + lh + 2, cw - 3, ch - lh - 3));
    } else {
        if (!batch.patterned) batch.clears.push_back(rect(ax, ay, aw, ah));
        if (code > BDF_MAX_CODE) {
            short x1 = short(ax + aw - 1), y1 = short(ay + ah - 1);
            batch.crosses.push_back({short(ax), short(ay), x1, y1});
            batch.crosses.push_back({x1, short(ay), short(ax), y1});
        }
    }
    if (code <= BDF_MAX_CODE && glyph) batch.inks.push_back({glyph, x, y, selected});
    return selected;
}

// The frames are drawn from patterns where the cells are large enough for
// every part of the frame and the background is a plain colour (the
// pattern's clear pixels are that colour).
bool framesPatterned(XvorlFontGridWidget fw) {
    int cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    return fw->core.background_pixmap == XtUnspecifiedPixmap && cw >= 8 && lh >= 6 && ch - lh >= 4;
}

// Whether pixel (i, j) of a cell (from its top-left corner, on the grid
// lines) is drawn in the foreground for a look: the grid lines through the
// corner, the label box outline, the glyph outline (kLabelGlyph) or the
// modified fill (kLabelModified) inside it, and the selected fill of the
// glyph area.  Everything else in the cell is the background.
bool patternInk(int i, int j, int cw, int ch, int lh, uint8_t label, bool selected) {
    if (i == 0 || j == 0 || j == lh) return true;
    if (j < lh) {
        if (i == 1 || i == cw - 1 || j == 1 || j == lh - 1) return true;
        if (label == kLabelGlyph) return i == 2 || i == cw - 2 || j == 2 || j == lh - 2;
        if (label == kLabelModified) return i >= 3 && i <= cw - 3 && j >= 3 && j <= lh - 3;
        return false;
    }
    return selected && i >= 2 && i <= cw - 2 && j >= lh + 2 && j <= ch - 2;
}

uint8_t patternIndex(uint8_t label, bool selected) {
    return uint8_t(label * 2 + (selected ? 1 : 0));
}

// A GC drawing in the foreground and background colours: for a frame
// pattern (tiled with it, made with the pattern), or for copying glyph
// bitmaps (pattern null).
GC colourGC(XvorlFontGridWidget fw, Pixmap pattern) {
    Widget w = reinterpret_cast<Widget>(fw);
    XGCValues values;
    values.foreground = fw->primitive.foreground;
    values.background = fw->core.background_pixel;
    values.graphics_exposures = False;
    unsigned long mask = GCForeground | GCBackground | GCGraphicsExposures;
    if (pattern) {
        values.fill_style = FillTiled;
        values.tile = pattern;
        mask |= GCFillStyle | GCTile;
    }
    return XCreateGC(XtDisplay(w), XtWindow(w), mask, &values);
}

// The tile of a look (patternIndex), made on first use for the cell size
// (with its GC in pattern_gcs): sent as a bitmap, coloured on the server
// (which fills with a tile of any width faster than with such a stipple).
Pixmap framePattern(XvorlFontGridWidget fw, uint8_t index) {
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    uint16_t cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    uint16_t key[3] = {cw, ch, lh};
    if (!std::equal(key, key + 3, fw->fgrid.pattern_key)) {
        fgridFreeDrawing(fw);
        std::copy(key, key + 3, fw->fgrid.pattern_key);
    }
    Pixmap& pattern = fw->fgrid.frame_patterns[index];
    if (!pattern) {
        // X bitmap data: rows of whole bytes, the first pixel in the lowest bit.
        int row_bytes = (cw + 7) / 8;
        std::vector<char> bits(size_t(row_bytes) * ch, 0);
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i)
                if (patternInk(i, j, cw, ch, lh, uint8_t(index / 2), index & 1))
                    bits[size_t(j) * row_bytes + i / 8] |= char(1 << (i % 8));
        Pixmap bitmap = XCreateBitmapFromData(dpy, XtWindow(w), bits.data(), cw, ch);
        pattern = XCreatePixmap(dpy, XtWindow(w), cw, ch, fw->core.depth);
        if (!fw->fgrid.copy_gc) fw->fgrid.copy_gc = colourGC(fw, None);
        XCopyPlane(dpy, bitmap, pattern, fw->fgrid.copy_gc, 0, 0, cw, ch, 0, 0, 1);
        XFreePixmap(dpy, bitmap);
        fw->fgrid.pattern_gcs[index] = colourGC(fw, pattern);
    }
    return pattern;
}

// The frames of the batch's cells: a rectangle for each run of cells of one
// look side by side, one fill request for each look.
void drawLooks(XvorlFontGridWidget fw, CellBatch& batch) {
    if (batch.looks.empty()) return;
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    int cw = fw->fgrid.cell_width, ch = fw->fgrid.cell_height, lh = fw->fgrid.label_height;
    int top = batch.labels ? 0 : lh, bottom = batch.glyphs ? ch : lh;
    std::sort(batch.looks.begin(), batch.looks.end(),
              [](const CellBatch::Look& a, const CellBatch::Look& b) {
                  if (a.pattern != b.pattern) return a.pattern < b.pattern;
                  if (a.y != b.y) return a.y < b.y;
                  return a.x < b.x;
              });
    int x0, y0;
    cellOrigin(fw, fgridView(fw)->first_code, &x0, &y0);
    static std::vector<XRectangle> runs;
    for (size_t first = 0; first < batch.looks.size();) {
        uint8_t pattern = batch.looks[first].pattern;
        runs.clear();
        size_t next = first;
        for (; next < batch.looks.size() && batch.looks[next].pattern == pattern; ++next) {
            const CellBatch::Look& l = batch.looks[next];
            XRectangle* last = runs.empty() ? nullptr : &runs.back();
            if (last && last->y == short(l.y + top) && last->x + int(last->width) == l.x)
                last->width = (unsigned short)(last->width + cw);
            else
                runs.push_back(rect(l.x, l.y + top, cw, bottom - top));
        }
        framePattern(fw, pattern);
        GC gc = fw->fgrid.pattern_gcs[pattern];
        // Unchanged GC values are not sent again.
        XSetTSOrigin(dpy, gc, x0, y0);
        XFillRectangles(dpy, XtWindow(w), gc, runs.data(), int(runs.size()));
        first = next;
    }
}

// The colour of a gray level (1 ... 3 or 15), as drawLevels draws it.
Pixel levelPixel(XvorlFontGridWidget fw, uint32_t level) {
    return fw->fgrid.color_list[(fw->fgrid.font->bpp == 2 ? 0 : 4) + level];
}

// A glyph's pixels sent as a bitmap: the part inside `box` (window
// coordinates, exclusive ends) at its place in the ink pixmap.
struct InkBitmap {
    const BdfGlyph* glyph;
    GlyphPlacement place;
    int x0, y0, x1, y1;
    int sx = 0, sy = 0;  // in the ink pixmap
    bool selected;
    // 0: every pixel that is not 0, copied in both colours; else the pixels
    // of this gray level, stippled in its colour.
    uint32_t level = 0;
};

// Makes the depth-1 ink pixmap at least `width` x `height` (and its GCs);
// false when X cannot have a pixmap that size.
bool ensureInkPixmap(XvorlFontGridWidget fw, int width, int height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    if (fw->fgrid.ink_pixmap &&
        (fw->fgrid.ink_pixmap_width < width || fw->fgrid.ink_pixmap_height < height)) {
        XFreePixmap(dpy, fw->fgrid.ink_pixmap);
        fw->fgrid.ink_pixmap = None;
    }
    if (!fw->fgrid.ink_pixmap) {
        int pw = std::max<int>(width, fw->fgrid.ink_pixmap_width);
        int ph = std::max<int>(height, fw->fgrid.ink_pixmap_height);
        fw->fgrid.ink_pixmap = XCreatePixmap(dpy, XtWindow(w), unsigned(pw), unsigned(ph), 1);
        fw->fgrid.ink_pixmap_width = uint16_t(pw);
        fw->fgrid.ink_pixmap_height = uint16_t(ph);
        if (!fw->fgrid.ink_gc) {
            XGCValues values;
            values.foreground = 1;
            values.background = 0;
            values.graphics_exposures = False;
            fw->fgrid.ink_gc = XCreateGC(dpy, fw->fgrid.ink_pixmap,
                                         GCForeground | GCBackground | GCGraphicsExposures,
                                         &values);
            values.function = GXclear;
            fw->fgrid.ink_clear_gc = XCreateGC(dpy, fw->fgrid.ink_pixmap,
                                               GCFunction | GCGraphicsExposures, &values);
        }
    }
    return true;
}

// The GC that stipples with the ink pixmap (its stipple set when the
// pixmap changed: XSetStipple sends the change even when it is the same).
GC stippleGC(XvorlFontGridWidget fw) {
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    if (!fw->fgrid.level_gc) {
        XGCValues values;
        values.fill_style = FillStippled;
        values.graphics_exposures = False;
        fw->fgrid.level_gc = XCreateGC(dpy, XtWindow(w), GCFillStyle | GCGraphicsExposures,
                                       &values);
    }
    XGCValues now;
    if (!XGetGCValues(dpy, fw->fgrid.level_gc, GCStipple, &now) ||
        now.stipple != fw->fgrid.ink_pixmap)
        XSetStipple(dpy, fw->fgrid.level_gc, fw->fgrid.ink_pixmap);
    return fw->fgrid.level_gc;
}

// Sends the glyphs' bitmaps in one image into the ink pixmap (shelves of
// at most 1024 pixels) and copies each to its cell in the colours of its
// cell (drawing GC colours, or inverted on a selected cell).
void drawInkBitmaps(XvorlFontGridWidget fw, std::vector<InkBitmap>& inks) {
    if (inks.empty()) return;
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    const int shelf_width = 1024;
    int pen_x = 0, shelf_y = 0, shelf_h = 0, width = 0;
    for (InkBitmap& ink : inks) {
        int iw = ink.x1 - ink.x0, ih = ink.y1 - ink.y0;
        if (pen_x > 0 && pen_x + iw > shelf_width) {
            shelf_y += shelf_h;
            pen_x = shelf_h = 0;
        }
        ink.sx = pen_x;
        ink.sy = shelf_y;
        pen_x += iw;
        shelf_h = std::max(shelf_h, ih);
        width = std::max(width, pen_x);
    }
    int height = shelf_y + shelf_h;
    if (!ensureInkPixmap(fw, width, height)) return;
    // The image: rows of whole bytes, the first pixel in the highest bit.
    int row_bytes = (width + 7) / 8;
    static std::vector<uint8_t> bits;
    bits.assign(size_t(row_bytes) * height, 0);
    uint32_t bpp = fw->fgrid.font->bpp;
    for (const InkBitmap& ink : inks) {
        GlyphPlacement p = ink.place;
        p.clip_x0 = ink.x0;
        p.clip_y0 = ink.y0;
        p.clip_x1 = ink.x1;
        p.clip_y1 = ink.y1;
        forEachPixel(*ink.glyph, bpp, p, [&](int px, int py, uint32_t v) {
            if (ink.level && v != ink.level) return;
            int bx = ink.sx + px - ink.x0, by = ink.sy + py - ink.y0;
            bits[size_t(by) * row_bytes + bx / 8] |= uint8_t(0x80u >> (bx % 8));
        });
    }
    XImage* image = XCreateImage(dpy, DefaultVisualOfScreen(XtScreen(w)), 1, XYBitmap, 0,
                                 reinterpret_cast<char*>(bits.data()), unsigned(width),
                                 unsigned(height), 8, row_bytes);
    if (!image) return;
    image->bitmap_bit_order = MSBFirst;
    image->byte_order = MSBFirst;
    XPutImage(dpy, fw->fgrid.ink_pixmap, fw->fgrid.ink_gc, image, 0, 0, 0, 0, unsigned(width),
              unsigned(height));
    image->data = nullptr;  // the scratch buffer's
    XDestroyImage(image);
    if (!fw->fgrid.copy_gc) fw->fgrid.copy_gc = colourGC(fw, None);
    GC gc = fw->fgrid.copy_gc;
    Pixel fg = fw->primitive.foreground, bg = fw->core.background_pixel;
    // Plain cells first, then the selected ones in the inverted colours.
    for (bool selected : {false, true}) {
        bool any = false;
        for (const InkBitmap& ink : inks) {
            if (ink.selected != selected || ink.level) continue;
            if (!any && selected) {
                XSetForeground(dpy, gc, bg);
                XSetBackground(dpy, gc, fg);
            }
            any = true;
            XCopyPlane(dpy, fw->fgrid.ink_pixmap, XtWindow(w), gc, ink.sx, ink.sy,
                       unsigned(ink.x1 - ink.x0), unsigned(ink.y1 - ink.y0), ink.x0, ink.y0, 1);
        }
        if (any && selected) {
            XSetForeground(dpy, gc, fg);
            XSetBackground(dpy, gc, bg);
        }
    }
    // Gray levels, level by level in their colours: only their own pixels.
    bool stippled = std::any_of(inks.begin(), inks.end(),
                                [](const InkBitmap& i) { return i.level; });
    if (!stippled) return;
    GC level_gc = stippleGC(fw);
    static std::vector<const InkBitmap*> order;
    order.clear();
    for (const InkBitmap& ink : inks)
        if (ink.level) order.push_back(&ink);
    std::stable_sort(order.begin(), order.end(),
                     [](const InkBitmap* a, const InkBitmap* b) { return a->level < b->level; });
    uint32_t current = 0;
    for (const InkBitmap* ink : order) {
        if (ink->level != current) {
            XSetForeground(dpy, level_gc, levelPixel(fw, ink->level));
            current = ink->level;
        }
        XSetTSOrigin(dpy, level_gc, ink->x0 - ink->sx, ink->y0 - ink->sy);
        XFillRectangle(dpy, XtWindow(w), level_gc, ink->x0, ink->y0, unsigned(ink->x1 - ink->x0),
                       unsigned(ink->y1 - ink->y0));
    }
}

// A gray glyph of a plain cell as one bitmap per level it uses, each
// stippled in its colour, when that sends fewer bytes than its points (a
// point is 4 bytes; a level its bits, a tile origin and a fill of 40).
bool addLevelBitmaps(XvorlFontGridWidget fw, const CellBatch::Ink& ink, const GlyphPlacement& p,
                     std::vector<InkBitmap>& bitmaps) {
    uint32_t bpp = fw->fgrid.font->bpp;
    struct Box {
        int32_t pixels = 0;
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    } boxes[16];
    int32_t pixels = 0;
    forEachPixel(*ink.glyph, bpp, p, [&](int px, int py, uint32_t v) {
        Box& b = boxes[v & 15];
        ++b.pixels;
        ++pixels;
        b.x0 = std::min(b.x0, px);
        b.y0 = std::min(b.y0, py);
        b.x1 = std::max(b.x1, px + 1);
        b.y1 = std::max(b.y1, py + 1);
    });
    if (pixels == 0) return true;
    long cost = 0;
    for (const Box& b : boxes)
        if (b.pixels) cost += long(b.x1 - b.x0) * (b.y1 - b.y0) / 8 + 40;
    if (cost >= 4L * pixels) return false;
    for (uint32_t v = 1; v < 16; ++v) {
        const Box& b = boxes[v];
        if (!b.pixels) continue;
        InkBitmap bm{ink.glyph, p, b.x0, b.y0, b.x1, b.y1, 0, 0, false};
        bm.level = v;
        bitmaps.push_back(bm);
    }
    return true;
}

// The glyph pixels of many cells in one colour each (the drawing colour, or
// the background on a selected cell), sent in a few requests whatever the
// number of cells.  The glyphs' ink is put together as one bitmap: the
// columns of cells side by side, each as wide as the ink of its cells, the
// rows of cells at their own heights in the window, one image per row.  One
// copy per column moves them into a part of the pixmap laid out like the
// window, and fills stippled with the pixmap paint every row at once.  The
// stipple paints only set bits, so labels, frames and grid lines between
// the glyphs stay as they are; a selected cell's ink is painted in the
// background colour over its whole glyph area, as a point would paint it.
struct SpreadInk {
    const BdfGlyph* glyph;
    GlyphPlacement place;
    int cell_x, cell_y;
    int x0, y0, x1, y1;  // the box of its ink in the window
    bool selected;
    // 0: every pixel that is not 0; else the pixels of this gray level,
    // painted in its colour.
    uint32_t level = 0;
};

struct SpreadLayout {
    struct Line {
        int cell;        // cell_x of a column, cell_y of a row
        int from, to;    // ink extent, from the cell's origin
        int at = 0;      // x of a column in the image, y of a row in the pixmap
        int target = 0;  // a column's x in the window-like part
    };
    std::vector<Line> columns, rows;
    int width = 0, height = 0;  // of the image: columns side by side, rows stacked
    int grid_x = 0, grid_y = 0, grid_width = 0, grid_height = 0;
    long cost = 0;  // bytes of the requests

    static Line* find(std::vector<Line>& lines, int cell) {
        auto at = std::lower_bound(lines.begin(), lines.end(), cell,
                                   [](const Line& l, int c) { return l.cell < c; });
        return at != lines.end() && at->cell == cell ? &*at : nullptr;
    }
};

void layOutSpread(XvorlFontGridWidget fw, const std::vector<SpreadInk>& inks,
                  SpreadLayout* layout) {
    auto extend = [](std::vector<SpreadLayout::Line>& lines, int cell, int from, int to) {
        for (SpreadLayout::Line& l : lines)
            if (l.cell == cell) {
                l.from = std::min(l.from, from);
                l.to = std::max(l.to, to);
                return;
            }
        lines.push_back({cell, from, to});
    };
    layout->columns.clear();
    layout->rows.clear();
    for (const SpreadInk& ink : inks) {
        extend(layout->columns, ink.cell_x, ink.x0 - ink.cell_x, ink.x1 - ink.cell_x);
        extend(layout->rows, ink.cell_y, ink.y0 - ink.cell_y, ink.y1 - ink.cell_y);
    }
    auto by_cell = [](const SpreadLayout::Line& a, const SpreadLayout::Line& b) {
        return a.cell < b.cell;
    };
    std::sort(layout->columns.begin(), layout->columns.end(), by_cell);
    std::sort(layout->rows.begin(), layout->rows.end(), by_cell);
    // The page's first cell is the origin, so that the stipple's origin
    // stays where it was for the next page.
    cellOrigin(fw, fgridView(fw)->first_code, &layout->grid_x, &layout->grid_y);
    layout->width = layout->height = layout->grid_width = layout->grid_height = 0;
    for (SpreadLayout::Line& c : layout->columns) {
        c.at = layout->width;
        layout->width += c.to - c.from;
        c.target = c.cell - layout->grid_x + c.from;
        layout->grid_width = std::max(layout->grid_width, c.target + c.to - c.from);
    }
    long image_bytes = 0;
    // X pads the image's rows to 32 bits.
    const long row_bytes = (layout->width + 31) / 32 * 4;
    for (SpreadLayout::Line& r : layout->rows) {
        r.at = r.cell - layout->grid_y + r.from;
        layout->height += r.to - r.from;
        layout->grid_height = std::max(layout->grid_height, r.at + r.to - r.from);
        layout->grid_height = std::max(layout->grid_height,
                                       int(fw->fgrid.cell_rows) * fw->fgrid.cell_height);
        image_bytes += 24 + row_bytes * (r.to - r.from);
    }
    // The images, the clear, the copies, and about a fill rectangle a row
    // and a colour change for the selected cells.
    layout->cost = image_bytes + 20 + 28L * long(layout->columns.size()) + 12 +
                   8L * long(layout->rows.size()) + 32;
}

// False (nothing sent) when the pixmap cannot be that large.
bool drawSpreadInks(XvorlFontGridWidget fw, const std::vector<SpreadInk>& inks,
                    SpreadLayout& layout) {
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    // The image's rows in the pixmap's top part (at their rows' heights),
    // the window-like part below them.
    const int part = layout.grid_height;
    if (!ensureInkPixmap(fw, std::max(layout.width, layout.grid_width), 2 * part)) return false;
    const int row_bytes = (layout.width + 7) / 8;
    static std::vector<uint8_t> bits;
    bits.assign(size_t(row_bytes) * size_t(layout.height), 0);
    // Each row's first line in the image.
    static std::vector<int> row_start;
    row_start.clear();
    int line = 0;
    for (const SpreadLayout::Line& r : layout.rows) {
        row_start.push_back(line);
        line += r.to - r.from;
    }
    uint32_t bpp = fw->fgrid.font->bpp;
    for (const SpreadInk& ink : inks) {
        SpreadLayout::Line* column = SpreadLayout::find(layout.columns, ink.cell_x);
        SpreadLayout::Line* row = SpreadLayout::find(layout.rows, ink.cell_y);
        const int dx = column->at - (ink.cell_x + column->from);
        const int dy = row_start[size_t(row - layout.rows.data())] - (ink.cell_y + row->from);
        forEachPixel(*ink.glyph, bpp, ink.place, [&](int px, int py, uint32_t v) {
            if (ink.level && v != ink.level) return;
            int bx = px + dx, by = py + dy;
            bits[size_t(by) * row_bytes + bx / 8] |= uint8_t(0x80u >> (bx % 8));
        });
    }
    XImage* image = XCreateImage(dpy, DefaultVisualOfScreen(XtScreen(w)), 1, XYBitmap, 0,
                                 reinterpret_cast<char*>(bits.data()), unsigned(layout.width),
                                 unsigned(layout.height), 8, row_bytes);
    if (!image) return false;
    image->bitmap_bit_order = MSBFirst;
    image->byte_order = MSBFirst;
    Pixmap pixmap = fw->fgrid.ink_pixmap;
    // Both parts are cleared from the first row's ink to the last row's:
    // then nothing but the ink is set there, between the columns and
    // between the rows, once the copies have brought whole columns.
    const int top = layout.rows.front().at;
    const int bottom = layout.rows.back().at + layout.rows.back().to - layout.rows.back().from;
    XFillRectangle(dpy, pixmap, fw->fgrid.ink_clear_gc, 0, top,
                   unsigned(std::max(layout.width, layout.grid_width)),
                   unsigned(part + bottom - top));
    for (size_t i = 0; i < layout.rows.size(); ++i) {
        const SpreadLayout::Line& r = layout.rows[i];
        XPutImage(dpy, pixmap, fw->fgrid.ink_gc, image, 0, row_start[i], 0, r.at,
                  unsigned(layout.width), unsigned(r.to - r.from));
    }
    image->data = nullptr;  // the scratch buffer's
    XDestroyImage(image);
    for (const SpreadLayout::Line& c : layout.columns)
        XCopyArea(dpy, pixmap, pixmap, fw->fgrid.ink_gc, c.at, top, unsigned(c.to - c.from),
                  unsigned(bottom - top), c.target, part + top);
    // Without selected cells one rectangle paints every row; else one for
    // each row's run of cells in one colour (the cells between without ink
    // have nothing set there).
    static std::vector<XRectangle> plain, selected;
    plain.clear();
    selected.clear();
    if (std::none_of(inks.begin(), inks.end(), [](const SpreadInk& i) { return i.selected; })) {
        int x0 = layout.grid_width, x1 = 0;
        for (const SpreadLayout::Line& c : layout.columns) {
            x0 = std::min(x0, c.target);
            x1 = std::max(x1, c.target + c.to - c.from);
        }
        plain.push_back(rect(layout.grid_x + x0, layout.grid_y + top, x1 - x0, bottom - top));
    }
    static std::vector<const SpreadInk*> order;
    order.clear();
    if (plain.empty())
        for (const SpreadInk& ink : inks) order.push_back(&ink);
    std::sort(order.begin(), order.end(), [](const SpreadInk* a, const SpreadInk* b) {
        return a->cell_y != b->cell_y ? a->cell_y < b->cell_y : a->cell_x < b->cell_x;
    });
    const SpreadInk* previous = nullptr;
    for (const SpreadInk* ink : order) {
        const SpreadLayout::Line* column = SpreadLayout::find(layout.columns, ink->cell_x);
        const SpreadLayout::Line* row = SpreadLayout::find(layout.rows, ink->cell_y);
        const int x0 = layout.grid_x + column->target;
        const int x1 = x0 + column->to - column->from;
        std::vector<XRectangle>& runs = ink->selected ? selected : plain;
        if (previous && previous->cell_y == ink->cell_y && previous->selected == ink->selected) {
            runs.back().width = (unsigned short)(x1 - runs.back().x);
        } else {
            runs.push_back(rect(x0, layout.grid_y + row->at, x1 - x0, row->to - row->from));
        }
        previous = ink;
    }
    GC gc = stippleGC(fw);
    XSetTSOrigin(dpy, gc, layout.grid_x, layout.grid_y - part);
    for (bool inverse : {false, true}) {
        std::vector<XRectangle>& runs = inverse ? selected : plain;
        if (runs.empty()) continue;
        const uint32_t level = inks.front().level;
        XSetForeground(dpy, gc,
                       inverse ? fw->core.background_pixel
                       : level ? levelPixel(fw, level)
                               : fw->primitive.foreground);
        XFillRectangles(dpy, XtWindow(w), gc, runs.data(), int(runs.size()));
    }
    return true;
}

// The gray glyphs of the batch's plain cells level by level, each level
// spread as drawSpreadInks does, where that sends less than glyph by glyph
// (a bitmap and a fill for each level of a glyph, or its points); false,
// with nothing sent, where it does not.
bool spreadLevels(XvorlFontGridWidget fw, const CellBatch& batch) {
    const uint32_t bpp = fw->fgrid.font->bpp;
    if (bpp == 1 || !fw->fgrid.color_list) return false;
    static std::vector<SpreadInk> by_level[16];
    for (std::vector<SpreadInk>& inks : by_level) inks.clear();
    long by_glyph = 0;
    size_t glyphs = 0;
    for (const CellBatch::Ink& ink : batch.inks) {
        if (ink.selected) continue;
        SpreadInk boxes[16];
        int32_t counts[16] = {0}, pixels = 0;
        const GlyphPlacement place = placeGlyph(fw, *ink.glyph, ink.x, ink.y);
        forEachPixel(*ink.glyph, bpp, place, [&](int px, int py, uint32_t v) {
            SpreadInk& b = boxes[v & 15];
            if (counts[v & 15]++ == 0) {
                b = {ink.glyph, place, ink.x, ink.y, px, py, px + 1, py + 1, false, v & 15};
            } else {
                b.x0 = std::min(b.x0, px);
                b.y0 = std::min(b.y0, py);
                b.x1 = std::max(b.x1, px + 1);
                b.y1 = std::max(b.y1, py + 1);
            }
            ++pixels;
        });
        if (pixels == 0) continue;
        ++glyphs;
        long as_bitmaps = 0, levels = 0;
        for (uint32_t v = 1; v < 16; ++v) {
            if (!counts[v]) continue;
            const SpreadInk& b = boxes[v];
            as_bitmaps += long(b.x1 - b.x0) * (b.y1 - b.y0) / 8 + 40;
            ++levels;
            by_level[v].push_back(b);
        }
        by_glyph += std::min(as_bitmaps, 4L * pixels + 28 * levels);
    }
    if (glyphs < 2) return false;
    static SpreadLayout layouts[16];
    long cost = 0;
    int width = 0, height = 0;
    for (uint32_t v = 1; v < 16; ++v) {
        if (by_level[v].empty()) continue;
        layOutSpread(fw, by_level[v], &layouts[v]);
        cost += layouts[v].cost;
        width = std::max({width, layouts[v].width, layouts[v].grid_width});
        height = std::max(height, 2 * layouts[v].grid_height);
    }
    if (cost >= by_glyph || !ensureInkPixmap(fw, width, height)) return false;
    for (uint32_t v = 1; v < 16; ++v)
        if (!by_level[v].empty()) drawSpreadInks(fw, by_level[v], layouts[v]);
    return true;
}

// The glyph pixels of patterned cells: a glyph in one colour as a bitmap
// where that sends fewer bytes than its points.  A bitmap covers its part
// of the glyph area with both colours, which is exact where the area shows
// the cell's background colour: all of it on a plain cell, the filled part
// of a selected one (its first column and row are not filled; pixels there
// go as points).  Around the ink the area shows that colour already, so a
// bitmap covers only the box of its ink.
void drawPatternedInks(XvorlFontGridWidget fw, CellBatch& batch) {
    uint32_t bpp = fw->fgrid.font->bpp;
    int lh = fw->fgrid.label_height;
    static std::vector<InkBitmap> bitmaps;
    bitmaps.clear();
    static std::vector<CellBatch::Ink> as_points;
    as_points.clear();
    auto one_colour = [&](const CellBatch::Ink& ink) {
        return ink.selected || bpp == 1 || !fw->fgrid.color_list;
    };
    // The one-colour glyphs go together where that sends less than glyph by
    // glyph (which costs a glyph its bits and a copy, or 4 bytes a point).
    static std::vector<SpreadInk> spread;
    spread.clear();
    long by_glyph = 24;
    for (const CellBatch::Ink& ink : batch.inks) {
        if (!one_colour(ink)) continue;
        SpreadInk si{ink.glyph,   placeGlyph(fw, *ink.glyph, ink.x, ink.y),
                     ink.x,       ink.y,
                     1 << 30,     1 << 30,
                     -(1 << 30),  -(1 << 30),
                     ink.selected};
        int32_t pixels = 0;
        forEachPixel(*ink.glyph, bpp, si.place, [&](int px, int py, uint32_t) {
            ++pixels;
            si.x0 = std::min(si.x0, px);
            si.y0 = std::min(si.y0, py);
            si.x1 = std::max(si.x1, px + 1);
            si.y1 = std::max(si.y1, py + 1);
        });
        if (pixels == 0) continue;
        by_glyph += std::min(4L * pixels + 12, long(si.x1 - si.x0) * (si.y1 - si.y0) / 8 + 32);
        spread.push_back(si);
    }
    bool spreading = false;
    if (spread.size() > 1) {
        static SpreadLayout layout;
        layOutSpread(fw, spread, &layout);
        spreading = layout.cost < by_glyph && drawSpreadInks(fw, spread, layout);
    }
    const bool levels_spread = spreadLevels(fw, batch);
    for (const CellBatch::Ink& ink : batch.inks) {
        if (one_colour(ink) ? spreading : levels_spread) continue;
        GlyphPlacement p = placeGlyph(fw, *ink.glyph, ink.x, ink.y);
        if (!one_colour(ink)) {
            if (!addLevelBitmaps(fw, ink, p, bitmaps)) as_points.push_back(ink);
            continue;
        }
        const BdfBBX& b = ink.glyph->bbx;
        InkBitmap bm{ink.glyph, p, 0, 0, 0, 0, 0, 0, ink.selected};
        bm.x0 = std::max(p.left, ink.selected ? ink.x + 2 : p.clip_x0);
        bm.y0 = std::max(p.top, ink.selected ? ink.y + lh + 2 : p.clip_y0);
        bm.x1 = std::min(p.left + int(b.width), p.clip_x1);
        bm.y1 = std::min(p.top + int(b.height), p.clip_y1);
        int32_t pixels = 0, edge = 0;
        // The bitmap shrinks to the box of the ink inside it: around the
        // ink the area already shows the colour the bitmap's clear bits have.
        int ink_x0 = bm.x1, ink_y0 = bm.y1, ink_x1 = bm.x0, ink_y1 = bm.y0;
        forEachPixel(*ink.glyph, bpp, p, [&](int px, int py, uint32_t) {
            ++pixels;
            if (px < bm.x0 || py < bm.y0) {
                ++edge;
                return;
            }
            ink_x0 = std::min(ink_x0, px);
            ink_y0 = std::min(ink_y0, py);
            ink_x1 = std::max(ink_x1, px + 1);
            ink_y1 = std::max(ink_y1, py + 1);
        });
        if (pixels == 0) continue;
        if (ink_x1 > ink_x0 && ink_y1 > ink_y0) {
            bm.x0 = ink_x0;
            bm.y0 = ink_y0;
            bm.x1 = ink_x1;
            bm.y1 = ink_y1;
        }
        long area = bm.x1 > bm.x0 && bm.y1 > bm.y0 ? long(bm.x1 - bm.x0) * (bm.y1 - bm.y0) : 0;
        // A point is 4 bytes; a bitmap its bits and a 32-byte copy.
        if (area == 0 || 4L * (pixels - edge) <= area / 8 + 32) {
            as_points.push_back(ink);
            continue;
        }
        bitmaps.push_back(bm);
        if (edge) as_points.push_back(ink);  // redraws the bitmap's part too: the same pixels
    }
    drawInkBitmaps(fw, bitmaps);
    for (const CellBatch::Ink& ink : as_points) {
        GlyphPlacement p = placeGlyph(fw, *ink.glyph, ink.x, ink.y);
        if (ink.selected)
            drawInk(fw, *ink.glyph, p, fw->fgrid.igc);
        else if (bpp == 1)
            drawInk(fw, *ink.glyph, p, fw->fgrid.gc);
        else
            drawLevels(fw, *ink.glyph, p);
    }
}

void flushBatch(XvorlFontGridWidget fw, CellBatch& batch) {
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    Window win = XtWindow(w);
    drawLooks(fw, batch);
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
    if (batch.patterned) {
        drawPatternedInks(fw, batch);
    } else {
        for (const CellBatch::Ink& ink : batch.inks) {
            GlyphPlacement p = placeGlyph(fw, *ink.glyph, ink.x, ink.y);
            if (ink.selected)
                drawInk(fw, *ink.glyph, p, fw->fgrid.igc);
            else if (fw->fgrid.font->bpp == 1)
                drawInk(fw, *ink.glyph, p, fw->fgrid.gc);
            else
                drawLevels(fw, *ink.glyph, p);
        }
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
    // Two lines per row, its top and the one under the labels, then the bottom line and one more
    // vertical than columns. For 2 rows of 16 cells that is 4 + 1 + 17 = 22 segments.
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

// Needs a realized widget. A GC that exists is left untouched, so calling this again is cheap but
// does not carry over changed colours or a new label font. The second GC has the two colours
// swapped, for inverse text, selected glyphs and plain clears.
void fgridCreateGCs(XvorlFontGridWidget fw) {
    Widget w = reinterpret_cast<Widget>(fw);
    if (!XtIsRealized(w)) return;
    Pixel foreground = fw->primitive.foreground, background = fw->core.background_pixel;
    if (!fw->fgrid.gc)
        fw->fgrid.gc = xvorlCreateGC(w, GXcopy, foreground, background, fw->fgrid.label_font);
    if (!fw->fgrid.igc)
        fw->fgrid.igc = xvorlCreateGC(w, GXcopy, background, foreground, fw->fgrid.label_font);
}

void fgridFreeDrawing(XvorlFontGridWidget fw) {
    Widget w = reinterpret_cast<Widget>(fw);
    Display* dpy = XtDisplay(w);
    for (int i = 0; i < 6; ++i) {
        if (fw->fgrid.frame_patterns[i]) XFreePixmap(dpy, fw->fgrid.frame_patterns[i]);
        if (fw->fgrid.pattern_gcs[i]) XFreeGC(dpy, fw->fgrid.pattern_gcs[i]);
        fw->fgrid.frame_patterns[i] = None;
        fw->fgrid.pattern_gcs[i] = nullptr;
    }
    std::fill(std::begin(fw->fgrid.pattern_key), std::end(fw->fgrid.pattern_key), 0);
    if (fw->fgrid.ink_pixmap) XFreePixmap(dpy, fw->fgrid.ink_pixmap);
    fw->fgrid.ink_pixmap = None;
    fw->fgrid.ink_pixmap_width = fw->fgrid.ink_pixmap_height = 0;
    for (GC* gc :
         {&fw->fgrid.copy_gc, &fw->fgrid.ink_gc, &fw->fgrid.level_gc, &fw->fgrid.ink_clear_gc}) {
        if (*gc) XFreeGC(dpy, *gc);
        *gc = nullptr;
    }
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
    batch.patterned = framesPatterned(fw);
    batch.labels = labels;
    batch.glyphs = glyphs;
    const std::vector<BdfGlyph>& array = fgridViewGlyphs(fw);
    size_t i = bdfLowerBound(array, a);
    for (long code = a; code <= b; ++code) {
        while (i < array.size() && array[i].encoding < code) ++i;
        const BdfGlyph* glyph =
            (code <= BDF_MAX_CODE && i < array.size() && array[i].encoding == code) ? &array[i]
                                                                                    : nullptr;
        int x, y;
        cellOrigin(fw, code, &x, &y);
        uint8_t label = labels ? addLabel(fw, batch, code, x, y, glyph != nullptr) : kLabelPlain;
        bool selected = glyphs && addGlyphArea(fw, batch, code, x, y, glyph);
        if (batch.patterned)
            batch.looks.push_back({short(x), short(y), patternIndex(label, selected)});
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

// Full repaint, in a fixed order: the GCs must exist before any line or cell is drawn, the window
// clear must precede all drawing, and the offsets must be current before cellOrigin places the
// grid lines and cells.
void fgridRedisplay(XvorlFontGridWidget fw) {
    Widget w = reinterpret_cast<Widget>(fw);
    if (!XtIsRealized(w)) return;
    fgridCreateGCs(fw);
    if (fw->fgrid.clear_on_expose) {
        // Reset at once, so that later exposures paint over the old picture until someone sets the
        // flag again.
        fw->fgrid.clear_on_expose = False;
        XClearWindow(XtDisplay(w), XtWindow(w));
    }
    computeOffsets(fw);
    fgridDrawBorder(fw);
    drawGridLines(fw);
    fgridDrawPage(fw, true, true);
}
