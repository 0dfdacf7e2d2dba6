// The colours dialog.  It edits a working copy of the 20 gray levels and
// shows every edit at once through the shared colour cells: on a visual
// with read-write cells storing the cell is enough; otherwise the level gets
// another read-only colour and every window drawing with the levels is
// redrawn.  appSettings.colors changes only through the setup dialog's
// Update.
#include "dialogs/colors.h"

#include <Xm/DialogS.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>

#include <algorithm>

#include "core/settings.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/glyph_test.h"
#include "glyphed/glyph_editor.h"
#include "ui/colors.h"
#include "ui/motif.h"

namespace {

// Enough rows for the 16 levels of 4-bit fonts; the 2-bit levels use the first four and the others
// are unmanaged.
constexpr int kRows = 16;
constexpr int kFirst4Bit = 4;  // levels 0-3 are the 2-bit ones, 4-19 the 4-bit

// `working` holds the levels on show for both depths, indexed like appSettings.colors, while the
// widget arrays are indexed by row. The two changed flags record pending edits per depth, so that
// Reset can undo one depth and leave the other pending.
struct ColorsDialog {
    Widget shell = nullptr, form = nullptr;
    Widget depth_button = nullptr, reset = nullptr;
    Widget rows[kRows] = {}, swatches[kRows] = {}, scales[kRows] = {};
    uint16_t working[QUORVIN_COLOR_COUNT] = {};
    int shown = 4;  // the depth whose levels the scales show
    bool changed2 = false, changed4 = false;
    Widget setup_update = nullptr;
    bool update_was_sensitive = false;
};

// Null until the first OpenColorsDialog, then kept: closing only hides the widgets, which is how
// pending edits survive a Close.
ColorsDialog* dialog = nullptr;

// Row and level index differ by this offset: row 3 is level 3 at depth 2 but level 7 at depth 4.
// Any depth other than 2 is taken as 4.
int firstLevel(int depth) { return depth == 2 ? 0 : kFirst4Bit; }
int levelCount(int depth) { return depth == 2 ? 4 : 16; }
bool& changedFlag(ColorsDialog& d, int depth) { return depth == 2 ? d.changed2 : d.changed4; }

Display* display() { return XtDisplay(appState.toplevel); }

// A width and height of 0 clear the whole window, and the final True makes the server send Expose
// events, so the widget repaints through its normal path. An unrealized widget has no window yet
// and is skipped.
void redrawWindow(Widget w) {
    if (w && XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
}

// A level without an allocated pixel leaves the swatch with the background it had.
void setSwatch(ColorsDialog& d, int row) {
    Pixel p = appSettings.pixels[firstLevel(d.shown) + row];
    if (p != QUORVIN_NO_PIXEL) XtVaSetValues(d.swatches[row], XmNbackground, p, nullptr);
}

// Shows level `index` as `level` everywhere; true when windows need a
// redraw for it.
bool showLevel(ColorsDialog& d, int index, uint16_t level) {
    // The level may belong to the depth not on show, as when DiscardColorEdits runs through all of
    // them. Level 10 gives row 6 at depth 4, but row 10 at depth 2, which is past the four rows
    // and touches no swatch.
    bool redraw = ShowGrayLevel(display(), index, level);
    int row = index - firstLevel(d.shown);
    if (redraw && row >= 0 && row < levelCount(d.shown)) setSwatch(d, row);
    return redraw;
}

// XmScaleSetValue does not run the scale's callbacks, so moving a scale from code does not come
// back through scaleMoved and count as an edit.
void moveScale(ColorsDialog& d, int row, uint16_t level) {
    XmScaleSetValue(d.scales[row], ColorScalePosition(level));
}

// Runs for each step of a drag as well as for the final value, so the windows follow the slider.
// The row arrives in client_data and is checked against the depth on show before it becomes a
// level index.
void scaleMoved(Widget w, XtPointer client_data, XtPointer call_data) {
    if (!dialog) return;
    ColorsDialog& d = *dialog;
    auto* cb = static_cast<XmScaleCallbackStruct*>(call_data);
    int row = static_cast<int>(reinterpret_cast<intptr_t>(client_data));
    if (!cb || row < 0 || row >= levelCount(d.shown)) return;
    int index = firstLevel(d.shown) + row;
    uint16_t level = ColorLevelOfPosition(cb->value);
    d.working[index] = level;
    if (showLevel(d, index, level)) RedrawGrayDisplays();
    redrawWindow(d.swatches[row]);
    // Only the flag of the depth on show is set. It stays set even if the slider is moved back to
    // its old place, since levels are not compared here.
    changedFlag(d, d.shown) = true;
    XtSetSensitive(d.reset, True);
    if (d.setup_update) XtSetSensitive(d.setup_update, True);
    (void)w;
}

// The scales, swatches and rows of the depth shown.
void showDepth(ColorsDialog& d, int depth) {
    d.shown = depth;
    // The pixels have to be allocated before the loop, because setSwatch reads them from
    // appSettings.pixels.
    AllocateGrayColors(display(), depth);
    int first = firstLevel(depth);
    for (int row = 0; row < kRows; ++row) {
        if (row < levelCount(depth)) {
            // Scales are loaded from `working`, not from the settings, so switching the depth back
            // and forth keeps edits not applied yet.
            moveScale(d, row, d.working[first + row]);
            setSwatch(d, row);
            XtManageChild(d.rows[row]);
        } else {
            XtUnmanageChild(d.rows[row]);
        }
    }
    // The button names the depth a press leads to, not the one on show.
    SetLabel(d.depth_button, depth == 2 ? "4bpp Colors" : "2bpp Colors");
    XtSetSensitive(d.reset, changedFlag(d, depth));
}

void depthCallback(Widget, XtPointer, XtPointer) {
    if (dialog) showDepth(*dialog, dialog->shown == 2 ? 4 : 2);
}

// Takes back the edits of the depth on show only; those of the other depth stay pending with their
// flag.
void resetCallback(Widget, XtPointer, XtPointer) {
    if (!dialog) return;
    ColorsDialog& d = *dialog;
    int first = firstLevel(d.shown);
    bool redraw = false;
    for (int row = 0; row < levelCount(d.shown); ++row) {
        int index = first + row;
        // Levels that already match are skipped, which spares colour requests and may avoid the
        // redraw altogether.
        if (d.working[index] == appSettings.colors[index]) continue;
        d.working[index] = appSettings.colors[index];
        redraw |= showLevel(d, index, d.working[index]);
        moveScale(d, row, d.working[index]);
    }
    // One redraw after the loop serves all the levels that got another pixel.
    if (redraw) RedrawGrayDisplays();
    changedFlag(d, d.shown) = false;
    XtSetSensitive(d.reset, False);
    // The setup dialog's Update goes insensitive again only if colour edits alone had enabled it:
    // it was insensitive when they began, and neither depth has any left.
    if (d.setup_update && !d.update_was_sensitive && !d.changed2 && !d.changed4)
        XtSetSensitive(d.setup_update, False);
}

void closeCallback(Widget, XtPointer, XtPointer) { HideColorsDialog(); }

// Builds the widgets once with all 16 rows. Levels, swatch colours and the number of rows in view
// are left to showDepth, which has to run before the dialog is popped up.
void create() {
    dialog = new ColorsDialog;
    ColorsDialog& d = *dialog;
    d.shell = XtVaCreatePopupShell(
        "quorvin_colors_shell", xmDialogShellWidgetClass, appState.toplevel, XtNallowShellResize,
        True, XmNdeleteResponse, XmDO_NOTHING, XmNtitle,
        Format("%s - Color Setting", appState.name.c_str()).c_str(), nullptr);
    // Closing from the window manager is Close: the edits stay pending.
    OnWindowClose(d.shell, closeCallback, nullptr);
    d.form = XtVaCreateWidget("quorvin_colors_form", xmFormWidgetClass, d.shell, XmNmarginWidth, 4,
                              XmNmarginHeight, 4, XmNverticalSpacing, 4, XmNautoUnmanage, False,
                              nullptr);
    Widget buttons_frame = XtVaCreateManagedWidget(
        "quorvin_colors_button_frame", xmFrameWidgetClass, d.form, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, nullptr);
    Widget buttons = XtVaCreateManagedWidget("quorvin_colors_button_form", xmFormWidgetClass,
                                             buttons_frame, XmNfractionBase, 3, nullptr);
    d.depth_button = EditDialogButton(buttons, "quorvin_colors_depth", 0, depthCallback, nullptr);
    SetLabel(d.depth_button, "2bpp Colors");
    d.reset = EditDialogButton(buttons, "Reset", 1, resetCallback, nullptr);
    Widget close = EditDialogButton(buttons, "Close", 2, closeCallback, nullptr);
    XtVaSetValues(d.form, XmNcancelButton, close, nullptr);

    Widget column = XtVaCreateManagedWidget(
        "quorvin_colors_rows", xmRowColumnWidgetClass, d.form, XmNtopAttachment, XmATTACH_WIDGET,
        XmNtopWidget, buttons_frame, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    for (int row = 0; row < kRows; ++row) {
        d.rows[row] = XtVaCreateManagedWidget(Format("quorvin_colors_row%d", row).c_str(),
                                              xmFormWidgetClass, column, nullptr);
        d.swatches[row] = XtVaCreateManagedWidget(
            Format("quorvin_color%d", row).c_str(), xmDrawingAreaWidgetClass, d.rows[row], XmNwidth,
            40, XmNheight, 24, XmNresizePolicy, XmRESIZE_NONE, XmNshadowThickness, 1,
            XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
            XmATTACH_FORM, nullptr);
        d.scales[row] = XtVaCreateManagedWidget(
            "scale", xmScaleWidgetClass, d.rows[row], XmNorientation, XmHORIZONTAL, XmNminimum, 0,
            XmNmaximum, 100, XmNshowValue, True, XmNscaleWidth, 200, XmNtopAttachment,
            XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET,
            XmNleftWidget, d.swatches[row], XmNleftOffset, 6, XmNrightAttachment, XmATTACH_FORM,
            nullptr);
        // The row number itself travels in the pointer, so there is no storage to own or free;
        // scaleMoved casts it back.
        XtPointer data = reinterpret_cast<XtPointer>(static_cast<intptr_t>(row));
        // The value-changed callback reports the end of a move and the drag callback the steps in
        // between; both carry the same call structure.
        XtAddCallback(d.scales[row], XmNvalueChangedCallback, scaleMoved, data);
        XtAddCallback(d.scales[row], XmNdragCallback, scaleMoved, data);
    }
}

}  // namespace

// The fraction is cut, not rounded: 13107 is a fifth of 65535 and gives 20, 65535 gives 100.
int ColorScalePosition(uint16_t level) { return static_cast<int>(level / 65535.0 * 100); }

uint16_t ColorLevelOfPosition(int position) {
    // Without the clamp a position above 100 would exceed what 16 bits hold. The 0.05 lifts a
    // product that falls just short of a whole number before the cut: 20 gives 13107, and 100
    // gives 65535.05, cut to 65535.
    position = std::clamp(position, 0, 100);
    return static_cast<uint16_t>((static_cast<float>(position) / 100.0f) * 65535 + 0.05);
}

void OpenColorsDialog(EditorId id, Widget update_button) {
    AllocateGrayColors(display(), 4);
    if (!dialog) create();
    ColorsDialog& d = *dialog;
    d.setup_update = update_button;
    // Edits kept pending by an earlier Close stay: the windows show them.
    if (!d.changed2 && !d.changed4) {
        // Update's state is noted only while no edits are pending. Later it may be sensitive
        // because of the colour edits themselves, and Reset would then never turn it off.
        d.update_was_sensitive = update_button && XtIsSensitive(update_button);
        std::copy(std::begin(appSettings.colors), std::end(appSettings.colors),
                  std::begin(d.working));
    }
    showDepth(d, d.shown);
    PopUpEditDialog(d.shell, d.form, id);
}

// No redraw is needed, as the windows have shown the working levels since each edit. Once copied,
// settings and working levels agree, so Reset has nothing left to undo.
void ApplyColorEdits() {
    if (!dialog || (!dialog->changed2 && !dialog->changed4)) return;
    ColorsDialog& d = *dialog;
    std::copy(std::begin(d.working), std::end(d.working), std::begin(appSettings.colors));
    d.changed2 = d.changed4 = false;
    XtSetSensitive(d.reset, False);
}

// Goes through the levels of both depths, unlike Reset, because edits of the depth not on show are
// pending too.
void DiscardColorEdits() {
    if (!dialog || (!dialog->changed2 && !dialog->changed4)) return;
    ColorsDialog& d = *dialog;
    bool redraw = false;
    for (int index = 0; index < QUORVIN_COLOR_COUNT; ++index) {
        if (d.working[index] == appSettings.colors[index]) continue;
        d.working[index] = appSettings.colors[index];
        redraw |= showLevel(d, index, d.working[index]);
        // Only rows on show have their scale moved; the other depth's scales are set from
        // `working` when showDepth switches to it.
        int row = index - firstLevel(d.shown);
        if (row >= 0 && row < levelCount(d.shown)) moveScale(d, row, d.working[index]);
    }
    if (redraw) RedrawGrayDisplays();
    d.changed2 = d.changed4 = false;
    XtSetSensitive(d.reset, False);
}

void HideColorsDialog() {
    if (dialog) PopDownEditDialog(dialog->shell, dialog->form);
}

// Goes by the flags, so a level moved and then moved back by hand still counts as edited.
bool HasColorEdits() { return dialog && (dialog->changed2 || dialog->changed4); }

// Unrealized windows are passed over in redrawWindow; the glyph test line is asked for separately
// because it may not exist.
void RedrawGrayDisplays() {
    for (auto& ed : editors) redrawWindow(ed->font_grid);
    for (auto& ge : glyphEditors) {
        redrawWindow(ge->editor);
        redrawWindow(ge->toolbox);
    }
    if (Widget line = GlyphTestLineWidget()) redrawWindow(line);
}

Widget ColorsDialogShell() { return dialog ? dialog->shell : nullptr; }
