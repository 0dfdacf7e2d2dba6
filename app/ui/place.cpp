// Placement of the shared dialogs: each is shown over the editor it
// concerns, centred on that editor's window and transient for its shell,
// not over the primary window that owns the dialogs.
#include <algorithm>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/BulletinB.h>
#include <Xm/Xm.h>

#include "core/settings.h"
#include "fonted/editor.h"
#include "ui/place.h"

namespace {

EditorId dialogEditor = 0;

}  // namespace

void SetDialogEditor(EditorId n) {
    if (EditorAt(n)) dialogEditor = n;
}

EditorId DialogEditor() { return dialogEditor; }

void PlaceOverEditor(Widget shell, EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed || !XtIsRealized(ed->shell)) ed = EditorAt(0);
    if (ed) PlaceOverWindow(shell, ed->shell);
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
