// The menu bar of a glyph editor: File, Edit and Operation with their
// mnemonics and accelerators, their handlers, and the Edit menu's
// sensitivity while it is shown.
//
// Items whose dialogs do not exist in this program yet are made with their
// labels, mnemonics and accelerators and stay insensitive.
#include <X11/keysym.h>
#include <Xm/CascadeB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "GlyphEditToolbox/GlyphEditToolbox.h"
#include "core/settings.h"
#include "dialogs/operations.h"
#include "glyphed/glyph_editor.h"
#include "glyphed/glyph_operations.h"
#include "glyphed/glyph_view.h"
#include "ui/guard.h"
#include "ui/motif.h"

namespace {

// Makes one push button and, when a callback is given, wires it up. The label doubles as the
// widget name, and Motif shows the name because no XmNlabelString is set, so rewording a label
// also changes the name that X resources match. A null callback leaves the item insensitive, and
// Motif then ignores its accelerator too.
Widget item(Widget menu, const char* label, KeySym mnemonic, const char* accelerator,
            const char* accelerator_text, XtCallbackProc callback, GlyphEditorId id) {
    XmString text = XmStringCreateLocalized(STR(accelerator_text));
    Widget w = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, menu, XmNmnemonic, mnemonic,
                                       XmNaccelerator, accelerator, XmNacceleratorText, text,
                                       nullptr);
    // The button keeps its own copy of the compound string, so this one must be freed here or it
    // leaks with every item made.
    XmStringFree(text);
    // The client data is the editor's id and not its address, so a handler that runs after the
    // window was closed finds no editor in use and does nothing.
    if (callback)
        AddGuardedCallback(w, XmNactivateCallback, callback, GlyphEditorClientData(id));
    else
        XtSetSensitive(w, False);
    return w;
}

void separator(Widget menu, const std::string& name) {
    XtVaCreateManagedWidget(name.c_str(), xmSeparatorWidgetClass, menu, nullptr);
}

// Returns the menu pane for the caller to fill. The pane has to exist before the cascade button,
// which is tied to it through XmNsubMenuId. It is left unmanaged, since Motif manages it when the
// button posts it.
Widget pulldown(Widget menubar, const std::string& name, const char* label, KeySym mnemonic) {
    Widget menu = XmCreatePulldownMenu(menubar, STR(name.c_str()), nullptr, 0);
    XtVaCreateManagedWidget(label, xmCascadeButtonWidgetClass, menubar, XmNsubMenuId, menu,
                            XmNmnemonic, mnemonic, nullptr);
    return menu;
}

// Declares `ge` and leaves the handler when the id no longer names an editor in use. It expands to
// two statements, one of them a bare return, so it fits only directly in the body of a void
// function that has a `client_data` parameter, never as the unbraced body of an if.
#define GLYPH_EDITOR(ge)                                    \
    GlyphEditor* ge = GlyphEditorOfClientData(client_data); \
    if (!ge) return

// File

void updateCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    UpdateGlyph(ge);
}

// Both "Update and ..." items come through here, with 1 for the next glyph and -1 for the
// previous. The editor is looked up a second time after UpdateGlyph because that call may put a
// question to the user, and the record may no longer be in use when it returns. The Update item's
// sensitivity serves as the result: still sensitive means that unsaved changes remain, so no step
// is taken.
void updateAndStep(XtPointer client_data, int direction) {
    GLYPH_EDITOR(ge);
    UpdateGlyph(ge);
    // An update cancelled (the cell question) or refused keeps the glyph.
    if ((ge = GlyphEditorOfClientData(client_data)) && !XtIsSensitive(ge->update))
        StepGlyph(ge, direction);
}

void updateNextCallback(Widget, XtPointer client_data, XtPointer) { updateAndStep(client_data, 1); }

void updatePreviousCallback(Widget, XtPointer client_data, XtPointer) {
    updateAndStep(client_data, -1);
}

void importXbmCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    OpenXbmDialog(ge, XbmMode::Import);
}

void exportXbmCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    OpenXbmDialog(ge, XbmMode::Export);
}

void closeCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    // The result can be ignored: false means that the user cancelled and the window stays, which
    // needs nothing more from here.
    CloseGlyphEditor(ge->id);
}

// Edit

void reloadCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    ReloadGlyph(ge);
}

void resizeCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    OpenResizeBBXDialog(ge);
}

void psfMappingsCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    OpenPsfMappingList(ge);
}

void undoCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    // The test is repeated here because Ctrl+Z arrives with the menu down, when the item is
    // sensitive even with nothing to undo.
    if (XvorlGlyphEditCanUndo(ge->editor)) XvorlGlyphEditUndo(ge->editor);
}

void redoCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    if (XvorlGlyphEditCanRedo(ge->editor)) XvorlGlyphEditRedo(ge->editor);
}

void copyCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    XvorlGlyphEditCopySelection(ge->editor);
}

void cutCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    XvorlGlyphEditCutSelection(ge->editor);
}

void pasteCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    XvorlGlyphEditPaste(ge->editor);
}

void selectAllCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    XvorlGlyphEditSelectAll(ge->editor);
}

void nextCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    // No range test is made here, though Ctrl+N also arrives at the last glyph: StepGlyph itself
    // returns false when there is nowhere to go.
    StepGlyph(ge, 1);
}

void previousCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    StepGlyph(ge, -1);
}

// Items whose state depends on the editor show it while the menu is up;
// once it is down they are all sensitive, so that their accelerators always
// reach their handlers (which check for themselves).
void editMenuMapped(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    long code = XvorlGlyphEditEncoding(ge->editor);
    bool selection = XvorlGlyphEditHasSelection(ge->editor);
    XtSetSensitive(ge->paste, !XvorlGlyphEditClipboardEmpty(ge->editor));
    XtSetSensitive(ge->copy, selection);
    XtSetSensitive(ge->cut, selection);
    // Encodings run from 0 to 65535, so at 0 only Previous is dimmed and at 65535 only Next; at 65
    // both stay available.
    XtSetSensitive(ge->previous, code != 0);
    XtSetSensitive(ge->next, code != 65535);
    XtSetSensitive(ge->reload, XvorlGlyphEditModified(ge->editor));
    XtSetSensitive(ge->undo, XvorlGlyphEditCanUndo(ge->editor));
    XtSetSensitive(ge->redo, XvorlGlyphEditCanRedo(ge->editor));
    BdfMetrics metrics;
    XvorlGlyphEditGetMetrics(ge->editor, &metrics, True);
    // Mappings are offered for monowidth and character-cell spacing, so the item is dimmed for a
    // proportional font.
    XtSetSensitive(ge->psf_mappings, metrics.font_spacing != BDF_SPACING_PROPORTIONAL);
}

void editMenuUnmapped(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    // This list must name every item that editMenuMapped may dim. One left out would stay
    // insensitive after the menu closes, and its accelerator would be dead until the menu was next
    // shown in a state that allows it.
    for (Widget w : {ge->paste, ge->copy, ge->cut, ge->previous, ge->next, ge->reload, ge->undo,
                     ge->redo, ge->psf_mappings})
        XtSetSensitive(w, True);
}

// Operation

void operationItem(XtPointer client_data, int operation) {
    GLYPH_EDITOR(ge);
    // The operation is set through the toolbox and not on the glyph editor directly. Draw, Move
    // and Copy only choose a mode this way, whereas Embolden below acts on the glyph at once and
    // Rotate and Shear first open a dialog.
    XvorlGlyphEditToolboxSetOperation(ge->toolbox, operation, True);
}

void drawCallback(Widget, XtPointer client_data, XtPointer) {
    operationItem(client_data, XVORL_TOOLBOX_DRAW);
}
void moveCallback(Widget, XtPointer client_data, XtPointer) {
    operationItem(client_data, XVORL_TOOLBOX_MOVE);
}
void copyOperationCallback(Widget, XtPointer client_data, XtPointer) {
    operationItem(client_data, XVORL_TOOLBOX_COPY);
}

void rotateCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    OpenGlyphAngleDialog(ge, OP_ROTATE);
}

void shearCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    OpenGlyphAngleDialog(ge, OP_SHEAR);
}

void emboldenCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    XvorlGlyphEditEmbolden(ge->editor);
}

// View

void zoomInCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    ZoomGlyphView(ge, 1);
}

void zoomOutCallback(Widget, XtPointer client_data, XtPointer) {
    GLYPH_EDITOR(ge);
    ZoomGlyphView(ge, -1);
}

// An item whose keys the window handles itself (AddGlyphZoomKeys): it
// shows them, without an accelerator of its own.
void keyTextItem(Widget menu, const char* label, KeySym mnemonic, const char* text,
                 XtCallbackProc callback, GlyphEditorId id) {
    // Unlike item(), this adds the callback without a test, so it must not be null. The callback
    // serves choosing the item from the menu.
    XmString shown = XmStringCreateLocalized(STR(text));
    Widget w = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, menu, XmNmnemonic, mnemonic,
                                       XmNacceleratorText, shown, nullptr);
    XmStringFree(shown);
    AddGuardedCallback(w, XmNactivateCallback, callback, GlyphEditorClientData(id));
}

}  // namespace

// Fills the menu bar and stores in the record those items whose sensitivity changes later.
// `ge->id` must already be set, because both the widget names and the client data of every handler
// are built from it.
void CreateGlyphEditorMenus(GlyphEditor* ge, Widget menubar) {
    const GlyphEditorId id = ge->id;
    // Prefix that keeps the menu and separator names of different editors apart: id 3 gives
    // "quorvin_glyphedit3_file_menu".
    const std::string p = Format("quorvin_glyphedit%ld", id);

    Widget file = pulldown(menubar, p + "_file_menu", "File", XK_F);
    ge->update = item(file, "Update", XK_U, "Ctrl<Key>s", "Ctrl+S", updateCallback, id);
    ge->update_next = item(file, "Update and Next", XK_N, "Ctrl<Key>u", "Ctrl+U",
                           updateNextCallback, id);
    ge->update_previous = item(file, "Update and Previous", XK_P, "Ctrl<Key>b", "Ctrl+B",
                               updatePreviousCallback, id);
    separator(file, p + "_file_menu_sep1");
    item(file, "Import XBM", XK_I, "Ctrl<Key>i", "Ctrl+I", importXbmCallback, id);
    item(file, "Export XBM", XK_E, "Ctrl<Key>o", "Ctrl+O", exportXbmCallback, id);
    separator(file, p + "_file_menu_sep2");
    // The key and the text shown for it fall back separately, each when its own setting is empty.
    // Both are read while the menu is built.
    const std::string& close = appSettings.close_accelerator;
    const std::string& close_text = appSettings.close_accelerator_text;
    item(file, "Close", XK_C, close.empty() ? "Ctrl<Key>F4" : close.c_str(),
         close_text.empty() ? "Ctrl+F4" : close_text.c_str(), closeCallback, id);

    Widget edit = pulldown(menubar, p + "_edit_menu", "Edit", XK_E);
    // The callbacks sit on the pane itself, so they run each time the Edit menu appears and
    // disappears, however it was posted.
    XtAddCallback(edit, XmNmapCallback, editMenuMapped, GlyphEditorClientData(id));
    XtAddCallback(edit, XmNunmapCallback, editMenuUnmapped, GlyphEditorClientData(id));
    // Mnemonics have to differ within one menu: U belongs to Cut and N to Next Glyph here, so Undo
    // answers to D.
    ge->undo = item(edit, "Undo", XK_d, "Ctrl<Key>z", "Ctrl+Z", undoCallback, id);
    ge->redo = item(edit, "Redo", XK_e, "Ctrl Shift<Key>z", "Shift+Ctrl+Z", redoCallback, id);
    separator(edit, p + "_edit_menu_undo_sep");
    ge->reload = item(edit, "Reload", XK_l, "Ctrl<Key>l", "Ctrl+L", reloadCallback, id);
    separator(edit, p + "_edit_menu_sep0");
    item(edit, "Resize BBX", XK_R, "Ctrl<Key>r", "Ctrl+R", resizeCallback, id);
    separator(edit, p + "_edit_menu_sep1");
    ge->copy = item(edit, "Copy", XK_C, "Ctrl<Key>c", "Ctrl+C", copyCallback, id);
    ge->cut = item(edit, "Cut", XK_u, "Ctrl<Key>x", "Ctrl+X", cutCallback, id);
    ge->paste = item(edit, "Paste", XK_P, "Ctrl<Key>v", "Ctrl+V", pasteCallback, id);
    separator(edit, p + "_edit_menu_sep2");
    item(edit, "Select All", XK_A, "Ctrl<Key>a", "Ctrl+A", selectAllCallback, id);
    separator(edit, p + "_edit_menu_sep3");
    ge->next = item(edit, "Next Glyph", XK_N, "Ctrl<Key>n", "Ctrl+N", nextCallback, id);
    ge->previous = item(edit, "Previous Glyph", XK_v, "Ctrl<Key>p", "Ctrl+P", previousCallback, id);
    separator(edit, p + "_edit_menu_sep4");
    ge->psf_mappings = item(edit, "Edit PSF Unicode Mappings", XK_M, "Ctrl<Key>f", "Ctrl+F",
                            psfMappingsCallback, id);

    Widget operation = pulldown(menubar, p + "_operation_menu", "Operation", XK_O);
    item(operation, "Draw", XK_D, "Ctrl<Key>d", "Ctrl+D", drawCallback, id);
    item(operation, "Move", XK_M, "Ctrl<Key>m", "Ctrl+M", moveCallback, id);
    // Accelerators work across the whole window, so they must differ between menus as well. Ctrl+C
    // already copies the selection, and this item takes Ctrl+Y, while the mnemonic C can be used
    // again because it counts only inside its own menu.
    item(operation, "Copy", XK_C, "Ctrl<Key>y", "Ctrl+Y", copyOperationCallback, id);
    separator(operation, p + "_operation_menu_sep");
    item(operation, "Rotate", XK_R, "Ctrl<Key>t", "Ctrl+T", rotateCallback, id);
    item(operation, "Shear", XK_S, "Ctrl<Key>e", "Ctrl+E", shearCallback, id);
    item(operation, "Embolden", XK_E, "Ctrl<Key>h", "Ctrl+H", emboldenCallback, id);

    Widget view = pulldown(menubar, p + "_view_menu", "View", XK_V);
    keyTextItem(view, "Zoom In", XK_I, "Ctrl++", zoomInCallback, id);
    keyTextItem(view, "Zoom Out", XK_O, "Ctrl+-", zoomOutCallback, id);
}
