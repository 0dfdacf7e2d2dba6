// What the widget classes' X selections share: a trap for the X errors of
// requests to windows of other clients, which may vanish at any time, and
// taking a selection over from its previous owner.
#pragma once

#include <X11/Intrinsic.h>

// While a trap lives, X errors are recorded instead of ending the program.
// Traps do not nest.
class XvorlErrorTrap {
public:
    explicit XvorlErrorTrap(Display* dpy);
    ~XvorlErrorTrap();
    XvorlErrorTrap(const XvorlErrorTrap&) = delete;
    XvorlErrorTrap& operator=(const XvorlErrorTrap&) = delete;
    // True when a request made since the trap was set failed.
    bool failed();

private:
    Display* dpy_;
    XErrorHandler previous_;
};

// Makes the widget's window the owner of `selection`, telling the previous
// owner (of this or another program) with a SelectionClear event, as the
// server does not when the owner changes between windows of one client.
// True when the window owns it now.
bool xvorlClaimSelection(Widget w, Atom selection);
