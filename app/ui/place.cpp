// Placement of the shared dialogs: each is shown over the editor it
// concerns, centred on that editor's window and transient for its shell,
// not over the primary window that owns the dialogs.
#include <algorithm>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/BulletinB.h>
#include <Xm/Xm.h>

#include "ui/place.h"

namespace {

EditorId dialogEditor = 0;

}  // namespace

void SetDialogEditor(EditorId n) {
    if (EditorShell(n)) dialogEditor = n;
}

EditorId DialogEditor() { return dialogEditor; }

void PlaceOverEditor(Widget shell, EditorId n) {
    Widget owner = EditorShell(n);
    if (!owner || !XtIsRealized(owner)) owner = EditorShell(0);
    if (owner) PlaceOverWindow(shell, owner);
}

Window RaisingWindow(Display* dpy) {
    XEvent* event = dpy ? XtLastEventProcessed(dpy) : nullptr;
    if (!event || event->xany.window == None) return None;
    // Only what the user did raises a dialog; an exposure or a property
    // change of some window says nothing about where the user is.
    switch (event->type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case ClientMessage:  // the window manager's close
            break;
        default:
            return None;
    }
    Widget shell = RaisingShell(dpy, event->xany.window);
    return shell ? XtWindow(shell) : None;
}

Widget RaisingShell(Display* dpy, Window window) {
    if (!dpy || window == None) return nullptr;
    Widget w = XtWindowToWidget(dpy, window);
    while (w && !XtIsShell(w)) w = XtParent(w);
    if (!w || !XtIsRealized(w)) return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, XtWindow(w), &attributes) || attributes.map_state != IsViewable)
        return nullptr;
    return w;
}

void PlaceOverRaisingWindow(Widget shell, Window raising, EditorId n) {
    Widget owner = shell ? RaisingShell(XtDisplay(shell), raising) : nullptr;
    if (owner && owner != shell)
        PlaceOverWindow(shell, owner);
    else
        PlaceOverEditor(shell, n);
}

void PlaceOverWindow(Widget shell, Widget owner) {
    if (!shell || !owner || !XtIsRealized(owner)) return;

    XtVaSetValues(shell, XmNtransientFor, owner, nullptr);
    // Placed here, not centred over the primary window by Motif.
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        if (XmIsBulletinBoard(children[i]))
            XtVaSetValues(children[i], XmNdefaultPosition, False, nullptr);
    // Until the dialog has been up its size is not known (and asking an
    // unmanaged form for it would lay its children out at nothing): the
    // callers place it again once it is shown.
    if (!XtIsRealized(shell) || shell->core.width <= 1 || shell->core.height <= 1) return;
    Display* dpy = XtDisplay(shell);
    XSetTransientForHint(dpy, XtWindow(shell), XtWindow(owner));

    Window root = RootWindowOfScreen(XtScreen(owner)), child_window;
    int ex = 0, ey = 0;
    XTranslateCoordinates(dpy, XtWindow(owner), root, 0, 0, &ex, &ey, &child_window);
    int ew = owner->core.width, eh = owner->core.height;
    int frame = 2 * int(shell->core.border_width);
    int dw = int(shell->core.width) + frame, dh = int(shell->core.height) + frame;
    int x = ex + (ew - dw) / 2, y = ey + (eh - dh) / 2;
    Screen* screen = XtScreen(shell);
    x = std::clamp(x, 0, std::max(0, WidthOfScreen(screen) - dw));
    y = std::clamp(y, 0, std::max(0, HeightOfScreen(screen) - dh));
    XtVaSetValues(shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
}

void PlaceBesideWindow(Widget shell, Widget owner, int cascade) {
    if (!shell || !owner || !XtIsRealized(owner) || !XtIsRealized(shell)) return;
    Display* dpy = XtDisplay(shell);
    Screen* screen = XtScreen(shell);
    Window root = RootWindowOfScreen(screen), child_window;
    int ox = 0, oy = 0;
    XTranslateCoordinates(dpy, XtWindow(owner), root, 0, 0, &ox, &oy, &child_window);
    const int ow = owner->core.width, oh = owner->core.height;
    const int frame = 2 * int(shell->core.border_width);
    const int w = int(shell->core.width) + frame, h = int(shell->core.height) + frame;
    const int sw = WidthOfScreen(screen), sh = HeightOfScreen(screen);
    // Room for the window managers' frames between the two windows.
    constexpr int kGap = 8;
    constexpr int kCascadeStep = 24;
    const int offset = kCascadeStep * std::max(0, cascade);
    int x = 0, y = 0;
    if (ox + ow + kGap + w <= sw) {
        x = ox + ow + kGap;
        y = oy + offset;
    } else if (ox - kGap - w >= 0) {
        x = ox - kGap - w;
        y = oy + offset;
    } else if (oy + oh + kGap + h <= sh) {
        x = ox + offset;
        y = oy + oh + kGap;
    } else {
        x = ox + offset;
        y = oy + offset;
    }
    x = std::clamp(x, 0, std::max(0, sw - w));
    y = std::clamp(y, 0, std::max(0, sh - h));
    XtVaSetValues(shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
}
