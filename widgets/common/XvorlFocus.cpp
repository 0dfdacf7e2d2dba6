// Focus, traversal and the focus highlight the widget classes share.
#include "common/XvorlFocus.h"

#include <Xm/DrawP.h>
#include <Xm/PrimitiveP.h>

namespace {

// Draws the focus highlight and shadow frame straight onto a widget's window and moves focus on
// request. Both a focus change and a full frame redraw go through xvorlDrawHighlight, so the edge
// looks the same either way. The has-focus flag stays with the caller, which must pass a Motif
// primitive, as the cast here is unchecked.
XmPrimitiveWidget primitive(Widget w) { return reinterpret_cast<XmPrimitiveWidget>(w); }

// The direction a traverse argument names, by its first letter.
bool traversalDirection(const String* params, Cardinal num_params,
                        XmTraversalDirection* direction) {
    if (num_params == 0 || !params[0]) return false;
    switch (params[0][0]) {
        case 'n':
            *direction = XmTRAVERSE_NEXT_TAB_GROUP;
            return true;
        case 'p':
            *direction = XmTRAVERSE_PREV_TAB_GROUP;
            return true;
        case 'u':
            *direction = XmTRAVERSE_UP;
            return true;
        case 'd':
            *direction = XmTRAVERSE_DOWN;
            return true;
        case 'l':
            *direction = XmTRAVERSE_LEFT;
            return true;
        case 'r':
            *direction = XmTRAVERSE_RIGHT;
            return true;
        // An empty argument lands here too, its first character being the terminating NUL; so does
        // a capital, as in "Next".
        default:
            return false;
    }
}

}  // namespace

void xvorlFollowFocus(Widget w, XEvent* event, Boolean* has_focus, Boolean focused) {
    if (!event || !event->xany.send_event) return;
    *has_focus = focused;
    // The flag is stored first because this call may draw nothing, for an unrealized widget or
    // zero thickness.
    xvorlDrawHighlight(w, focused);
}

void xvorlTraverse(Widget w, const String* params, Cardinal num_params) {
    // Left unset until traversalDirection returns true, so it must not be read otherwise.
    XmTraversalDirection direction;
    if (traversalDirection(params, num_params, &direction)) XmProcessTraversal(w, direction);
}

void xvorlDrawHighlight(Widget w, bool focused) {
    // Before realization there is no window to draw on.
    if (!XtIsRealized(w)) return;
    XmPrimitiveWidget pw = primitive(w);
    Dimension ht = pw->primitive.highlight_thickness;
    if (ht == 0) return;
    Display* dpy = XtDisplay(w);
    Window win = XtWindow(w);
    if (focused)
        XmeDrawHighlight(dpy, win, pw->primitive.highlight_GC, 0, 0, pw->core.width,
                         pw->core.height, ht);
    else
        XmeClearBorder(dpy, win, 0, 0, pw->core.width, pw->core.height, ht);
}

void xvorlDrawFrame(Widget w, bool focused, GC top_shadow, GC bottom_shadow) {
    if (!XtIsRealized(w)) return;
    xvorlDrawHighlight(w, focused);
    XmPrimitiveWidget pw = primitive(w);
    Dimension ht = pw->primitive.highlight_thickness;
    // Dimension is unsigned: width 100 with highlight 2 gives a shadow 96 wide, but width 3 would
    // wrap from -1 to 65535 without the test below.
    Dimension width = pw->core.width, height = pw->core.height;
    // No shadow where the highlight leaves no room inside.
    if (pw->primitive.shadow_thickness > 0 && width > 2 * ht && height > 2 * ht)
        XmeDrawShadows(XtDisplay(w), XtWindow(w), top_shadow, bottom_shadow, ht, ht,
                       Dimension(width - 2 * ht), Dimension(height - 2 * ht),
                       pw->primitive.shadow_thickness, XmSHADOW_OUT);
}
