// XvorlGlyphEditToolbox drawing: the frame, the diamond and square buttons
// with their bevels and pictures, the actual-size preview and the colour
// strip, and the graphics contexts they are drawn with.
#include "GlyphEditToolbox/GlyphEditToolboxP.h"
#include "common/XvorlFocus.h"

#include <X11/Xutil.h>
#include <Xm/DrawP.h>

#include <algorithm>

namespace {

// Paints the toolbox straight into its window from the state and positions kept in the instance
// record. toolboxRedisplay brings the layout up to date and then draws every part, while button
// presses and colour choices redraw just the piece that changed. The drawing functions do nothing
// before the widget is realized, so state may be changed earlier and shows up at the first
// redisplay. The select colour must be computed before the graphics contexts are created, and
// these must exist before anything is drawn.
bool realized(XvorlGlyphEditToolboxWidget tw) { return XtIsRealized(toolboxWidget(tw)); }
Display* display(XvorlGlyphEditToolboxWidget tw) { return XtDisplay(toolboxWidget(tw)); }
Window window(XvorlGlyphEditToolboxWidget tw) { return XtWindow(toolboxWidget(tw)); }

// XtGetGC hands out a GC that other widgets may share, so it must not be modified, and it is given
// back with XtReleaseGC. With graphics exposures off, the XCopyPlane calls for the pictures do not
// send an event back for each copy.
GC sharedGC(XvorlGlyphEditToolboxWidget tw, Pixel foreground, Pixel background) {
    XGCValues values;
    values.foreground = foreground;
    values.background = background;
    values.graphics_exposures = False;
    return XtGetGC(toolboxWidget(tw), GCForeground | GCBackground | GCGraphicsExposures, &values);
}

// A diamond with its top point at (px, py).
void diamondCorners(int px, int py, int inset, XPoint corners[4]) {
    corners[0] = {short(px), short(py + inset)};
    corners[1] = {short(px - 20 + inset), short(py + 20)};
    corners[2] = {short(px - 1), short(py + 39 - inset)};
    corners[3] = {short(px + 20 - inset), short(py + 20)};
}

void drawDiamond(XvorlGlyphEditToolboxWidget tw, const XvorlToolboxButton& b) {
    Display* dpy = display(tw);
    Window win = window(tw);
    int px = b.position.x, py = b.position.y;
    XPoint outline[4];
    diamondCorners(px, py, 0, outline);
    XFillPolygon(dpy, win, b.pressed ? tw->toolbox.fill_pressed_gc : tw->toolbox.fill_gc, outline,
                 4, Convex, CoordModeOrigin);
    // Two-pixel bevels: the upper edges catch the light while raised.
    GC upper = b.pressed ? tw->toolbox.bottom_shadow_gc : tw->toolbox.top_shadow_gc;
    GC lower = b.pressed ? tw->toolbox.top_shadow_gc : tw->toolbox.bottom_shadow_gc;
    for (int inset = 0; inset < 2; ++inset) {
        XPoint c[4];
        diamondCorners(px, py, inset, c);
        XPoint top_edges[3] = {c[1], c[0], c[3]};
        XPoint bottom_edges[3] = {c[1], c[2], c[3]};
        // The lower edges go first, so the upper edges' colour wins at the left and right corners
        // that both lines share.
        XDrawLines(dpy, win, lower, bottom_edges, 3, CoordModeOrigin);
        XDrawLines(dpy, win, upper, top_edges, 3, CoordModeOrigin);
    }
    // Set bits of the picture take the GC's foreground and clear bits its background, so the GC
    // must have the button's current fill as background or a box would show around the picture.
    XCopyPlane(dpy, b.picture, win,
               b.pressed ? tw->toolbox.picture_pressed_gc : tw->toolbox.picture_gc, 0, 0,
               TOOLBOX_PICTURE_SIZE, TOOLBOX_PICTURE_SIZE, px - 7, py + 12, 1);
}

void drawSquare(XvorlGlyphEditToolboxWidget tw, const XvorlToolboxButton& b) {
    Display* dpy = display(tw);
    Window win = window(tw);
    int x = b.position.x, y = b.position.y;
    // The fill reaches from x + 2 to x + 32 and so runs under the right and bottom bevels; the
    // shadows have to be drawn after it.
    XFillRectangle(dpy, win, b.pressed ? tw->toolbox.fill_pressed_gc : tw->toolbox.fill_gc, x + 2,
                   y + 2, TOOLBOX_SQUARE_SIZE - 2, TOOLBOX_SQUARE_SIZE - 2);
    XmeDrawShadows(dpy, win, tw->toolbox.top_shadow_gc, tw->toolbox.bottom_shadow_gc, x, y,
                   TOOLBOX_SQUARE_SIZE, TOOLBOX_SQUARE_SIZE, 2,
                   b.pressed ? XmSHADOW_IN : XmSHADOW_OUT);
    XCopyPlane(dpy, b.picture, win,
               b.pressed ? tw->toolbox.picture_pressed_gc : tw->toolbox.picture_gc, 0, 0,
               TOOLBOX_PICTURE_SIZE, TOOLBOX_PICTURE_SIZE, x + 8, y + 8, 1);
}

// The screen pixel of an image value.
Pixel imagePixel(XvorlGlyphEditToolboxWidget tw, int bpp, int value) {
    const Pixel* colors = tw->toolbox.color_list;
    if (bpp == 1 || !colors) return value ? tw->primitive.foreground : tw->core.background_pixel;
    // The list holds the 4 levels of 2-bit images first and the 16 levels of 4-bit images after
    // them: value 3 at 2 bpp is entry 3, value 5 at 4 bpp is entry 9. The masks keep the index
    // within its group.
    return bpp == 2 ? colors[value & 3] : colors[4 + (value & 15)];
}

void cellRectangle(XvorlGlyphEditToolboxWidget tw, int value, int* x, int* y) {
    *x = tw->toolbox.cells_position.x;
    *y = tw->toolbox.cells_position.y + value * TOOLBOX_CELL_PITCH;
}

void drawCellFrame(XvorlGlyphEditToolboxWidget tw, int value, bool selected) {
    // Also covers a selection of -1 and a strip that is not shown, so callers need not test for
    // either.
    if (value < 0 || value >= toolboxColorCount(tw)) return;
    int x, y;
    cellRectangle(tw, value, &x, &y);
    // The frame runs from y - 1 to y + 12, and with a pitch of 13 the next cell's frame starts at
    // y + 12: neighbouring frames share a line.
    XDrawRectangle(display(tw), window(tw), selected ? tw->toolbox.picture_gc : tw->toolbox.fill_gc,
                   x - 1, y - 1, TOOLBOX_CELL_WIDTH + 3, TOOLBOX_CELL_HEIGHT + 3);
}

}  // namespace

void toolboxComputeSelectColor(XvorlGlyphEditToolboxWidget tw) {
    Widget w = toolboxWidget(tw);
    Pixel foreground, top, bottom, select;
    XmGetColors(XtScreen(w), tw->core.colormap, tw->core.background_pixel, &foreground, &top,
                &bottom, &select);
    tw->toolbox.select_color = select;
}

// The GC fields are overwritten without a release, so toolboxFreeGCs must come first when the
// colours change.
void toolboxCreateGCs(XvorlGlyphEditToolboxWidget tw) {
    Pixel fg = tw->primitive.foreground, bg = tw->core.background_pixel;
    Pixel select = tw->toolbox.select_color;
    tw->toolbox.picture_gc = sharedGC(tw, fg, bg);
    tw->toolbox.picture_pressed_gc = sharedGC(tw, fg, select);
    tw->toolbox.fill_gc = sharedGC(tw, bg, fg);
    tw->toolbox.fill_pressed_gc = sharedGC(tw, select, fg);
    tw->toolbox.top_shadow_gc = sharedGC(tw, tw->primitive.top_shadow_color, bg);
    tw->toolbox.bottom_shadow_gc = sharedGC(tw, tw->primitive.bottom_shadow_color, bg);
    // The colour cells change its foreground: a GC of its own.
    XGCValues values;
    values.graphics_exposures = False;
    tw->toolbox.cell_gc = XtAllocateGC(toolboxWidget(tw), 0, GCGraphicsExposures, &values,
                                       GCForeground, 0);
}

void toolboxFreeGCs(XvorlGlyphEditToolboxWidget tw) {
    Widget w = toolboxWidget(tw);
    XvorlGlyphEditToolboxPart& t = tw->toolbox;
    for (GC* gc : {&t.picture_gc, &t.picture_pressed_gc, &t.fill_gc, &t.fill_pressed_gc,
                   &t.top_shadow_gc, &t.bottom_shadow_gc, &t.cell_gc}) {
        // Clearing each field after the release makes a second call harmless.
        if (*gc) XtReleaseGC(w, *gc);
        *gc = nullptr;
    }
}

void toolboxDrawFrame(XvorlGlyphEditToolboxWidget tw) {
    xvorlDrawFrame(toolboxWidget(tw), tw->toolbox.focused, tw->toolbox.top_shadow_gc,
                   tw->toolbox.bottom_shadow_gc);
}

void toolboxDrawButton(XvorlGlyphEditToolboxWidget tw, int index) {
    if (!realized(tw) || index < 0 || index >= TOOLBOX_BUTTONS) return;
    const XvorlToolboxButton& b = tw->toolbox.buttons[index];
    if (b.radio)
        drawDiamond(tw, b);
    else
        drawSquare(tw, b);
}

void toolboxDrawPreview(XvorlGlyphEditToolboxWidget tw) {
    const BdfBitmap* image = tw->toolbox.image;
    if (!realized(tw) || !image) return;
    Widget w = toolboxWidget(tw);
    Display* dpy = display(tw);
    Window win = window(tw);
    int x = tw->toolbox.image_position.x, y = tw->toolbox.image_position.y;
    XDrawRectangle(dpy, win, tw->toolbox.picture_gc, x, y, image->width + 3, image->height + 3);
    // Only the part that can lie inside the window is drawn.
    int width = std::min<int>(image->width, std::max(0, int(tw->core.width) - x - 2));
    int height = std::min<int>(image->height, std::max(0, int(tw->core.height) - y - 2));
    if (width <= 0 || height <= 0) return;
    // Created without data, since Xlib works out bytes_per_line from the depth and the 32-bit
    // padding, and the buffer size depends on it.
    XImage* pixels = XCreateImage(dpy, DefaultVisualOfScreen(XtScreen(w)), tw->core.depth, ZPixmap,
                                  0, nullptr, unsigned(width), unsigned(height), 32, 0);
    if (!pixels) return;
    // Must come from malloc, because XDestroyImage releases the buffer together with the image.
    pixels->data = static_cast<char*>(malloc(size_t(pixels->bytes_per_line) * height));
    if (!pixels->data) {
        XDestroyImage(pixels);
        return;
    }
    // Taken from the full image width, not the clipped one, as it is the stride of the source
    // bitmap.
    uint32_t row_bytes = bdfRowBytes(image->width, image->bpp);
    Pixel values[16];
    int levels = 1 << image->bpp;
    // Colours are looked up once per level rather than once per pixel; the 16 entries suffice for
    // depths up to 4 bits.
    for (int v = 0; v < levels; ++v) values[v] = imagePixel(tw, image->bpp, v);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            XPutPixel(pixels, column, row,
                      values[bdfGetPixel(image->bitmap.data(), row_bytes, image->bpp,
                                         uint32_t(column), uint32_t(row))]);
    XPutImage(dpy, win, tw->toolbox.picture_gc, pixels, 0, 0, x + 2, y + 2, unsigned(width),
              unsigned(height));
    XDestroyImage(pixels);
}

void toolboxDrawColorStrip(XvorlGlyphEditToolboxWidget tw) {
    int cells = toolboxColorCount(tw);
    if (!realized(tw) || cells == 0) return;
    Display* dpy = display(tw);
    Window win = window(tw);
    GC cell_gc = tw->toolbox.cell_gc;
    for (int v = 0; v < cells; ++v) {
        int x, y;
        cellRectangle(tw, v, &x, &y);
        // Set anew for every cell: the GC was allocated with a changeable foreground, so no
        // earlier value may be relied on.
        XSetForeground(dpy, cell_gc, imagePixel(tw, tw->toolbox.image->bpp, v));
        XFillRectangle(dpy, win, cell_gc, x + 1, y + 1, TOOLBOX_CELL_WIDTH, TOOLBOX_CELL_HEIGHT);
    }
    drawCellFrame(tw, tw->toolbox.selected_color, true);
}

void toolboxSelectColor(XvorlGlyphEditToolboxWidget tw, int color) {
    // The old frame is erased before the new one is drawn. Going from cell 2 to cell 3, erasing
    // last would wipe out the line the two frames share.
    if (realized(tw) && color != tw->toolbox.selected_color)
        drawCellFrame(tw, tw->toolbox.selected_color, false);
    tw->toolbox.selected_color = color;
    if (realized(tw)) drawCellFrame(tw, color, true);
}

void toolboxRedisplay(XvorlGlyphEditToolboxWidget tw) {
    if (!realized(tw)) return;
    // Comes before any drawing, since the preview, buttons and strip are drawn at the stored
    // positions without checking them.
    toolboxEnsureLayout(tw);
    toolboxDrawFrame(tw);
    toolboxDrawPreview(tw);
    for (int i = 0; i < TOOLBOX_BUTTONS; ++i) toolboxDrawButton(tw, i);
    toolboxDrawColorStrip(tw);
}
