#include "dialogs/edit_dialog.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "core/settings.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

std::string EditDialogTitle(const FontEditor* ed, const char* what) {
    return appState.name + " - " + what + ": " + EditorLabel(ed);
}

bool ReadNumberField(Widget field, const char* label, int64_t low, int64_t high, bool hex_prefixes,
                     int64_t* value) {
    char* raw = XmTextFieldGetString(field);
    std::string text = raw ? raw : "";
    XtFree(raw);
    const char* s = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*s))) ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    int base = 10;
    if (hex_prefixes && ((s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) ||
                         ((s[0] == 'U' || s[0] == 'u') && (s[1] == '+' || s[1] == '-')))) {
        base = 16;
        s += 2;
    }
    // Digits only: strtoll would take a sign or spaces after a prefix.
    long long v = 0;
    if (std::isxdigit(static_cast<unsigned char>(*s))) {
        errno = 0;
        char* end = nullptr;
        v = std::strtoll(s, &end, base);
        if (end == s) v = 0;
        if (errno == ERANGE)
            v = negative ? INT64_MIN : INT64_MAX;
        else if (negative)
            v = -v;
    }
    if (v < low || v > high) {
        ShowErrorDialog(Format("%s %s is out of range: it must be between %lld and %lld.", label,
                               text.c_str(), static_cast<long long>(low),
                               static_cast<long long>(high)));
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
    AddGuardedCallback(b, XmNactivateCallback, callback, client_data);
    return b;
}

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
    return shell && reinterpret_cast<ShellWidget>(shell)->shell.popped_up;
}

void OnWindowClose(Widget shell, XtCallbackProc callback, XtPointer client_data) {
    Atom delete_window = XmInternAtom(XtDisplay(shell), STR("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, delete_window, callback, client_data);
}
