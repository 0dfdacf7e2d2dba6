// Pieces shared by the dialogs that edit a font editor's font in fields and
// apply the edits with an Update button: the title, checked number fields
// and the question of Done about edits not applied yet.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>
#include <functional>
#include <string>

#include "fonted/editor.h"

// "<application> - <what>: <file name>" or "... (unnamed<n>)".
std::string EditDialogTitle(const FontEditor* ed, const char* what);

// Reads a number field strictly (see ParseNumberText; with `hex_prefixes`
// "U+" stands for "0x").  An empty field reads as 0; text that is not a
// number, or a number outside [low, high], is reported with the field's
// label and gives false.
bool ReadNumberField(Widget field, const char* label, int64_t low, int64_t high, bool hex_prefixes,
                     int64_t* value);

// Done of such a dialog: with Update sensitive (edits pending) asks
// `question` with Update, Do Not Update and Cancel; Update runs `apply`.
// True when the dialog may close: no edits, Do Not Update, or an Update
// that applied (apply returned true).
bool FinishPendingEdits(Widget update_button, const char* question,
                        const std::function<bool()>& apply);

// A push button of a dialog's button form between the positions `left` and
// `left` + 1, its callback run through the out-of-memory guard.
Widget EditDialogButton(Widget form, const char* label, int left, XtCallbackProc callback,
                        XtPointer client_data);

// Pops a dialog shell up without a grab over editor `id`, or raises it.
void PopUpEditDialog(Widget shell, Widget form, EditorId id);
void PopDownEditDialog(Widget shell, Widget form);
bool IsEditDialogUp(Widget shell);

// Routes the window manager's close of `shell` to `callback` (the dialog's
// Done), with `client_data`.
void OnWindowClose(Widget shell, XtCallbackProc callback, XtPointer client_data);
