// XvorlGlyphEdit drawing: the frame, the dashed cell grid, the guides, the
// cells in their colours, the selection marks, and the shared cross pointer.
//
// Only what is asked for is drawn: an exposure redraws the cells under its
// box, drawing and rubber-banding redraw the cells that change, and nothing
// is drawn outside the part of the window that its ancestors leave visible
// (a large glyph in a scrolled window costs what is on the screen).  Cells
// are batched into one XFillRectangles request per colour.
#include <algorithm>
#include <vector>

#include <Xm/DrawP.h>

#include "GlyphEdit/GlyphEditP.h"
#include "common/XvorlFocus.h"
#include "glyph/glyph_grid_pixels.h"

namespace {

Display* display(XvorlGlyphEditWidget gw) { return XtDisplay(geditWidget(gw)); }
Window window(XvorlGlyphEditWidget gw) { return XtWindow(geditWidget(gw)); }
// geditCreateGCs makes all five GCs together and geditFreeGCs nulls them together, so pixel_gc
// answers for the whole set.
bool drawable(XvorlGlyphEditWidget gw) {
    return XtIsRealized(geditWidget(gw)) && gw->gedit.pixel_gc;
}

// The value shown in a cell: the floating selection's pixel over the grid's.
int cellValue(const BdfGlyphGrid& g, int x, int y) {
    // The selection's x and y are grid cells and its far edges are exclusive. A 0 pixel inside it
    // hides the grid's pixel below, so the cell shows as empty.
    const BdfBitmap& sel = g.selection;
    if (bdfgrid_detail::hasSelection(g) && x >= sel.x && y >= sel.y && x < sel.x + sel.width &&
        y < sel.y + sel.height)
        return bdfgrid_detail::selectionPixel(g, x - sel.x, y - sel.y);
    return bdfgrid_detail::imagePixel(g, x, y);
}

// The colour list holds the 4 levels of 2 bits per pixel first, then the 16 levels of 4 bits:
// value 3 is entry 3 at 2 bits and entry 7 at 4 bits.
Pixel valuePixel(XvorlGlyphEditWidget gw, int v) {
    const Pixel* colors = gw->gedit.color_list;
    int bpp = gw->gedit.grid->bpp;
    if (bpp == 1 || !colors) return gw->primitive.foreground;
    return bpp == 2 ? colors[v] : colors[4 + v];
}

// Rectangles of one drawing pass, by value (0 clears) and selection marks.
struct CellBatch {
    std::vector<XRectangle> by_value[16];
    std::vector<XRectangle> marks;
    // Emptied vectors keep their storage, so later passes seldom allocate.
    void clear() {
        for (auto& v : by_value) v.clear();
        marks.clear();
    }
};

// One batch serves every widget, so a pass must end in flush, which empties it. Rectangles left
// behind would be painted into the next widget drawn.
CellBatch& batch() {
    static CellBatch shared;
    return shared;
}

void addCell(XvorlGlyphEditWidget gw, CellBatch& b, int x, int y) {
    const BdfGlyphGrid& g = *gw->gedit.grid;
    int m = geditMargin(gw), p = geditPitch(gw), s = gw->gedit.pixel_size;
    // With a pitch of s + 4, a cell's square keeps one clear pixel from the grid line on each
    // side. For s = 10 the lines lie at 0 and 14, the square covers 2 to 12, and its mark covers 3
    // to 11.
    short left = short(m + x * p), top = short(m + y * p);
    int v = cellValue(g, x, y);
    // Empty cells are queued too, under value 0, so that flush erases what they showed before. The
    // mask keeps the index within the 16 lists.
    b.by_value[v & 15].push_back(
        {short(left + 2), short(top + 2), (unsigned short)(s + 1), (unsigned short)(s + 1)});
    if (!geditCellMarked(gw, x, y)) return;
    // The smallest cells have no inner square: their whole square is marked.
    if (s > 1)
        b.marks.push_back(
            {short(left + 3), short(top + 3), (unsigned short)(s - 1), (unsigned short)(s - 1)});
    else
        b.marks.push_back(
            {short(left + 2), short(top + 2), (unsigned short)(s + 1), (unsigned short)(s + 1)});
}

// Paints the squares first and the marks last. The order matters when selection_gc uses XOR: a
// mark drawn over an old mark would remove it, so each marked cell must first get its plain value
// back.
void flush(XvorlGlyphEditWidget gw, CellBatch& b) {
    Display* dpy = display(gw);
    Window win = window(gw);
    auto fill = [&](GC gc, const std::vector<XRectangle>& rects) {
        // Requests stay well below the server's limit.
        const size_t chunk = 16384;
        // 40000 rectangles go out as 16384, 16384 and 7232; an empty list sends no request.
        for (size_t i = 0; i < rects.size(); i += chunk)
            XFillRectangles(dpy, win, gc, const_cast<XRectangle*>(rects.data() + i),
                            int(std::min(chunk, rects.size() - i)));
    };
    fill(gw->gedit.erase_gc, b.by_value[0]);
    // Between passes pixel_gc holds the widget's foreground. Starting from that and tracking the
    // colour in use saves a GC change where the colour stays the same, as at 1 bit per pixel.
    Pixel current = gw->primitive.foreground;
    for (int v = 1; v < 16; ++v) {
        if (b.by_value[v].empty()) continue;
        Pixel pixel = valuePixel(gw, v);
        if (pixel != current) XSetForeground(dpy, gw->gedit.pixel_gc, pixel);
        current = pixel;
        fill(gw->gedit.pixel_gc, b.by_value[v]);
    }
    // Restores the foreground that the next pass takes for granted.
    if (current != gw->primitive.foreground)
        XSetForeground(dpy, gw->gedit.pixel_gc, gw->primitive.foreground);
    fill(gw->gedit.selection_gc, b.marks);
    b.clear();
}

// Grid lines crossing the window rectangle x0..x1, y0..y1 (exclusive ends).
void drawGridLines(XvorlGlyphEditWidget gw, int x0, int y0, int x1, int y1) {
    const BdfGlyphGrid& g = *gw->gedit.grid;
    Display* dpy = display(gw);
    Window win = window(gw);
    GC gc = gw->gedit.grid_gc;
    int m = geditMargin(gw), p = geditPitch(gw);
    // These are the positions of the closing lines, one past the last column and row of cells.
    int right = m + g.grid_width * p, bottom = m + g.grid_height * p;
    int top = std::max(y0 - 1, m), bot = std::min(y1 + 1, bottom);
    int left = std::max(x0 - 1, m), rgt = std::min(x1 + 1, right);
    // Every segment starts its dash pattern afresh: starting on the same
    // phase as a line drawn from the grid's edge keeps the dots where they
    // were, where a part of the window is drawn again.
    top -= (top - m) & 1;
    // Dashes and gaps are one pixel each, so the pattern repeats every two pixels and an odd start
    // moves back by one. With m = 10, a left of 15 becomes 14. It can't fall below m, where the
    // offset is 0.
    left -= (left - m) & 1;
    if (top > bot || left > rgt) return;
    std::vector<XSegment> segments;
    // The vertical lines at the grid's edges belong to its outline rectangle.
    int first_col = std::max(0, (x0 - m) / p - 1),
        last_col = std::min<int>(g.grid_width, (x1 - m) / p + 1);
    // The range is a cell too wide on both sides because the divisions truncate, and the test
    // inside drops the extra lines. With m = 10, p = 14 and x from 100 to 130, columns 5 to 9 are
    // tried and the lines at 108 and 122 are kept.
    for (int k = first_col; k <= last_col; ++k) {
        int x = m + k * p;
        if (x < x0 - 1 || x > x1) continue;
        segments.push_back({short(x), short(top), short(x), short(bot)});
    }
    int first_row = std::max(0, (y0 - m) / p - 1),
        last_row = std::min<int>(g.grid_height, (y1 - m) / p + 1);
    for (int k = first_row; k <= last_row; ++k) {
        int y = m + k * p;
        if (y < y0 - 1 || y > y1) continue;
        segments.push_back({short(left), short(y), short(rgt), short(y)});
    }
    if (!segments.empty()) XDrawSegments(dpy, win, gc, segments.data(), int(segments.size()));
}

void drawGuides(XvorlGlyphEditWidget gw) {
    const BdfGlyphGrid& g = *gw->gedit.grid;
    Display* dpy = display(gw);
    Window win = window(gw);
    GC gc = gw->gedit.guide_gc;
    int m = geditMargin(gw), p = geditPitch(gw);
    const BdfBBX& f = g.font_bbx;
    // A negative offset moves the box left of the origin, while a positive one leaves it there:
    // base_x 4 with offset -2 starts at column 2, with offset 2 at column 4.
    int x0 = f.x_offset < 0 ? g.base_x + f.x_offset : g.base_x;
    int left = m + x0 * p, top = m + (g.base_y - f.ascent) * p;
    int width = f.width * p, height = (f.ascent + f.descent) * p;
    // A negative size would turn into a huge unsigned one, so it is held at 0.
    XDrawRectangle(dpy, win, gc, left, top, unsigned(std::max(width, 0)),
                   unsigned(std::max(height, 0)));
    int origin = m + g.base_x * p;
    XDrawLine(dpy, win, gc, origin, top, origin, top + height);
    int base = m + g.base_y * p;
    XDrawLine(dpy, win, gc, left, base, left + width, base);
    // A height of 0 means the font gives none, and no line is drawn even when the resource asks
    // for it.
    if (gw->gedit.show_cap_height && g.cap_height) {
        int y = m + (g.base_y - g.cap_height) * p;
        XDrawLine(dpy, win, gc, left, y, left + width, y);
    }
    if (gw->gedit.show_x_height && g.x_height) {
        int y = m + (g.base_y - g.x_height) * p;
        XDrawLine(dpy, win, gc, left, y, left + width, y);
    }
}

// The shared cross pointer, one per display.
struct SharedCursor {
    Display* dpy;
    Cursor cursor;
    // Counts geditDefineCursor calls not yet matched by geditReleaseCursor; the cursor is freed
    // when this reaches 0.
    int users;
};
std::vector<SharedCursor>& sharedCursors() {
    static std::vector<SharedCursor> cursors;
    return cursors;
}

}  // namespace

bool geditCellMarked(XvorlGlyphEditWidget gw, int x, int y) {
    if (bdfGridInSelection(gw->gedit.grid, x, y)) return true;
    if (!gw->gedit.selecting) return false;
    // The corner may lie on any side of the anchor, so the ends are sorted. Both count as inside:
    // anchor 7 and corner 3 mark columns 3 to 7.
    int x1 = std::min(gw->gedit.anchor_x, gw->gedit.corner_x);
    int x2 = std::max(gw->gedit.anchor_x, gw->gedit.corner_x);
    int y1 = std::min(gw->gedit.anchor_y, gw->gedit.corner_y);
    int y2 = std::max(gw->gedit.anchor_y, gw->gedit.corner_y);
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

void geditCreateGCs(XvorlGlyphEditWidget gw) {
    Widget w = geditWidget(gw);
    // A second call does nothing while the GCs exist. To take up changed colours, call
    // geditFreeGCs first.
    if (!XtIsRealized(w) || gw->gedit.pixel_gc) return;
    Display* dpy = XtDisplay(w);
    Window win = XtWindow(w);
    Pixel fg = gw->primitive.foreground, bg = gw->core.background_pixel;
    XGCValues v;
    v.foreground = fg;
    v.background = bg;
    v.line_style = LineOnOffDash;
    v.dashes = 1;
    gw->gedit.grid_gc = XCreateGC(dpy, win, GCForeground | GCBackground | GCLineStyle | GCDashList,
                                  &v);
    // The masks from here on leave out the line style, so these GCs draw solid lines although v
    // still holds the dash values.
    v.foreground = gw->gedit.baseline_color;
    gw->gedit.guide_gc = XCreateGC(dpy, win, GCForeground | GCBackground, &v);
    v.foreground = fg;
    gw->gedit.pixel_gc = XCreateGC(dpy, win, GCForeground | GCBackground, &v);
    v.foreground = bg;
    gw->gedit.erase_gc = XCreateGC(dpy, win, GCForeground | GCBackground, &v);
    unsigned long mask = GCForeground | GCBackground;
    v.background = bg;
    // A mark in the foreground colour would vanish on a cell painted in that colour. XOR with fg ^
    // bg swaps the two instead, so the mark shows on set and on empty cells.
    if (gw->gedit.selection_color == fg) {
        v.foreground = fg ^ bg;
        v.function = GXxor;
        mask |= GCFunction;
    } else {
        v.foreground = gw->gedit.selection_color;
    }
    gw->gedit.selection_gc = XCreateGC(dpy, win, mask, &v);
}

void geditFreeGCs(XvorlGlyphEditWidget gw) {
    Display* dpy = display(gw);
    for (GC* gc : {&gw->gedit.grid_gc, &gw->gedit.guide_gc, &gw->gedit.pixel_gc,
                   &gw->gedit.erase_gc, &gw->gedit.selection_gc}) {
        if (*gc) XFreeGC(dpy, *gc);
        *gc = nullptr;
    }
}

// The first widget on a display fixes the cursor's colours for those that join later. The window
// must exist, and each call needs one geditReleaseCursor.
void geditDefineCursor(XvorlGlyphEditWidget gw) {
    Display* dpy = display(gw);
    auto& cursors = sharedCursors();
    auto it = std::find_if(cursors.begin(), cursors.end(),
                           [&](const SharedCursor& c) { return c.dpy == dpy; });
    if (it == cursors.end()) {
        // Column 6 in rows 0-4 and 8-12, row 6 in columns 0-4 and 8-12; the
        // bitmap is its own mask.  Rows of two bytes, lowest bit first.
        unsigned char bits[26] = {};
        // Rows are 13 bits padded to two bytes: column 12 of row 6 is bit 4 of byte 13.
        auto set = [&](int x, int y) { bits[y * 2 + x / 8] |= uint8_t(1 << (x % 8)); };
        for (int i = 0; i < 13; ++i) {
            // Leaves the middle open, so the cell under the hot spot at 6,6 stays visible.
            if (i >= 5 && i <= 7) continue;
            set(6, i);
            set(i, 6);
        }
        Window root = RootWindowOfScreen(XtScreen(geditWidget(gw)));
        Pixmap shape = XCreateBitmapFromData(dpy, root, reinterpret_cast<char*>(bits), 13, 13);
        XColor colors[2];
        colors[0].pixel = gw->gedit.cursor_color;
        colors[1].pixel = gw->core.background_pixel;
        // A cursor takes RGB values, not pixels, so the two pixels are looked up in the widget's
        // colormap first.
        XQueryColors(dpy, gw->core.colormap, colors, 2);
        Cursor cursor = XCreatePixmapCursor(dpy, shape, shape, &colors[0], &colors[1], 6, 6);
        XFreePixmap(dpy, shape);
        // The count starts at 0 because the shared path below adds this widget. The iterator is
        // taken again since push_back may move the records.
        cursors.push_back({dpy, cursor, 0});
        it = cursors.end() - 1;
    }
    ++it->users;
    XDefineCursor(dpy, window(gw), it->cursor);
}

void geditReleaseCursor(XvorlGlyphEditWidget gw) {
    Display* dpy = display(gw);
    auto& cursors = sharedCursors();
    auto it = std::find_if(cursors.begin(), cursors.end(),
                           [&](const SharedCursor& c) { return c.dpy == dpy; });
    if (it == cursors.end()) return;
    if (--it->users > 0) return;
    XFreeCursor(dpy, it->cursor);
    // With the record gone, the next geditDefineCursor on this display makes a new cursor in its
    // own widget's colours.
    cursors.erase(it);
}

void geditDrawFrame(XvorlGlyphEditWidget gw) {
    if (!drawable(gw)) return;
    xvorlDrawFrame(geditWidget(gw), gw->gedit.focused, gw->primitive.top_shadow_GC,
                   gw->primitive.bottom_shadow_GC);
}

// Both corners are inclusive and may come in either order. The range is cut to the grid and then
// to the visible cells, so callers may pass cells beyond either; if nothing is left, nothing is
// sent.
void geditDrawCells(XvorlGlyphEditWidget gw, int x1, int y1, int x2, int y2) {
    if (!drawable(gw)) return;
    const BdfGlyphGrid& g = *gw->gedit.grid;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min<int>(x2, g.grid_width - 1);
    y2 = std::min<int>(y2, g.grid_height - 1);
    int vc1, vr1, vc2, vr2;
    if (!geditVisibleCells(gw, &vc1, &vr1, &vc2, &vr2)) return;
    x1 = std::max(x1, vc1);
    y1 = std::max(y1, vr1);
    x2 = std::min(x2, vc2);
    y2 = std::min(y2, vr2);
    if (x1 > x2 || y1 > y2) return;
    CellBatch& b = batch();
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) addCell(gw, b, x, y);
    flush(gw, b);
}

void geditDrawCell(XvorlGlyphEditWidget gw, int x, int y) { geditDrawCells(gw, x, y, x, y); }

void geditDrawAllCells(XvorlGlyphEditWidget gw) {
    geditDrawCells(gw, 0, 0, gw->gedit.grid->grid_width - 1, gw->gedit.grid->grid_height - 1);
}

// Reads the selection's place from the grid, so it must run while the selection still exists.
// Width 4 at column 3 gives cells 3 to 6.
void geditDrawSelectionCells(XvorlGlyphEditWidget gw) {
    int16_t x, y, w, h;
    if (!bdfGridGetSelection(gw->gedit.grid, &x, &y, &w, &h)) return;
    geditDrawCells(gw, x, y, x + w - 1, y + h - 1);
}

// Lines, guides and cells can follow one another freely because the squares stay clear of the grid
// lines, on which the guides also lie. The frame and the guides are drawn whole, whatever the
// area.
void geditRedrawArea(XvorlGlyphEditWidget gw, int x, int y, int width, int height) {
    if (!drawable(gw)) return;
    geditDrawFrame(gw);
    int x1 = x + width, y1 = y + height;
    int vx0, vy0, vx1, vy1;
    geditVisibleBox(gw, &vx0, &vy0, &vx1, &vy1);
    x = std::max(x, vx0);
    y = std::max(y, vy0);
    x1 = std::min(x1, vx1);
    y1 = std::min(y1, vy1);
    if (x >= x1 || y >= y1) return;
    drawGridLines(gw, x, y, x1, y1);
    drawGuides(gw);
    int m = geditMargin(gw), p = geditPitch(gw);
    // Cells whose squares meet the area.
    int c0 = std::max(0, (x - m) / p - 1), r0 = std::max(0, (y - m) / p - 1);
    // One cell is added on each side to cover truncation; geditDrawCells cuts off what lies
    // outside the grid.
    int c1 = (x1 - m) / p + 1, r1 = (y1 - m) / p + 1;
    geditDrawCells(gw, c0, r0, c1, r1);
}

void geditVisibleBox(XvorlGlyphEditWidget gw, int* x0, int* y0, int* x1, int* y1) {
    Widget w = geditWidget(gw);
    long left = 0, top = 0, right = w->core.width, bottom = w->core.height;
    // The window's origin in the coordinates of each ancestor up to the
    // shell, whose windows clip it.
    long ox = 0, oy = 0;
    for (Widget child = w, parent = XtParent(w); parent && !XtIsShell(child);
         child = parent, parent = XtParent(parent)) {
        // A child's position is that of its border's outer corner, so the border is added to reach
        // the window inside it.
        ox += child->core.x + child->core.border_width;
        oy += child->core.y + child->core.border_width;
        left = std::max(left, -ox);
        top = std::max(top, -oy);
        // A widget 1000 wide at x = -300 in a parent 200 wide has ox = -300, which leaves 300 to
        // 500 visible.
        right = std::min(right, long(parent->core.width) - ox);
        bottom = std::min(bottom, long(parent->core.height) - oy);
    }
    *x0 = int(left);
    *y0 = int(top);
    *x1 = int(std::max(left, right));
    *y1 = int(std::max(top, bottom));
}

// Cells that show partly are included. With m = 10 and p = 14, a box from 300 to 500 gives columns
// 20 to 34. If just the left margin shows, column 0 is still reported.
bool geditVisibleCells(XvorlGlyphEditWidget gw, int* c1, int* r1, int* c2, int* r2) {
    int x0, y0, x1, y1;
    geditVisibleBox(gw, &x0, &y0, &x1, &y1);
    if (x0 >= x1 || y0 >= y1) return false;
    int m = geditMargin(gw), p = geditPitch(gw);
    *c1 = std::max(0, (x0 - m) / p);
    *r1 = std::max(0, (y0 - m) / p);
    const BdfGlyphGrid& g = *gw->gedit.grid;
    *c2 = std::min(std::max(0, x1 - 1 - m) / p, g.grid_width - 1);
    *r2 = std::min(std::max(0, y1 - 1 - m) / p, g.grid_height - 1);
    return *c1 <= *c2 && *r1 <= *r2;
}

void geditClearWithExposure(XvorlGlyphEditWidget gw) {
    Widget w = geditWidget(gw);
    // A width and height of 0 reach to the window's far edges, and True asks the server for the
    // Expose events that bring the redraw.
    if (XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
}

namespace {

Boolean redrawWhenIdle(XtPointer client) {
    XvorlGlyphEditWidget gw = static_cast<XvorlGlyphEditWidget>(client);
    // Returning True removes this procedure, so its id is dropped first; geditCancelRedraw would
    // otherwise remove an id that is no longer valid.
    gw->gedit.redraw_proc = 0;
    Widget w = geditWidget(gw);
    if (gw->gedit.redraw_all) {
        // geditRedrawArea doesn't erase old lines, so guides that moved would stay visible without
        // this clearing.
        if (XtIsRealized(w)) XClearWindow(XtDisplay(w), XtWindow(w));
        geditRedrawArea(gw, 0, 0, gw->core.width, gw->core.height);
    } else {
        geditDrawCells(gw, gw->gedit.dirty_x1, gw->gedit.dirty_y1, gw->gedit.dirty_x2,
                       gw->gedit.dirty_y2);
    }
    gw->gedit.redraw_all = False;
    return True;  // done: the work procedure is removed
}

}  // namespace

// The first request registers the work procedure and later ones widen its area. That area is one
// bounding box: cells 2 to 3 and then 10 to 11 redraw 2 to 11.
void geditRedrawLater(XvorlGlyphEditWidget gw, int x1, int y1, int x2, int y2, bool everything) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!gw->gedit.redraw_proc) {
        gw->gedit.redraw_all = everything ? True : False;
        gw->gedit.dirty_x1 = int16_t(x1);
        gw->gedit.dirty_y1 = int16_t(y1);
        gw->gedit.dirty_x2 = int16_t(x2);
        gw->gedit.dirty_y2 = int16_t(y2);
        gw->gedit.redraw_proc = XtAppAddWorkProc(XtWidgetToApplicationContext(geditWidget(gw)),
                                                 redrawWhenIdle, gw);
        return;
    }
    // Once set, the flag stays until the redraw has run, so a later request for a few cells can't
    // narrow a full one.
    if (everything) gw->gedit.redraw_all = True;
    gw->gedit.dirty_x1 = int16_t(std::min<int>(gw->gedit.dirty_x1, x1));
    gw->gedit.dirty_y1 = int16_t(std::min<int>(gw->gedit.dirty_y1, y1));
    gw->gedit.dirty_x2 = int16_t(std::max<int>(gw->gedit.dirty_x2, x2));
    gw->gedit.dirty_y2 = int16_t(std::max<int>(gw->gedit.dirty_y2, y2));
}

// The work procedure holds a plain pointer to the widget, so a pending one must be cancelled
// before the record is freed. With none pending, this does nothing.
void geditCancelRedraw(XvorlGlyphEditWidget gw) {
    if (gw->gedit.redraw_proc) XtRemoveWorkProc(gw->gedit.redraw_proc);
    gw->gedit.redraw_proc = 0;
}
