// XvorlFontGrid: class record, resources, life cycle, geometry and pages.
// Drawing is in FontGridDraw.cpp, the actions and the selection in
// FontGridSelect.cpp, the clipboard in FontGridClipboard.cpp and the font operations in
// FontGridFontOps.cpp.
#include "FontGrid/FontGridP.h"

#include "common/XvorlCommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <Xm/DrawP.h>

// ---------------------------------------------------------------------------
// Resources

namespace {

// Called by Xt when the resource has no value. Xt copies the result from `value->addr` after this
// returns, so the value has to be static and not on the stack.
void defaultHorizontalResolution(Widget w, int, XrmValue* value) {
    static int resolution;
    Screen* screen = XtScreen(w);
    int mm = WidthMMOfScreen(screen);
    // Some servers report a physical width of 0 mm; 75 is used then, which keeps the zero out of
    // the computation.
    resolution = mm > 0 ? bdfScreenResolution(WidthOfScreen(screen), mm) : 75;
    value->addr = reinterpret_cast<XPointer>(&resolution);
    value->size = sizeof(resolution);
}

// The same from the height. It has a static of its own, so the two defaults cannot overwrite each
// other before Xt has copied them.
void defaultVerticalResolution(Widget w, int, XrmValue* value) {
    static int resolution;
    Screen* screen = XtScreen(w);
    int mm = HeightMMOfScreen(screen);
    resolution = mm > 0 ? bdfScreenResolution(HeightOfScreen(screen), mm) : 75;
    value->addr = reinterpret_cast<XPointer>(&resolution);
    value->size = sizeof(resolution);
}

// The offset of a field within the whole widget record, as Xt wants it, not within the grid's own
// part.
#define OFFSET(field) XtOffsetOf(XvorlFontGridRec, field)

// Xt fills these fields before Initialize runs. Each size must match the type of its field, since
// Xt copies that many bytes. Two defaults are markers: a null font makes Initialize create an
// empty one, and an initial glyph of -1 makes resetViews take the font's first glyph. The first
// four entries give new defaults to resources that Motif's classes also know or use the same names
// for.
XtResource resources[] = {
    {STR(XmNtraversalOn), STR(XmCTraversalOn), STR(XmRBoolean), sizeof(Boolean),
     OFFSET(primitive.traversal_on), STR(XmRImmediate), (XtPointer)True},
    {STR(XmNnavigationType), STR(XmCNavigationType), STR(XmRNavigationType),
     sizeof(XmNavigationType), OFFSET(primitive.navigation_type), STR(XmRImmediate),
     (XtPointer)XmTAB_GROUP},
    {STR(XmNmarginWidth), STR(XmCMarginWidth), STR(XmRHorizontalDimension), sizeof(Dimension),
     OFFSET(fgrid.margin_width), STR(XmRImmediate), (XtPointer)2},
    {STR(XmNmarginHeight), STR(XmCMarginHeight), STR(XmRVerticalDimension), sizeof(Dimension),
     OFFSET(fgrid.margin_height), STR(XmRImmediate), (XtPointer)2},
    {STR(XvorlNbdfFont), STR(XvorlCBDFFont), STR(XtRPointer), sizeof(XtPointer), OFFSET(fgrid.font),
     STR(XtRImmediate), nullptr},
    {STR(XvorlNcodeBase), STR(XvorlCCodeBase), STR(XtRInt), sizeof(int), OFFSET(fgrid.code_base),
     STR(XtRImmediate), (XtPointer)16},
    {STR(XvorlNpointSize), STR(XvorlCPointSize), STR(XtRInt), sizeof(int), OFFSET(fgrid.point_size),
     STR(XtRImmediate), (XtPointer)12},
    {STR(XvorlNhorizontalResolution), STR(XvorlCHorizontalResolution), STR(XtRInt), sizeof(int),
     OFFSET(fgrid.hres), STR(XtRCallProc), (XtPointer)defaultHorizontalResolution},
    {STR(XvorlNverticalResolution), STR(XvorlCVerticalResolution), STR(XtRInt), sizeof(int),
     OFFSET(fgrid.vres), STR(XtRCallProc), (XtPointer)defaultVerticalResolution},
    {STR(XvorlNfontSpacing), STR(XvorlCFontSpacing), STR(XtRInt), sizeof(int),
     OFFSET(fgrid.font_spacing), STR(XtRImmediate), (XtPointer)BDF_SPACING_PROPORTIONAL},
    {STR(XvorlNcellRows), STR(XvorlCCellRows), STR(XtRDimension), sizeof(Dimension),
     OFFSET(fgrid.cell_rows), STR(XtRImmediate), (XtPointer)8},
    {STR(XvorlNcellColumns), STR(XvorlCCellColumns), STR(XtRDimension), sizeof(Dimension),
     OFFSET(fgrid.cell_cols), STR(XtRImmediate), (XtPointer)16},
    {STR(XvorlNskipBlankPages), STR(XvorlCSkipBlankPages), STR(XtRBoolean), sizeof(Boolean),
     OFFSET(fgrid.skip_blank_pages), STR(XtRImmediate), (XtPointer)True},
    {STR(XvorlNdisplayUnencoded), STR(XvorlCDisplayUnencoded), STR(XtRBoolean), sizeof(Boolean),
     OFFSET(fgrid.unencoded), STR(XtRImmediate), (XtPointer)False},
    {STR(XvorlNgridOverwriteMode), STR(XvorlCGridOverwriteMode), STR(XtRBoolean), sizeof(Boolean),
     OFFSET(fgrid.overwrite_mode), STR(XtRImmediate), (XtPointer)True},
    {STR(XmNactivateCallback), STR(XtCCallback), STR(XtRCallback), sizeof(XtCallbackList),
     OFFSET(fgrid.activate_callback), STR(XtRImmediate), nullptr},
    {STR(XvorlNpageCallback), STR(XvorlCPageCallback), STR(XtRCallback), sizeof(XtCallbackList),
     OFFSET(fgrid.page_callback), STR(XtRImmediate), nullptr},
    {STR(XvorlNcodePageCallback), STR(XvorlCCodePageCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(fgrid.code_page_callback), STR(XtRImmediate), nullptr},
    {STR(XvorlNstartSelectionCallback), STR(XvorlCStartSelectionCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(fgrid.start_selection), STR(XtRImmediate), nullptr},
    {STR(XvorlNextendSelectionCallback), STR(XvorlCExtendSelectionCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(fgrid.extend_selection), STR(XtRImmediate), nullptr},
    {STR(XvorlNendSelectionCallback), STR(XvorlCEndSelectionCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(fgrid.end_selection), STR(XtRImmediate), nullptr},
    {STR(XvorlNfontModified), STR(XvorlCFontModified), STR(XtRCallback), sizeof(XtCallbackList),
     OFFSET(fgrid.font_modified), STR(XtRImmediate), nullptr},
    {STR(XvorlNmultiClickTime), STR(XvorlCMultiClickTime), STR(XtRInt), sizeof(int),
     OFFSET(fgrid.multi_click_time), STR(XtRImmediate), (XtPointer)475},
    {STR(XmNorientation), STR(XmCOrientation), STR(XmROrientation), sizeof(unsigned char),
     OFFSET(fgrid.orientation), STR(XmRImmediate), (XtPointer)XmHORIZONTAL},
    {STR(XvorlNpowersOfTwo), STR(XvorlCPowersOfTwo), STR(XtRBoolean), sizeof(Boolean),
     OFFSET(fgrid.powers_of_two), STR(XtRImmediate), (XtPointer)False},
    {STR(XvorlNbitsPerPixel), STR(XvorlCBitsPerPixel), STR(XtRInt), sizeof(int), OFFSET(fgrid.bpp),
     STR(XtRImmediate), (XtPointer)1},
    {STR(XvorlNcolorList), STR(XvorlCColorList), STR(XtRPointer), sizeof(XtPointer),
     OFFSET(fgrid.color_list), STR(XtRImmediate), nullptr},
    {STR(XvorlNinitialGlyph), STR(XvorlCInitialGlyph), STR(XtRInt), sizeof(int),
     OFFSET(fgrid.initial_glyph), STR(XtRImmediate), (XtPointer)-1},
};

#undef OFFSET

// Action procedures live in FontGridSelect.cpp.
}  // namespace

// Declared outside the unnamed namespace because they are defined in another source file; inside
// it they would have internal linkage and not link.
void XvorlFontGridGainFocus(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridLoseFocus(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridTraverse(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridStartSelection(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridExtendSelection(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridEndSelection(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridAdjustSelection(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridHandleClipboard(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridPageAction(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridSetCount(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridMoveCursor(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridExtendCursor(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridActivateCursor(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridSendEndSelection(Widget, XEvent*, String*, Cardinal*);
void XvorlFontGridPageExtendCursor(Widget, XEvent*, String*, Cardinal*);

namespace {

// Xt binds these names to the ones in the translations at run time, so a name changed here must be
// changed in default_translations too; the compiler does not notice a mismatch.
XtActionsRec actions[] = {
    {STR("gain-focus"), XvorlFontGridGainFocus},
    {STR("lose-focus"), XvorlFontGridLoseFocus},
    {STR("traverse"), XvorlFontGridTraverse},
    {STR("start-selection"), XvorlFontGridStartSelection},
    {STR("extend-selection"), XvorlFontGridExtendSelection},
    {STR("end-selection"), XvorlFontGridEndSelection},
    {STR("adjust-selection"), XvorlFontGridAdjustSelection},
    {STR("handle-clipboard"), XvorlFontGridHandleClipboard},
    {STR("page"), XvorlFontGridPageAction},
    {STR("set-count"), XvorlFontGridSetCount},
    {STR("move-cursor"), XvorlFontGridMoveCursor},
    {STR("extend-cursor"), XvorlFontGridExtendCursor},
    {STR("activate-cursor"), XvorlFontGridActivateCursor},
    {STR("send-end-selection"), XvorlFontGridSendEndSelection},
    {STR("page-extend-cursor"), XvorlFontGridPageExtendCursor},
};

// A tilde demands that the modifier is up. Modifiers that are not mentioned do not matter to Xt,
// so Caps Lock does not block these bindings, while a binding with no modifiers at all also fires
// with Shift or Ctrl held.
#define PLAIN "~Shift ~Ctrl ~Meta ~Alt"
#define SHIFT "Shift ~Ctrl ~Meta ~Alt"
#define CTRL "~Shift Ctrl ~Meta ~Alt"
// Twelve bindings: four directions, each for the keypad, the plain and the osf keysym, since
// Motif's virtual bindings may turn an arrow key into its osf form. `mods` is repeated for each
// line because a modifier list holds for one binding.
#define ARROWS(mods, action)                                                               \
    mods "<Key>KP_Right: " action "(right)\n" mods "<Key>KP_Left: " action "(left)\n" mods \
         "<Key>KP_Up: " action "(up)\n" mods "<Key>KP_Down: " action "(down)\n" mods       \
         "<Key>Right: " action "(right)\n" mods "<Key>Left: " action "(left)\n" mods       \
         "<Key>Up: " action "(up)\n" mods "<Key>Down: " action "(down)\n" mods             \
         "<Key>osfRight: " action "(right)\n" mods "<Key>osfLeft: " action "(left)\n" mods \
         "<Key>osfUp: " action "(up)\n" mods "<Key>osfDown: " action "(down)\n"
// The same scheme for paging: the argument is first, last, previous or next, and `action` decides
// whether the page is just shown or the selection is extended with it.
#define PAGES(mods, action)                                                                        \
    mods "<Key>osfBeginLine: " action "(first)\n" mods "<Key>osfEndLine: " action "(last)\n" mods  \
         "<Key>osfPageUp: " action "(previous)\n" mods "<Key>osfPageDown: " action "(next)\n" mods \
         "<Key>KP_Home: " action "(first)\n" mods "<Key>KP_End: " action "(last)\n" mods           \
         "<Key>KP_Prior: " action "(previous)\n" mods "<Key>KP_Next: " action "(next)\n" mods      \
         "<Key>Home: " action "(first)\n" mods "<Key>End: " action "(last)\n" mods                 \
         "<Key>Prior: " action "(previous)\n" mods "<Key>Next: " action "(next)\n"

// One string with a binding per line. A modifier macro at the end of a source line belongs to the
// binding that follows the "\n" before it, so lines cannot be reordered without their macros. Xt
// runs the actions of a binding from left to right: the middle button starts a selection at the
// pointer before it pastes, with Shift adding the insert argument and Ctrl the merge argument. The
// digits and the cut, copy and paste keys carry no modifiers and so work with any held.
const char default_translations[] =
    "<SelClr>: handle-clipboard(lose)\n"
    "<FocusIn>: gain-focus()\n"
    "<FocusOut>: lose-focus()\n" PLAIN "<Key>Return: activate-cursor()\n" CTRL
    "<Key>Return: send-end-selection()\n" SHIFT "<Key>Tab: traverse(prev)\n" PLAIN
    "<Key>Tab: traverse(next)\n" ARROWS(PLAIN, "move-cursor") ARROWS(SHIFT, "extend-cursor")
        PLAIN "<Btn1Down>: start-selection()\n" PLAIN
    "<Btn1Motion>: extend-selection()\n" PLAIN "<Btn1Up>: end-selection()\n" PLAIN
    "<Btn2Down>: start-selection() handle-clipboard(paste)\n" SHIFT
    "<Btn2Down>: start-selection() handle-clipboard(paste,insert)\n" CTRL
    "<Btn2Down>: start-selection() handle-clipboard(paste,merge)\n" PLAIN
    "<Btn3Down>: handle-clipboard(copy)\n" SHIFT
    "<Btn1Down>: adjust-selection()\n" PAGES(PLAIN, "page") PAGES(SHIFT, "page-extend-cursor")
    "<Key>SunCopy: handle-clipboard(copy)\n"
    "<Key>SunCut: handle-clipboard(cut)\n"
    "<Key>SunPaste: handle-clipboard(paste)\n"
    "<Key>osfCopy: handle-clipboard(copy)\n"
    "<Key>osfCut: handle-clipboard(cut)\n"
    "<Key>osfPaste: handle-clipboard(paste)\n"
    "<Key>osfBackSpace: handle-clipboard(cut)\n"
    "<Key>osfDelete: handle-clipboard(cut)\n"
    "<Key>BackSpace: handle-clipboard(cut)\n"
    "<Key>Delete: handle-clipboard(cut)\n"
    "<Key>0: set-count(0)\n"
    "<Key>1: set-count(1)\n"
    "<Key>2: set-count(2)\n"
    "<Key>3: set-count(3)\n"
    "<Key>4: set-count(4)\n"
    "<Key>5: set-count(5)\n"
    "<Key>6: set-count(6)\n"
    "<Key>7: set-count(7)\n"
    "<Key>8: set-count(8)\n"
    "<Key>9: set-count(9)";

#undef PLAIN
#undef SHIFT
#undef CTRL
#undef ARROWS
#undef PAGES

// Declared ahead because the class record below names them, while their bodies need helpers that
// come later.
void ClassInitialize();
void Initialize(Widget request, Widget created, ArgList args, Cardinal* num_args);
void Realize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes);
void Destroy(Widget w);
void Resize(Widget w);
void ExposeMethod(Widget w, XEvent* event, Region region);
Boolean SetValues(Widget current, Widget request, Widget created, ArgList args, Cardinal* num_args);

}  // namespace

// Filled by position, so the order of the entries must follow the class structures of Xt and
// Motif. Xt chains initialize, destroy and set_values with those of the superclasses, so the
// grid's methods deal with its own fields; realize, resize and expose are not chained and must do
// the whole work. Exposures are compressed to the utmost, which suits ExposeMethod, as it redraws
// without looking at the region. `class_inited` must start as False, or Xt would skip setting up
// the class.
XvorlFontGridClassRec xvorlFontGridClassRec = {
    {
        /* superclass            */ reinterpret_cast<WidgetClass>(&xmPrimitiveClassRec),
        /* class_name            */ STR("XvorlFontGrid"),
        /* widget_size           */ sizeof(XvorlFontGridRec),
        /* class_initialize      */ ClassInitialize,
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
        /* query_geometry        */ XtInheritQueryGeometry,
        /* display_accelerator   */ XtInheritDisplayAccelerator,
        /* extension             */ nullptr,
    },
    {
        /* border_highlight      */ XmInheritBorderHighlight,
        /* border_unhighlight    */ XmInheritBorderUnhighlight,
        // No traversal translations of the primitive class: they would
        // override the grid's own bindings of the arrow, Home and Return keys.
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

// What a program passes to XtCreateWidget and its relatives to make a grid.
WidgetClass xvorlFontGridWidgetClass = reinterpret_cast<WidgetClass>(&xvorlFontGridClassRec);

// The public functions pass their widget through here, so the class is checked before the pointer
// is used as a grid.
XvorlFontGridWidget fgridCheck(Widget w) {
    return reinterpret_cast<XvorlFontGridWidget>(
        xvorlCheckClass(w, xvorlFontGridWidgetClass, "XvorlFontGrid"));
}

// ---------------------------------------------------------------------------
// Geometry

namespace {

// The space taken by shadows and highlight on both sides together: two shadows and one highlight
// on each side. With both 2 pixels thick that is 8 + 4 = 12.
int baseSpace(XvorlFontGridWidget fw) {
    return 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness;
}
// Two margins on each side are added as well: with the default margin of 2, a base of 12 becomes
// 20. The fitting functions and fgridPreferredSize must use the same sum, or a grid would not fit
// the size it asked for.
int horizontalExtra(XvorlFontGridWidget fw) { return baseSpace(fw) + 4 * fw->fgrid.margin_width; }
int verticalExtra(XvorlFontGridWidget fw) { return baseSpace(fw) + 4 * fw->fgrid.margin_height; }

// Rounds down: 13 gives 8, since 16 would be too large. Anything below 1 gives 1, so the result
// can serve as a count of columns or rows.
int largestPowerOfTwo(int n) {
    int p = 1;
    while (p * 2 <= n) p *= 2;
    return p;
}

// Cells are kept within a size whose products with 16 rows or columns stay
// inside X's 16-bit window dimensions.
constexpr int MAX_CELL_SIZE = 4000;

// Must follow any change of the rows or columns: page numbers and first codes are worked out from
// this product.
void setCellsPerPage(XvorlFontGridWidget fw) {
    fw->fgrid.cells_per_page = int32_t(fw->fgrid.cell_rows) * fw->fgrid.cell_cols;
}

}  // namespace

// Needs `label_font` and `font` in place, and must run before the fitting functions, which divide
// by the cell size. With a label font 6 wide and 8 in ascent, the label takes 6 * 6 + 6 = 42 by 14
// pixels. A font box of 8 by 16 then gives a cell of max(14, 42) = 42 by max(22, 14) + 14 - 1 =
// 35.
void fgridComputeCellSize(XvorlFontGridWidget fw) {
    XFontStruct* lf = fw->fgrid.label_font;
    // Room for six digits; 177777 is 65535 in octal, the base that needs the most digits of the
    // three.
    int label_width = XTextWidth(lf, "177777", 6) + 6;
    int label_height = lf->max_bounds.ascent + 6;
    // The label height is kept even: an ascent of 7 gives 13, which becomes 14.
    if (label_height & 1) ++label_height;
    const BdfBBX& bbx = fw->fgrid.font->bbx;
    int cw = std::max(int(bbx.width) + 6, label_width);
    int ch = std::max(int(bbx.height) + 6, label_height) + label_height - 1;
    fw->fgrid.label_height = uint16_t(label_height);
    // The cap also keeps the conversion to 16 bits from wrapping; a font box beyond it gets cells
    // smaller than the box.
    fw->fgrid.cell_width = uint16_t(std::min(cw, MAX_CELL_SIZE));
    fw->fgrid.cell_height = uint16_t(std::min(ch, MAX_CELL_SIZE));
}

namespace {

// The room the grid may take on the screen: 7/8 of the screen, and once the
// window is up no more than leaves its window on the screen with everything
// else the window holds beside the grid.
void screenRoom(XvorlFontGridWidget fw, int* width, int* height) {
    Widget w = reinterpret_cast<Widget>(fw);
    Screen* screen = XtScreen(w);
    *width = (WidthOfScreen(screen) * 7) / 8;
    *height = (HeightOfScreen(screen) * 7) / 8;
    // Finds the nearest shell above the grid, which need not be the main window of the program.
    Widget shell = w;
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    // Before both are realized their sizes say nothing about the layout on the screen, so the 7/8
    // limit stands alone.
    if (!shell || !XtIsRealized(w) || !XtIsRealized(shell)) return;
    int frame = 2 * int(shell->core.border_width);
    // What the window holds beside the grid. On a screen 1280 wide the first limit is 1120; with a
    // shell of 700 around a grid of 400, 300 pixels belong to others, and without a border the
    // limit drops to 980.
    int others_w = int(shell->core.width) - int(fw->core.width);
    int others_h = int(shell->core.height) - int(fw->core.height);
    // In a crowded window the limit can fall to zero or below; fgridFitPreferred still keeps one
    // column and one row.
    if (others_w > 0) *width = std::min(*width, WidthOfScreen(screen) - others_w - frame);
    if (others_h > 0) *height = std::min(*height, HeightOfScreen(screen) - others_h - frame);
}

}  // namespace

// Goes from wanted counts to counts that fit the screen. It reduces `cell_cols` and `cell_rows`
// and does not raise them, apart from a zero becoming 1, so a caller that wants the full grid back
// must first restore the requested counts. With cells 42 wide, 20 pixels extra and a limit of 560,
// 16 columns need 692 and become (560 - 20) / 42 = 12.
void fgridFitPreferred(XvorlFontGridWidget fw) {
    int limit_w, limit_h;
    screenRoom(fw, &limit_w, &limit_h);
    int cols = std::max<int>(fw->fgrid.cell_cols, 1);
    int rows = std::max<int>(fw->fgrid.cell_rows, 1);
    int hx = horizontalExtra(fw), vx = verticalExtra(fw);
    if (fw->fgrid.cell_width * cols + hx > limit_w)
        cols = std::max(1, (limit_w - hx) / fw->fgrid.cell_width);
    // Rounded down after the fitting, so the result still fits: 12 columns become 8.
    if (fw->fgrid.powers_of_two) cols = largestPowerOfTwo(cols);
    if (fw->fgrid.cell_height * rows + vx > limit_h)
        rows = std::max(1, (limit_h - vx) / fw->fgrid.cell_height);
    if (fw->fgrid.powers_of_two) rows = largestPowerOfTwo(rows);
    fw->fgrid.cell_cols = Dimension(cols);
    fw->fgrid.cell_rows = Dimension(rows);
    setCellsPerPage(fw);
}

// The other direction: the counts follow from the size the widget already has, and may grow as
// well as shrink. A width of 700 with cells 42 wide and 20 pixels extra gives 680 / 42 = 16
// columns. A widget too small for a single cell still gets one, since a page of no cells would
// make the page arithmetic divide by zero.
void fgridFitResize(XvorlFontGridWidget fw) {
    int cols = std::max(1, (int(fw->core.width) - horizontalExtra(fw)) / fw->fgrid.cell_width);
    int rows = std::max(1, (int(fw->core.height) - verticalExtra(fw)) / fw->fgrid.cell_height);
    if (fw->fgrid.powers_of_two) {
        cols = largestPowerOfTwo(cols);
        rows = largestPowerOfTwo(rows);
    }
    fw->fgrid.cell_cols = Dimension(std::min(cols, 65535 / int(fw->fgrid.cell_width)));
    fw->fgrid.cell_rows = Dimension(std::min(rows, 65535 / int(fw->fgrid.cell_height)));
    setCellsPerPage(fw);
}

// The inverse of the fitting: 16 columns of 42 pixels and 20 extra give 692. The sums are made in
// long and clamped, because a Dimension has 16 bits and X does not accept a window of size 0.
void fgridPreferredSize(XvorlFontGridWidget fw, Dimension* width, Dimension* height) {
    long w = long(fw->fgrid.cell_width) * fw->fgrid.cell_cols + horizontalExtra(fw);
    long h = long(fw->fgrid.cell_height) * fw->fgrid.cell_rows + verticalExtra(fw);
    *width = Dimension(std::clamp(w, 1L, 65535L));
    *height = Dimension(std::clamp(h, 1L, 65535L));
}

// ---------------------------------------------------------------------------
// Pages

namespace {

// The encoded and the unencoded glyphs have a page state each, so a view keeps its page while the
// other is shown.
XvorlFontGridPageState* viewState(XvorlFontGridWidget fw, bool unencoded) {
    return unencoded ? &fw->fgrid.upage : &fw->fgrid.npage;
}
std::vector<BdfGlyph>& viewGlyphs(XvorlFontGridWidget fw, bool unencoded) {
    return unencoded ? fw->fgrid.font->unencoded : fw->fgrid.font->glyphs;
}
// With 128 cells a page, code 300 is on page 2. Codes past the end are put on the last page. The
// cells per page must have been set before.
long pageOf(XvorlFontGridWidget fw, long code) {
    return std::min(code / fw->fgrid.cells_per_page, fgridMaxPage(fw));
}

}  // namespace

void fgridComputeBounds(XvorlFontGridWidget fw, bool unencoded) {
    XvorlFontGridPageState* ps = viewState(fw, unencoded);
    const std::vector<BdfGlyph>& glyphs = viewGlyphs(fw, unencoded);
    if (fw->fgrid.skip_blank_pages && !glyphs.empty()) {
        // The glyphs are sorted by encoding, so the first and the last one bound the pages in use:
        // glyphs from 160 to 255 with 64 cells a page give pages 2 to 3. A negative encoding
        // counts as 0.
        ps->first_page = int32_t(pageOf(fw, std::max(0, glyphs.front().encoding)));
        ps->last_page = int32_t(pageOf(fw, std::max(0, glyphs.back().encoding)));
    } else {
        // Without skipping, or with no glyphs to go by, the range runs over all pages.
        ps->first_page = 0;
        ps->last_page = int32_t(fgridMaxPage(fw));
    }
}

// Works out where the previous and next page commands lead from the current page; -1 means
// nowhere. It reads `current_page`, `last_page` and the cells per page, so it has to run after
// these change.
void fgridComputeNeighbours(XvorlFontGridWidget fw, bool unencoded) {
    XvorlFontGridPageState* ps = viewState(fw, unencoded);
    long p = ps->current_page;
    long n = fw->fgrid.cells_per_page;
    if (!fw->fgrid.skip_blank_pages || (!unencoded && fw->fgrid.font->glyphs.empty())) {
        // Plain counting: from page 0 the previous page comes out as -1, which is the mark for
        // none. An encoded view without glyphs is treated so even when blank pages are skipped, as
        // there would be no page to skip to.
        ps->previous_page = int32_t(p - 1);
        ps->next_page = p < ps->last_page ? int32_t(p + 1) : -1;
        return;
    }
    const std::vector<BdfGlyph>& glyphs = viewGlyphs(fw, unencoded);
    // The glyph just before the first code of this page decides the previous page. With 128 cells,
    // page 2 begins at 256; with glyphs at 65, 300 and 1000 the one before is 65, so the previous
    // page is 0.
    size_t below = bdfLowerBound(glyphs, p * n);
    ps->previous_page = below == 0 ? -1 : int32_t(pageOf(fw, glyphs[below - 1].encoding));
    // The first glyph after the page decides the next one: page 2 ends at 383, the next glyph is
    // 1000, and 1000 / 128 gives page 7.
    size_t beyond = bdfLowerBound(glyphs, p * n + n);
    ps->next_page = -1;
    if (beyond < glyphs.size()) {
        long next = pageOf(fw, glyphs[beyond].encoding);
        // pageOf limits its result to the last page, so a glyph beyond may map back to this page;
        // it must not be offered as its own successor.
        if (next > p) ps->next_page = int32_t(next);
    }
}

void fgridUpdateLastPage(XvorlFontGridWidget fw, bool unencoded) {
    XvorlFontGridPageState* ps = viewState(fw, unencoded);
    const std::vector<BdfGlyph>& glyphs = viewGlyphs(fw, unencoded);
    // For use after the glyphs of a view changed. The upper bound moves just when blank pages are
    // skipped, because otherwise it does not depend on the glyphs; `first_page` is lowered if it
    // would pass the new end.
    if (fw->fgrid.skip_blank_pages) {
        ps->last_page = glyphs.empty() ? 0
                                       : int32_t(pageOf(fw, std::max(0, glyphs.back().encoding)));
        if (ps->first_page > ps->last_page) ps->first_page = ps->last_page;
    }
    fgridComputeNeighbours(fw, unencoded);
}

void fgridCallPageCallback(XvorlFontGridWidget fw) {
    // The record is on the stack, so a callback must copy what it wants to keep.
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(reinterpret_cast<Widget>(fw), &info);
    XtCallCallbackList(reinterpret_cast<Widget>(fw), fw->fgrid.page_callback, &info);
}

// The common way to show another page of the current view: it sets the page, carries the cursor
// along if wanted, redraws and tells the callbacks. The page is clamped, so callers may pass one
// out of range.
void fgridMovePage(XvorlFontGridWidget fw, long page) {
    XvorlFontGridPageState* ps = fgridView(fw);
    page = std::clamp(page, 0L, fgridMaxPage(fw));
    // Taken before `first_code` changes: it is the place of the cursor on the old page. With 128
    // cells a page, a cursor at 133 on page 1 has offset 5, and on page 3 it lands on 384 + 5 =
    // 389.
    long offset = long(ps->sel_start) - ps->first_code;
    ps->current_page = int32_t(page);
    ps->first_code = int32_t(page * fw->fgrid.cells_per_page);
    // The cursor keeps its place on the page; a selection that starts on
    // another page than the one shown has no place to keep.
    bool carry = fw->fgrid.page_moves_cursor && offset >= 0 && offset < fw->fgrid.cells_per_page;
    // The last page can have cells past the highest code, so the cursor is held back to that code.
    long code = std::min<long>(ps->first_code + offset, BDF_MAX_CODE);
    if (carry) {
        // The page is redrawn below; the bits only need clearing.
        std::fill(std::begin(fw->fgrid.nsel.words), std::end(fw->fgrid.nsel.words), 0);
        // Both views are cleared, the hidden one too, so that the cursor set below is the one
        // selection left in the widget.
        std::fill(std::begin(fw->fgrid.usel.words), std::end(fw->fgrid.usel.words), 0);
        fw->fgrid.npage.sel_start = fw->fgrid.npage.sel_end = -1;
        fw->fgrid.upage.sel_start = fw->fgrid.upage.sel_end = -1;
        // The range and the bit are set together: the bits say which cells are selected, and the
        // range is what the next move takes its offset from.
        ps->sel_start = ps->sel_end = int32_t(code);
        fgridSetBit(fgridViewBits(fw), code, true);
    }
    // Before the page callback, which reports the previous and next page from this state.
    fgridComputeNeighbours(fw, fw->fgrid.unencoded);
    // While `resizing` is set the caller sees to the drawing, once the whole layout is settled.
    if (!fw->fgrid.resizing) fgridDrawPage(fw, true, true);
    fgridCallPageCallback(fw);
    // The selection is reported after the page, so a callback hears of the new page before the
    // cell on it.
    if (carry && !fw->fgrid.no_sel_report)
        fgridReportCell(fw, fw->fgrid.start_selection, XVORL_FG_START_SELECTION, code);
    // The flag suppresses the report of one move; it is cleared here even when there was nothing
    // to report.
    fw->fgrid.no_sel_report = False;
}

// ---------------------------------------------------------------------------
// Life cycle

namespace {

void ClassInitialize() {}

// Builds a font from the size, resolution and spacing resources. A depth other than 1, 2 or 4 bits
// becomes 1. The smart pointer gives up the font here, so the widget owns it and frees it with
// bdfFreeFont.
BdfFont* newEmptyFont(XvorlFontGridWidget fw) {
    int bpp = fw->fgrid.bpp;
    if (bpp != 1 && bpp != 2 && bpp != 4) bpp = 1;
    BdfFontPtr font = bdfNewFont(nullptr, fw->fgrid.point_size, fw->fgrid.hres, fw->fgrid.vres,
                                 fw->fgrid.font_spacing, bpp);
    return font.release();
}

const char* applicationName(Widget w) {
    String name = nullptr, class_name = nullptr;
    XtGetApplicationNameAndClass(XtDisplay(w), &name, &class_name);
    return name ? name : "quorvin";
}

// Caps the request at 16 by 16 and fills in zeros. The cap comes before the swap, so a vertical
// grid asked for as 20 by 8 also counts as the default 16 by 8 and turns into 8 by 16; other
// shapes, such as 12 by 8, are kept as asked.
void limitRequestedCells(XvorlFontGridWidget fw) {
    Dimension cols = std::min<Dimension>(fw->fgrid.cell_cols, 16);
    Dimension rows = std::min<Dimension>(fw->fgrid.cell_rows, 16);
    bool vertical = fw->fgrid.orientation == XmVERTICAL;
    if (vertical && cols == 16 && rows == 8) std::swap(cols, rows);
    if (cols == 0) cols = vertical ? 8 : 16;
    if (rows == 0) rows = vertical ? 16 : 8;
    fw->fgrid.cell_cols = cols;
    fw->fgrid.cell_rows = rows;
}

// A base that is not octal, decimal or hexadecimal becomes 16 without a warning.
void fixCodeBase(XvorlFontGridWidget fw) {
    int b = fw->fgrid.code_base;
    if (b != 8 && b != 10 && b != 16) fw->fgrid.code_base = 16;
}

// Both views as a new font shows them: pages, neighbours, and the initial
// glyph selected in the encoded view.
void resetViews(XvorlFontGridWidget fw) {
    // Needs the cells per page, so setPreferredSize must have run for this font.
    BdfFont* font = fw->fgrid.font;
    long n = fw->fgrid.cells_per_page;
    // Both views start on page 0 with the full range of pages; the bounds are narrowed below if a
    // view has glyphs.
    for (XvorlFontGridPageState* ps : {&fw->fgrid.npage, &fw->fgrid.upage}) {
        ps->first_page = 0;
        ps->last_page = int32_t(fgridMaxPage(fw));
        ps->current_page = 0;
        ps->first_code = 0;
        ps->previous_page = ps->next_page = -1;
        ps->sel_start = ps->sel_end = -1;
    }
    std::fill(std::begin(fw->fgrid.nsel.words), std::end(fw->fgrid.nsel.words), 0);
    std::fill(std::begin(fw->fgrid.usel.words), std::end(fw->fgrid.usel.words), 0);

    XvorlFontGridPageState* u = &fw->fgrid.upage;
    // The unencoded view opens on its first page in use, but with no cell selected.
    if (!font->unencoded.empty()) {
        fgridComputeBounds(fw, true);
        u->current_page = u->first_page;
        u->first_code = int32_t(u->current_page * n);
    }
    fgridComputeNeighbours(fw, true);

    // A negative value asks for the first glyph of the font, or code 0 if it has none. The choice
    // is stored back into the resource field.
    if (fw->fgrid.initial_glyph < 0)
        fw->fgrid.initial_glyph = font->glyphs.empty() ? 0 : font->glyphs.front().encoding;
    long initial = std::clamp<long>(fw->fgrid.initial_glyph, 0, BDF_MAX_CODE);
    XvorlFontGridPageState* e = &fw->fgrid.npage;
    if (!font->glyphs.empty()) fgridComputeBounds(fw, false);
    // With 32 cells a page, an initial glyph of 65 gives page 2 with first code 64, so the glyph
    // is on the page shown.
    e->current_page = int32_t(initial / n);
    e->first_code = int32_t(e->current_page * n);
    e->sel_start = e->sel_end = int32_t(initial);
    fgridSetBit(&fw->fgrid.nsel, initial, true);
    fgridComputeNeighbours(fw, false);
}

void setPreferredSize(XvorlFontGridWidget fw) {
    // The order matters: the size of a cell decides how many fit, and both decide the size of the
    // widget.
    fgridComputeCellSize(fw);
    fgridFitPreferred(fw);
    fgridPreferredSize(fw, &fw->core.width, &fw->core.height);
}

// By now Xt has filled the resource fields and the superclasses have done their part in `created`.
// The other fields of the grid are set here, each before something reads it.
void Initialize(Widget request, Widget created, ArgList, Cardinal*) {
    XvorlFontGridWidget fw = reinterpret_cast<XvorlFontGridWidget>(created);
    fw->fgrid.label_font = xvorlLoadFont(created, "6x10", "XvorlFontGrid",
                                         "XvorlFontGrid: can't load the \"6x10\" font.");
    // The graphics contexts are made in Realize, when there is a window; null marks them as not
    // made yet.
    fw->fgrid.gc = fw->fgrid.igc = nullptr;
    fw->fgrid.points = nullptr;
    fw->fgrid.points_size = fw->fgrid.points_used = 0;
    fw->fgrid.level_points = nullptr;
    fw->fgrid.level_points_size = 0;

    // A font passed in the resource is taken over: the widget frees it in SetValues or Destroy, so
    // the program must not free it. An empty font made here also gets a name.
    if (!fw->fgrid.font) {
        fw->fgrid.font = newEmptyFont(fw);
        fw->fgrid.font->name = bdfMakeXlfdName(fw->fgrid.font, applicationName(created), "Unknown");
    }
    // The depth of the font overrides the resource, so the two cannot disagree.
    fw->fgrid.bpp = fw->fgrid.font->bpp;

    limitRequestedCells(fw);
    // Kept after the cap but before the fitting to the screen, so that SetValues can turn the grid
    // from what was asked for and not from what happened to fit.
    fw->fgrid.requested_cols = fw->fgrid.cell_cols;
    fw->fgrid.requested_rows = fw->fgrid.cell_rows;
    setPreferredSize(fw);
    resetViews(fw);

    // The encoded view comes first, as resetViews has put the initial selection there.
    fw->fgrid.owner = False;
    fw->fgrid.unencoded = False;
    fw->fgrid.has_focus = False;
    fw->fgrid.resizing = False;
    fw->fgrid.clear_on_expose = False;
    fw->fgrid.no_sel_report = False;
    fw->fgrid.page_moves_cursor = False;
    fw->fgrid.last_click = 0;
    fw->fgrid.count = 0;
    // Held by pointer because Xt allocates the widget record as raw memory and runs no
    // constructors; Destroy deletes them.
    fw->fgrid.clipboard = new BdfGlyphList;
    fw->fgrid.placeholder = new BdfGlyph;
    fw->fgrid.history = nullptr;
    fgridResetHistory(fw);
    fixCodeBase(fw);

    Display* dpy = XtDisplay(created);
    // False makes the server create the atom if it does not exist yet.
    fw->fgrid.clipboard_atom = XInternAtom(dpy, XVORL_FONTGRID_CLIPBOARD, False);
    fw->fgrid.glyphlist_atom = XInternAtom(dpy, XVORL_FONTGRID_GLYPHLIST, False);
}

void Realize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes) {
    XvorlFontGridWidget fw = reinterpret_cast<XvorlFontGridWidget>(w);
    *mask |= CWBitGravity | CWSaveUnder;
    // When the window grows, the server keeps the old contents at the top left instead of
    // discarding them. Resize clears the window itself, so nothing stale is left.
    attributes->bit_gravity = NorthWestGravity;
    attributes->save_under = True;
    XtCreateWindow(w, InputOutput, CopyFromParent, *mask, attributes);
    // After XtCreateWindow, so that the window is there for the contexts.
    fgridCreateGCs(fw);
}

// Frees what the grid itself holds; Xt frees the record and runs the destroy methods of the
// superclasses afterwards. Each pointer is set to null once its object is gone.
void Destroy(Widget w) {
    XvorlFontGridWidget fw = reinterpret_cast<XvorlFontGridWidget>(w);
    Display* dpy = XtDisplay(w);
    delete fw->fgrid.clipboard;
    fw->fgrid.clipboard = nullptr;
    delete fw->fgrid.placeholder;
    fw->fgrid.placeholder = nullptr;
    delete fw->fgrid.history;
    fw->fgrid.history = nullptr;
    // XtFree accepts null, so a grid that was never drawn needs no test.
    XtFree(reinterpret_cast<char*>(fw->fgrid.points));
    XtFree(reinterpret_cast<char*>(fw->fgrid.level_points));
    fw->fgrid.points = fw->fgrid.level_points = nullptr;
    // The font dies with the widget; a program that wants to keep it must copy it first.
    bdfFreeFont(fw->fgrid.font);
    fw->fgrid.font = nullptr;
    if (fw->fgrid.label_font) XFreeFont(dpy, fw->fgrid.label_font);
    xvorlFreeGC(w, &fw->fgrid.gc);
    xvorlFreeGC(w, &fw->fgrid.igc);
    fgridFreeDrawing(fw);
}

// Moves each view to the page that holds its old first code under the
// current cells per page, and recomputes the bounds of both.
void relayoutPages(XvorlFontGridWidget fw) {
    // After the cells per page changed, page numbers mean something else but first codes do not. A
    // view that began at 128 and now has 96 cells a page goes to page 128 / 96 = 1, whose first
    // code is 96, so 128 is still shown.
    long n = fw->fgrid.cells_per_page;
    bool shown = fw->fgrid.unencoded;
    XvorlFontGridPageState* other = shown ? &fw->fgrid.npage : &fw->fgrid.upage;
    // The bounds come first, because the neighbours of both views are worked out from them.
    fgridComputeBounds(fw, false);
    fgridComputeBounds(fw, true);
    // The hidden view is moved by hand, without drawing or callbacks.
    other->current_page = int32_t(std::min(long(other->first_code) / n, fgridMaxPage(fw)));
    other->first_code = int32_t(other->current_page * n);
    fgridComputeNeighbours(fw, !shown);
    // The view shown goes through fgridMovePage, so the page callback runs even though `resizing`
    // holds back the drawing.
    fgridMovePage(fw, fgridView(fw)->first_code / n);
}

void Resize(Widget w) {
    XvorlFontGridWidget fw = reinterpret_cast<XvorlFontGridWidget>(w);
    // Holds back the drawing in fgridMovePage, which would otherwise paint the page once before
    // the window is cleared and again after.
    fw->fgrid.resizing = True;
    fgridFitResize(fw);
    relayoutPages(fw);
    // An unrealized widget has no window to clear; it gets its first drawing from an expose event.
    if (XtIsRealized(w)) {
        XClearWindow(XtDisplay(w), XtWindow(w));
        fgridRedisplay(fw);
    }
    fw->fgrid.resizing = False;
}

void ExposeMethod(Widget w, XEvent*, Region) {
    // Redraws without regard to the exposed region.
    fgridRedisplay(reinterpret_cast<XvorlFontGridWidget>(w));
}

// `current` holds the values before the change and `created` the new ones, which are the ones to
// correct. The result tells Xt whether to clear and redraw the window, so most changes are noted
// in `redisplay` and not drawn here.
Boolean SetValues(Widget current, Widget, Widget created, ArgList, Cardinal*) {
    XvorlFontGridWidget old = reinterpret_cast<XvorlFontGridWidget>(current);
    XvorlFontGridWidget fw = reinterpret_cast<XvorlFontGridWidget>(created);
    Boolean redisplay = False;

    bool new_font = fw->fgrid.font != old->fgrid.font;
    if (new_font) {
        // The widget owned the old font, so it goes as soon as another takes its place; pointers
        // that a program got from XvorlFontGridFont or XvorlFontGridFontName are dead from here
        // on.
        bdfFreeFont(old->fgrid.font);
        old->fgrid.font = nullptr;
        // Null asks for a fresh empty font. A font given without glyphs gets default metrics
        // instead, and a name that agrees with its properties.
        if (!fw->fgrid.font) {
            fw->fgrid.font = newEmptyFont(fw);
        } else if (fw->fgrid.font->glyphs.empty() && fw->fgrid.font->unencoded.empty()) {
            bdfSetDefaultMetrics(fw->fgrid.font);
            bdfUpdateNameFromProperties(fw->fgrid.font);
        }
        // The new font opens on its first glyph; resetViews below selects it.
        fw->fgrid.initial_glyph =
            fw->fgrid.font->glyphs.empty() ? 0 : fw->fgrid.font->glyphs.front().encoding;
        // The steps belong to the font that is gone.
        fgridResetHistory(fw);
    }
    // Read from the font again, so setting the depth resource alone has no effect.
    fw->fgrid.bpp = fw->fgrid.font->bpp;
    fixCodeBase(fw);

    bool new_orientation = fw->fgrid.orientation != old->fgrid.orientation;
    bool relayout = false;
    if (new_font || new_orientation) {
        if (new_orientation) {
            // Turned from the requested counts: a grid asked for as 16 by 8 but fitted to 12 by 8
            // becomes 8 by 16, not 8 by 12.
            std::swap(fw->fgrid.requested_cols, fw->fgrid.requested_rows);
            fw->fgrid.cell_cols = fw->fgrid.requested_cols;
            fw->fgrid.cell_rows = fw->fgrid.requested_rows;
        }
        // Changes the core width and height; Xt sees the difference when this method returns and
        // asks the parent for the new size.
        setPreferredSize(fw);
        // Old pages and selection mean nothing in a new font, so the views start afresh. A mere
        // turn keeps the font, so its pages are just laid out again.
        if (new_font) {
            fw->fgrid.unencoded = False;
            resetViews(fw);
        } else {
            relayout = true;
        }
        redisplay = True;
    } else if (fw->core.width != old->core.width || fw->core.height != old->core.height ||
               fw->fgrid.powers_of_two != old->fgrid.powers_of_two) {
        // Here the size was given and not chosen by the grid, so the cells are fitted to it.
        fgridFitResize(fw);
        relayout = true;
        redisplay = True;
    }
    if (relayout) {
        // The window is redrawn by the redisplay that follows.
        fw->fgrid.resizing = True;
        relayoutPages(fw);
        fw->fgrid.resizing = False;
    }
    if (fw->fgrid.skip_blank_pages != old->fgrid.skip_blank_pages)
        fgridComputeNeighbours(fw, fw->fgrid.unencoded);
    // A new font has already been put back to the encoded view, so a switch made in the same call
    // is left out.
    if (fw->fgrid.unencoded != old->fgrid.unencoded && !new_font) {
        fgridComputeNeighbours(fw, fw->fgrid.unencoded);
        redisplay = True;
        fgridCallPageCallback(fw);
    }
    if (fw->fgrid.code_base != old->fgrid.code_base ||
        fw->fgrid.color_list != old->fgrid.color_list)
        redisplay = True;
    if (fw->primitive.foreground != old->primitive.foreground ||
        fw->core.background_pixel != old->core.background_pixel) {
        // The contexts contain the colours and have to be made again. Before the widget is
        // realized they are just dropped, and Realize makes them with the new colours.
        xvorlFreeGC(created, &fw->fgrid.gc);
        xvorlFreeGC(created, &fw->fgrid.igc);
        fgridFreeDrawing(fw);
        if (XtIsRealized(created)) fgridCreateGCs(fw);
        redisplay = True;
    }
    if (redisplay) fw->fgrid.clear_on_expose = True;
    return redisplay;
}

}  // namespace

// ---------------------------------------------------------------------------
// Re-measuring after the font box changed

void fgridRemeasure(XvorlFontGridWidget fw, long a, long b) {
    // `a` and `b` are the codes of the cells that need redrawing if the layout turns out
    // unchanged. The old measures are saved first, since the next calls overwrite them.
    Widget w = reinterpret_cast<Widget>(fw);
    uint16_t old_cw = fw->fgrid.cell_width, old_ch = fw->fgrid.cell_height;
    int32_t old_cells = fw->fgrid.cells_per_page;
    Dimension old_cols = fw->fgrid.cell_cols, old_rows = fw->fgrid.cell_rows;
    fgridComputeCellSize(fw);
    fgridFitPreferred(fw);
    Dimension pw, ph;
    fgridPreferredSize(fw, &pw, &ph);
    // The preferred size can stay the same while the cells inside differ, so the cells are
    // compared too: if nothing moved, redrawing the range is enough, otherwise the pages are laid
    // out again.
    if (pw == fw->core.width && ph == fw->core.height) {
        bool same_cells = fw->fgrid.cell_width == old_cw && fw->fgrid.cell_height == old_ch &&
                          fw->fgrid.cells_per_page == old_cells &&
                          fw->fgrid.cell_cols == old_cols && fw->fgrid.cell_rows == old_rows;
        if (same_cells)
            fgridDrawCells(fw, a, b, true, true);
        else
            Resize(w);
        return;
    }
    fw->fgrid.clear_on_expose = True;
    Dimension rw = 0, rh = 0;
    // Xt does not call a widget's own resize method when it grants such a request, so Resize has
    // to be called by hand below.
    XtGeometryResult result = XtMakeResizeRequest(w, pw, ph, &rw, &rh);
    if (result == XtGeometryAlmost) {
        // The parent's compromise may be the size the widget already has, which is as good as a
        // refusal. Otherwise asking again for exactly the offered size lets the parent grant it.
        if (rw == fw->core.width && rh == fw->core.height)
            result = XtGeometryNo;
        else
            result = XtMakeResizeRequest(w, rw, rh, nullptr, nullptr);
    }
    // Granted or not, the cells are laid out again for the size the widget
    // now has: a refused request must not leave cells that overflow it.
    Resize(w);
}

// ---------------------------------------------------------------------------
// Public functions of the display

BdfFont* XvorlFontGridFont(Widget w) { return fgridCheck(w)->fgrid.font; }

// The text belongs to the font: it is valid until the name changes or the font is replaced.
const char* XvorlFontGridFontName(Widget w) { return fgridCheck(w)->fgrid.font->name.c_str(); }

// Null means that there are no messages; otherwise the text belongs to the font and must not be
// freed.
const char* XvorlFontGridFontMessages(Widget w) {
    BdfFont* font = fgridCheck(w)->fgrid.font;
    return font->messages.empty() ? nullptr : font->messages.c_str();
}

const char* XvorlFontGridFontComments(Widget w) {
    BdfFont* font = fgridCheck(w)->fgrid.font;
    return font->comments.empty() ? nullptr : font->comments.c_str();
}

int XvorlFontGridCodeBase(Widget w) { return fgridCheck(w)->fgrid.code_base; }

void XvorlFontGridSetCodeBase(Widget w, int base) {
    XvorlFontGridWidget fw = fgridCheck(w);
    // An unknown base is ignored, and setting the present one does not redraw.
    if ((base != 8 && base != 10 && base != 16) || base == fw->fgrid.code_base) return;
    fw->fgrid.code_base = base;
    // A redraw is enough, since the width of a cell allows for six digits in whatever base and
    // does not depend on the choice.
    fgridDrawPage(fw, true, false);
}

void XvorlFontGridGetPageInfo(Widget w, XvorlFontGridPageInfo* info) {
    XvorlFontGridWidget fw = fgridCheck(w);
    // The widget is checked even when there is no record to fill.
    if (!info) return;
    XvorlFontGridPageState* ps = fgridView(fw);
    // The pages are those of the view shown, with -1 for no neighbour, while the two counts cover
    // both views.
    info->previous_page = ps->previous_page;
    info->current_page = ps->current_page;
    info->next_page = ps->next_page;
    info->unencoded = fw->fgrid.unencoded;
    info->encoded_count = fw->fgrid.font ? int32_t(fw->fgrid.font->glyphs_used()) : 0;
    info->unencoded_count = fw->fgrid.font ? int32_t(fw->fgrid.font->unencoded_used()) : 0;
}

void XvorlFontGridGotoPage(Widget w, long page) {
    XvorlFontGridWidget fw = fgridCheck(w);
    if (!fw->fgrid.font) return;
    // The page is clamped to the valid range there. Blank pages can be reached this way, even when
    // the next and previous commands skip them.
    fgridMovePage(fw, page);
}

void XvorlFontGridFirstPage(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    XvorlFontGridPageState* ps = fgridView(fw);
    // Already there: no redraw and no page callback.
    if (ps->current_page == ps->first_page) return;
    fgridMovePage(fw, ps->first_page);
}

void XvorlFontGridLastPage(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    XvorlFontGridPageState* ps = fgridView(fw);
    if (ps->current_page == ps->last_page) return;
    fgridMovePage(fw, ps->last_page);
}

void XvorlFontGridNextPage(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    XvorlFontGridPageState* ps = fgridView(fw);
    // The test for a missing neighbour is needed: fgridMovePage would clamp -1 to 0 and jump to
    // the first page.
    if (ps->current_page == ps->last_page || ps->next_page < 0) return;
    fgridMovePage(fw, ps->next_page);
}

void XvorlFontGridPreviousPage(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    XvorlFontGridPageState* ps = fgridView(fw);
    // Without the test, a page that has no predecessor would be left for page 0, for the same
    // reason.
    if (ps->current_page == ps->first_page || ps->previous_page < 0) return;
    fgridMovePage(fw, ps->previous_page);
}

void XvorlFontGridViewUnencoded(Widget w, Boolean unencoded) {
    XvorlFontGridWidget fw = fgridCheck(w);
    // A Boolean may hold other values than 0 and 1, so both sides are reduced to a truth value
    // before they are compared.
    bool want = unencoded != False;
    if (want == (fw->fgrid.unencoded != False)) return;
    fw->fgrid.unencoded = want;
    // The view comes back with the page it last had; its neighbours are worked out anew before the
    // callback reports them.
    fgridComputeNeighbours(fw, want);
    fgridDrawPage(fw, true, true);
    fgridCallPageCallback(fw);
}
