// Operations of the editor that run out of memory.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>

// `operation` runs, and a std::bad_alloc inside it becomes an error dialog;
// false then.
bool RunGuarded(const std::function<void()>& operation);
// XtAddCallback for an operation of the editor, run through RunGuarded.
void AddGuardedCallback(Widget w, const char* callback_name, XtCallbackProc callback,
                        XtPointer client_data);
// The toolkit's main loop with each event dispatched through RunGuarded.
void RunGuardedMainLoop(XtAppContext app);
