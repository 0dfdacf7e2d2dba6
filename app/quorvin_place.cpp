// Placement of the shared dialogs: each is shown over the editor it
// concerns, centred on that editor's window and transient for its shell,
// not over the primary window that owns the dialogs.
#include <algorithm>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <Xm/BulletinB.h>
#include <Xm/Xm.h>

#include "quorvin.h"

namespace {

// The size a dialog shell will have: its own once it has been up, else
// what its child asks for.
void dialogSize(Widget shell, int* width, int* height) {
    *width = shell->core.width;
    *height = shell->core.height;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (count == 0) return;
    Widget child = children[0];
    XtWidgetGeometry preferred = {};
    XtQueryGeometry(child, nullptr, &preferred);
    int border = 2 * int(child->core.border_width);
    int w = ((preferred.request_mode & CWWidth) ? preferred.width : child->core.width) + border;
    int h = ((preferred.request_mode & CWHeight) ? preferred.height : child->core.height) + border;
    *width = std::max(*width, w);
    *height = std::max(*height, h);
}

}  // namespace

void SetDialogEditor(long n) {
    if (EditorAt(n)) appState.dialog_editor = n;
}

void PlaceOverEditor(Widget shell, long n) {
    FontEditor* ed = EditorAt(n);
    if (!ed || !XtIsRealized(ed->shell)) ed = EditorAt(0);
    if (!shell || !ed || !XtIsRealized(ed->shell)) return;

    XtVaSetValues(shell, XmNtransientFor, ed->shell, nullptr);
    Display* dpy = XtDisplay(shell);
    if (XtIsRealized(shell)) XSetTransientForHint(dpy, XtWindow(shell), XtWindow(ed->shell));
    // The dialog is placed here, not centred over its parent by Motif.
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        if (XmIsBulletinBoard(children[i]))
            XtVaSetValues(children[i], XmNdefaultPosition, False, nullptr);

    Window root = RootWindowOfScreen(XtScreen(ed->shell)), child_window;
    int ex = 0, ey = 0;
    XTranslateCoordinates(dpy, XtWindow(ed->shell), root, 0, 0, &ex, &ey, &child_window);
    int ew = ed->shell->core.width, eh = ed->shell->core.height;
    int dw = 0, dh = 0;
    dialogSize(shell, &dw, &dh);
    int x = ex + (ew - dw) / 2, y = ey + (eh - dh) / 2;
    Screen* screen = XtScreen(shell);
    x = std::clamp(x, 0, std::max(0, WidthOfScreen(screen) - dw));
    y = std::clamp(y, 0, std::max(0, HeightOfScreen(screen) - dh));
    XtVaSetValues(shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
}
