// Dialogs shared by all editors (open, save, errors, questions, messages,
// progress): one of each, made once, shown over the editor it serves at
// the time.  The record notes that editor when the dialog is shown and
// hands it to the dialog's callbacks, which get the record as client data:
// a dialog shown for one editor keeps serving it while other editors show
// other dialogs.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>

#include "ui/editor_windows.h"

struct SharedDialog {
    Widget shell = nullptr;  // the dialog's shell
    Widget child = nullptr;  // what is managed to show it: the dialog box or its form
    EditorId editor = 0;     // the editor it serves since it was last shown
    // The window that raised it (place.h: RaisingWindow), for the dialogs
    // shown over that window rather than over their editor; None: the editor.
    Window raising = None;

    // Notes `id` as the editor served and shows the dialog centred over its
    // window (or over `raising` when set), transient for it.  `fill` runs once the dialog is up,
    // before it is placed for its final size (a file dialog sized for what it lists, a proposed
    // name selected).
    void show(EditorId id, const std::function<void()>& fill = nullptr);
    // Places the dialog over its editor again.
    void place() const;

    // The record a callback was given as client data.
    static SharedDialog* of(XtPointer client_data) {
        return static_cast<SharedDialog*>(client_data);
    }
};
