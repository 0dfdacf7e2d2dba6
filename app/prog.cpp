// The progress dialog: one application-wide dialog shell with one
// XvorlProgressBar, driven by the library's progress reports.  After each
// report it lets the toolkit run, so the interface stays live while a long
// operation works.
//
// A big font sends a report per glyph.  The bar's picture changes only
// with the whole percentage, so reports that change neither the percentage
// nor anything else are passed over unless the interface has not been
// served for a moment; that keeps the dialog's cost small next to the
// operation's.
#include <chrono>
#include <cstdio>

#include <Xm/DialogS.h>
#include <Xm/Form.h>

#include "ProgBar.h"
#include "quorvin.h"

#define STR(s) const_cast<char*>(s)

namespace {

struct ProgressDialog {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget bar = nullptr;
    long shown_percent = -1;
    std::chrono::steady_clock::time_point last_served;
} dialog;

// Longest time between two rounds of event dispatch during an operation.
constexpr std::chrono::milliseconds kServeInterval(20);

void create() {
    dialog.shell = XtVaCreatePopupShell("quorvin_progress_shell", xmDialogShellWidgetClass,
                                        appState.toplevel, XtNallowShellResize, True, nullptr);
    // A little room around the bar, so that it does not touch the frame.
    dialog.form = XtVaCreateWidget("quorvin_progress_form", xmFormWidgetClass, dialog.shell,
                                   XmNmarginWidth, 6, XmNmarginHeight, 6, nullptr);
    dialog.bar = XtVaCreateManagedWidget(
        "quorvin_progress_bar", xvorlProgressBarWidgetClass, dialog.form, XmNtopAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, nullptr);
}

bool isStart(int32_t reason) {
    return reason == BDF_LOAD_START || reason == BDF_SAVE_START || reason == BDF_TRANSLATE_START ||
           reason == BDF_ROTATE_START || reason == BDF_SHEAR_START ||
           reason == BDF_GLYPH_NAME_START || reason == BDF_EXPORT_START;
}

const char* titleWord(int32_t reason) {
    switch (reason) {
    case BDF_LOAD_START: return "Load";
    case BDF_SAVE_START: return "Save";
    case BDF_TRANSLATE_START: return "Translate";
    case BDF_ROTATE_START: return "Rotate";
    case BDF_SHEAR_START: return "Shear";
    case BDF_GLYPH_NAME_START: return "Rename";
    default: return "Export";
    }
}

const char* labelWord(int32_t reason) {
    switch (reason) {
    case BDF_LOAD_START: return "Loading";
    case BDF_SAVE_START: return "Saving";
    case BDF_TRANSLATE_START: return "Translating";
    case BDF_ROTATE_START: return "Rotating";
    case BDF_SHEAR_START: return "Shearing";
    case BDF_GLYPH_NAME_START: return "Renaming";
    default: return "Exporting";
    }
}

long percentOf(const BdfCallbackRecord* r) {
    uint32_t max = static_cast<uint32_t>(r->maximum);
    if (max == 0) return 0;
    return static_cast<long>(double(static_cast<uint32_t>(r->current)) / double(max) * 100.0);
}

void serve() {
    XtInputMask mask;
    while ((mask = XtAppPending(appState.app)) != 0) XtAppProcessEvent(appState.app, mask);
    dialog.last_served = std::chrono::steady_clock::now();
}

}  // namespace

void UpdateProgressDialog(BdfCallbackRecord* record, void* client_data) {
    if (!record || !appState.toplevel) return;
    if (!dialog.shell) create();
    const char* name = client_data ? static_cast<const char*>(client_data) : "";
    int32_t reason = record->reason;
    bool percent_only = appSettings.percentage_only != 0;

    if (isStart(reason)) {
        char text[1024];
        if (reason == BDF_LOAD_START || reason == BDF_SAVE_START)
            std::snprintf(text, sizeof text, "%s - %s font %s", appState.name.c_str(),
                          titleWord(reason), name);
        else
            std::snprintf(text, sizeof text, "%s - %s Glyphs", appState.name.c_str(),
                          titleWord(reason));
        XtVaSetValues(dialog.shell, XmNtitle, text, nullptr);
        if (reason == BDF_LOAD_START || reason == BDF_SAVE_START || reason == BDF_EXPORT_START)
            std::snprintf(text, sizeof text, "%s %s ...", labelWord(reason), name);
        else
            std::snprintf(text, sizeof text, "%s ...", labelWord(reason));
        XmString label = XmStringCreateLocalized(text);
        XtVaSetValues(dialog.bar, XvorlNminValue, 0, XvorlNmaxValue, record->maximum,
                      XvorlNcurrentValue, record->current, XmNlabelString, label,
                      XvorlNpercentOnly, percent_only ? True : False, nullptr);
        XmStringFree(label);
        dialog.shown_percent = percentOf(record);
        XtManageChild(dialog.form);
        XtPopup(dialog.shell, XtGrabNone);
    } else if (reason == BDF_ERROR) {
        XtPopdown(dialog.shell);
        dialog.shown_percent = -1;
        ShowErrorDialog("Font I/O Error.\nSee Messages.");
        return;
    } else {
        long percent = percentOf(record);
        bool last = record->current == record->maximum;
        // Same picture as the last report: nothing to draw, and the
        // interface was served a moment ago.
        if (!last && percent == dialog.shown_percent &&
            std::chrono::steady_clock::now() - dialog.last_served < kServeInterval)
            return;
        dialog.shown_percent = percent;
        XtVaSetValues(dialog.bar, XvorlNminValue, 0, XvorlNmaxValue, record->maximum,
                      XvorlNcurrentValue, record->current, XvorlNpercentOnly,
                      percent_only ? True : False, nullptr);
    }

    if (record->current != record->maximum) {
        XFlush(XtDisplay(dialog.shell));
        XmUpdateDisplay(dialog.shell);
    } else {
        XtPopdown(dialog.shell);
        dialog.shown_percent = -1;
    }
    serve();
}
