// Glyph editor windows: the list of editors, building and reusing a
// window, the info fields, the glue between the editing widget, its
// toolbox and the labels, and Update, Next, Previous, Reload and Close.
#include "glyphed/glyph_editor.h"

#include <algorithm>

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "GlyphEditToolbox/GlyphEditToolbox.h"
#include "core/settings.h"
#include "dialogs/operations.h"
#include "glyph/glyph_grid.h"
#include "glyphed/glyph_operations.h"
#include "glyphed/glyph_view.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

// Runs the glyph editor windows of the font editors: a glyph is copied out of a font as a grid,
// changed in an editing widget with its toolbox, and written back by UpdateGlyph. A record in this
// list holds one window, built at its first opening and reused after a close; a negative
// font_editor marks it free, and its index is its id. The widget callbacks added here carry that
// id and look the record up again. The sensitivity of the Update item doubles as the flag for
// unsaved changes. Questions run a nested event loop, so an editor is looked up again after one.
std::vector<std::unique_ptr<GlyphEditor>> glyphEditors;

namespace {

constexpr const char* kUpdateQuestion = "The glyph has been modified.\nDo you want to update?";

// The cursor is held to the length of the text, so a caller may pass 4 for any width: with "12" it
// ends at 2. Setting the string runs the field's value-changed callback, which is why callers
// clear fields_armed first.
void setField(Widget field, const std::string& text, XmTextPosition cursor) {
    XmTextFieldSetString(field, STR(text.c_str()));
    XmTextFieldSetInsertionPosition(
        field, std::min<XmTextPosition>(cursor, static_cast<XmTextPosition>(text.size())));
}

// An unencoded glyph shows -1 whatever its number is. Any base other than 8 or 10 is shown as
// hexadecimal with at least four digits: code 65 gives "101", "65" or "0041".
std::string encodingText(int32_t encoding, bool unencoded, int base) {
    if (unencoded) return "-1";
    auto code = static_cast<unsigned long>(encoding);
    if (base == 8) return Format("%lo", code);
    if (base == 10) return Format("%ld", static_cast<long>(encoding));
    return Format("%04lX", code);
}

std::string metricsText(const BdfBBX& bbx) {
    return Format("width %hd height %hd\nascent %hd descent %hd", bbx.width, bbx.height, bbx.ascent,
                  bbx.descent);
}

// A font without a file name is told apart by the id of its editor, so editor 3 is shown as
// (unnamed3).
std::string titleFor(const FontEditor* fe) {
    if (fe->file_name)
        return Format("%s - Glyph Edit: %s", appState.name.c_str(), fe->file_name->c_str());
    return Format("%s - Glyph Edit: (unnamed%ld)", appState.name.c_str(),
                  static_cast<long>(fe->id));
}

void setTitle(GlyphEditor* ge, const FontEditor* fe) {
    std::string title = titleFor(fe);
    // Called on every change of the font: only a new title is set.
    char* shown = nullptr;
    // The shell hands out its own string here, not a copy, so it is compared and not freed.
    XtVaGetValues(ge->shell, XmNtitle, &shown, nullptr);
    if (shown && title == shown) return;
    // Title and icon name are set together, because the test above looks at the title alone and
    // would not notice an icon name left behind.
    XtVaSetValues(ge->shell, XmNtitle, title.c_str(), XmNiconName, title.c_str(), nullptr);
}

// No separate flag exists: SetUpdateItems(ge, true) records a change and SetUpdateItems(ge, false)
// clears it. XtIsSensitive counts the ancestors too, so the menu that holds the item must stay
// sensitive for the answer to hold.
bool hasUnsavedChanges(const GlyphEditor* ge) { return XtIsSensitive(ge->update); }

// The info fields from the grid about to be shown.
void fillInfo(GlyphEditor* ge, const BdfGlyphGrid* grid, int base) {
    // Filling the fields runs fieldChanged like typing does. While fields_armed is false it
    // returns early; otherwise merely showing a glyph would mark it as edited.
    ge->fields_armed = false;
    setField(ge->name_field, grid->name, static_cast<XmTextPosition>(grid->name.size()));
    SetLabel(ge->encoding_label, encodingText(grid->encoding, grid->unencoded != 0, base));
    setField(ge->dwidth_field, Format("%hd", static_cast<short>(grid->dwidth)), 4);
    // The width can be typed only in a proportional font; with any other spacing the field just
    // shows it.
    XtSetSensitive(ge->dwidth_field, grid->spacing == BDF_SPACING_PROPORTIONAL);
    SetLabel(ge->metrics_label, metricsText(grid->glyph_bbx));
    ge->fields_armed = true;
    ge->fields_edited = false;
}

// The editor draws in the colour the toolbox shows chosen (each keeps its
// own within the depth of a new image).
void matchColors(GlyphEditor* ge) {
    // A negative colour from the toolbox is not passed on, and the editor keeps the one it has.
    int color = XvorlGlyphEditToolboxGetColor(ge->toolbox);
    if (color >= 0) XvorlGlyphEditSetColor(ge->editor, color);
}

// Gives the editor and the toolbox a new grid and shows its fields.
void showGrid(GlyphEditor* ge, BdfGlyphGridPtr grid, int base) {
    // The fields and the modified flag are read while the grid is still held here: release() below
    // gives it to the editing widget and leaves the pointer empty.
    fillInfo(ge, grid.get(), base);
    bool modified = grid->modified != 0;
    XtVaSetValues(ge->editor, XvorlNglyphGrid, grid.release(), nullptr);
    BdfBitmap image;
    // The preview is taken from the editor after it has the new grid, so both widgets show the
    // same image.
    XvorlGlyphEditGetImage(ge->editor, &image);
    ShowToolboxPreview(ge, image);
    matchColors(ge);
    ge->mappings_edited = false;
    // A grid can arrive already marked as modified; Update is then offered at once, before the
    // user has drawn anything.
    SetUpdateItems(ge, modified);
    FollowGlyphGrid(ge);
}

// ---------------------------------------------------------------------------
// Editor and toolbox callbacks

void imageChanged(Widget, XtPointer client_data, XtPointer call_data) {
    // The lookup gives null for a closed editor, whose widgets live on for the next opening, so a
    // late callback changes nothing. The other callbacks below rely on the same test.
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    auto* cb = static_cast<XvorlGlyphEditCallbackStruct*>(call_data);
    if (ge && cb && cb->image) ShowToolboxPreview(ge, *cb->image);
}

void pointerMoved(Widget, XtPointer client_data, XtPointer call_data) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    auto* cb = static_cast<XvorlGlyphEditCallbackStruct*>(call_data);
    if (!ge || !cb) return;
    // A negative colour means there is none to show: the label then reads "(3,5)" instead of
    // "(3,5) color 2".
    if (cb->color < 0)
        SetLabel(ge->pointer_label, Format("(%d,%d)", cb->x, cb->y));
    else
        SetLabel(ge->pointer_label, Format("(%d,%d) color %d", cb->x, cb->y, cb->color));
}

// Carries a change the editor has already made over to the toolbox, so that its buttons agree;
// toolboxActivated is the opposite direction. One callback serves both kinds of change, and the
// reason tells a colour from an operation.
void operationSwitched(Widget, XtPointer client_data, XtPointer call_data) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    auto* cb = static_cast<XvorlGlyphEditCallbackStruct*>(call_data);
    if (!ge || !cb) return;
    if (cb->reason == XVORL_GLYPHEDIT_COLOR_CHANGE)
        XvorlGlyphEditToolboxSetColor(ge->toolbox, cb->color);
    else
        XvorlGlyphEditToolboxSetOperation(ge->toolbox, cb->operation, False);
}

// Follows each reported change of the drawn glyph in the labels and turns Update on. The width
// field is rewritten in a proportional font alone, and disarmed meanwhile, so that fields_edited
// keeps meaning that the user typed something.
void glyphModified(Widget, XtPointer client_data, XtPointer call_data) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    auto* cb = static_cast<XvorlGlyphEditCallbackStruct*>(call_data);
    if (!ge || !cb || !cb->metrics) return;
    FollowGlyphGrid(ge);
    SetLabel(ge->metrics_label, metricsText(cb->metrics->bbx));
    if (cb->metrics->font_spacing == BDF_SPACING_PROPORTIONAL) {
        ge->fields_armed = false;
        setField(ge->dwidth_field, Format("%hd", static_cast<short>(cb->metrics->dwidth)), 4);
        ge->fields_armed = true;
    }
    SetUpdateItems(ge, true);
}

// Shared by the name and width fields. It counts only changes made while the fields are armed,
// which leaves out the values the program sets itself.
void fieldChanged(Widget, XtPointer client_data, XtPointer) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    if (!ge || !ge->fields_armed) return;
    ge->fields_edited = true;
    SetUpdateItems(ge, true);
}

void toolboxHelp(Widget, XtPointer client_data, XtPointer call_data) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    auto* cb = static_cast<XvorlGlyphEditToolboxCallbackStruct*>(call_data);
    if (ge && cb && cb->help) SetLabel(ge->message_label, cb->help);
}

void toolboxActivated(Widget w, XtPointer client_data, XtPointer call_data) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    auto* cb = static_cast<XvorlGlyphEditToolboxCallbackStruct*>(call_data);
    if (!ge || !cb) return;
    // A colour choice has a reason of its own and is settled before the button is looked at.
    if (cb->reason == XVORL_TOOLBOX_COLOR) {
        XvorlGlyphEditSetColor(ge->editor, cb->color);
        return;
    }
    // Each use of a button comes once: the press of a radio button, each
    // auto-repeat step of a shift, or the release of a push button clicked
    // without a step.
    if (cb->reason != XVORL_TOOLBOX_ARMED && cb->reason != XVORL_TOOLBOX_DISARMED) return;
    // Steps in x and y, with y growing downwards, listed row by row from up-left to down-right
    // without a centre entry. The button constants must run in this same order: the button three
    // after XVORL_TOOLBOX_SHIFT_UP_LEFT takes entry 3, {-1, 0}, one pixel to the left.
    static const int16_t shifts[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    switch (cb->button) {
        case XVORL_TOOLBOX_DRAW:
        case XVORL_TOOLBOX_MOVE:
        case XVORL_TOOLBOX_COPY:
            // The numbers of these three buttons serve as the editor's operation numbers too, so
            // the value goes through unchanged.
            XvorlGlyphEditChangeOperation(ge->editor, cb->button);
            break;
        case XVORL_TOOLBOX_FLIP_HORIZONTAL:
            XvorlGlyphEditFlip(ge->editor, 1);
            break;
        case XVORL_TOOLBOX_FLIP_VERTICAL:
            XvorlGlyphEditFlip(ge->editor, 2);
            break;
        case XVORL_TOOLBOX_ROTATE_LEFT:
            RotateEditedGlyph(ge, -90);
            break;
        case XVORL_TOOLBOX_ROTATE_RIGHT:
            RotateEditedGlyph(ge, 90);
            break;
        case XVORL_TOOLBOX_SHEAR:
            OpenGlyphAngleDialog(ge, OP_SHEAR);
            break;
        case XVORL_TOOLBOX_ROTATE:
            OpenGlyphAngleDialog(ge, OP_ROTATE);
            break;
        default:
            // The range test keeps the table index within 0 to 7; a button outside it that has no
            // case above is ignored.
            if (cb->button >= XVORL_TOOLBOX_SHIFT_UP_LEFT &&
                cb->button <= XVORL_TOOLBOX_SHIFT_DOWN_RIGHT) {
                const int16_t* d = shifts[cb->button - XVORL_TOOLBOX_SHIFT_UP_LEFT];
                XvorlGlyphEditShift(ge->editor, d[0], d[1]);
            }
            break;
    }
}

// The window manager's close is Close, which the answer Cancel refuses.
void windowClosed(Widget, XtPointer client_data, XtPointer) {
    // The id can be passed on without a lookup, because CloseGlyphEditor accepts an unknown or
    // already closed editor and returns true for it.
    RunGuarded([&] { CloseGlyphEditor(reinterpret_cast<intptr_t>(client_data)); });
}

// A frame with a form across the work area, below `above` (or at the top).
Widget frameForm(Widget work, const std::string& prefix, const char* part, Widget above,
                 Widget* frame_out) {
    // The frame is managed at once, but the form inside is returned unmanaged: the caller fills it
    // first and manages it afterwards, so that it is laid out once with its children in place.
    Widget frame = XtVaCreateManagedWidget(
        (prefix + "_" + part + "_frame").c_str(), xmFrameWidgetClass, work, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
        above ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, above, nullptr);
    *frame_out = frame;
    return XtVaCreateWidget((prefix + "_" + part + "_form").c_str(), xmFormWidgetClass, frame,
                            XmNmarginWidth, 2, XmNmarginHeight, 2, XmNhorizontalSpacing, 4,
                            XmNverticalSpacing, 2, nullptr);
}

// A label and the widget right of it on one row of a form, after `left`.
Widget rowLabel(Widget form, const char* text, Widget left) {
    // The text is given as the widget's name, which a Motif label shows when it gets no label
    // string.
    return XtVaCreateManagedWidget(
        text, xmLabelWidgetClass, form, XmNalignment, XmALIGNMENT_END, XmNtopAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
        left ? XmATTACH_WIDGET : XmATTACH_FORM, XmNleftWidget, left, nullptr);
}

// Builds the widgets of a record, once, at its first opening; later openings go through showGrid.
// It takes over the grid and passes it to the editing widget. Widget names start with a prefix
// made from the id, so two windows never share a name. Forms are managed after their children,
// from the inside out.
void buildWindow(GlyphEditor* ge, BdfGlyphGridPtr grid, int base) {
    const std::string p = Format("quorvin_glyphedit%ld", ge->id);
    XtPointer data = GlyphEditorClientData(ge->id);
    // XmDO_NOTHING keeps the window up when the window manager asks for a close, so that
    // windowClosed can offer to update first and Cancel leaves everything as it was.
    ge->shell = XtVaCreatePopupShell(p.c_str(), topLevelShellWidgetClass, appState.toplevel,
                                     XtNallowShellResize, True, XmNdeleteResponse, XmDO_NOTHING,
                                     nullptr);
    Atom delete_window = XmInternAtom(XtDisplay(ge->shell), STR("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(ge->shell, delete_window, windowClosed, data);

    ge->mainw = XtVaCreateWidget((p + "_mainw").c_str(), xmMainWindowWidgetClass, ge->shell,
                                 nullptr);
    Widget menubar = XmCreateMenuBar(ge->mainw, STR((p + "_menu").c_str()), nullptr, 0);
    CreateGlyphEditorMenus(ge, menubar);
    XtManageChild(menubar);

    Widget work = XtVaCreateWidget((p + "_form").c_str(), xmFormWidgetClass, ge->mainw,
                                   XmNmarginWidth, 0, XmNmarginHeight, 0, XmNhorizontalSpacing, 3,
                                   XmNverticalSpacing, 3, nullptr);

    // Glyph name and encoding.
    Widget info_frame = nullptr;
    Widget info = frameForm(work, p, "info", nullptr, &info_frame);
    Widget name_label = rowLabel(info, "Glyph Name:", nullptr);
    ge->name_field = XtVaCreateManagedWidget(
        (p + "_info_name").c_str(), xmTextFieldWidgetClass, info, XmNcolumns, 24, XmNmaxLength,
        static_cast<int>(BDF_MAX_TEXT_LENGTH), XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment,
        XmATTACH_WIDGET, XmNleftWidget, name_label, nullptr);
    Widget encoding_label = rowLabel(info, "Encoding:", ge->name_field);
    ge->encoding_label = XtVaCreateManagedWidget(
        (p + "_info_encoding").c_str(), xmLabelWidgetClass, info, XmNalignment,
        XmALIGNMENT_BEGINNING, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, encoding_label, XmNrightAttachment,
        XmATTACH_FORM, nullptr);
    // The label is as wide as the longest code it can show (65535 in
    // octal), so that another code base or glyph leaves the window's size.
    SetLabel(ge->encoding_label, "177777");
    XtVaSetValues(ge->encoding_label, XmNrecomputeSize, False, nullptr);
    XtManageChild(info);

    // Device width and metrics.
    Widget metrics_frame = nullptr;
    Widget metrics = frameForm(work, p, "metrics", info_frame, &metrics_frame);
    Widget dwidth_label = rowLabel(metrics, "Device Width:", nullptr);
    ge->dwidth_field = XtVaCreateManagedWidget(
        (p + "_metrics_dwidth").c_str(), xmTextFieldWidgetClass, metrics, XmNcolumns, 6,
        XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget,
        dwidth_label, nullptr);
    Widget metrics_label = rowLabel(metrics, "Metrics:", ge->dwidth_field);
    ge->metrics_label = XtVaCreateManagedWidget(
        (p + "_editor_metrics").c_str(), xmLabelWidgetClass, metrics, XmNalignment,
        XmALIGNMENT_BEGINNING, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, metrics_label, XmNrightAttachment,
        XmATTACH_FORM, nullptr);
    XtManageChild(metrics);

    // The editing widget beside its toolbox.
    Widget editor_frame = nullptr;
    Widget editor_form = frameForm(work, p, "editor", metrics_frame, &editor_frame);
    XtVaSetValues(editor_frame, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget right = XtVaCreateWidget((p + "_editor_right_form").c_str(), xmFormWidgetClass,
                                    editor_form, XmNtopAttachment, XmATTACH_FORM,
                                    XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                    XmATTACH_FORM, nullptr);
    ge->message_label = XtVaCreateManagedWidget(
        (p + "_message").c_str(), xmLabelWidgetClass, right, XmNalignment, XmALIGNMENT_BEGINNING,
        XmNrecomputeSize, False, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, nullptr);
    SetLabel(ge->message_label, "None");
    Widget left = XtVaCreateWidget(
        (p + "_editor_left_form").c_str(), xmFormWidgetClass, editor_form, XmNtopAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, right, nullptr);
    ge->pointer_label = XtVaCreateManagedWidget(
        (p + "_pointer").c_str(), xmLabelWidgetClass, left, XmNalignment, XmALIGNMENT_BEGINNING,
        XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, nullptr);
    SetLabel(ge->pointer_label, "(0,0)");

    // This needs the labels and fields made above, and has to come before the grid is released to
    // the editing widget below. The modified flag is kept in a local for the same reason.
    fillInfo(ge, grid.get(), base);
    bool modified = grid->modified != 0;
    ge->view = CreateGlyphView(left, p, ge->pointer_label);
    ge->editor = XtVaCreateManagedWidget(
        (p + "_editor").c_str(), xvorlGlyphEditWidgetClass, ge->view, XvorlNglyphGrid,
        grid.release(), XvorlNdefaultPixelSize, appSettings.pixel_size, XvorlNshowXHeight,
        appSettings.show_x_height ? True : False, XvorlNshowCapHeight,
        appSettings.show_cap_height ? True : False, XvorlNcolorList, appSettings.pixels, nullptr);
    AttachGlyphView(ge);
    // The toolbox keeps its own copy of the image.
    BdfBitmap image;
    XvorlGlyphEditGetImage(ge->editor, &image);
    BdfBitmap preview = ToolboxPreview(image);
    ge->toolbox = XtVaCreateManagedWidget(
        (p + "_toolbox").c_str(), xvorlGlyphEditToolboxWidgetClass, right, XvorlNglyphImage,
        &preview, XvorlNcolorList, appSettings.pixels, XmNtopAttachment, XmATTACH_WIDGET,
        XmNtopWidget, ge->message_label, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, nullptr);
    // Both widgets must exist by now, since the colour is read from the toolbox and set in the
    // editor.
    matchColors(ge);
    XtManageChild(left);
    XtManageChild(right);
    XtManageChild(editor_form);

    // The callbacks are added once the widgets have their first values, so that the filling above
    // is not reported as a change by the user.
    XtAddCallback(ge->editor, XvorlNimageChangeCallback, imageChanged, data);
    XtAddCallback(ge->editor, XvorlNpointerMovedCallback, pointerMoved, data);
    XtAddCallback(ge->editor, XvorlNoperationSwitchCallback, operationSwitched, data);
    XtAddCallback(ge->editor, XvorlNglyphModifiedCallback, glyphModified, data);
    XtAddCallback(ge->toolbox, XvorlNcontextHelpCallback, toolboxHelp, data);
    XtAddCallback(ge->toolbox, XmNactivateCallback, toolboxActivated, data);
    XtAddCallback(ge->name_field, XmNvalueChangedCallback, fieldChanged, data);
    XtAddCallback(ge->dwidth_field, XmNvalueChangedCallback, fieldChanged, data);

    XtManageChild(work);
    XmMainWindowSetAreas(ge->mainw, menubar, nullptr, nullptr, nullptr, work);
    SetUpdateItems(ge, modified);
    AddGlyphZoomKeys(ge);
}

// Hands out the first closed record, or adds one whose id is the list's size before the push: 0
// for the first, 1 for the next. GlyphEditorAt depends on id and index being equal, so a record
// must not be erased singly. The list holds pointers, so growing it does not move the records. The
// caller claims the record by setting font_editor.
GlyphEditor* freeRecord() {
    for (auto& ge : glyphEditors)
        if (ge->font_editor < 0) return ge.get();
    auto record = std::make_unique<GlyphEditor>();
    record->id = static_cast<GlyphEditorId>(glyphEditors.size());
    glyphEditors.push_back(std::move(record));
    return glyphEditors.back().get();
}

// The glyph shown comes from the font editor's font as it is now.
void noteFont(GlyphEditor* ge, const FontEditor* fe) {
    // Both values are what GlyphFontIsCurrent compares later. They have to be noted again whenever
    // a grid is taken from the font, as opening, stepping and reloading do; otherwise UpdateGlyph
    // would refuse to write.
    ge->font_generation = fe->font_generation;
    ge->font = XvorlFontGridFont(fe->font_grid);
}

// The font editor of a glyph editor, usable for a change of its font: null
// (after the bell) while an operation works on the font.
FontEditor* usableFontEditor(GlyphEditor* ge) {
    // A null editor is allowed, because FontEditorOf answers null for it; StepGlyph relies on this
    // after its question. No bell sounds when there is no font editor.
    FontEditor* fe = FontEditorOf(ge);
    if (fe) SetDialogEditor(fe->id);
    if (fe && fe->busy) {
        XBell(XtDisplay(ge->shell), 0);
        return nullptr;
    }
    return fe;
}

// Offers to update unsaved changes before they would be lost: false when
// the user cancelled (or the editor went away meanwhile).
bool offerUpdate(GlyphEditor* ge) {
    // True means the caller may go on: nothing was changed, the user answered No, or the update
    // went through. After No the changes are still in the editor, and it is the caller that
    // replaces or drops them.
    if (!hasUnsavedChanges(ge)) return true;
    GlyphEditorId id = ge->id;
    EditorId owner = ge->font_editor;
    if (FontEditor* fe = FontEditorOf(ge)) SetDialogEditor(fe->id);
    QuestionAnswer a = AskQuestionWithCancel(kUpdateQuestion, "Yes", "No");
    // The question waited in a nested loop: the editor may have been
    // closed or reused meanwhile.
    ge = GlyphEditorAt(id);
    if (!ge || ge->font_editor != owner || a == QuestionAnswer::Cancel) return false;
    if (a == QuestionAnswer::Yes) {
        // UpdateGlyph returns no result. It turns the Update item off as its last step, so an item
        // that is still on shows that it stopped early.
        UpdateGlyph(ge);
        // An update that could not be written keeps the changes.
        if (hasUnsavedChanges(ge)) return false;
    }
    return true;
}

}  // namespace

// A closed record is returned as well; a caller that needs an editor in use must check font_editor
// itself or use GlyphEditorOfClientData.
GlyphEditor* GlyphEditorAt(GlyphEditorId id) {
    if (id < 0 || static_cast<size_t>(id) >= glyphEditors.size()) return nullptr;
    return glyphEditors[static_cast<size_t>(id)].get();
}

GlyphEditor* GlyphEditorOfClientData(XtPointer client_data) {
    GlyphEditor* ge =
        GlyphEditorAt(static_cast<GlyphEditorId>(reinterpret_cast<intptr_t>(client_data)));
    return ge && ge->font_editor >= 0 ? ge : nullptr;
}

// Finds the editor by the number of its opening, which changes when a window is reused while the
// id does not. Next and Previous keep the number. Numbers start at 1, so 0 matches no opened
// editor.
GlyphEditor* GlyphEditorOfOpening(unsigned long opening) {
    for (auto& ge : glyphEditors)
        if (ge->font_editor >= 0 && ge->opening == opening) return ge.get();
    return nullptr;
}

FontEditor* FontEditorOf(const GlyphEditor* ge) {
    return ge && ge->font_editor >= 0 ? EditorAt(ge->font_editor) : nullptr;
}

// The three items are switched together, because hasUnsavedChanges reads only the first of them.
void SetUpdateItems(GlyphEditor* ge, bool sensitive) {
    for (Widget w : {ge->update, ge->update_next, ge->update_previous})
        XtSetSensitive(w, sensitive);
}

namespace {

// A new glyph editor goes beside its font editor, not over the grid the
// user picks glyphs from; each further one of that font a step down.
void placeBesideFontEditor(GlyphEditor* ge, const FontEditor* fe) {
    // The editor being placed already carries this font editor's id and is therefore left out of
    // the count: the first window gets 0, the third gets 2. Closed records hold -1 and do not
    // match.
    int others = 0;
    for (auto& other : glyphEditors)
        if (other.get() != ge && other->font_editor == EditorId(fe->id)) ++others;
    // Realizing creates the window and settles its size, which the placing needs; it is not shown
    // until XtPopup.
    if (!XtIsRealized(ge->shell)) XtRealizeWidget(ge->shell);
    PlaceBesideWindow(ge->shell, fe->shell, others);
}

}  // namespace

void OpenGlyphEditor(Widget grid, XtPointer client_data, XtPointer call_data) {
    FontEditor* fe = EditorOfClientData(client_data);
    auto* cb = static_cast<XvorlFontGridCallbackStruct*>(call_data);
    // A negative start means that there is no glyph to open.
    if (!fe || !cb || cb->start < 0) return;
    if (fe->busy) {
        XBell(XtDisplay(grid), 0);
        return;
    }
    SetDialogEditor(fe->id);
    MakeResizePictures(grid);
    // The grid is made before a record is claimed, so a glyph that cannot be edited leaves the
    // list of editors untouched.
    BdfResult<BdfGlyphGridPtr> glyph_grid = bdfMakeGlyphGrid(XvorlFontGridFont(grid), cb->start,
                                                             cb->unencoded != 0);
    if (!glyph_grid) {
        ShowErrorDialog("The glyph cannot be edited: " + glyph_grid.error() + ".");
        return;
    }
    int base = XvorlFontGridCodeBase(grid);
    GlyphEditor* ge = freeRecord();
    // This claims the record and must come before its widgets are filled: with a negative
    // font_editor their callbacks would find no editor, and the record would still count as free.
    ge->font_editor = fe->id;
    noteFont(ge, fe);
    static unsigned long openings = 0;
    // Each opening gets a new number, also in a reused window, so a dialog left from an earlier
    // glyph can tell that it no longer belongs to this one.
    ge->opening = ++openings;
    ge->mappings_edited = false;
    // A record without a shell has never been built; otherwise the window of an earlier opening
    // gets the new grid.
    if (!ge->shell) {
        buildWindow(ge, glyph_grid.take(), base);
    } else {
        showGrid(ge, glyph_grid.take(), base);
        SetLabel(ge->pointer_label, "(0,0)");
    }
    setTitle(ge, fe);
    XtManageChild(ge->mainw);
    // Sized first: the place beside the font editor depends on the size.
    FollowGlyphGrid(ge);
    placeBesideFontEditor(ge, fe);
    // Without a grab the font editor and the other windows stay usable beside this one.
    XtPopup(ge->shell, XtGrabNone);
    if (XtIsRealized(ge->shell)) XMapRaised(XtDisplay(ge->shell), XtWindow(ge->shell));
    XmProcessTraversal(ge->editor, XmTRAVERSE_CURRENT);
}

// Switches the toolbox to Draw and back again. With Draw already chosen, or a value of 0 or less,
// there is nothing to switch and the call does nothing.
void PutDownSelection(GlyphEditor* ge) {
    // The editor selects again for the operation it had.
    int operation = XvorlGlyphEditToolboxGetOperation(ge->toolbox);
    if (operation != XVORL_TOOLBOX_DRAW && operation > 0) {
        XvorlGlyphEditToolboxSetOperation(ge->toolbox, XVORL_TOOLBOX_DRAW, True);
        XvorlGlyphEditToolboxSetOperation(ge->toolbox, operation, True);
    }
}

// The generation and the font's address must both match what noteFont stored; a null editor or
// font editor counts as not current.
bool GlyphFontIsCurrent(const GlyphEditor* ge, const FontEditor* fe) {
    return ge && fe && ge->font_generation == fe->font_generation &&
           ge->font == XvorlFontGridFont(fe->font_grid);
}

// Writes the editor's glyph, or just its edited mappings, into the font. Each early return leaves
// the Update item on and the flags as they were, so the changes can be tried again; only the end
// of the method clears them.
void UpdateGlyph(GlyphEditor* ge) {
    FontEditor* fe = usableFontEditor(ge);
    if (!fe) return;
    // Another font took the place of the glyph's own: writing would put an
    // old glyph and the old font box into it.  The changes stay.
    if (!GlyphFontIsCurrent(ge, fe)) {
        ShowErrorDialog(
            "The glyph's font has been replaced in its editor.\n"
            "The glyph cannot be written into another font.");
        return;
    }
    // Changes other than the mappings' write the whole glyph (which carries
    // the mappings too); edited mappings alone go in by themselves.
    const bool whole_glyph = XvorlGlyphEditModified(ge->editor) || ge->fields_edited ||
                             (hasUnsavedChanges(ge) && !ge->mappings_edited);
    // With edited mappings alone the editor is unmodified, no field was edited and mappings_edited
    // is set, so all three parts are false and the branch below is taken.
    if (whole_glyph) {
        PutDownSelection(ge);
        const GlyphEditorId id = ge->id;
        // This may cut the glyph's ink or widen the cell of the whole font. It therefore runs
        // before the font, the glyph and the metrics are read below; read earlier, they could
        // describe the old cell.
        if (!SettleGlyphCell(ge, fe)) return;
        // The cell question waited in a nested loop.
        if (!(ge = GlyphEditorAt(id)) || !(fe = FontEditorOf(ge))) return;
        const BdfFont* font = XvorlFontGridFont(fe->font_grid);
        Boolean unencoded = False;
        BdfResult<BdfGlyphPtr> taken = XvorlGlyphEditGetGlyph(ge->editor, &unencoded);
        if (!taken) {
            ShowErrorDialog("The glyph cannot be written into the font: " + taken.error() + ".");
            return;
        }
        BdfGlyphPtr glyph = taken.take();
        // XmTextFieldGetString returns an allocated copy that the caller must release with XtFree,
        // after its text has been used.
        char* name = XmTextFieldGetString(ge->name_field);
        glyph->name = name ? name : "";
        XtFree(name);
        char* dwidth = XmTextFieldGetString(ge->dwidth_field);
        glyph->dwidth = static_cast<uint16_t>(bdfParseShort(dwidth ? dwidth : "", nullptr, 10));
        XtFree(dwidth);
        BdfMetrics metrics;
        XvorlGlyphEditGetMetrics(ge->editor, &metrics, True);
        if (bdfFontKeepsCell(font)) {
            // The glyphs of the font share its advance and cell: the room
            // the editor took (rotations, shears, pastes, Resize BBX) does
            // not change them; only a widening of the cell does.
            glyph->dwidth = font->monowidth;
            // A character cell fixes the whole box, so the font's box is taken as it is. Otherwise
            // only the horizontal offset and width are the font's, and ascent and descent stay
            // those the editor reports.
            if (font->spacing == BDF_SPACING_CHARCELL) {
                metrics.bbx = font->bbx;
            } else {
                metrics.bbx.x_offset = font->bbx.x_offset;
                metrics.bbx.width = font->bbx.width;
            }
        }
        // Computed only now, because the advance typed in the field may just have been replaced by
        // the font's common one.
        glyph->swidth = bdfComputeSwidth(glyph->dwidth, font->point_size, font->resolution_x);
        XvorlFontGridSetFontBBX(fe->font_grid, &metrics);
        XvorlFontGridUpdateGlyph(fe->font_grid, glyph.get(), unencoded);
        // Without this the editor would still report a modified glyph, and a later update of
        // mappings alone would write the whole glyph.
        XvorlGlyphEditSetModified(ge->editor, False);
    } else if (ge->mappings_edited) {
        const BdfGlyphGrid* grid = XvorlGlyphEditGetGrid(ge->editor);
        XvorlFontGridSetGlyphMappings(fe->font_grid, XvorlGlyphEditEncoding(ge->editor),
                                      *XvorlGlyphEditPSFMappings(ge->editor),
                                      grid->unencoded ? True : False);
    }
    ge->fields_edited = false;
    ge->mappings_edited = false;
    SetUpdateItems(ge, false);
}

// Shows the glyph `direction` codes away and returns true only when it is shown. Unsaved changes
// are offered for update first, so they may already be in the font when the step itself then
// fails; in that case the present glyph stays in the window.
bool StepGlyph(GlyphEditor* ge, int direction) {
    if (!FontEditorOf(ge)) return false;
    GlyphEditorId id = ge->id;
    if (!offerUpdate(ge)) return false;
    ge = GlyphEditorAt(id);
    FontEditor* fe = usableFontEditor(ge);
    if (!fe) return false;
    long code = XvorlGlyphEditEncoding(ge->editor);
    bool unencoded = XvorlGlyphEditGetGrid(ge->editor)->unencoded != 0;
    // From 65535 a step of 1 gives 65536, which rings the bell and changes nothing; so does a step
    // of -1 from 0. An unencoded glyph steps among the unencoded ones, as its flag is passed on
    // below.
    long target = code + direction;
    if (target < 0 || target > 65535) {
        XBell(XtDisplay(ge->shell), 0);
        return false;
    }
    BdfResult<BdfGlyphGridPtr> grid = bdfMakeGlyphGrid(XvorlFontGridFont(fe->font_grid), target,
                                                       unencoded);
    if (!grid) {
        ShowErrorDialog("The glyph cannot be edited: " + grid.error() + ".");
        return false;
    }
    showGrid(ge, grid.take(), XvorlFontGridCodeBase(fe->font_grid));
    // The new glyph comes from the font as it is now, so it can be written back even if the font
    // had been replaced before the step.
    noteFont(ge, fe);
    return true;
}

// Takes the same glyph from the font again and drops unsaved changes without asking. When the font
// was replaced in its editor, this ties the window to the new one, and UpdateGlyph accepts it
// again. If no grid can be made, the edited glyph stays.
void ReloadGlyph(GlyphEditor* ge) {
    FontEditor* fe = usableFontEditor(ge);
    if (!fe) return;
    long code = XvorlGlyphEditEncoding(ge->editor);
    bool unencoded = XvorlGlyphEditGetGrid(ge->editor)->unencoded != 0;
    BdfResult<BdfGlyphGridPtr> grid = bdfMakeGlyphGrid(XvorlFontGridFont(fe->font_grid), code,
                                                       unencoded);
    if (!grid) {
        ShowErrorDialog("The glyph cannot be edited: " + grid.error() + ".");
        return;
    }
    showGrid(ge, grid.take(), XvorlFontGridCodeBase(fe->font_grid));
    noteFont(ge, fe);
}

// Returns false only when the editor stays open, because the user cancelled or an update did not
// go through. The window is popped down, not destroyed, and waits for freeRecord to hand it out
// again.
bool CloseGlyphEditor(GlyphEditorId id) {
    GlyphEditor* ge = GlyphEditorAt(id);
    if (!ge || ge->font_editor < 0) return true;
    // Changes whose font is gone cannot be written anywhere.
    if (FontEditorOf(ge) && !offerUpdate(ge)) return false;
    // The question may have let other events close this editor already, so the record is fetched
    // and checked a second time.
    ge = GlyphEditorAt(id);
    if (!ge || ge->font_editor < 0) return true;
    // From here on callbacks find no editor for this id, including those that popping down the
    // dialogs might run.
    ge->font_editor = -1;
    PopDownResizeBBXDialog(ge);
    PopDownPsfMappingDialogs(ge);
    PopDownXbmDialog(ge);
    XtPopdown(ge->shell);
    return true;
}

void FreeGlyphEditors() {
    // With the list empty every id looks up as null, so a callback that still arrives finds no
    // editor.
    glyphEditors.clear();
    FreeResizePictures();
}

// A refused close does not end the loop: the remaining editors of the font are still asked and
// closed, and the result is false if one of them stayed open.
bool CloseGlyphEditors(EditorId font_editor) {
    bool all = true;
    // By index: a question's nested loop may open editors and grow the list.
    for (size_t i = 0; i < glyphEditors.size(); ++i)
        if (glyphEditors[i]->font_editor == font_editor && !CloseGlyphEditor(glyphEditors[i]->id))
            all = false;
    return all;
}

// Passes a new spacing of the font on to its open glyph editors. The common advance is set and
// shown for the fixed spacings alone; a change to proportional keeps each glyph's width and just
// lets the field be edited again.
void UpdateGlyphEditorSpacing(EditorId font_editor, int spacing, int monowidth) {
    for (auto& ge : glyphEditors) {
        if (ge->font_editor != font_editor) continue;
        if (spacing != BDF_SPACING_PROPORTIONAL) {
            XvorlGlyphEditSetSpacing(ge->editor, spacing, monowidth);
            ge->fields_armed = false;
            setField(ge->dwidth_field, Format("%hd", static_cast<short>(monowidth)), 4);
            ge->fields_armed = true;
        }
        XtSetSensitive(ge->dwidth_field, spacing == BDF_SPACING_PROPORTIONAL);
    }
}

void UpdateGlyphEditorCodeBase(EditorId font_editor, int base) {
    for (auto& ge : glyphEditors) {
        if (ge->font_editor != font_editor) continue;
        const BdfGlyphGrid* grid = XvorlGlyphEditGetGrid(ge->editor);
        // An unencoded glyph reads -1 in every base, so its label is left alone.
        if (grid && !grid->unencoded)
            SetLabel(ge->encoding_label, encodingText(grid->encoding, false, base));
    }
}

void UpdateGlyphEditorOptions(int pixel_size, bool show_cap_height, bool show_x_height) {
    for (auto& ge : glyphEditors) {
        // Closed windows are changed too: a reused one is not built again and would otherwise come
        // back with the old options.
        if (!ge->editor) continue;
        XtVaSetValues(ge->editor, XvorlNdefaultPixelSize, pixel_size, XvorlNshowCapHeight,
                      show_cap_height ? True : False, XvorlNshowXHeight,
                      show_x_height ? True : False, nullptr);
        // The configured size is the new start of the fitting; a window kept
        // for reuse fits it at its next opening.
        ge->view_columns = ge->view_rows = 0;
        if (ge->font_editor >= 0) RefitGlyphView(ge.get());
    }
}

// The shell is tested because OpenGlyphEditor sets font_editor before the window is built, so a
// matching record may not have one yet.
void UpdateGlyphEditorTitles(const FontEditor* fe) {
    for (auto& ge : glyphEditors)
        if (ge->font_editor == static_cast<EditorId>(fe->id) && ge->shell) setTitle(ge.get(), fe);
}
