// The other-options dialog, made on first use.  The name file fields are
// filled once, when the dialog is made: what the user typed there stays
// between openings until Update takes it.
#include "dialogs/other_options.h"

#include <Xm/DialogS.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cstdio>
#include <string>

#include "core/config.h"
#include "core/open_file.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/setup.h"
#include "dialogs/setup_widgets.h"
#include "fonted/open.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

namespace {

// The sizes the pixel-size menu offers; a configured size outside them
// gets an item of its own at the end, so that the menu shows what is set.
constexpr int kFirstMenuSize = 2;
// Both ends are included, so the menu offers 2x2 up to 10x10.
constexpr int kLastMenuSize = 10;
// 10 - 2 + 1 = 9 items, with indexes 0 to 8. Index 9 is therefore free to stand for the extra
// item.
constexpr long kMenuSizes = kLastMenuSize - kFirstMenuSize + 1;

// Holds the widgets of the one dialog. create() fills it in once and nothing here destroys it, so
// closing only hides the windows. Most controls merely mark the setup as edited and are read later
// by ApplyOtherOptions; the two progress toggles write to appSettings themselves, and the pixel
// size goes to the setup's pending value.
struct OtherOptionsDialog {
    Widget shell = nullptr, form = nullptr;
    Widget hint_glyphs = nullptr;
    Widget unicode_file = nullptr, adobe_file = nullptr;
    SettingsOptionMenu pixel_size;
    Widget other_size = nullptr;  // the item of a size outside the menu's
    // Written by ShowOtherOptionsPixelSize and read back by pixelSizeChosen when the extra item is
    // picked.
    int other_size_value = 0;
    Widget show_cap_height = nullptr, show_x_height = nullptr;
    Widget progress_bar = nullptr, percentage_only = nullptr;
    Widget sbit_metrics = nullptr;
    Widget file_box = nullptr;      // the name file selection, made once
    Widget browsing_for = nullptr;  // the field its OK fills
};

// Null until the first opening. The callbacks use it without a test because their widgets exist
// only once create() has set it.
OtherOptionsDialog* dialog = nullptr;

// Only notes that something changed; the value stays in its widget until ApplyOtherOptions reads
// it.
void editedCallback(Widget, XtPointer, XtPointer) { MarkSetupEdited(); }

// Stores the switch straight away, which is why ApplyOtherOptions does not read it.
void progressBarCallback(Widget, XtPointer, XtPointer) {
    appSettings.progress_bar = XmToggleButtonGetState(dialog->progress_bar) ? 1 : 0;
    // The percentage choice matters only with the bar in use, so it is greyed out otherwise but
    // keeps its state.
    XtSetSensitive(dialog->percentage_only, appSettings.progress_bar != 0);
    MarkSetupEdited();
}

void percentageOnlyCallback(Widget, XtPointer, XtPointer) {
    appSettings.percentage_only = XmToggleButtonGetState(dialog->percentage_only) ? 1 : 0;
    MarkSetupEdited();
}

// Turns the item's index into a size: index 3 gives 2 + 3 = 5, while index 9, the extra item,
// gives other_size_value. The size becomes the pending one and is not stored in appSettings here.
void pixelSizeChosen(Widget w, XtPointer, XtPointer) {
    long i = SettingsOptionIndex(w);
    int size = i < kMenuSizes ? kFirstMenuSize + int(i) : dialog->other_size_value;
    SetPendingPixelSize(size);
    MarkSetupEdited();
}

void fileOkCallback(Widget w, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::string path = DialogValueText(cb ? cb->value : nullptr);
    // Opened once as a test: a file the naming could not read is refused
    // here rather than when it is used.
    std::FILE* f = path.empty() ? nullptr : bdfOpenRegularFile(path);
    // Null stands for an empty path as well as a failed open. Returning here leaves the file box
    // up, so another file can be chosen.
    if (!f) {
        ShowErrorDialog(Format("Unable to open file\n%s", path.c_str()));
        return;
    }
    std::fclose(f);
    Widget field = dialog->browsing_for;
    // Setting the text runs the field's value-changed callback, so a browsed name marks the setup
    // as edited just as typing does.
    XmTextFieldSetString(field, STR(path.c_str()));
    // With the cursor at the end, a path too long for the field shows its last part, the file
    // name.
    XmTextFieldSetInsertionPosition(field, XmTextFieldGetLastPosition(field));
    XtUnmanageChild(w);
}

void fileCancelCallback(Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); }

// Both name fields share one file box. browsing_for must be set before the box comes up, since
// fileOkCallback has no other way to tell which field asked.
void browse(Widget field, const char* what) {
    OtherOptionsDialog& d = *dialog;
    if (!d.file_box) {
        // Motif returns the selection box itself; the dialog shell around it is its parent, which
        // is why the title below is set on XtParent.
        d.file_box = XmCreateFileSelectionDialog(d.shell, STR("quorvin_gname_file_sel_box"),
                                                 nullptr, 0);
        XtUnmanageChild(XmFileSelectionBoxGetChild(d.file_box, XmDIALOG_HELP_BUTTON));
        AddGuardedCallback(d.file_box, XmNokCallback, fileOkCallback, nullptr);
        XtAddCallback(d.file_box, XmNcancelCallback, fileCancelCallback, nullptr);
    }
    d.browsing_for = field;
    XtVaSetValues(XtParent(d.file_box), XmNtitle,
                  Format("%s: %s", appState.name.c_str(), what).c_str(), nullptr);
    SizeFileDialog(d.file_box);
    XtManageChild(d.file_box);
}

void browseUnicodeCallback(Widget, XtPointer, XtPointer) {
    browse(dialog->unicode_file, "Unicode Glyph Name File");
}

void browseAdobeCallback(Widget, XtPointer, XtPointer) {
    browse(dialog->adobe_file, "Adobe Glyph Name File");
}

void closeCallback(Widget, XtPointer, XtPointer) { CloseOtherOptionsDialog(); }

// Builds one framed row with a text field and its Browse button, and returns the field. The
// nesting is frame, row form, field; create() relies on it to get back from the field to the
// frame.
Widget fileRow(Widget form, const char* frame_name, const char* title, Widget above,
               const char* field_name, const std::string& value, XtCallbackProc browse_callback) {
    Widget frame = SettingsFrame(form, frame_name, title, above);
    Widget row = XtVaCreateManagedWidget((std::string(frame_name) + "_form").c_str(),
                                         xmFormWidgetClass, frame, nullptr);
    // Made before the field because the field's right edge attaches to it. The button keeps its
    // own width and the field takes the rest.
    Widget button = XtVaCreateManagedWidget(
        "Browse", xmPushButtonWidgetClass, row, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    AddGuardedCallback(button, XmNactivateCallback, browse_callback, nullptr);
    Widget field = XtVaCreateManagedWidget(
        field_name, xmTextFieldWidgetClass, row, XmNcolumns, 40, XmNvalue, value.c_str(),
        XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, button, nullptr);
    XmTextFieldSetInsertionPosition(field, XmTextFieldGetLastPosition(field));
    // Runs for typed text and for a path put in by fileOkCallback.
    XtAddCallback(field, XmNvalueChangedCallback, editedCallback, nullptr);
    return field;
}

// Builds the frames from top to bottom, each given the previous one to sit under, so their order
// here is their order on screen. Toggle states are left to OpenOtherOptionsDialog; only the name
// fields get their values here.
void create() {
    dialog = new OtherOptionsDialog;
    OtherOptionsDialog& d = *dialog;
    // XmDO_NOTHING keeps Motif from acting on the window manager's close by itself; closeCallback
    // handles it, so the widgets survive for the next opening.
    d.shell = XtVaCreatePopupShell(
        "quorvin_options_shell", xmDialogShellWidgetClass, appState.toplevel, XtNallowShellResize,
        True, XmNdeleteResponse, XmDO_NOTHING, XmNtitle,
        Format("%s - Other Options", appState.name.c_str()).c_str(), nullptr);
    OnWindowClose(d.shell, closeCallback, nullptr);
    // Without XmNautoUnmanage False, the form would take itself down whenever one of its buttons
    // is pressed.
    d.form = XtVaCreateWidget("quorvin_options_form", xmFormWidgetClass, d.shell,
                              XmNverticalSpacing, 5, XmNmarginWidth, 4, XmNmarginHeight, 4,
                              XmNautoUnmanage, False, nullptr);

    Widget frame = SettingsFrame(d.form, "quorvin_options_otf_frame", "True Type Options", nullptr);
    d.hint_glyphs = SettingsToggle(frame, "Hint Glyphs", editedCallback, nullptr);

    d.unicode_file = fileRow(d.form, "quorvin_options_unicode_frame", "Unicode Glyph Name File",
                             frame, "quorvin_gname_filename", appSettings.unicode_name_file,
                             browseUnicodeCallback);
    // Two parents up from the field is its frame, past the row form; the next frame needs it as
    // the one above.
    Widget unicode_frame = XtParent(XtParent(d.unicode_file));
    d.adobe_file = fileRow(d.form, "quorvin_options_adobe_frame", "Adobe Glyph Name File",
                           unicode_frame, "quorvin_gname_filename1", appSettings.adobe_name_file,
                           browseAdobeCallback);
    Widget adobe_frame = XtParent(XtParent(d.adobe_file));

    frame = SettingsFrame(d.form, "quorvin_options_gedit_frame", "Glyph Editor Options",
                          adobe_frame);
    Widget rc = XtVaCreateManagedWidget("quorvin_options_gedit_rowcol", xmRowColumnWidgetClass,
                                        frame, nullptr);
    std::vector<std::string> size_labels;
    for (int s = kFirstMenuSize; s <= kLastMenuSize; ++s)
        size_labels.push_back(Format("%dx%d", s, s));
    // The pointers are collected in a second pass, after size_labels has stopped growing. Taken
    // during the first loop they could dangle, because a growing vector moves its strings.
    // size_labels must also outlive the menu's creation.
    std::vector<const char*> labels;
    for (const std::string& l : size_labels) labels.push_back(l.c_str());
    d.pixel_size = CreateSettingsOptionMenu(rc, "quorvin_options_pixel_size_menu",
                                            "Pixel Size:", labels, pixelSizeChosen, nullptr);
    // Created unmanaged, so it stays out of the menu until a size outside 2 to 10 has to be shown.
    // Its user data is 9, one past the last regular index, which pixelSizeChosen takes to mean
    // other_size_value.
    d.other_size = XtVaCreateWidget("quorvin_options_other_pixel_size", xmPushButtonWidgetClass,
                                    XtParent(d.pixel_size.items[0]), XmNuserData,
                                    reinterpret_cast<XtPointer>(kMenuSizes), nullptr);
    AddGuardedCallback(d.other_size, XmNactivateCallback, pixelSizeChosen, nullptr);
    d.show_cap_height = SettingsToggle(rc, "Show Cap Height", editedCallback, nullptr);
    d.show_x_height = SettingsToggle(rc, "Show X Height", editedCallback, nullptr);

    frame = SettingsFrame(d.form, "quorvin_options_progress_frame", "Progress Bar Options", frame);
    rc = XtVaCreateManagedWidget("quorvin_options_progress_rowcol", xmRowColumnWidgetClass, frame,
                                 nullptr);
    d.progress_bar = SettingsToggle(rc, "Use Progress Bar", progressBarCallback, nullptr);
    d.percentage_only = SettingsToggle(rc, "Percentage Only", percentageOnlyCallback, nullptr);

    frame = SettingsFrame(d.form, "quorvin_options_sbit_frame", "SBIT Metrics Options", frame);
    d.sbit_metrics = SettingsToggle(frame, "Generate SBIT Metrics File", editedCallback, nullptr);

    Widget buttons_frame = SettingsFrame(d.form, "quorvin_options_button_frame", nullptr, frame);
    // Also tied to the form's bottom, which closes the stack of frames at the lower edge.
    XtVaSetValues(buttons_frame, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget buttons = XtVaCreateManagedWidget("quorvin_options_button_form", xmFormWidgetClass,
                                             buttons_frame, XmNfractionBase, 3, nullptr);
    Widget close = EditDialogButton(buttons, "Close", 1, closeCallback, nullptr);
    // Makes Escape work as Close.
    XtVaSetValues(d.form, XmNcancelButton, close, nullptr);
}

}  // namespace

// Every opening loads the toggles from the settings again, so a toggle changed but not yet taken
// by ApplyOtherOptions goes back to the stored state. The final False in each call keeps the
// callbacks from running, which would otherwise mark the setup as edited just by opening.
void OpenOtherOptionsDialog(EditorId id) {
    if (!dialog) create();
    OtherOptionsDialog& d = *dialog;
    const AppSettings& s = appSettings;
    // The bit with value 2 means no hinting, so the toggle shows its opposite: flags 3 show it
    // off, flags 1 show it on.
    XmToggleButtonSetState(d.hint_glyphs, (s.font_options.otf_flags & 2) == 0, False);
    XmToggleButtonSetState(d.show_cap_height, s.show_cap_height != 0, False);
    XmToggleButtonSetState(d.show_x_height, s.show_x_height != 0, False);
    XmToggleButtonSetState(d.progress_bar, s.progress_bar != 0, False);
    XmToggleButtonSetState(d.percentage_only, s.percentage_only != 0, False);
    XtSetSensitive(d.percentage_only, s.progress_bar != 0);
    XmToggleButtonSetState(d.sbit_metrics, s.generate_sbit_metrics != 0, False);
    // Shows the pending size rather than the stored one, so a choice not yet applied is still
    // seen.
    ShowOtherOptionsPixelSize(PendingPixelSize());
    PopUpEditDialog(d.shell, d.form, id);
}

bool OtherOptionsExist() { return dialog != nullptr; }

namespace {

// A name file field: a new, non-empty name replaces the setting; an empty
// field keeps it.
void takeFileName(Widget field, std::string* setting) {
    // Motif returns an allocated copy that the caller must free; it is copied into the string
    // first.
    char* raw = XmTextFieldGetString(field);
    std::string text = raw ? raw : "";
    XtFree(raw);
    if (!text.empty() && text != *setting) *setting = text;
}

}  // namespace

// Does nothing if the dialog was never made, which leaves the settings as they are. The progress
// switches are absent because their callbacks have already stored them.
void ApplyOtherOptions(AppSettings* s) {
    if (!dialog) return;
    OtherOptionsDialog& d = *dialog;
    s->show_cap_height = XmToggleButtonGetState(d.show_cap_height) ? 1 : 0;
    s->show_x_height = XmToggleButtonGetState(d.show_x_height) ? 1 : 0;
    takeFileName(d.unicode_file, &s->unicode_name_file);
    takeFileName(d.adobe_file, &s->adobe_name_file);
    s->generate_sbit_metrics = XmToggleButtonGetState(d.sbit_metrics) ? 1 : 0;
    // Only the bit with value 2 changes and the others are kept: flags 6 become 4 with hinting on,
    // and 4 becomes 6 with it off.
    if (XmToggleButtonGetState(d.hint_glyphs))
        s->font_options.otf_flags &= ~2;
    else
        s->font_options.otf_flags |= 2;
}

// Size 7 selects regular item 7 - 2 = 5 and hides the extra item; size 12 relabels the extra item
// "12x12" and shows that one.
void ShowOtherOptionsPixelSize(int size) {
    if (!dialog) return;
    OtherOptionsDialog& d = *dialog;
    if (size >= kFirstMenuSize && size <= kLastMenuSize) {
        XtUnmanageChild(d.other_size);
        ShowSettingsOption(d.pixel_size, size_t(size - kFirstMenuSize));
        return;
    }
    d.other_size_value = size;
    SetLabel(d.other_size, Format("%dx%d", size, size));
    XtManageChild(d.other_size);
    // Changes which item the menu displays without activating it, so pixelSizeChosen does not run
    // and the pending size is not set again.
    XtVaSetValues(d.pixel_size.menu, XmNmenuHistory, d.other_size, nullptr);
}

// The file box has a window of its own, so it is taken down separately. The widgets and any typed
// names remain for the next opening.
void CloseOtherOptionsDialog() {
    if (!dialog) return;
    if (dialog->file_box) XtUnmanageChild(dialog->file_box);
    PopDownEditDialog(dialog->shell, dialog->form);
}

Widget OtherOptionsShell() { return dialog ? dialog->shell : nullptr; }
