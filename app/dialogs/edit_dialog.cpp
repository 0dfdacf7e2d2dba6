/*
 * Gives the dialogs that edit a font their title, number input, buttons, popping up and down, and
 * the handling of edits not applied yet. Nothing is stored here: whether edits are pending is read
 * from the sensitivity of the dialog's Update button, so each dialog has to set that on an edit
 * and clear it after applying. A Done callback calls FinishPendingEdits first and pops the dialog
 * down only on true. OnWindowClose lets the window manager's close take that same path, provided
 * the shell was created with XmDO_NOTHING as its delete response.
 */
#include "dialogs/edit_dialog.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "core/settings.h"
#include "dialogs/number_text.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

std::string EditDialogTitle(const FontEditor* ed, const char* what) {
    return appState.name + " - " + what + ": " + EditorLabel(ed);
}

bool ReadNumberField(Widget field, const char* label, int64_t low, int64_t high, bool hex_prefixes,
                     int64_t* value) {
    // The field's text is an allocated copy, taken into a string and freed at once so that no
    // later return has to free it.
    char* raw = XmTextFieldGetString(field);
    const std::string text = raw ? raw : "";
    XtFree(raw);
    // "U+" (or "U-") stands for the hexadecimal prefix of Unicode codes.
    std::string number = text;
    // "U+0041" becomes "0x0041" and " u-41" becomes " 0x41". A lone "U" has no second character to
    // look at and goes to the parser unchanged.
    if (hex_prefixes) {
        size_t at = number.find_first_not_of(" \t");
        if (at != std::string::npos && at + 1 < number.size() &&
            (number[at] == 'U' || number[at] == 'u') &&
            (number[at + 1] == '+' || number[at + 1] == '-'))
            number.replace(at, 2, "0x");
    }
    int64_t v = 0;
    const NumberText result = ParseNumberText(number, low, high, &v);
    if (result != NumberText::Number) {
        // The message quotes the text as typed, not the form with "0x" put in. *value is left
        // untouched on failure.
        ShowErrorDialog(NumberTextMessage(result, label, text, low, high));
        return false;
    }
    *value = v;
    return true;
}

bool FinishPendingEdits(Widget update_button, const char* question,
                        const std::function<bool()>& apply) {
    if (!XtIsSensitive(update_button)) return true;
    switch (AskQuestionWithCancel(question, "Update", "Do Not Update")) {
        case QuestionAnswer::Yes:
            // A failed apply counts as not finished, so the dialog stays up and the edits are not
            // lost.
            return apply();
        case QuestionAnswer::No:
            return true;
        case QuestionAnswer::Cancel:
            break;
    }
    return false;
}

Widget EditDialogButton(Widget form, const char* label, int left, XtCallbackProc callback,
                        XtPointer client_data) {
    Widget b = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, form, XmNtopAttachment,
                                       XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                       XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, left,
                                       XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition,
                                       left + 1, XmNtopOffset, 4, XmNbottomOffset, 4, nullptr);
    // The callback is registered through the guard rather than with XtAddCallback, so buttons made
    // here need no handling of their own for running out of memory.
    AddGuardedCallback(b, XmNactivateCallback, callback, client_data);
    return b;
}

// The shell is placed before it appears and once more after XtPopup, by which time it is realized
// and its form has been laid out. Raising matters when the dialog was already up behind other
// windows.
void PopUpEditDialog(Widget shell, Widget form, EditorId id) {
    PlaceOverEditor(shell, id);
    XtManageChild(form);
    XtPopup(shell, XtGrabNone);
    if (XtIsRealized(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    PlaceOverEditor(shell, id);
}

void PopDownEditDialog(Widget shell, Widget form) {
    XtUnmanageChild(form);
    XtPopdown(shell);
}

bool IsEditDialogUp(Widget shell) {
    // The flag is read from the shell's private record, hence the ShellP.h include. A null shell,
    // a dialog not made yet, counts as not up.
    return shell && reinterpret_cast<ShellWidget>(shell)->shell.popped_up;
}

void OnWindowClose(Widget shell, XtCallbackProc callback, XtPointer client_data) {
    Atom delete_window = XmInternAtom(XtDisplay(shell), STR("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, delete_window, callback, client_data);
}
