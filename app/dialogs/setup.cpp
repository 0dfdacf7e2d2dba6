// The setup dialog.  Its fields are filled from the settings each time it
// is opened; nothing reaches the settings before Update, which first checks
// every number typed, so that a refused number leaves all settings as they
// were.  The pixel size, bits per pixel and line end chosen in option menus
// wait in pending values until then.
#include "dialogs/setup.h"

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <iterator>

#include "FontGrid/FontGrid.h"
#include "core/config.h"
#include "core/settings.h"
#include "dialogs/colors.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/other_options.h"
#include "dialogs/setup_widgets.h"
#include "glyphed/glyph_editor.h"
#include "ui/colors.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

namespace {

// One instance, made by create() and kept from then on. Toggles and number fields are read back
// from their widgets by ApplySetup. The option menus report a choice only through their callbacks,
// so those choices are held in the `pending_` members, as is the pixel size from the other-options
// dialog. fill() overwrites the initial values given here before the dialog is shown.
struct SetupDialog {
    Widget shell = nullptr, form = nullptr;
    Widget insert_mode = nullptr, overwrite_mode = nullptr;
    Widget backups = nullptr, correct_metrics = nullptr, keep_unencoded = nullptr,
           keep_comments = nullptr, pad_cells = nullptr;
    SettingsOptionMenu eol, bpp;
    Widget point_size = nullptr, resolution_x = nullptr, resolution_y = nullptr;
    Widget proportional = nullptr, monowidth = nullptr, charcell = nullptr;
    Widget update = nullptr, save = nullptr, other_options = nullptr, colors = nullptr;
    // The editor the dialog was last opened from. Messages and the dialogs opened from here are
    // tied to it.
    EditorId opener = 0;
    int pending_pixel_size = 10;
    int pending_bpp = 1;
    int pending_eol = BDF_EOL_UNIX;
    bool filling = false;  // the program writes the fields: no edit
};

// Null until the first OpenSetupDialog. The public functions may be called before that and test
// for it.
SetupDialog* dialog = nullptr;

// Indexed by the position of the chosen menu item, so the order must match the labels given in
// create(): the third item, "4 bpp", has index 2 and yields 4.
constexpr int kBitsPerPixel[] = {1, 2, 4};
// Paired by position with the labels of the "EOL:" menu in the same way.
constexpr int kEndsOfLine[] = {BDF_EOL_UNIX, BDF_EOL_DOS, BDF_EOL_MAC};

// Decides in fill() whether Colors can be used: true when at least one of the two slots holds a
// pixel, whatever depth is configured.
bool grayCellsAllocated() {
    return appSettings.pixels[0] != QUORVIN_NO_PIXEL || appSettings.pixels[4] != QUORVIN_NO_PIXEL;
}

// Setting a text field from the program reports a value change just as typing does. Without the
// `filling` test, opening the dialog would enable Update before anything was edited.
void editedCallback(Widget, XtPointer, XtPointer) {
    if (dialog && !dialog->filling) XtSetSensitive(dialog->update, True);
}

// Radio toggles report both the one switched off and the one switched on.
void radioCallback(Widget w, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call_data);
    if (cb && cb->set) editedCallback(w, client_data, call_data);
}

// The choice goes no further than `pending_eol`; the setting changes in ApplySetup. An index
// outside the table is ignored, so an item added to the menu needs an entry there too.
void eolChosen(Widget w, XtPointer, XtPointer) {
    if (!dialog) return;
    long i = SettingsOptionIndex(w);
    if (i < 0 || i >= long(std::size(kEndsOfLine))) return;
    dialog->pending_eol = kEndsOfLine[i];
    XtSetSensitive(dialog->update, True);
}

// Unlike the other edits, a depth of 2 or 4 has an effect before Update: its gray colors are
// allocated now, so that the Colors dialog has something to work on. Choosing 1 bpp disables
// Colors. The depth setting itself still waits in `pending_bpp`.
void bppChosen(Widget w, XtPointer, XtPointer) {
    if (!dialog) return;
    long i = SettingsOptionIndex(w);
    if (i < 0 || i >= long(std::size(kBitsPerPixel))) return;
    int bpp = kBitsPerPixel[i];
    dialog->pending_bpp = bpp;
    if (bpp == 1) {
        XtSetSensitive(dialog->colors, False);
    } else {
        AllocateGrayColors(XtDisplay(w), bpp);
        XtSetSensitive(dialog->colors, True);
    }
    XtSetSensitive(dialog->update, True);
}

// The result can be dropped: a refused number has already been reported, and Update stays enabled
// for the corrected one.
void updateCallback(Widget, XtPointer, XtPointer) { ApplySetup(); }

// Does not call ApplySetup, so edits still waiting for Update stay unapplied.
void saveCallback(Widget, XtPointer, XtPointer) {
    if (!dialog) return;
    SetDialogEditor(dialog->opener);
    // SaveSetup reports its own failures; the button stays for another try.
    if (SaveSetup()) XtSetSensitive(dialog->save, False);
}

void otherOptionsCallback(Widget, XtPointer, XtPointer) {
    if (dialog) OpenOtherOptionsDialog(dialog->opener);
}

void colorsCallback(Widget, XtPointer, XtPointer) {
    if (dialog) OpenColorsDialog(dialog->opener, dialog->update);
}

void closeCallback(Widget, XtPointer, XtPointer) { CloseSetupDialog(); }

// XmNradioAlwaysOne keeps a click on the chosen toggle from switching it off, so one choice stays
// set for ApplySetup to read.
Widget radioBox(Widget frame, const char* name, unsigned char orientation) {
    return XtVaCreateManagedWidget(name, xmRowColumnWidgetClass, frame, XmNradioBehavior, True,
                                   XmNradioAlwaysOne, True, XmNorientation, orientation, nullptr);
}

// Adds two children, the label and then the field. The row column in create() relies on that
// pairing for its layout.
Widget numberField(Widget parent, const char* label, const char* name) {
    XtVaCreateManagedWidget(label, xmLabelWidgetClass, parent, nullptr);
    Widget w = XtVaCreateManagedWidget(name, xmTextFieldWidgetClass, parent, XmNcolumns, 8,
                                       nullptr);
    XtAddCallback(w, XmNvalueChangedCallback, editedCallback, nullptr);
    return w;
}

// Builds widgets only; the values come from fill(), which runs after this on each opening. The
// frames are stacked by passing the previous one, kept in `frame`, as the one to go below, so
// moving a block changes the order on screen.
void create() {
    dialog = new SetupDialog;
    SetupDialog& d = *dialog;
    d.shell = XtVaCreatePopupShell(
        "quorvin_setup_shell", xmDialogShellWidgetClass, appState.toplevel, XtNallowShellResize,
        True, XmNdeleteResponse, XmDO_NOTHING, XmNtitle,
        Format("%s - Configuration", appState.name.c_str()).c_str(), nullptr);
    // The window manager's close is Close: colour edits are undone.
    OnWindowClose(d.shell, closeCallback, nullptr);
    d.form = XtVaCreateWidget("quorvin_setup_form", xmFormWidgetClass, d.shell, XmNverticalSpacing,
                              5, XmNmarginWidth, 4, XmNmarginHeight, 4, XmNautoUnmanage, False,
                              nullptr);

    Widget frame = SettingsFrame(d.form, "quorvin_setup_edit_frame", "Font Grid Edit Options",
                                 nullptr);
    Widget rc = radioBox(frame, "quorvin_setup_edit_rowcol", XmHORIZONTAL);
    d.insert_mode = SettingsToggle(rc, "Insert Mode", radioCallback, nullptr);
    d.overwrite_mode = SettingsToggle(rc, "Overwrite Mode", radioCallback, nullptr);

    frame = SettingsFrame(d.form, "quorvin_setup_fload_frame", "Font Load/Save Options", frame);
    rc = XtVaCreateManagedWidget("quorvin_setup_fload_rowcol", xmRowColumnWidgetClass, frame,
                                 nullptr);
    d.backups = SettingsToggle(rc, "Make Backups", editedCallback, nullptr);
    d.correct_metrics = SettingsToggle(rc, "Correct Metrics", editedCallback, nullptr);
    d.keep_unencoded = SettingsToggle(rc, "Keep Unencoded", editedCallback, nullptr);
    d.keep_comments = SettingsToggle(rc, "Keep Comments", editedCallback, nullptr);
    d.pad_cells = SettingsToggle(rc, "Pad Character Cells", editedCallback, nullptr);
    d.eol = CreateSettingsOptionMenu(rc, "quorvin_eol_menu",
                                     "EOL:", {"Unix (LF)", "DOS (CRLF)", "Mac (CR)"}, eolChosen,
                                     nullptr);

    frame = SettingsFrame(d.form, "quorvin_setup_fsize_frame", "New Font Size Options", frame);
    // With horizontal orientation XmNnumColumns counts rows: the six children made by the three
    // numberField() calls fall into three rows, each a label followed by its field.
    rc = XtVaCreateManagedWidget("quorvin_setup_fsize_rowcol", xmRowColumnWidgetClass, frame,
                                 XmNorientation, XmHORIZONTAL, XmNpacking, XmPACK_COLUMN,
                                 XmNnumColumns, 3, XmNisAligned, True, XmNentryAlignment,
                                 XmALIGNMENT_END, nullptr);
    d.point_size = numberField(rc, "Point Size:", "quorvin_setup_point_size");
    d.resolution_x = numberField(rc, "Horizontal Resolution:", "quorvin_setup_resolution_x");
    d.resolution_y = numberField(rc, "Vertical Resolution:", "quorvin_setup_resolution_y");

    frame = SettingsFrame(d.form, "quorvin_setup_fspace_frame", "New Font Spacing Options", frame);
    rc = radioBox(frame, "quorvin_setup_fspace_rowcol", XmHORIZONTAL);
    d.proportional = SettingsToggle(rc, "Proportional", radioCallback, nullptr);
    d.monowidth = SettingsToggle(rc, "Monowidth", radioCallback, nullptr);
    d.charcell = SettingsToggle(rc, "Character Cell", radioCallback, nullptr);

    frame = SettingsFrame(d.form, "quorvin_setup_fbpp_frame", "New Font Bits Per Pixel", frame);
    d.bpp = CreateSettingsOptionMenu(frame, "quorvin_bits_per_pixel_menu",
                                     "Bits Per Pixel:", {"1 bpp", "2 bpp", "4 bpp"}, bppChosen,
                                     nullptr);

    Widget buttons_frame = SettingsFrame(d.form, "quorvin_setup_button_frame", nullptr, frame);
    // The last frame is also tied to the bottom of the form, which closes the chain from top to
    // bottom.
    XtVaSetValues(buttons_frame, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    // The fraction base equals the number of buttons; a sixth button would need 6 here and
    // position 5.
    Widget buttons = XtVaCreateManagedWidget("quorvin_setup_button_form", xmFormWidgetClass,
                                             buttons_frame, XmNfractionBase, 5, nullptr);
    d.update = EditDialogButton(buttons, "Update", 0, updateCallback, nullptr);
    d.save = EditDialogButton(buttons, "Save Setup", 1, saveCallback, nullptr);
    d.other_options = EditDialogButton(buttons, "Other Options", 2, otherOptionsCallback, nullptr);
    d.colors = EditDialogButton(buttons, "Colors", 3, colorsCallback, nullptr);
    Widget close = EditDialogButton(buttons, "Close", 4, closeCallback, nullptr);
    XtVaSetValues(d.form, XmNcancelButton, close, nullptr);
}

// Fires the field's change callback, so it is called only while `filling` is set.
void setNumber(Widget field, long value) {
    std::string text = Format("%ld", value);
    XmTextFieldSetString(field, STR(text.c_str()));
    XmTextFieldSetInsertionPosition(field, static_cast<XmTextPosition>(text.size()));
}

// A value missing from the table gives 0, the first item. For bits per pixel, 4 gives 2, while 8
// would show "1 bpp" although `pending_bpp` keeps the 8 until another item is chosen.
size_t indexOf(const int* values, size_t count, int value) {
    for (size_t i = 0; i < count; ++i)
        if (values[i] == value) return i;
    return 0;
}

// Rewrites every control from the settings, so edits left unapplied when the dialog was closed are
// gone at the next opening.
void fill(SetupDialog& d) {
    const AppSettings& s = appSettings;
    const BdfOptions& o = s.font_options;
    d.filling = true;
    d.pending_pixel_size = s.pixel_size;
    d.pending_eol = o.eol;
    d.pending_bpp = o.bits_per_pixel;
    ShowSettingsOption(d.eol, indexOf(kEndsOfLine, std::size(kEndsOfLine), o.eol));
    ShowSettingsOption(d.bpp, indexOf(kBitsPerPixel, std::size(kBitsPerPixel), o.bits_per_pixel));
    // The last argument, False, keeps the toggles from calling their callbacks. As no radio logic
    // is triggered either, each group gets the state of all its toggles, of which exactly one is
    // true.
    XmToggleButtonSetState(d.insert_mode, !s.grid_overwrite_mode, False);
    XmToggleButtonSetState(d.overwrite_mode, s.grid_overwrite_mode != 0, False);
    XmToggleButtonSetState(d.backups, s.make_backups != 0, False);
    XmToggleButtonSetState(d.correct_metrics, o.correct_metrics != 0, False);
    XmToggleButtonSetState(d.keep_unencoded, o.keep_unencoded != 0, False);
    XmToggleButtonSetState(d.keep_comments, o.keep_comments != 0, False);
    XmToggleButtonSetState(d.pad_cells, o.pad_cells != 0, False);
    setNumber(d.point_size, o.point_size);
    setNumber(d.resolution_x, o.resolution_x);
    setNumber(d.resolution_y, o.resolution_y);
    XmToggleButtonSetState(d.proportional, o.font_spacing == BDF_SPACING_PROPORTIONAL, False);
    XmToggleButtonSetState(d.monowidth, o.font_spacing == BDF_SPACING_MONOWIDTH, False);
    // Character Cell stands for every spacing other than the two tested, matching the last branch
    // in ApplySetup, so some toggle is always set.
    XmToggleButtonSetState(
        d.charcell,
        o.font_spacing != BDF_SPACING_PROPORTIONAL && o.font_spacing != BDF_SPACING_MONOWIDTH,
        False);
    // New fonts of the configured depth are drawn in its gray levels,
    // which the Colors dialog then sets.
    if (o.bits_per_pixel == 2 || o.bits_per_pixel == 4)
        AllocateGrayColors(XtDisplay(d.colors), o.bits_per_pixel);
    XtSetSensitive(d.colors, grayCellsAllocated());
    // Save Setup is offered only while the applied settings have not been saved.
    XtSetSensitive(d.save, !appState.setup_saved);
    XtSetSensitive(d.update, False);
    // The other-options dialog shows the pixel size too and has to follow when the pending value
    // is reset.
    if (OtherOptionsExist()) ShowOtherOptionsPixelSize(d.pending_pixel_size);
    d.filling = false;
}

// Every font grid takes the paste mode and the defaults it makes an empty
// font with; the fonts they hold stay as they are.
void applyToFontGrids() {
    const BdfOptions& o = appSettings.font_options;
    for (auto& ed : editors) {
        // CreateFontEditor lists an editor before its grid is made, so an entry can be without
        // one.
        if (!ed->font_grid) continue;
        XtVaSetValues(ed->font_grid, XvorlNgridOverwriteMode,
                      appSettings.grid_overwrite_mode ? True : False, XvorlNpointSize, o.point_size,
                      XvorlNhorizontalResolution, o.resolution_x, XvorlNverticalResolution,
                      o.resolution_y, XvorlNfontSpacing, o.font_spacing, nullptr);
        // Messages are offered while metrics are corrected.
        const char* messages = XvorlFontGridFontMessages(ed->font_grid);
        // Turning Correct Metrics off disables the item even when the font has messages; turning
        // it on enables the item only where there is text to show.
        XtSetSensitive(ed->messages, o.correct_metrics && messages && *messages);
    }
}

}  // namespace

bool SaveSetup() {
    BdfStatus saved = ReplaceSetupFile();
    if (!saved) ShowErrorDialog(saved.error());
    return saved.ok();
}

// An unknown editor id is ignored. Filling comes before the dialog is popped up, so old values are
// not seen. Opening it again while it is up refills it and drops edits not yet applied.
void OpenSetupDialog(EditorId id) {
    if (!EditorAt(id)) return;
    if (!dialog) create();
    dialog->opener = id;
    fill(*dialog);
    PopUpEditDialog(dialog->shell, dialog->form, id);
}

// Works in two stages. All three numbers are read into locals first; only when each is accepted is
// any setting written, then passed on to the grids, the glyph editors and the colors.
bool ApplySetup() {
    if (!dialog) return false;
    SetupDialog& d = *dialog;
    SetDialogEditor(d.opener);
    BdfOptions& o = appSettings.font_options;
    int32_t point_size = o.point_size, resolution_x = o.resolution_x, resolution_y = o.resolution_y;
    // The chain stops at the first refused field, so one mistake gives one message. A resolution
    // of 0 is accepted; a point size has its own minimum.
    if (!ReadSettingsNumber(d.point_size, "Point Size:", BDF_MIN_POINT_SIZE, BDF_MAX_POINT_SIZE,
                            &point_size) ||
        !ReadSettingsNumber(d.resolution_x, "Horizontal Resolution:", 0, BDF_MAX_RESOLUTION,
                            &resolution_x) ||
        !ReadSettingsNumber(d.resolution_y, "Vertical Resolution:", 0, BDF_MAX_RESOLUTION,
                            &resolution_y))
        return false;

    AppSettings& s = appSettings;
    // Remembered before ApplyOtherOptions can change them, for the comparison that decides whether
    // the glyph editors need updating.
    const int32_t cap_before = s.show_cap_height, x_before = s.show_x_height;
    s.grid_overwrite_mode = XmToggleButtonGetState(d.overwrite_mode) ? 1 : 0;
    // If that dialog was never made, it has no edits, and its settings are left as they are.
    if (OtherOptionsExist()) ApplyOtherOptions(&s);
    s.make_backups = XmToggleButtonGetState(d.backups) ? 1 : 0;
    o.correct_metrics = XmToggleButtonGetState(d.correct_metrics) ? 1 : 0;
    o.keep_unencoded = XmToggleButtonGetState(d.keep_unencoded) ? 1 : 0;
    o.keep_comments = XmToggleButtonGetState(d.keep_comments) ? 1 : 0;
    o.pad_cells = XmToggleButtonGetState(d.pad_cells) ? 1 : 0;
    o.point_size = point_size;
    o.resolution_x = resolution_x;
    o.resolution_y = resolution_y;
    o.font_spacing = XmToggleButtonGetState(d.proportional) ? BDF_SPACING_PROPORTIONAL
                     : XmToggleButtonGetState(d.monowidth)  ? BDF_SPACING_MONOWIDTH
                                                            : BDF_SPACING_CHARCELL;
    // Reads its values from the settings, so it must follow the assignments above. The bit depth
    // is not passed to the grids, which is why it can be stored later.
    applyToFontGrids();
    // The glyph editors are touched only when one of their three values differs: a pending size of
    // 12 against a setting of 10 updates them, while a change of point size alone does not.
    if (d.pending_pixel_size != s.pixel_size || s.show_cap_height != cap_before ||
        s.show_x_height != x_before) {
        s.pixel_size = d.pending_pixel_size;
        UpdateGlyphEditorOptions(s.pixel_size, s.show_cap_height != 0, s.show_x_height != 0);
    }
    ApplyColorEdits();
    o.bits_per_pixel = d.pending_bpp;
    o.eol = d.pending_eol;
    // The settings now differ from what was last saved; fill() reads this flag to keep Save Setup
    // enabled at the next opening.
    appState.setup_saved = false;
    XtSetSensitive(d.save, True);
    XtSetSensitive(d.update, False);
    return true;
}

// Color edits are undone before the windows go away. The other pending edits need no undoing,
// since they never reached the settings and fill() overwrites them.
void CloseSetupDialog() {
    if (!dialog) return;
    DiscardColorEdits();
    // Its edits wait for this dialog's Update: without it they could not
    // be kept.
    HideColorsDialog();
    PopDownEditDialog(dialog->shell, dialog->form);
}

void MarkSetupEdited() {
    if (dialog) XtSetSensitive(dialog->update, True);
}

// With no dialog nothing can be pending, so the setting itself is returned. fill() starts the
// pending size from the same value.
int PendingPixelSize() { return dialog ? dialog->pending_pixel_size : appSettings.pixel_size; }

// Leaves the Update button alone; enabling it is the job of MarkSetupEdited. Before the dialog
// exists the size is dropped.
void SetPendingPixelSize(int size) {
    if (dialog) dialog->pending_pixel_size = size;
}

Widget SetupDialogShell() { return dialog ? dialog->shell : nullptr; }
