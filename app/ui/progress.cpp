// The progress dialog: one application-wide dialog shell with one
// XvorlProgressBar, driven by the library's progress reports.  After each
// report it lets the toolkit run, so the interface stays live while a long
// operation works.
//
// A big font sends a report per glyph, and every round of drawing costs
// the display connection a round trip.  Between the start and the end of
// an operation the bar is therefore brought up to date (and the interface
// served) at most every few milliseconds; when such a step passes over a
// multiple of the bar's percentage step, the bar is first moved to that
// multiple, so that its percentage text is drawn as with every report.
// The dialog itself comes up at the first of these updates: an operation
// that is over sooner shows none.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include <Xm/DialogS.h>
#include <Xm/Form.h>

#include "ProgressBar/ProgressBar.h"
#include "core/settings.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"
#include "ui/shared_dialog.h"

namespace {

struct ProgressDialog {
    SharedDialog shared;  // its shell, and the form with the bar
    Widget bar = nullptr;
    int step = 10;            // the bar's reportEveryPercent
    long shown_percent = -1;  // of the value the bar shows
    bool pending = false;     // an operation started, its dialog not shown yet
    bool visible = false;
    std::string title, label;  // of the operation under way
    std::chrono::steady_clock::time_point last_update;
    unsigned unchecked = 0;  // reports since the clock was last read
} dialog;

// Between changes of the percentage the clock is read on every this many
// reports only.
constexpr unsigned kClockEvery = 16;

// A coarse clock (a few milliseconds' resolution) is enough for the update
// interval, and reading it costs far less than the precise one.
std::chrono::steady_clock::time_point coarseNow() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::chrono::steady_clock::time_point(std::chrono::seconds(ts.tv_sec) +
                                                 std::chrono::nanoseconds(ts.tv_nsec));
}

// Time between two updates of the bar during an operation.
constexpr std::chrono::milliseconds kUpdateInterval(20);

void create() {
    dialog.shared.shell = XtVaCreatePopupShell("quorvin_progress_shell", xmDialogShellWidgetClass,
                                               appState.toplevel, XtNallowShellResize, True,
                                               nullptr);
    // A little room around the bar, so that it does not touch the frame.
    dialog.shared.child = XtVaCreateWidget("quorvin_progress_form", xmFormWidgetClass,
                                           dialog.shared.shell, XmNmarginWidth, 6, XmNmarginHeight,
                                           6, nullptr);
    dialog.bar = XtVaCreateManagedWidget("quorvin_progress_bar", xvorlProgressBarWidgetClass,
                                         dialog.shared.child, XmNtopAttachment, XmATTACH_FORM,
                                         XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
                                         XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    XtVaGetValues(dialog.bar, XvorlNreportEveryPercent, &dialog.step, nullptr);
    if (dialog.step <= 0) dialog.step = 10;
}

bool isStart(int32_t reason) {
    return reason == BDF_LOAD_START || reason == BDF_SAVE_START || reason == BDF_TRANSLATE_START ||
           reason == BDF_ROTATE_START || reason == BDF_SHEAR_START ||
           reason == BDF_GLYPH_NAME_START || reason == BDF_EXPORT_START;
}

const char* titleWord(int32_t reason) {
    switch (reason) {
        case BDF_LOAD_START:
            return "Load";
        case BDF_SAVE_START:
            return "Save";
        case BDF_TRANSLATE_START:
            return "Translate";
        case BDF_ROTATE_START:
            return "Rotate";
        case BDF_SHEAR_START:
            return "Shear";
        case BDF_GLYPH_NAME_START:
            return "Rename";
        default:
            return "Export";
    }
}

const char* labelWord(int32_t reason) {
    switch (reason) {
        case BDF_LOAD_START:
            return "Loading";
        case BDF_SAVE_START:
            return "Saving";
        case BDF_TRANSLATE_START:
            return "Translating";
        case BDF_ROTATE_START:
            return "Rotating";
        case BDF_SHEAR_START:
            return "Shearing";
        case BDF_GLYPH_NAME_START:
            return "Renaming";
        default:
            return "Exporting";
    }
}

long percentOf(const BdfCallbackRecord* r) {
    uint32_t max = static_cast<uint32_t>(r->maximum);
    if (max == 0) return 0;
    return static_cast<long>(uint64_t(static_cast<uint32_t>(r->current)) * 100 / max);
}

void serve() {
    XtInputMask mask;
    while ((mask = XtAppPending(appState.app)) != 0) XtAppProcessEvent(appState.app, mask);
    dialog.last_update = coarseNow();
}

void hide() {
    if (dialog.visible) XtPopdown(dialog.shared.shell);
    dialog.visible = dialog.pending = false;
    dialog.shown_percent = -1;
}

void setBar(const BdfCallbackRecord* r, int32_t current, bool percent_only) {
    XtVaSetValues(dialog.bar, XvorlNminValue, 0, XvorlNmaxValue, r->maximum, XvorlNcurrentValue,
                  current, XvorlNpercentOnly, percent_only ? True : False, nullptr);
}

}  // namespace

void HideProgressDialog() {
    if (dialog.shared.shell) hide();
}

void UpdateProgressDialog(BdfCallbackRecord* record, void* client_data) {
    if (!record || !appState.toplevel) return;
    if (!dialog.shared.shell) create();
    const char* name = client_data ? static_cast<const char*>(client_data) : "";
    int32_t reason = record->reason;
    bool percent_only = appSettings.percentage_only != 0;
    bool last = record->current == record->maximum;

    if (isStart(reason)) {
        // Noted now, shown once the operation outlasts the first update
        // interval: a quick one is over before a dialog could be read.
        if (reason == BDF_LOAD_START || reason == BDF_SAVE_START)
            dialog.title = Format("%s - %s font %s", appState.name.c_str(), titleWord(reason),
                                  name);
        else
            dialog.title = Format("%s - %s Glyphs", appState.name.c_str(), titleWord(reason));
        if (reason == BDF_LOAD_START || reason == BDF_SAVE_START || reason == BDF_EXPORT_START)
            dialog.label = Format("%s %s ...", labelWord(reason), name);
        else
            dialog.label = Format("%s ...", labelWord(reason));
        dialog.pending = !last;
        if (dialog.visible && last) hide();
        dialog.shown_percent = percentOf(record);
        dialog.last_update = coarseNow();
        dialog.unchecked = 0;
        serve();
        return;
    }
    if (reason == BDF_ERROR) {
        hide();
        ShowErrorDialog("Font I/O Error.\nSee Messages.");
        return;
    }

    long percent = percentOf(record);
    if (!last) {
        if (percent == dialog.shown_percent && ++dialog.unchecked < kClockEvery) return;
        dialog.unchecked = 0;
        if (coarseNow() - dialog.last_update < kUpdateInterval) return;
    }
    if (dialog.pending && !last) {
        // The first update of a long operation: the whole dialog, with a
        // new label (so a full redraw), then up.
        XtVaSetValues(dialog.shared.shell, XmNtitle, dialog.title.c_str(), nullptr);
        XmString label = XmStringCreateLocalized(STR(dialog.label.c_str()));
        XtVaSetValues(dialog.bar, XvorlNminValue, 0, XvorlNmaxValue, record->maximum,
                      XvorlNcurrentValue, record->current, XmNlabelString, label, XvorlNpercentOnly,
                      percent_only ? True : False, nullptr);
        XmStringFree(label);
        dialog.shared.show(DialogEditor());
        dialog.pending = false;
        dialog.visible = true;
    } else {
        // Passing over a multiple of the step: show the multiple first.
        long multiple = percent / dialog.step * dialog.step;
        if (dialog.visible && !last && dialog.shown_percent >= 0 &&
            multiple > dialog.shown_percent && multiple < percent) {
            uint32_t max = static_cast<uint32_t>(record->maximum);
            int32_t at = static_cast<int32_t>((uint64_t(max) * uint64_t(multiple) + 99) / 100);
            setBar(record, at, percent_only);
        }
        setBar(record, record->current, percent_only);
    }
    dialog.shown_percent = percent;

    if (!last) {
        XFlush(XtDisplay(dialog.shared.shell));
        XmUpdateDisplay(dialog.shared.shell);
    } else {
        hide();
    }
    serve();
}
