// The glyph editor's view of its bitmap.  The editing widget sits in an
// automatically scrolling XmScrolledWindow: the widget keeps its own window
// coordinates (so pointer positions need no translation) and draws only
// what the clip window leaves visible.  The view asks for the widget's
// whole size when the window still fits in 90% of the screen, else for what
// is left and scrolls.
#include "glyphed/glyph_view.h"

#include <algorithm>
#include <iterator>

#include <X11/keysym.h>
#include <Xm/Form.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>

#include "GlyphEdit/GlyphEdit.h"
#include "GlyphEditToolbox/GlyphEditToolbox.h"
#include "core/settings.h"
#include "glyph/glyph_grid.h"
#include "glyphed/glyph_editor.h"
#include "ui/guard.h"

namespace {

// Share of the screen a glyph editor window may take, in each direction.
constexpr int kScreenPercent = 90;

// Pixel sizes the zoom steps through.
constexpr int kZoomSizes[] = {1,  2,  3,  4,  5,  6,  8,  10, 12, 14,
                              16, 20, 24, 28, 32, 40, 48, 64, 80, 100};

struct ViewSpace {
    int width = 0, height = 0;  // room for the scrolled window
    int bar = 0;                // what a scroll bar takes from it, with its spacing
    int frame = 0;              // the scrolled window's own frame around its clip window
};

Widget scrollBar(Widget view, const char* resource) {
    Widget bar = nullptr;
    XtVaGetValues(view, resource, &bar, nullptr);
    return bar;
}

// The room for the view: the screen's share less what the rest of the
// window takes beside and around it.  The view is attached on all four
// sides, so the window minus the view is the same whatever size it has.
ViewSpace viewSpace(GlyphEditor* ge) {
    ViewSpace space;
    Widget view = ge->view;
    Screen* screen = XtScreen(view);
    Dimension shell_w = 0, shell_h = 0, view_w = 0, view_h = 0, shadow = 0, spacing = 0;
    XtVaGetValues(ge->shell, XmNwidth, &shell_w, XmNheight, &shell_h, nullptr);
    XtVaGetValues(view, XmNwidth, &view_w, XmNheight, &view_h, XmNshadowThickness, &shadow,
                  XmNspacing, &spacing, nullptr);
    Dimension margin_w = 0, margin_h = 0;
    XtVaGetValues(view, XmNscrolledWindowMarginWidth, &margin_w, XmNscrolledWindowMarginHeight,
                  &margin_h, nullptr);
    int limit_w = WidthOfScreen(screen) * kScreenPercent / 100;
    int limit_h = HeightOfScreen(screen) * kScreenPercent / 100;
    space.width = std::max(40, limit_w - (int(shell_w) - int(view_w)));
    space.height = std::max(40, limit_h - (int(shell_h) - int(view_h)));
    Dimension bar_w = 0;
    if (Widget bar = scrollBar(view, XmNverticalScrollBar))
        XtVaGetValues(bar, XmNwidth, &bar_w, nullptr);
    space.bar = int(bar_w) + int(spacing);
    space.frame = 2 * int(shadow) + 2 * int(std::max(margin_w, margin_h));
    return space;
}

// The view's size for a widget of `width` x `height` within the room.
void viewSize(const ViewSpace& space, int width, int height, Dimension* out_w, Dimension* out_h) {
    int w = width + space.frame, h = height + space.frame;
    bool horizontal = w > space.width, vertical = h > space.height;
    // A bar across one side can make the other one needed.
    if (horizontal && !vertical) vertical = h + space.bar > space.height;
    if (vertical && !horizontal) horizontal = w + space.bar > space.width;
    if (vertical) w += space.bar;
    if (horizontal) h += space.bar;
    *out_w = Dimension(std::min(w, space.width));
    *out_h = Dimension(std::min(h, space.height));
}

// A window that grew past the screen's right or bottom edge moves back
// (as far as its size allows).
void keepOnScreen(Widget shell) {
    if (!XtIsRealized(shell)) return;
    Display* dpy = XtDisplay(shell);
    Screen* screen = XtScreen(shell);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, XtWindow(shell), RootWindowOfScreen(screen), 0, 0, &x, &y, &child);
    Dimension width = 0, height = 0, border = 0;
    XtVaGetValues(shell, XmNwidth, &width, XmNheight, &height, XmNborderWidth, &border, nullptr);
    const int w = int(width) + 2 * int(border), h = int(height) + 2 * int(border);
    const int nx = std::max(0, std::min(x, WidthOfScreen(screen) - w));
    const int ny = std::max(0, std::min(y, HeightOfScreen(screen) - h));
    if (nx != x || ny != y) XtVaSetValues(shell, XmNx, Position(nx), XmNy, Position(ny), nullptr);
}

void realize(GlyphEditor* ge) {
    if (!XtIsRealized(ge->shell)) XtRealizeWidget(ge->shell);
}

// Gives the view the size the widget needs at its pixel size, within the
// room.
void sizeView(GlyphEditor* ge) {
    ViewSpace space = viewSpace(ge);
    Dimension ew = 0, eh = 0;
    XvorlGlyphEditPreferredSize(ge->editor, XvorlGlyphEditPixelSize(ge->editor), &ew, &eh);
    Dimension w = 0, h = 0;
    viewSize(space, ew, eh, &w, &h);
    Dimension cw = 0, ch = 0;
    XtVaGetValues(ge->view, XmNwidth, &cw, XmNheight, &ch, nullptr);
    if (w == cw && h == ch) return;
    XtVaSetValues(ge->view, XmNwidth, w, XmNheight, h, nullptr);
    if (w > cw || h > ch) keepOnScreen(ge->shell);
}

void remember(GlyphEditor* ge) {
    const BdfGlyphGrid* grid = XvorlGlyphEditGetGrid(ge->editor);
    ge->view_columns = grid->grid_width;
    ge->view_rows = grid->grid_height;
    ge->view_pixel_size = XvorlGlyphEditPixelSize(ge->editor);
}

// Scrolls the view so that window position (x, y) of the widget is at the
// view's centre, as far as the scroll bars go.
void centreOn(GlyphEditor* ge, int x, int y) {
    for (int axis = 0; axis < 2; ++axis) {
        Widget bar = scrollBar(ge->view, axis ? XmNverticalScrollBar : XmNhorizontalScrollBar);
        if (!bar || !XtIsManaged(bar)) continue;
        int minimum = 0, maximum = 0, slider = 0, value = 0;
        XtVaGetValues(bar, XmNminimum, &minimum, XmNmaximum, &maximum, XmNsliderSize, &slider,
                      XmNvalue, &value, nullptr);
        int target = std::clamp((axis ? y : x) - slider / 2, minimum, maximum - slider);
        if (target != value) XmScrollBarSetValues(bar, target, slider, 0, 0, True);
    }
}

// The zoom keys and their directions.
struct ZoomKey {
    KeySym sym;
    int direction;
};
constexpr ZoomKey kZoomKeys[] = {
    {XK_plus, 1}, {XK_equal, 1}, {XK_KP_Add, 1}, {XK_minus, -1}, {XK_KP_Subtract, -1}};

void zoomKey(Widget, XtPointer client_data, XEvent* event, Boolean*) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    if (!ge || event->type != KeyPress || !(event->xkey.state & ControlMask)) return;
    KeySym sym = XLookupKeysym(&event->xkey, (event->xkey.state & ShiftMask) ? 1 : 0);
    for (const ZoomKey& key : kZoomKeys)
        if (key.sym == sym) {
            RunGuarded([&] { ZoomGlyphView(ge, key.direction); });
            return;
        }
}

}  // namespace

Widget CreateGlyphView(Widget parent, const std::string& prefix, Widget above) {
    return XtVaCreateManagedWidget(
        (prefix + "_editor_view").c_str(), xmScrolledWindowWidgetClass, parent, XmNscrollingPolicy,
        XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED, XmNshadowThickness, 0,
        XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
}

void AttachGlyphView(GlyphEditor* ge) {
    XtVaSetValues(ge->view, XmNworkWindow, ge->editor, nullptr);
    // The scroll bars are moved with the pointer; the keyboard stays with
    // the fields and the bitmap.
    for (const char* resource : {XmNhorizontalScrollBar, XmNverticalScrollBar})
        if (Widget bar = scrollBar(ge->view, resource))
            XtVaSetValues(bar, XmNtraversalOn, False, nullptr);
}

void FollowGlyphGrid(GlyphEditor* ge) {
    if (!ge->view) return;
    realize(ge);
    const BdfGlyphGrid* grid = XvorlGlyphEditGetGrid(ge->editor);
    if (grid->grid_width == ge->view_columns && grid->grid_height == ge->view_rows &&
        ge->view_pixel_size > 0) {
        // Called on every change of the glyph: a window the user sized
        // keeps its size while the zoom stays.
        if (XvorlGlyphEditPixelSize(ge->editor) == ge->view_pixel_size) return;
        XvorlGlyphEditSetPixelSize(ge->editor, ge->view_pixel_size);
        sizeView(ge);
        return;
    }
    RefitGlyphView(ge);
}

void RefitGlyphView(GlyphEditor* ge) {
    if (!ge->view) return;
    realize(ge);
    ViewSpace space = viewSpace(ge);
    // The widget fits when the view needs no scroll bar.
    int size = XvorlGlyphEditFitPixelSize(ge->editor, appSettings.pixel_size,
                                          space.width - space.frame, space.height - space.frame);
    XvorlGlyphEditSetPixelSize(ge->editor, size);
    sizeView(ge);
    remember(ge);
}

int ZoomedPixelSize(int size, int direction) {
    if (direction > 0) {
        for (int s : kZoomSizes)
            if (s > size) return s;
        return std::max(size, XVORL_GLYPHEDIT_MAX_PIXEL_SIZE);
    }
    for (auto it = std::rbegin(kZoomSizes); it != std::rend(kZoomSizes); ++it)
        if (*it < size) return *it;
    return XVORL_GLYPHEDIT_MIN_PIXEL_SIZE;
}

void ZoomGlyphView(GlyphEditor* ge, int direction) {
    if (!ge->view) return;
    realize(ge);
    int old_size = XvorlGlyphEditPixelSize(ge->editor);
    int size = ZoomedPixelSize(old_size, direction);
    if (size == old_size) {
        XBell(XtDisplay(ge->shell), 0);
        return;
    }
    // The widget position at the view's centre, to be kept there.
    Widget clip = nullptr;
    XtVaGetValues(ge->view, XmNclipWindow, &clip, nullptr);
    Position ex = 0, ey = 0;
    XtVaGetValues(ge->editor, XmNx, &ex, XmNy, &ey, nullptr);
    Dimension clip_w = 0, clip_h = 0;
    if (clip) XtVaGetValues(clip, XmNwidth, &clip_w, XmNheight, &clip_h, nullptr);
    int cx = clip_w / 2 - ex, cy = clip_h / 2 - ey;
    XvorlGlyphEditSetPixelSize(ge->editor, size);
    sizeView(ge);
    remember(ge);
    // Window positions scale with the cell pitch (pixel size + 4).
    centreOn(ge, cx * (size + 4) / (old_size + 4), cy * (size + 4) / (old_size + 4));
}

BdfBitmap ToolboxPreview(const BdfBitmap& image) {
    const int side = std::max(image.width, image.height);
    if (side <= kPreviewSide) return image;
    const int factor = (side + kPreviewSide - 1) / kPreviewSide;
    BdfBitmap preview;
    preview.bpp = image.bpp;
    preview.width = uint16_t((image.width + factor - 1) / factor);
    preview.height = uint16_t((image.height + factor - 1) / factor);
    const uint32_t from_row = bdfRowBytes(image.width, image.bpp);
    const uint32_t to_row = bdfRowBytes(preview.width, preview.bpp);
    preview.bitmap.assign(size_t(to_row) * preview.height, 0);
    if (image.bitmap.size() < size_t(from_row) * image.height) return preview;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            int v = bdfGetPixel(image.bitmap.data(), from_row, image.bpp, x, y);
            if (!v) continue;
            uint32_t px = x / uint32_t(factor), py = y / uint32_t(factor);
            if (v > bdfGetPixel(preview.bitmap.data(), to_row, preview.bpp, px, py))
                bdfSetPixel(preview.bitmap.data(), to_row, preview.bpp, px, py, v);
        }
    return preview;
}

void ShowToolboxPreview(GlyphEditor* ge, const BdfBitmap& image) {
    BdfBitmap preview = ToolboxPreview(image);
    Dimension width = 0, height = 0;
    XtVaGetValues(ge->toolbox, XmNwidth, &width, XmNheight, &height, nullptr);
    XtVaSetValues(ge->toolbox, XvorlNglyphImage, &preview, nullptr);
    Dimension now_width = 0, now_height = 0;
    XtVaGetValues(ge->toolbox, XmNwidth, &now_width, XmNheight, &now_height, nullptr);
    if ((now_width != width || now_height != height) && ge->view && XtIsRealized(ge->shell))
        sizeView(ge);
}

void AddGlyphZoomKeys(GlyphEditor* ge) {
    Display* dpy = XtDisplay(ge->shell);
    // Passive grabs bring these keys to the main window wherever the focus
    // is inside the shell, as Motif does for menu accelerators, with the
    // lock modifiers on or off.  A key whose symbol needs Shift (plus on
    // most keyboards) is grabbed with it.
    const unsigned locks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
    for (const ZoomKey& key : kZoomKeys) {
        KeyCode code = XKeysymToKeycode(dpy, key.sym);
        if (!code) continue;
        XKeyEvent probe{};
        probe.display = dpy;
        probe.keycode = code;
        unsigned shift = XLookupKeysym(&probe, 0) == key.sym ? 0 : ShiftMask;
        for (unsigned lock : locks)
            XtGrabKey(ge->mainw, code, ControlMask | shift | lock, False, GrabModeAsync,
                      GrabModeAsync);
    }
    XtAddEventHandler(ge->mainw, KeyPressMask, False, zoomKey, GlyphEditorClientData(ge->id));
}
