// The three glyph operation dialogs.  Each is a top-level shell of the
// application made on its first opening and kept; its fields keep what was
// typed between openings.  The action button reads the fields, refusing
// values that are not numbers, lie outside 16 bits or would leave every
// glyph as it is (with a message, the dialog staying up to correct them),
// and then calls the apply function of the last opening.
#include "dialogs/operations.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <string>

#include "core/settings.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/number_text.h"
#include "ui/messages.h"
#include "ui/motif.h"

namespace {

// The widgets of one dialog and the opening it currently serves. A null shell means the dialog has
// not been built yet. Widgets a dialog has no use for stay null: the angle dialog has no
// second_field, the embolden dialog neither field.
struct OperationDialog {
    Widget shell = nullptr, form = nullptr;
    Widget title = nullptr;   // the frame's title label
    Widget action = nullptr;  // Translate, Rotate or Shear, Embolden
    Widget selected = nullptr, all = nullptr;
    Widget first_field = nullptr, second_field = nullptr;  // DX and DY, or the angle
    // Selects the checks in readValues. Fixed for two of the dialogs, but set again at each
    // opening of the angle dialog.
    int op = 0;
    OperationApply apply = nullptr;
    XtPointer client_data = nullptr;
};

// Static storage matters: the button callbacks hold the addresses of these records for as long as
// the widgets exist.
OperationDialog translateDialog, angleDialog, emboldenDialog;

// XmUNMAP makes a close from the window manager hide the window instead of destroying it, so the
// widgets kept in the OperationDialog stay valid for the next opening.
Widget makeShell(const char* name, const char* what) {
    std::string title = appState.name + " - " + what;
    return XtVaCreatePopupShell(name, topLevelShellWidgetClass, appState.toplevel,
                                XtNallowShellResize, True, XmNdeleteResponse, XmUNMAP, XmNtitle,
                                title.c_str(), XmNiconName, title.c_str(), nullptr);
}

// Left unmanaged here; show() manages it once its children are in place, so the layout is worked
// out for the complete form.
Widget makeForm(Widget shell, const char* name) {
    return XtVaCreateWidget(name, xmFormWidgetClass, shell, XmNverticalSpacing, 5, XmNmarginWidth,
                            2, XmNmarginHeight, 2, nullptr);
}

// The frame at the top of the form, with its title label.
Widget makeFrame(OperationDialog& d, const char* name, const char* title) {
    Widget frame = XtVaCreateManagedWidget(name, xmFrameWidgetClass, d.form, XmNtopAttachment,
                                           XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                           XmNrightAttachment, XmATTACH_FORM, nullptr);
    // No label string is given, so the label shows its widget name. The angle dialog replaces that
    // text later through d.title.
    d.title = XtVaCreateManagedWidget(title, xmLabelWidgetClass, frame, XmNchildType,
                                      XmFRAME_TITLE_CHILD, nullptr);
    return frame;
}

// The radio pair "Selected Glyphs" / "All Glyphs", the first one set.
Widget makeRangeChoice(OperationDialog& d, Widget parent, const char* name, Arg* args,
                       Cardinal count) {
    // The caller supplies the placement in `args` because the parent differs: a form needs
    // attachments, a frame needs a child type.
    Widget rowcol = XtCreateWidget(name, xmRowColumnWidgetClass, parent, args, count);
    // XmNradioAlwaysOne keeps one toggle set at all times, which lets actionCallback read d.all
    // alone to know the choice.
    XtVaSetValues(rowcol, XmNorientation, XmHORIZONTAL, XmNradioBehavior, True, XmNradioAlwaysOne,
                  True, nullptr);
    d.selected = XtVaCreateManagedWidget("Selected Glyphs", xmToggleButtonWidgetClass, rowcol,
                                         XmNindicatorType, XmONE_OF_MANY, XmNset, True, nullptr);
    d.all = XtVaCreateManagedWidget("All Glyphs", xmToggleButtonWidgetClass, rowcol,
                                    XmNindicatorType, XmONE_OF_MANY, XmNset, False, nullptr);
    XtManageChild(rowcol);
    return rowcol;
}

// Places the range pair as a row of its own in the dialog's form, below `above` and across the
// full width.
Widget makeRangeRow(OperationDialog& d, const char* name, Widget above) {
    Arg args[5];
    Cardinal n = 0;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_WIDGET), ++n;
    XtSetArg(args[n], XmNtopWidget, above), ++n;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM), ++n;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM), ++n;
    return makeRangeChoice(d, d.form, name, args, n);
}

// Declared ahead because makeButtons registers them, while their bodies need readValues, which
// comes later.
void actionCallback(Widget, XtPointer, XtPointer);
void cancelCallback(Widget, XtPointer, XtPointer);

// The frame with the action button and Cancel, below `above`, to the
// bottom of the form.
void makeButtons(OperationDialog& d, const char* frame_name, const char* form_name,
                 const char* action, Widget above) {
    Widget frame = XtVaCreateManagedWidget(frame_name, xmFrameWidgetClass, d.form, XmNtopAttachment,
                                           XmATTACH_WIDGET, XmNtopWidget, above, XmNleftAttachment,
                                           XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                           XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget form = XtVaCreateWidget(form_name, xmFormWidgetClass, frame, XmNfractionBase, 2,
                                   nullptr);
    // Both buttons get the record itself, not the apply function. The callback looks up d.apply
    // when pressed, so show() can change the opener without registering callbacks again; `d` must
    // therefore outlive the buttons.
    d.action = EditDialogButton(form, action, 0, actionCallback, &d);
    EditDialogButton(form, "Cancel", 1, cancelCallback, &d);
    XtManageChild(form);
}

// The form in a frame's work area that holds the labelled fields.
Widget makeFieldForm(Widget frame, const char* name) {
    // Returned unmanaged: the caller attaches the labels and fields first and then manages the
    // form.
    return XtVaCreateWidget(name, xmFormWidgetClass, frame, XmNchildType, XmFRAME_WORKAREA_CHILD,
                            XmNmarginWidth, 2, XmNmarginHeight, 2, XmNhorizontalSpacing, 4,
                            XmNverticalSpacing, 2, nullptr);
}

// The 12 columns set the visible width, not a limit on the length; what is typed is checked only
// in readField.
Widget makeField(Widget form, const char* name) {
    return XtVaCreateManagedWidget(name, xmTextFieldWidgetClass, form, XmNcolumns, 12, nullptr);
}

// Aligned to the end so that the text stays next to its field when the label is made wider than it
// needs.
Widget makeLabel(Widget form, const char* text) {
    return XtVaCreateManagedWidget(text, xmLabelWidgetClass, form, XmNalignment, XmALIGNMENT_END,
                                   nullptr);
}

// Builds from top to bottom, since each part is attached to the one before it: the frame with the
// fields, the range row under the frame, the buttons under the range row.
void createTranslateDialog() {
    OperationDialog& d = translateDialog;
    d.op = OP_TRANSLATE;
    d.shell = makeShell("quorvin_translate_shell", "Translate Glyphs");
    d.form = makeForm(d.shell, "quorvin_translate_form");
    Widget frame = makeFrame(d, "quorvin_translate_frame", "Translate Glyphs");
    Widget fields = makeFieldForm(frame, "quorvin_trans_field_form");
    Widget dx = makeLabel(fields, "DX:");
    d.first_field = makeField(fields, "quorvin_trans_horiz");
    Widget dy = makeLabel(fields, "DY:");
    d.second_field = makeField(fields, "quorvin_trans_vert");
    // Attachments are set only now because they name sibling widgets, which must exist first. The
    // second row hangs from the first field, not from its label.
    XtVaSetValues(dx, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, nullptr);
    XtVaSetValues(d.first_field, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment,
                  XmATTACH_WIDGET, XmNleftWidget, dx, XmNrightAttachment, XmATTACH_FORM, nullptr);
    XtVaSetValues(dy, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, d.first_field,
                  XmNleftAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    XtVaSetValues(d.second_field, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, d.first_field,
                  XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, dy, XmNrightAttachment,
                  XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    // Both rows line up: each label as high as its field, "DY:" as wide
    // as "DX:".
    Dimension field_height = 0, label_width = 0;
    // The sizes are read before the form is managed, while the widgets still have their own
    // natural sizes. Xt writes through these pointers in the size of the resource, so the
    // variables must be of type Dimension.
    XtVaGetValues(d.first_field, XmNheight, &field_height, nullptr);
    XtVaGetValues(dx, XmNwidth, &label_width, nullptr);
    XtVaSetValues(dx, XmNheight, field_height, nullptr);
    XtVaSetValues(dy, XmNheight, field_height, XmNwidth, label_width, nullptr);
    XtManageChild(fields);
    Widget range = makeRangeRow(d, "quorvin_trans_rowcol", frame);
    makeButtons(d, "quorvin_trans_button_frame", "quorvin_trans_button_form", "Translate", range);
}

// Builds the dialog with the texts and operation of a rotation. These are starting values only:
// showAngleDialog sets them again at each opening.
void createAngleDialog() {
    OperationDialog& d = angleDialog;
    d.op = OP_ROTATE;
    d.shell = makeShell("quorvin_otherops_shell", "Rotate Glyphs");
    d.form = makeForm(d.shell, "quorvin_otherops_form");
    Widget frame = makeFrame(d, "quorvin_otherops_frame", "Rotate Glyphs");
    Widget fields = makeFieldForm(frame, "quorvin_otherops_field_form");
    Widget degrees = makeLabel(fields, "Degrees:");
    d.first_field = makeField(fields, "quorvin_otherops_angle");
    // With a single row, attaching the label to top and bottom is enough to center it on the
    // field; no sizes need copying as in the translate dialog.
    XtVaSetValues(degrees, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                  XmNleftAttachment, XmATTACH_FORM, nullptr);
    XtVaSetValues(d.first_field, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment,
                  XmATTACH_WIDGET, XmNleftWidget, degrees, XmNrightAttachment, XmATTACH_FORM,
                  nullptr);
    XtManageChild(fields);
    Widget range = makeRangeRow(d, "quorvin_otherops_rowcol", frame);
    makeButtons(d, "quorvin_otherops_button_frame", "quorvin_otherops_button_form", "Rotate",
                range);
}

// This operation takes no values, so the range choice itself fills the frame's work area and the
// buttons follow directly below the frame.
void createEmboldenDialog() {
    OperationDialog& d = emboldenDialog;
    d.op = OP_EMBOLDEN;
    d.shell = makeShell("quorvin_emboldops_shell", "Embolden Glyphs");
    d.form = makeForm(d.shell, "quorvin_emboldops_form");
    Widget frame = makeFrame(d, "quorvin_emboldops_frame", "Embolden Glyphs");
    Arg args[1];
    XtSetArg(args[0], XmNchildType, XmFRAME_WORKAREA_CHILD);
    makeRangeChoice(d, frame, "quorvin_emboldops_rowcol", args, 1);
    makeButtons(d, "quorvin_emboldops_button_frame", "quorvin_emboldops_button_form", "Embolden",
                frame);
}

// Makes `apply` and `client_data` the current opener and brings the dialog up. The fields and
// toggles are not reset. The widgets must already exist, so callers create the dialog first.
void show(OperationDialog& d, OperationApply apply, XtPointer client_data, Boolean range_choice) {
    XtSetSensitive(d.selected, range_choice);
    XtSetSensitive(d.all, range_choice);
    d.apply = apply;
    d.client_data = client_data;
    XtManageChild(d.form);
    // Without a grab the dialog is modeless: the other windows stay usable, and one of them may
    // open this dialog again and replace the opener.
    XtPopup(d.shell, XtGrabNone);
    // Also brings back a dialog that the window manager's close unmapped.
    if (XtIsRealized(d.shell)) XMapRaised(XtDisplay(d.shell), XtWindow(d.shell));
}

// Copies the text out of the buffer that Motif allocated, which the caller has to release with
// XtFree; XtFree accepts null.
std::string fieldText(Widget field) {
    char* raw = XmTextFieldGetString(field);
    std::string text = raw ? raw : "";
    XtFree(raw);
    return text;
}

// Refuses a field with `message`; the field gets the focus for the fix.
bool refuse(Widget field, const std::string& message) {
    ShowErrorDialog(message);
    XmProcessTraversal(field, XmTRAVERSE_CURRENT);
    // The constant result lets a caller refuse and report failure in one return statement.
    return false;
}

// Limits the number to 16 bits before the cast, so the cast cannot change it: "0x10" gives 16,
// "40000" is refused as above 32767. An empty field gives 0. On a refusal `value` is left
// untouched.
bool readField(Widget field, const char* label, int16_t* value) {
    std::string text = fieldText(field);
    int64_t v = 0;
    NumberText result = ParseNumberText(text, INT16_MIN, INT16_MAX, &v);
    if (result != NumberText::Number)
        return refuse(field, NumberTextMessage(result, label, text, INT16_MIN, INT16_MAX));
    *value = static_cast<int16_t>(v);
    return true;
}

// Fills the record's values from the fields; false (after the message)
// when a field must be corrected first.
bool readValues(const OperationDialog& d, OperationRecord* record) {
    // Goes by the operation, not by the dialog, because rotating and shearing share one record and
    // one field.
    switch (d.op) {
        case OP_TRANSLATE:
            // Stops at the first bad field, so the user gets one message at a time and the focus
            // goes to the field it is about.
            if (!readField(d.first_field, "DX:", &record->dx) ||
                !readField(d.second_field, "DY:", &record->dy))
                return false;
            // Two empty fields end up here as well, since empty text reads as 0.
            if (record->dx == 0 && record->dy == 0)
                return refuse(d.first_field,
                              "DX and DY are both 0: a translation needs an offset.");
            return true;
        case OP_ROTATE:
            return readField(d.first_field, "Degrees:", &record->degrees);
        case OP_SHEAR:
            if (!readField(d.first_field, "Degrees:", &record->degrees)) return false;
            // Both limits are allowed: 45 and -45 pass, 46 and 0 do not. An empty field counts as
            // 0 and is refused.
            if (record->degrees == 0 || record->degrees < -kMaxShearDegrees ||
                record->degrees > kMaxShearDegrees)
                return refuse(d.first_field,
                              Format("Degrees: %d cannot shear: the angle must be between %d "
                                     "and %d, and not 0.",
                                     record->degrees, -kMaxShearDegrees, kMaxShearDegrees));
            return true;
        default:
            return true;
    }
}

void actionCallback(Widget w, XtPointer client_data, XtPointer) {
    OperationDialog& d = *static_cast<OperationDialog*>(client_data);
    // Copied before anything else, so the call below goes to the opener that was current at the
    // press, even if show() stores another one in `d` meanwhile.
    OperationApply apply = d.apply;
    XtPointer apply_data = d.client_data;
    OperationRecord record;
    // Without an apply function the fields are neither read nor checked, and the button just
    // closes the dialog.
    if (apply) {
        record.op = d.op;
        if (!readValues(d, &record)) return;
        // Insensitive toggles keep their state, so for an opener without a range choice this holds
        // whatever was set last.
        record.all = XmToggleButtonGetState(d.all);
    }
    // Down before the operation runs: a long one lets events through, and
    // an opening meanwhile (for another editor) keeps its dialog up.
    XtPopdown(d.shell);
    if (apply) apply(w, apply_data, &record);
}

// Forgets the opener, so no pointer to its data stays in the record after a cancel. The typed
// values remain in the fields.
void cancelCallback(Widget, XtPointer client_data, XtPointer) {
    OperationDialog& d = *static_cast<OperationDialog*>(client_data);
    d.apply = nullptr;
    d.client_data = nullptr;
    XtPopdown(d.shell);
}

// The shared dialog set for rotating or shearing.
void showAngleDialog(int op, OperationApply apply, XtPointer client_data, Boolean range_choice) {
    OperationDialog& d = angleDialog;
    // Creation comes first: it sets op to OP_ROTATE, and the title label and button changed below
    // must exist.
    if (!d.shell) createAngleDialog();
    d.op = op;
    const char* what = op == OP_ROTATE ? "Rotate Glyphs" : "Shear Glyphs";
    std::string title = appState.name + " - " + what;
    // The window title, the icon name, the frame title and the button all have to change together,
    // as the previous opening may have been for the other operation.
    XtVaSetValues(d.shell, XmNtitle, title.c_str(), XmNiconName, title.c_str(), nullptr);
    SetLabel(d.title, what);
    SetLabel(d.action, op == OP_ROTATE ? "Rotate" : "Shear");
    show(d, apply, client_data, range_choice);
}

}  // namespace

void OpenTranslateDialog(OperationApply apply, XtPointer client_data, Boolean range_choice) {
    if (!translateDialog.shell) createTranslateDialog();
    show(translateDialog, apply, client_data, range_choice);
}

void OpenRotateDialog(OperationApply apply, XtPointer client_data, Boolean range_choice) {
    showAngleDialog(OP_ROTATE, apply, client_data, range_choice);
}

// Shares its field with the rotate dialog, so an angle typed there is still present: a 90 left
// from a rotation is refused here until it is changed.
void OpenShearDialog(OperationApply apply, XtPointer client_data, Boolean range_choice) {
    showAngleDialog(OP_SHEAR, apply, client_data, range_choice);
}

// With no fields to fill in, the range toggles are all that carries over from one opening to the
// next.
void OpenEmboldenDialog(OperationApply apply, XtPointer client_data, Boolean range_choice) {
    if (!emboldenDialog.shell) createEmboldenDialog();
    show(emboldenDialog, apply, client_data, range_choice);
}
