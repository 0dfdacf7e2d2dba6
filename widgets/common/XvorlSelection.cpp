/*
 * Takes over X selections and catches the X errors of requests that may fail. The handler keeps
 * the latest error code in one variable shared by all traps, so a nested trap would reset the
 * outer one's result.
 */
#include "common/XvorlSelection.h"

namespace {

int trapped_error = 0;

int trapHandler(Display*, XErrorEvent* event) {
    trapped_error = event->error_code;
    return 0;
}

}  // namespace

XvorlErrorTrap::XvorlErrorTrap(Display* dpy) : dpy_(dpy) {
    // Errors of earlier requests arrive here, under the old handler, and are not counted as the
    // trap's.
    XSync(dpy_, False);
    trapped_error = 0;
    previous_ = XSetErrorHandler(trapHandler);
}

XvorlErrorTrap::~XvorlErrorTrap() {
    // Late errors must arrive before the old handler is back.
    XSync(dpy_, False);
    XSetErrorHandler(previous_);
}

bool XvorlErrorTrap::failed() {
    XSync(dpy_, False);
    return trapped_error != 0;
}

bool xvorlClaimSelection(Widget w, Atom selection) {
    Display* dpy = XtDisplay(w);
    Window win = XtWindow(w);
    Window previous = XGetSelectionOwner(dpy, selection);
    Time time = XtLastTimestampProcessed(dpy);
    XSetSelectionOwner(dpy, selection, win, time);
    // XSetSelectionOwner returns no success, so the owner is read back.
    const bool owner = XGetSelectionOwner(dpy, selection) == win;
    if (previous != None && previous != win) {
        XEvent event = {};
        event.xselectionclear.type = SelectionClear;
        event.xselectionclear.display = dpy;
        event.xselectionclear.window = previous;
        event.xselectionclear.selection = selection;
        event.xselectionclear.time = time;
        XvorlErrorTrap trap(dpy);
        XSendEvent(dpy, previous, False, NoEventMask, &event);
    }
    return owner;
}
