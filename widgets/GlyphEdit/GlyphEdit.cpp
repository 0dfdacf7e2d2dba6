// XvorlGlyphEdit: class record, resources, life cycle, geometry and the
// public functions that only read or set values.  Drawing is in
// GlyphEditDraw.cpp, the actions, operations and transforms in
// GlyphEditActions.cpp, the clipboard in GlyphEditClipboard.cpp, X bitmap
// files in GlyphEditXbm.cpp and the undo history in GlyphEditUndo.cpp.
#include "GlyphEdit/GlyphEditP.h"
#include "common/XvorlCommon.h"

#include <algorithm>

namespace {

// ---------------------------------------------------------------------------
// Resources

void defaultForeground(Widget w, int, XrmValue* value) {
    // Xt reads the value through value->addr after this procedure has returned, so the pixel
    // cannot be an automatic variable. The one static is overwritten by the next call. The
    // foreground is already set here because Xt fetches superclass resources ahead of those of the
    // subclass.
    static Pixel pixel;
    pixel = reinterpret_cast<XvorlGlyphEditWidget>(w)->primitive.foreground;
    value->addr = reinterpret_cast<XPointer>(&pixel);
    value->size = sizeof(pixel);
}

// Byte offset of a field in the instance record, where Xt stores the resource value. The macro is
// undefined again right after the table.
#define OFFSET(field) XtOffsetOf(XvorlGlyphEditRec, field)

// The first two entries repeat resources of the superclass just to give them other defaults. The
// glyph grid is stored as a bare pointer and belongs to the widget from then on: SetValues and
// Destroy free it. The baseline colour default is a string and goes through Xt's converter, while
// the selection and cursor colours take the foreground from defaultForeground.
XtResource resources[] = {
    {STR(XmNtraversalOn), STR(XmCTraversalOn), STR(XmRBoolean), sizeof(Boolean),
     OFFSET(primitive.traversal_on), STR(XmRImmediate), (XtPointer)True},
    {STR(XmNnavigationType), STR(XmCNavigationType), STR(XmRNavigationType),
     sizeof(XmNavigationType), OFFSET(primitive.navigation_type), STR(XmRImmediate),
     (XtPointer)XmTAB_GROUP},
    {STR(XvorlNglyphGrid), STR(XvorlCGlyphGrid), STR(XtRPointer), sizeof(XtPointer),
     OFFSET(gedit.grid), STR(XtRImmediate), nullptr},
    {STR(XvorlNbaselineColor), STR(XvorlCBaselineColor), STR(XtRPixel), sizeof(Pixel),
     OFFSET(gedit.baseline_color), STR(XtRString), (XtPointer) "red"},
    {STR(XvorlNselectionColor), STR(XvorlCSelectionColor), STR(XtRPixel), sizeof(Pixel),
     OFFSET(gedit.selection_color), STR(XtRCallProc), (XtPointer)defaultForeground},
    {STR(XvorlNcursorColor), STR(XvorlCCursorColor), STR(XtRPixel), sizeof(Pixel),
     OFFSET(gedit.cursor_color), STR(XtRCallProc), (XtPointer)defaultForeground},
    {STR(XvorlNimageChangeCallback), STR(XvorlCImageChangeCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(gedit.image_change), STR(XtRImmediate), nullptr},
    {STR(XvorlNpointerMovedCallback), STR(XvorlCPointerMovedCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(gedit.pointer_moved), STR(XtRImmediate), nullptr},
    {STR(XvorlNoperationSwitchCallback), STR(XvorlCOperationSwitchCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(gedit.operation_switch), STR(XtRImmediate), nullptr},
    {STR(XvorlNglyphModifiedCallback), STR(XvorlCGlyphModifiedCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(gedit.glyph_modified), STR(XtRImmediate), nullptr},
    {STR(XvorlNdefaultPixelSize), STR(XvorlCDefaultPixelSize), STR(XtRInt), sizeof(int),
     OFFSET(gedit.default_pixel_size), STR(XtRImmediate), (XtPointer)10},
    {STR(XvorlNshowXHeight), STR(XvorlCShowXHeight), STR(XtRBoolean), sizeof(Boolean),
     OFFSET(gedit.show_x_height), STR(XtRImmediate), (XtPointer)False},
    {STR(XvorlNshowCapHeight), STR(XvorlCShowCapHeight), STR(XtRBoolean), sizeof(Boolean),
     OFFSET(gedit.show_cap_height), STR(XtRImmediate), (XtPointer)False},
    {STR(XvorlNcolorList), STR(XvorlCColorList), STR(XtRPointer), sizeof(XtPointer),
     OFFSET(gedit.color_list), STR(XtRImmediate), nullptr},
};

#undef OFFSET

}  // namespace

// Action procedures (GlyphEditActions.cpp, GlyphEditClipboard.cpp, GlyphEditUndo.cpp).
void geditTraverseAction(Widget, XEvent*, String*, Cardinal*);
void geditGainFocusAction(Widget, XEvent*, String*, Cardinal*);
void geditLoseFocusAction(Widget, XEvent*, String*, Cardinal*);
void geditShiftAction(Widget, XEvent*, String*, Cardinal*);
void geditRotateAction(Widget, XEvent*, String*, Cardinal*);
void geditFlipAction(Widget, XEvent*, String*, Cardinal*);
void geditStartAction(Widget, XEvent*, String*, Cardinal*);
void geditExtendAction(Widget, XEvent*, String*, Cardinal*);
void geditEndAction(Widget, XEvent*, String*, Cardinal*);
void geditHandleClipboardAction(Widget, XEvent*, String*, Cardinal*);
void geditColorChangeAction(Widget, XEvent*, String*, Cardinal*);
void geditHistoryAction(Widget, XEvent*, String*, Cardinal*);

namespace {

// Xt binds the translation table to these procedures by name at run time, so a name changed here
// has to be changed in default_translations too. The compiler does not notice a mismatch.
XtActionsRec actions[] = {
    {STR("traverse"), geditTraverseAction},
    {STR("gain-focus"), geditGainFocusAction},
    {STR("lose-focus"), geditLoseFocusAction},
    {STR("shift"), geditShiftAction},
    {STR("rotate"), geditRotateAction},
    {STR("flip"), geditFlipAction},
    {STR("start-action"), geditStartAction},
    {STR("extend-action"), geditExtendAction},
    {STR("end-action"), geditEndAction},
    {STR("handle-clipboard"), geditHandleClipboardAction},
    {STR("color-change"), geditColorChangeAction},
    // Undo and redo come on top of the eleven editing actions.
    {STR("history"), geditHistoryAction},
};

// The undo bindings come first: "~Shift ~Ctrl ~Meta ~Alt<Key>BackSpace"
// would not match Alt+BackSpace anyway, but the order keeps them apart from
// the plain keys when reading the table.
const char default_translations[] =
    "<SelClr>: handle-clipboard(lose)\n"
    "<FocusIn>: gain-focus()\n"
    "<FocusOut>: lose-focus()\n"
    "Shift Ctrl ~Meta ~Alt<Key>Return: start-action()\n"
    "~Shift Ctrl ~Meta ~Alt<Key>z: history(undo)\n"
    "Shift Ctrl ~Meta ~Alt<Key>z: history(redo)\n"
    "Shift Ctrl ~Meta ~Alt<Key>Z: history(redo)\n"
    "~Shift ~Ctrl ~Meta Alt<Key>BackSpace: history(undo)\n"
    "Shift ~Ctrl ~Meta Alt<Key>BackSpace: history(redo)\n"
    "~Shift ~Ctrl ~Meta Alt<Key>osfBackSpace: history(undo)\n"
    "Shift ~Ctrl ~Meta Alt<Key>osfBackSpace: history(redo)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>Left: shift(left)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>Up: shift(up)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>Down: shift(down)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>KP_Right: shift(right)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>KP_Left: shift(left)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>KP_Up: shift(up)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>KP_Down: shift(down)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfRight: shift(right)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfLeft: shift(left)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfUp: shift(up)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfDown: shift(down)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>9: rotate(-)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>0: rotate(+)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>-: flip(horizontal)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>=: flip(vertical)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>comma: color-change(lighter)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>period: color-change(darker)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>z: color-change(lighter)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>x: color-change(darker)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>SunCopy: handle-clipboard(copy)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>SunCut: handle-clipboard(cut)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>SunPaste: handle-clipboard(paste)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfCopy: handle-clipboard(copy)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfCut: handle-clipboard(cut)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfPaste: handle-clipboard(paste)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfBackSpace: handle-clipboard(cut)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>osfDelete: handle-clipboard(cut)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>BackSpace: handle-clipboard(cut)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>Delete: handle-clipboard(cut)\n"
    "Shift ~Ctrl ~Meta ~Alt<Key>Tab: traverse(prev)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>Tab: traverse(next)\n"
    "~Shift ~Ctrl ~Meta ~Alt<BtnDown>: start-action()\n"
    "~Shift ~Ctrl ~Meta ~Alt<Motion>: extend-action()\n"
    "~Shift ~Ctrl ~Meta ~Alt<BtnUp>: end-action()\n"
    "Shift ~Ctrl ~Meta ~Alt<Btn2Down>: handle-clipboard(paste)\n";

// Declared ahead because the class record needs their addresses, while the definitions come later
// in another block of the same unnamed namespace.
void Initialize(Widget request, Widget created, ArgList args, Cardinal* num_args);
void Realize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes);
void Destroy(Widget w);
void Resize(Widget w);
void ExposeMethod(Widget w, XEvent* event, Region region);
Boolean SetValues(Widget current, Widget request, Widget created, ArgList args, Cardinal* num_args);
XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* proposed, XtWidgetGeometry* answer);

}  // namespace

// Xt chains initialize, set_values and destroy through the superclasses, so the methods here
// handle just this widget's own part. Realize, resize and expose are not chained, which is why
// Realize creates the window itself. Maximal exposure compression delivers a series of Expose
// events as one region, the first case in ExposeMethod.
XvorlGlyphEditClassRec xvorlGlyphEditClassRec = {
    {
        /* superclass            */ reinterpret_cast<WidgetClass>(&xmPrimitiveClassRec),
        /* class_name            */ STR("XvorlGlyphEdit"),
        /* widget_size           */ sizeof(XvorlGlyphEditRec),
        /* class_initialize      */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited          */ False,
        /* initialize            */ Initialize,
        /* initialize_hook       */ nullptr,
        /* realize               */ Realize,
        /* actions               */ actions,
        /* num_actions           */ XtNumber(actions),
        /* resources             */ resources,
        /* num_resources         */ XtNumber(resources),
        /* xrm_class             */ NULLQUARK,
        /* compress_motion       */ True,
        /* compress_exposure     */ XtExposeCompressMaximal,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ Destroy,
        /* resize                */ Resize,
        /* expose                */ ExposeMethod,
        /* set_values            */ SetValues,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ nullptr,
        /* accept_focus          */ nullptr,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ STR(default_translations),
        /* query_geometry        */ QueryGeometry,
        /* display_accelerator   */ XtInheritDisplayAccelerator,
        /* extension             */ nullptr,
    },
    {
        /* border_highlight      */ XmInheritBorderHighlight,
        /* border_unhighlight    */ XmInheritBorderUnhighlight,
        // No traversal translations of the primitive class: the arrow keys
        // shift the glyph.
        /* translations          */ nullptr,
        /* arm_and_activate      */ nullptr,
        /* syn_resources         */ nullptr,
        /* num_syn_resources     */ 0,
        /* extension             */ nullptr,
    },
    {
        /* extension             */ nullptr,
    },
};

WidgetClass xvorlGlyphEditWidgetClass = reinterpret_cast<WidgetClass>(&xvorlGlyphEditClassRec);

// Entry check of the public functions, which can be handed any widget. The class methods cast
// directly instead, because Xt calls them for widgets of this class.
XvorlGlyphEditWidget geditCheck(Widget w) {
    return reinterpret_cast<XvorlGlyphEditWidget>(
        xvorlCheckClass(w, xvorlGlyphEditWidgetClass, "XvorlGlyphEdit"));
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

// Shadow and highlight on both sides together: a thickness of 2 for each gives 8 pixels.
int frameSpace(XvorlGlyphEditWidget gw) {
    return 2 * gw->primitive.shadow_thickness + 2 * gw->primitive.highlight_thickness;
}

}  // namespace

// Distance from the window edge to the first cell: a frame space of 8 gives 4 + 2 = 6. Twice this
// margin equals the fixed part added in sizeAt, so the two have to be changed together.
int geditMargin(XvorlGlyphEditWidget gw) { return frameSpace(gw) / 2 + 2; }
// Distance from one cell to the next: the cell plus 4 pixels, so a pixel size of 10 gives 14.
// sizeAt and geditComputePixelSize write out the same 4.
int geditPitch(XvorlGlyphEditWidget gw) { return gw->gedit.pixel_size + 4; }

// Starts at the default size and shrinks until the height is below half the screen; the width is
// not considered. For example, 48 rows on a screen 1080 high with a frame space of 8: size 10
// needs 684 pixels, size 7 needs exactly 540, which is not below the limit, and size 6 needs 492
// and is taken. The grid must be set before the call.
void geditComputePixelSize(XvorlGlyphEditWidget gw) {
    const BdfGlyphGrid* grid = gw->gedit.grid;
    int limit = HeightOfScreen(XtScreen(geditWidget(gw))) / 2;
    int t = frameSpace(gw);
    int size = gw->gedit.default_pixel_size;
    while (size > 1) {
        long height = t + long(grid->grid_height) * (size + 4) + 4;
        if (height < limit) break;
        --size;
    }
    // Reached with 1 when not even size 2 fits, or when the default is 1 or less. The result is
    // then 2, even if the grid is taller than the limit.
    if (size <= 1) size = 2;
    gw->gedit.pixel_size = size;
}

void geditPreferredSize(XvorlGlyphEditWidget gw, Dimension* width, Dimension* height) {
    // X windows are at most 32767 pixels on a side.
    XvorlGlyphEditPreferredSize(geditWidget(gw), gw->gedit.pixel_size, width, height);
}

void geditRequestPreferredSize(XvorlGlyphEditWidget gw) {
    Widget w = geditWidget(gw);
    geditPreferredSize(gw, &gw->gedit.preferred_width, &gw->gedit.preferred_height);
    Dimension pw = gw->gedit.preferred_width, ph = gw->gedit.preferred_height;
    // No request is made when the window already has the wanted size. No resize would cause
    // exposures then, yet the layout may be new, so the window is cleared and exposed explicitly.
    if (pw == gw->core.width && ph == gw->core.height) {
        geditClearWithExposure(gw);
        return;
    }
    Dimension rw = 0, rh = 0;
    XtGeometryResult result = XtMakeResizeRequest(w, pw, ph, &rw, &rh);
    // On XtGeometryAlmost the parent has put its compromise in rw and rh, and asking again with
    // exactly those values accepts it. The preferred size fields keep the full size, so
    // QueryGeometry goes on answering with what the grid really needs.
    if (result == XtGeometryAlmost) result = XtMakeResizeRequest(w, rw, rh, nullptr, nullptr);
    // The grid was laid out anew: the part of the window that a resize
    // keeps (or all of it, when the parent refused) is stale.
    (void)result;
    geditClearWithExposure(gw);
}

namespace {

// The preferred size of the grid at pixel size `size`, before the limit of
// X windows.
void sizeAt(XvorlGlyphEditWidget gw, int size, long* width, long* height) {
    const BdfGlyphGrid* grid = gw->gedit.grid;
    // The extra 4 is the 2 pixels that geditMargin adds on each side. The arithmetic is done in
    // long, so callers see the true size before it is cut to a Dimension. Example: a frame space
    // of 8, 16 columns and size 10 give 12 + 16 * 14 = 236.
    long t = frameSpace(gw) + 4, p = size + 4;
    *width = t + grid->grid_width * p;
    *height = t + grid->grid_height * p;
}

}  // namespace

int XvorlGlyphEditPixelSize(Widget w) { return geditCheck(w)->gedit.pixel_size; }

// Sets the current size and leaves default_pixel_size alone. A later SetValues with another grid
// or default size therefore computes the size afresh and drops the one set here.
void XvorlGlyphEditSetPixelSize(Widget w, int size) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    size = std::clamp(size, XVORL_GLYPHEDIT_MIN_PIXEL_SIZE, XVORL_GLYPHEDIT_MAX_PIXEL_SIZE);
    if (size == gw->gedit.pixel_size) return;
    gw->gedit.pixel_size = size;
    geditRequestPreferredSize(gw);
}

// Only computes; the widget is not changed. The search goes down from the largest size, so the
// first one that fits is the biggest. With a 16 x 16 grid, a frame space of 8 and room for 200 x
// 200, size 8 needs 204 and size 7 needs 188, so 7 is returned if the limits allow it.
int XvorlGlyphEditFitPixelSize(Widget w, int largest, int width, int height) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    int size = std::clamp(largest, XVORL_GLYPHEDIT_MIN_PIXEL_SIZE, XVORL_GLYPHEDIT_MAX_PIXEL_SIZE);
    // The minimum is not tested: it is the answer when nothing larger fits, so the caller may get
    // a size that is still too big for the room.
    for (; size > XVORL_GLYPHEDIT_MIN_PIXEL_SIZE; --size) {
        long pw, ph;
        sizeAt(gw, size, &pw, &ph);
        if (pw <= width && ph <= height) break;
    }
    return size;
}

// Answers for any pixel size without setting it. A Dimension has 16 bits, so without the cap a
// width of 70000 would wrap to 4464 and look like a small window.
void XvorlGlyphEditPreferredSize(Widget w, int size, Dimension* width, Dimension* height) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    long pw, ph;
    sizeAt(gw, std::clamp(size, XVORL_GLYPHEDIT_MIN_PIXEL_SIZE, XVORL_GLYPHEDIT_MAX_PIXEL_SIZE),
           &pw, &ph);
    *width = Dimension(std::min(pw, 32767L));
    *height = Dimension(std::min(ph, 32767L));
}

// Turns window coordinates into a grid cell. With a margin of 6 and a pitch of 14, x from 6 to 19
// is column 0 and x = 33 is column 1; the space between cells counts as part of a cell, so there
// are no dead pixels inside the grid. On false, cx and cy are left unwritten.
bool geditCellAt(XvorlGlyphEditWidget gw, int x, int y, int16_t* cx, int16_t* cy) {
    const BdfGlyphGrid* grid = gw->gedit.grid;
    int m = geditMargin(gw), p = geditPitch(gw);
    // Has to come before the division, which rounds toward zero: x = 3 would give (3 - 6) / 14 = 0
    // and pass for column 0.
    if (x < m || y < m) return false;
    long col = (x - m) / p, row = (y - m) / p;
    if (col >= grid->grid_width || row >= grid->grid_height) return false;
    *cx = int16_t(col);
    *cy = int16_t(row);
    return true;
}

// Brings the colour into the range of the grid's depth, so it has to run after either the colour
// or the grid has changed. At 2 bits per pixel the maximum is 3, and a colour of 7 becomes 3. At 1
// bit the colour is 1 whatever was asked for, so 0 cannot be chosen.
void geditFixColor(XvorlGlyphEditWidget gw) {
    int bpp = gw->gedit.grid->bpp;
    int max = (1 << bpp) - 1;
    if (bpp == 1)
        gw->gedit.color = 1;
    else if (gw->gedit.color > max)
        gw->gedit.color = max;
    else if (gw->gedit.color < 0)
        gw->gedit.color = 0;
}

// ---------------------------------------------------------------------------
// Life cycle

namespace {

// Without a grid the widget edits an empty 16 x 16 glyph of 1 bit per pixel.
BdfGlyphGrid* emptyGrid() {
    // The font exists only for this call, as a description of the grid to make.
    BdfFont font;
    font.bpp = 1;
    font.point_size = 12;
    font.resolution_x = font.resolution_y = 75;
    font.bbx.width = font.bbx.height = 16;
    // The box starts 4 rows below the baseline, which leaves 12 of its 16 rows above it. The
    // derived box values are updated after the fields they depend on have been set.
    font.bbx.y_offset = -4;
    bdfUpdateBBXDerived(&font.bbx);
    font.spacing = BDF_SPACING_PROPORTIONAL;
    // release() gives up ownership, so the caller holds a raw pointer that has to go to
    // bdfFreeGlyphGrid.
    return bdfMakeGlyphGrid(&font, 0, false).take().release();
}

// Puts the last point and both ends of the selection rectangle on the grid's base point. Needed
// whenever the grid is replaced, since coordinates from the old grid could lie outside a smaller
// new one.
void startOnGrid(XvorlGlyphEditWidget gw) {
    BdfGlyphGrid* grid = gw->gedit.grid;
    gw->gedit.last_x = gw->gedit.anchor_x = gw->gedit.corner_x = grid->base_x;
    gw->gedit.last_y = gw->gedit.anchor_y = gw->gedit.corner_y = grid->base_y;
    gw->gedit.selecting = False;
}

void Initialize(Widget request, Widget created, ArgList, Cardinal*) {
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(created);
    XvorlGlyphEditWidget req = reinterpret_cast<XvorlGlyphEditWidget>(request);
    // The GCs are created in Realize. They start as null because Destroy calls geditFreeGCs even
    // for a widget that was never realized.
    gw->gedit.grid_gc = gw->gedit.guide_gc = gw->gedit.pixel_gc = nullptr;
    gw->gedit.erase_gc = gw->gedit.selection_gc = nullptr;
    // From here on the grid is not null. The code below and most public functions use it without a
    // test, and SetValues keeps to the same rule.
    if (!gw->gedit.grid) gw->gedit.grid = emptyGrid();
    gw->gedit.color = gw->gedit.grid->bpp == 1 ? 1 : (1 << gw->gedit.grid->bpp) - 1;
    gw->gedit.operation = XVORL_GLYPHEDIT_DRAW;
    // -1 means that no operation is waiting; SetValues stores a move or copy here when it loses
    // what was floating.
    gw->gedit.pending = -1;
    gw->gedit.owner = False;
    gw->gedit.focused = False;
    gw->gedit.gesture = False;
    startOnGrid(gw);
    // The order matters: the pixel size is computed from the grid, and the preferred size from
    // both.
    geditComputePixelSize(gw);
    geditPreferredSize(gw, &gw->gedit.preferred_width, &gw->gedit.preferred_height);
    // A width of 0 in the request means that nobody asked for one. The request is tested and not
    // the new widget, because a superclass's initialize may already have changed the latter.
    if (req->core.width == 0) gw->core.width = gw->gedit.preferred_width;
    if (req->core.height == 0) gw->core.height = gw->gedit.preferred_height;
    Display* dpy = XtDisplay(created);
    gw->gedit.clipboard_atom = XInternAtom(dpy, XVORL_GLYPHEDIT_CLIPBOARD, False);
    gw->gedit.bitmap_atom = XInternAtom(dpy, XVORL_GLYPHEDIT_BITMAP, False);
    gw->gedit.history = nullptr;
    gw->gedit.redraw_proc = 0;
    gw->gedit.redraw_all = False;
    geditHistoryCreate(gw);
}

void Realize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes) {
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    *mask |= CWBitGravity;
    attributes->bit_gravity = NorthWestGravity;
    XtCreateWindow(w, InputOutput, CopyFromParent, *mask, attributes);
    // GCs and cursor come after XtCreateWindow, since the window does not exist before it.
    geditCreateGCs(gw);
    geditDefineCursor(gw);
}

void Destroy(Widget w) {
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    // First of all, so that no pending redraw can run later on a grid and GCs that are gone.
    geditCancelRedraw(gw);
    geditFreeGCs(gw);
    // The cursor is defined in Realize, so an unrealized widget has none to release.
    if (XtIsRealized(w)) geditReleaseCursor(gw);
    geditHistoryDestroy(gw);
    // This also ends the life of a grid that the application passed in or got from
    // XvorlGlyphEditGetGrid.
    bdfFreeGlyphGrid(gw->gedit.grid);
    gw->gedit.grid = nullptr;
}

// Nothing depends on the window size: the cell size is set separately, and the grid keeps its
// place at the top left.
void Resize(Widget) {}

void ExposeMethod(Widget w, XEvent* event, Region region) {
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    if (region) {
        XRectangle box;
        // The bounding box of the region is redrawn, not its separate rectangles. Two small
        // exposures in opposite corners therefore redraw nearly the whole window.
        XClipBox(region, &box);
        geditRedrawArea(gw, box.x, box.y, box.width, box.height);
    } else if (event && event->type == Expose) {
        geditRedrawArea(gw, event->xexpose.x, event->xexpose.y, event->xexpose.width,
                        event->xexpose.height);
    } else {
        // Called with neither a region nor an Expose event: the whole window is drawn.
        geditRedrawArea(gw, 0, 0, gw->core.width, gw->core.height);
    }
}

Boolean SetValues(Widget current, Widget, Widget created, ArgList, Cardinal*) {
    XvorlGlyphEditWidget old = reinterpret_cast<XvorlGlyphEditWidget>(current);
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(created);
    Boolean redisplay = False;
    bool resize = false;
    // Pointers are compared, not contents. Setting the grid the widget already has does nothing
    // here, even if its cells were changed. Setting null installs an empty grid.
    if (gw->gedit.grid != old->gedit.grid) {
        // The record was copied byte-wise: the old grid is freed through
        // either copy, and only once.
        bdfFreeGlyphGrid(old->gedit.grid);
        old->gedit.grid = nullptr;
        if (!gw->gedit.grid) gw->gedit.grid = emptyGrid();
        // The new grid may have fewer bits per pixel than the old one, which would leave the
        // colour out of range.
        geditFixColor(gw);
        startOnGrid(gw);
        // A floating operation has nothing left to float: the next
        // rectangle becomes it again.
        if (gw->gedit.operation == XVORL_GLYPHEDIT_MOVE ||
            gw->gedit.operation == XVORL_GLYPHEDIT_COPY) {
            gw->gedit.pending = gw->gedit.operation;
            gw->gedit.operation = XVORL_GLYPHEDIT_SELECT;
        }
        // The recorded steps belong to the grid that was just freed, so the history starts again
        // with the new one.
        geditHistoryReset(gw);
        resize = true;
        redisplay = True;
    }
    if (gw->gedit.default_pixel_size != old->gedit.default_pixel_size) resize = true;
    if (resize) {
        geditComputePixelSize(gw);
        geditPreferredSize(gw, &gw->gedit.preferred_width, &gw->gedit.preferred_height);
        // Xt compares the core size after SetValues and makes the geometry request itself, so none
        // is made here. A width or height given in the same XtSetValues call is overwritten by
        // this.
        gw->core.width = gw->gedit.preferred_width;
        gw->core.height = gw->gedit.preferred_height;
        redisplay = True;
    }
    if (gw->gedit.show_x_height != old->gedit.show_x_height ||
        gw->gedit.show_cap_height != old->gedit.show_cap_height ||
        gw->gedit.color_list != old->gedit.color_list)
        redisplay = True;
    if (gw->primitive.foreground != old->primitive.foreground ||
        gw->core.background_pixel != old->core.background_pixel ||
        gw->gedit.baseline_color != old->gedit.baseline_color ||
        gw->gedit.selection_color != old->gedit.selection_color) {
        // The colours are fixed in the GCs, so these are made anew. An unrealized widget gets them
        // in Realize instead.
        geditFreeGCs(gw);
        if (XtIsRealized(created)) geditCreateGCs(gw);
        redisplay = True;
    }
    return redisplay;
}

// Answers from the stored preferred size, so a parent that gave the widget less room can still
// learn what it wants.
XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* proposed, XtWidgetGeometry* answer) {
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    return xvorlAnswerGeometry(w, proposed, answer, gw->gedit.preferred_width,
                               gw->gedit.preferred_height);
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions that read or set values

int32_t XvorlGlyphEditEncoding(Widget w) {
    // An unencoded glyph is reported as -1, and its own number in the grid is not passed on.
    const BdfGlyphGrid* grid = geditCheck(w)->gedit.grid;
    return grid->unencoded ? -1 : grid->encoding;
}

// font_box selects the font's box instead of the glyph's; spacing and device width are the same
// either way. A null metrics pointer is ignored.
void XvorlGlyphEditGetMetrics(Widget w, BdfMetrics* metrics, Boolean font_box) {
    const BdfGlyphGrid* grid = geditCheck(w)->gedit.grid;
    if (!metrics) return;
    metrics->font_spacing = grid->spacing;
    metrics->dwidth = grid->dwidth;
    metrics->bbx = font_box ? grid->font_bbx : grid->glyph_bbx;
}

// Points to the grid's own vector, not to a copy. Changes made through it do not set the modified
// flag by themselves, and the pointer is invalid once the grid is replaced or the widget
// destroyed.
std::vector<uint8_t>* XvorlGlyphEditPSFMappings(Widget w) {
    return &geditCheck(w)->gedit.grid->unicode;
}

Boolean XvorlGlyphEditModified(Widget w) { return geditCheck(w)->gedit.grid->modified != 0; }

// Changes just the flag in the grid: no callback is called and nothing is redrawn.
void XvorlGlyphEditSetModified(Widget w, Boolean modified) {
    geditCheck(w)->gedit.grid->modified = modified ? 1 : 0;
}

Boolean XvorlGlyphEditHasSelection(Widget w) {
    // The null pointers stand for the position and size of the selection, as only the yes or no is
    // wanted.
    return bdfGridGetSelection(geditCheck(w)->gedit.grid, nullptr, nullptr, nullptr, nullptr);
}

void XvorlGlyphEditGetImage(Widget w, BdfBitmap* image) {
    bdfGetGridImage(geditCheck(w)->gedit.grid, image);
}

// The widget keeps ownership, so the caller must not free the grid, and must fetch the pointer
// again after setting another one.
BdfGlyphGrid* XvorlGlyphEditGetGrid(Widget w) { return geditCheck(w)->gedit.grid; }

BdfResult<BdfGlyphPtr> XvorlGlyphEditGetGlyph(Widget w, Boolean* unencoded) {
    const BdfGlyphGrid* grid = geditCheck(w)->gedit.grid;
    // Written before the glyph is built, so the caller gets it even when the result is an error.
    // The pointer may be null.
    if (unencoded) *unencoded = grid->unencoded ? True : False;
    return bdfGetGridGlyph(grid);
}

// Out-of-range colours are adjusted, not rejected: at 2 bits per pixel 9 becomes 3 and -1 becomes
// 0. The caller is not told of the change.
void XvorlGlyphEditSetColor(Widget w, int color) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    gw->gedit.color = color;
    geditFixColor(gw);
}
