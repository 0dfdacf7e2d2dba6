// Each font editor has its own font info dialog, made the first time it is
// opened and destroyed with the editor's shell.  Edits wait in the fields
// until Update writes them into the font through the grid, which marks the
// font modified and tells the editor.
#include "dialogs/font_info.h"

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <map>

#include "FontGrid/FontGrid.h"
#include "dialogs/edit_dialog.h"
#include "glyphed/glyph_editor.h"
#include "ui/motif.h"
#include "ui/place.h"

namespace {

// Keeps one dialog record per font editor and moves values between its widgets and the font shown
// by that editor's grid. ShowFontInfo builds the dialog when needed, fill copies the font into the
// fields, and ApplyFontInfo checks the fields and writes them back. Callbacks carry the editor's
// id, not a pointer, and look the record up in a shared map, so a lookup after the shell is
// destroyed finds nothing. Whether Update is sensitive is this code's mark that edits are waiting:
// changes turn it on, while filling and applying turn it off.
struct FontInfoDialog {
    Widget shell = nullptr, form = nullptr;
    Widget encoded = nullptr, unencoded = nullptr;
    Widget default_char = nullptr;
    Widget device_width = nullptr, ascent = nullptr, descent = nullptr;
    Widget resolution_x = nullptr, resolution_y = nullptr, bpp = nullptr;
    Widget proportional = nullptr, monowidth = nullptr, charcell = nullptr;
    Widget update = nullptr;
};

// References to map entries stay valid while other editors' entries are added or erased, so
// createDialog and its callers can hold one. An entry lives from createDialog until
// destroyedCallback.
std::map<EditorId, FontInfoDialog> dialogs;

// Uses find rather than operator[], so a callback for an editor without a dialog gets null and
// leaves no empty record behind.
FontInfoDialog* dialogOf(XtPointer client_data) {
    auto it = dialogs.find(static_cast<EditorId>(reinterpret_cast<intptr_t>(client_data)));
    return it == dialogs.end() ? nullptr : &it->second;
}

EditorId idOf(XtPointer client_data) {
    return static_cast<EditorId>(reinterpret_cast<intptr_t>(client_data));
}

// Runs for text set by the program as well as for typing, because Motif reports both as a value
// change; fill has to allow for that.
void editedCallback(Widget, XtPointer client_data, XtPointer) {
    if (FontInfoDialog* d = dialogOf(client_data)) XtSetSensitive(d->update, True);
}

// Switching from Proportional to Monowidth reports two changes, one toggle going off and one
// coming on. Only the one coming on is acted on, so the order of the two reports doesn't matter.
// Device Width is open to typing unless the toggle now on is Proportional.
void spacingCallback(Widget w, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call_data);
    FontInfoDialog* d = dialogOf(client_data);
    if (!d || !cb->set) return;
    XtSetSensitive(d->update, True);
    XtSetSensitive(d->device_width, w != d->proportional);
}

void updateCallback(Widget, XtPointer client_data, XtPointer) { ApplyFontInfo(idOf(client_data)); }

// Serves both the Done button and the window manager's close request, so neither way of closing
// skips the question about pending edits.
void doneCallback(Widget, XtPointer client_data, XtPointer) {
    FontInfoDialog* d = dialogOf(client_data);
    if (!d) return;
    EditorId id = idOf(client_data);
    SetDialogEditor(id);
    if (!FinishPendingEdits(d->update, "Font info has been modified.",
                            [id] { return ApplyFontInfo(id); }))
        return;
    // The record is looked up again because it may have been erased while the pending edits were
    // being settled; the earlier pointer would then dangle.
    if ((d = dialogOf(client_data))) PopDownEditDialog(d->shell, d->form);
}

// The shell is a child of the editor's shell and goes with it. Erasing the record here makes the
// next ShowFontInfo for this id build a new dialog instead of using dead widgets.
void destroyedCallback(Widget, XtPointer client_data, XtPointer) {
    dialogs.erase(idOf(client_data));
}

// Stacks the frames from top to bottom: each is attached under the one passed as above, or to the
// top of the form when that is null. A null above doesn't end the argument list early, since it
// stands in a value's place, not a name's.
Widget frameWithTitle(Widget form, const std::string& name, const char* title, Widget above) {
    Widget frame = XtVaCreateManagedWidget(
        name.c_str(), xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
        above ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, above, nullptr);
    if (title)
        XtVaCreateManagedWidget(title, xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                                nullptr);
    return frame;
}

// A row column of label and value pairs, one pair per row.
Widget pairs(Widget frame, const std::string& name, short rows) {
    // In a horizontal row column with column packing, XmNnumColumns counts rows. Three rows with
    // six children thus give two per row, filled in creation order, so each label must be created
    // directly before its value.
    return XtVaCreateManagedWidget(name.c_str(), xmRowColumnWidgetClass, frame, XmNorientation,
                                   XmHORIZONTAL, XmNpacking,
                                   rows > 1 ? XmPACK_COLUMN : XmPACK_TIGHT, XmNnumColumns, rows,
                                   XmNisAligned, True, XmNentryAlignment, XmALIGNMENT_END, nullptr);
}

Widget label(Widget parent, const char* text) {
    return XtVaCreateManagedWidget(text, xmLabelWidgetClass, parent, nullptr);
}

Widget field(Widget parent, const std::string& name, XtPointer client_data) {
    Widget w = XtVaCreateManagedWidget(name.c_str(), xmTextFieldWidgetClass, parent, XmNcolumns, 6,
                                       nullptr);
    // Added after the field exists, so creating it doesn't count as an edit.
    XtAddCallback(w, XmNvalueChangedCallback, editedCallback, client_data);
    return w;
}

FontInfoDialog& createDialog(FontEditor* ed) {
    EditorId n = ed->id;
    // Puts the editor's id into the widget names: for editor 2 the shell is called
    // quorvin_fontinfo2_shell.
    auto name = [n](const char* fmt) { return Format(fmt, n); };
    XtPointer data = EditorClientData(n);
    // Creates the record. ShowFontInfo calls this only when find has failed, so no existing
    // dialog's widgets are overwritten.
    FontInfoDialog& d = dialogs[n];
    // With XmDO_NOTHING Motif takes no action of its own on a close request, which leaves the
    // decision to doneCallback.
    d.shell = XtVaCreatePopupShell(name("quorvin_fontinfo%ld_shell").c_str(),
                                   xmDialogShellWidgetClass, ed->shell, XtNallowShellResize, True,
                                   XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XtAddCallback(d.shell, XtNdestroyCallback, destroyedCallback, data);
    OnWindowClose(d.shell, doneCallback, data);
    // Created unmanaged, because managing the child of a dialog shell pops it up, and the fields
    // are still empty here. Without XmNautoUnmanage off, pressing a button in the form would take
    // the dialog down, even after Update or when Done is refused.
    d.form = XtVaCreateWidget(name("quorvin_fontinfo%ld_form").c_str(), xmFormWidgetClass, d.shell,
                              XmNverticalSpacing, 5, XmNmarginWidth, 2, XmNmarginHeight, 2,
                              XmNautoUnmanage, False, nullptr);

    Widget frame = frameWithTitle(d.form, name("quorvin_fontinfo%ld_gcount_frame"),
                                  "Font Glyph Counts", nullptr);
    Widget rc = pairs(frame, name("quorvin_fontinfo%ld_gcount_rowcol"), 2);
    label(rc, "Encoded:");
    // Only a placeholder text; fill puts in the real count before the dialog is shown.
    d.encoded = XtVaCreateManagedWidget("00", xmLabelWidgetClass, rc, XmNalignment,
                                        XmALIGNMENT_BEGINNING, nullptr);
    label(rc, "Unencoded:");
    d.unencoded = XtVaCreateManagedWidget("00", xmLabelWidgetClass, rc, XmNalignment,
                                          XmALIGNMENT_BEGINNING, nullptr);

    frame = frameWithTitle(d.form, name("quorvin_fontinfo%ld_defchar_frame"),
                           "Font Default Character", frame);
    rc = pairs(frame, name("quorvin_fontinfo%ld_defchar_rowcol"), 1);
    label(rc, "Default Character:");
    d.default_char = field(rc, name("quorvin_fontinfo%ld_defchar_char"), data);

    frame = frameWithTitle(d.form, name("quorvin_fontinfo%ld_metrics_frame"), "Font Metrics",
                           frame);
    rc = pairs(frame, name("quorvin_fontinfo%ld_metrics_rowcol"), 3);
    label(rc, "Device Width:");
    d.device_width = field(rc, name("quorvin_fontinfo%ld_metrics_dwidth"), data);
    label(rc, "Font Ascent:");
    d.ascent = field(rc, name("quorvin_fontinfo%ld_metrics_ascent"), data);
    label(rc, "Font Descent:");
    d.descent = field(rc, name("quorvin_fontinfo%ld_metrics_descent"), data);

    frame = frameWithTitle(d.form, name("quorvin_fontinfo%ld_resolution_frame"), "Font Resolution",
                           frame);
    Widget column = XtVaCreateManagedWidget("quorvin_fontinfo_resolution_column",
                                            xmRowColumnWidgetClass, frame, nullptr);
    rc = pairs(column, name("quorvin_fontinfo%ld_resolution_rowcol"), 2);
    label(rc, "Horizontal:");
    d.resolution_x = field(rc, name("quorvin_fontinfo%ld_resolution_horizontal"), data);
    label(rc, "Vertical:");
    d.resolution_y = field(rc, name("quorvin_fontinfo%ld_resolution_vertical"), data);
    d.bpp = label(column, "Bits Per Pixel: 0");

    frame = frameWithTitle(d.form, name("quorvin_fontinfo%ld_spacing_frame"), "Font Spacing",
                           frame);
    // The radio box keeps exactly one spacing chosen once fill has set the first, which lets
    // ApplyFontInfo treat "neither of the other two" as character cell.
    rc = XtVaCreateManagedWidget(name("quorvin_fontinfo%ld_spacing_rowcol").c_str(),
                                 xmRowColumnWidgetClass, frame, XmNradioBehavior, True,
                                 XmNradioAlwaysOne, True, nullptr);
    d.proportional = XtVaCreateManagedWidget("Proportional", xmToggleButtonWidgetClass, rc,
                                             nullptr);
    d.monowidth = XtVaCreateManagedWidget("Monowidth", xmToggleButtonWidgetClass, rc, nullptr);
    d.charcell = XtVaCreateManagedWidget("Character Cell", xmToggleButtonWidgetClass, rc, nullptr);
    for (Widget t : {d.proportional, d.monowidth, d.charcell})
        XtAddCallback(t, XmNvalueChangedCallback, spacingCallback, data);

    Widget buttons_frame = XtVaCreateManagedWidget(
        name("quorvin_fontinfo%ld_button_frame").c_str(), xmFrameWidgetClass, d.form,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
        XmATTACH_WIDGET, XmNtopWidget, frame, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget buttons = XtVaCreateManagedWidget(name("quorvin_fontinfo%ld_button_form").c_str(),
                                             xmFormWidgetClass, buttons_frame, XmNfractionBase, 5,
                                             nullptr);
    // Made after the fields and toggles whose callbacks use it. Nothing before this point changes
    // a field or toggle, so those callbacks don't meet a null Update.
    d.update = EditDialogButton(buttons, "Update", 1, updateCallback, data);
    Widget done = EditDialogButton(buttons, "Done", 3, doneCallback, data);
    // Makes the Escape key act as Done, including its question about pending edits.
    XtVaSetValues(d.form, XmNcancelButton, done, nullptr);
    return d;
}

void setField(Widget w, long value) { XmTextFieldSetString(w, STR(Format("%ld", value).c_str())); }

// The fields, the title and Update from the editor's font as it is now.
void fill(FontInfoDialog& d, FontEditor* ed) {
    // The glyph counts come from the grid's page info, the rest of the values from its font info.
    XvorlFontGridPageInfo pages;
    XvorlFontGridGetPageInfo(ed->font_grid, &pages);
    SetLabel(d.encoded, Format("%ld", long(pages.encoded_count)));
    SetLabel(d.unencoded, Format("%ld", long(pages.unencoded_count)));

    XvorlFontGridFontInfo info;
    XvorlFontGridGetFontInfo(ed->font_grid, &info);
    setField(d.default_char, info.default_char);
    XmTextFieldSetString(d.device_width, STR(Format("%hd", short(info.monowidth)).c_str()));
    setField(d.ascent, info.font_ascent);
    setField(d.descent, info.font_descent);
    setField(d.resolution_x, info.resolution_x);
    setField(d.resolution_y, info.resolution_y);
    SetLabel(d.bpp, Format("Bits Per Pixel: %ld", long(info.bpp)));
    // The last argument suppresses the toggles' callbacks, so spacingCallback doesn't run and the
    // sensitivity of Device Width has to be set here as well.
    XmToggleButtonSetState(d.proportional, info.spacing == BDF_SPACING_PROPORTIONAL, False);
    XmToggleButtonSetState(d.monowidth, info.spacing == BDF_SPACING_MONOWIDTH, False);
    XmToggleButtonSetState(d.charcell, info.spacing == BDF_SPACING_CHARCELL, False);
    XtSetSensitive(d.device_width, info.spacing != BDF_SPACING_PROPORTIONAL);

    // Must come after the fields are set: each XmTextFieldSetString above can run editedCallback,
    // which turns Update on although the user has changed nothing.
    XtSetSensitive(d.update, False);
    XtVaSetValues(d.shell, XmNtitle, EditDialogTitle(ed, "Font Info").c_str(), nullptr);
}

}  // namespace

// Fills the dialog on every call, also when it is already up, so the fields show the font's values
// and not edits left from before.
void ShowFontInfo(EditorId id) {
    FontEditor* ed = EditorAt(id);
    if (!ed) return;
    auto it = dialogs.find(id);
    FontInfoDialog& d = it == dialogs.end() ? createDialog(ed) : it->second;
    fill(d, ed);
    PopUpEditDialog(d.shell, d.form, id);
}

// A hidden dialog is skipped, since ShowFontInfo fills it anyway before showing it.
void RefreshFontInfo(EditorId id) {
    FontEditor* ed = EditorAt(id);
    auto it = dialogs.find(id);
    if (ed && it != dialogs.end() && IsEditDialogUp(it->second.shell)) fill(it->second, ed);
}

// Works in two stages: all six numbers are read and checked first, and only then is anything
// changed. Also returns false when the editor or its dialog doesn't exist, or when the editor is
// busy; Update then stays as it was and the typed values remain in the fields.
bool ApplyFontInfo(EditorId id) {
    FontEditor* ed = EditorAt(id);
    auto it = dialogs.find(id);
    if (!ed || it == dialogs.end()) return false;
    // Errors and questions about it show over this editor.
    SetDialogEditor(id);
    FontInfoDialog& d = it->second;
    if (ed->busy) {
        XBell(XtDisplay(d.shell), 0);
        return false;
    }
    // Starting from the grid's present values keeps those the dialog can't edit, such as the bits
    // per pixel. The untouched copy serves to detect a changed spacing or width.
    XvorlFontGridFontInfo info;
    XvorlFontGridGetFontInfo(ed->font_grid, &info);
    const XvorlFontGridFontInfo before = info;
    int64_t default_char = 0, device_width = 0, ascent = 0, descent = 0, rx = 0, ry = 0;
    // Negative default characters mean none; widths, ascents and descents
    // are kept within a glyph box's 16 bits.
    if (!ReadNumberField(d.default_char, "Default Character:", INT32_MIN, INT32_MAX, false,
                         &default_char) ||
        !ReadNumberField(d.device_width, "Device Width:", 0, INT16_MAX, false, &device_width) ||
        !ReadNumberField(d.ascent, "Font Ascent:", INT16_MIN, INT16_MAX, false, &ascent) ||
        !ReadNumberField(d.descent, "Font Descent:", INT16_MIN, INT16_MAX, false, &descent) ||
        !ReadNumberField(d.resolution_x, "Horizontal Resolution:", 0, UINT16_MAX, false, &rx) ||
        !ReadNumberField(d.resolution_y, "Vertical Resolution:", 0, UINT16_MAX, false, &ry))
        return false;
    // The ranges checked above make these narrowing casts exact: a device width is at most 32767
    // and so fits 16 unsigned bits, and a resolution is at most 65535.
    info.default_char = static_cast<int32_t>(default_char);
    info.monowidth = static_cast<uint16_t>(device_width);
    info.spacing = XmToggleButtonGetState(d.proportional) ? BDF_SPACING_PROPORTIONAL
                   : XmToggleButtonGetState(d.monowidth)  ? BDF_SPACING_MONOWIDTH
                                                          : BDF_SPACING_CHARCELL;
    info.font_ascent = static_cast<int32_t>(ascent);
    info.font_descent = static_cast<int32_t>(descent);
    info.resolution_x = static_cast<int32_t>(rx);
    info.resolution_y = static_cast<int32_t>(ry);
    // Open glyph editors hear of a new spacing or width only: applying the
    // same again keeps each glyph's own width in a font of several widths.
    if (info.spacing != before.spacing || info.monowidth != before.monowidth)
        UpdateGlyphEditorSpacing(id, info.spacing, info.monowidth);
    XvorlFontGridSetFontInfo(ed->font_grid, &info);
    XtSetSensitive(d.update, False);
    return true;
}
