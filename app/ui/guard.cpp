// Operations of the editor that run out of memory.
//
// A font that asks for more memory than there is (a damaged file, a huge
// paste, another client's clipboard) must cost only the operation that
// asked: std::bad_alloc is caught where the toolkit hands an operation to
// the program (its callbacks and the event loop) and becomes an error
// dialog, so that the other windows and their unsaved work live on.
#include <new>

#include <Xm/Xm.h>

#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/progress.h"

namespace {

constexpr const char* kOutOfMemory =
    "Not enough memory to complete the operation.\nIt was stopped.";

struct GuardedCall {
    XtCallbackProc callback;
    XtPointer client_data;
};

void runGuardedCall(Widget w, XtPointer record, XtPointer call_data) {
    auto* call = static_cast<GuardedCall*>(record);
    RunGuarded([&] { call->callback(w, call->client_data, call_data); });
}

void freeGuardedCall(Widget, XtPointer record, XtPointer) {
    delete static_cast<GuardedCall*>(record);
}

}  // namespace

bool RunGuarded(const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const std::bad_alloc&) {
        HideProgressDialog();
        ShowErrorDialog(kOutOfMemory);
        return false;
    }
}

void AddGuardedCallback(Widget w, const char* callback_name, XtCallbackProc callback,
                        XtPointer client_data) {
    auto* call = new GuardedCall{callback, client_data};
    XtAddCallback(w, callback_name, runGuardedCall, call);
    XtAddCallback(w, XmNdestroyCallback, freeGuardedCall, call);
}

void RunGuardedMainLoop(XtAppContext app) {
    // The last net, for what runs outside the guarded callbacks (widget
    // actions): the event that ran out of memory is dropped, the loop goes on.
    for (;;) {
        XEvent event;
        XtAppNextEvent(app, &event);
        RunGuarded([&] { XtDispatchEvent(&event); });
        if (XtAppGetExitFlag(app)) return;
    }
}
