// Edit → Edit PSF Unicode Mappings of a glyph editor: the glyph's Unicode
// mappings as a list of texts ("U+00e9", or several codes for a sequence),
// with a one-line dialog to change an entry or add one.  The list is read
// from the editor's grid at every opening; its Apply turns the texts back
// into mapping bytes in the grid, and the window's next Update passes them
// to the font.
//
// The list belongs to the glyph it was loaded for: once the window shows
// another glyph (Next, Previous) or was closed, its Apply writes nothing
// and says why.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include <string>
#include <vector>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "core/psf_mappings.h"
#include "core/settings.h"
#include "fonted/open.h"
#include "glyphed/glyph_dialogs.h"
#include "glyphed/glyph_editor.h"
#include "ui/motif.h"

namespace {

// Longest text of one entry: a sequence of a few hundred codes.
constexpr int kEntryLength = 4096;

// Turns the client data of a callback back into its editor. The data is made from the editor's id,
// not its address, so the editor has to be found first, before its psf.use can be read.
// GlyphEditorServed then gets that number, the opening OpenPsfMappingList loaded the list for. A
// null from either step makes the callbacks below return without touching a widget.
GlyphEditor* served(XtPointer client_data) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    return ge ? GlyphEditorServed(client_data, ge->psf.use) : nullptr;
}

// Compares the glyph now in the grid with the one OpenPsfMappingList recorded. Both code and flag
// must match: encoded glyph 5 and unencoded glyph 5 share a number but are different glyphs.
bool sameGlyph(GlyphEditor* ge) {
    const BdfGlyphGrid* grid = XvorlGlyphEditGetGrid(ge->editor);
    return XvorlGlyphEditEncoding(ge->editor) == ge->psf.encoding &&
           (grid->unencoded != 0) == ge->psf.unencoded;
}

// The glyph's code in the font editor's code base, as the encoding label
// shows it.
std::string codeText(long code, bool unencoded, int base) {
    // For code 233 the result is "351" in base 8, "233" in base 10 and "00E9" otherwise. The
    // hexadecimal form is padded to four digits but not cut, so 0x1F600 gives "1F600".
    if (unencoded) return "-1";
    if (base == 8) return Format("%lo", static_cast<unsigned long>(code));
    if (base == 10) return Format("%ld", code);
    return Format("%04lX", static_cast<unsigned long>(code));
}

// Position of the selected entry, counted from 1 as Motif does, so that 0 is free to mean that
// nothing is selected. The list is created with XmBROWSE_SELECT, which allows one selected entry
// at a time, so the first position is enough.
int selectedPosition(Widget list) {
    int* positions = nullptr;
    int count = 0;
    if (!XmListGetSelectedPos(list, &positions, &count)) return 0;
    int pos = count > 0 ? positions[0] : 0;
    // XmListGetSelectedPos allocates the array it hands back when it returns True; the caller has
    // to free it.
    XtFree(reinterpret_cast<char*>(positions));
    return pos;
}

// Copies the entries out in list order. The item table read here belongs to the list widget and
// must not be freed or kept past a change of the list.
std::vector<std::string> listTexts(Widget list) {
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) texts.push_back(DialogValueText(items[i]));
    return texts;
}

// The text at a position counted from 1, hence the pos - 1 into the table. A position outside the
// list, 0 included, gives an empty string.
std::string entryText(Widget list, int pos) {
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
    return pos >= 1 && pos <= count ? DialogValueText(items[pos - 1]) : std::string();
}

// Edit and Delete act on the selected entry and follow the selection; New needs none and is left
// alone.
void setEntryButtons(PsfMappingDialogs& d, bool sensitive) {
    XtSetSensitive(d.edit_button, sensitive);
    XtSetSensitive(d.delete_button, sensitive);
}

// Expects the list dialog to exist, while the edit dialog may never have been built. Entries not
// applied stay behind in the list widget, but the next OpenPsfMappingList clears them and reads
// the grid again.
void closeDialogs(GlyphEditor* ge) {
    PsfMappingDialogs& d = ge->psf;
    if (d.edit_shell) PopDownGlyphDialog(d.edit_shell);
    PopDownGlyphDialog(d.list_shell);
    d.list_shown = false;
}

// ---------------------------------------------------------------------------
// The edit dialog

void editApplyCallback(Widget, XtPointer client_data, XtPointer) {
    // Changes the list alone; the grid gets the texts when applyCallback runs. The dialog stays up
    // afterwards, and after New d.editing stays false: applying "U+0041", then changing the text
    // to "U+0042" and applying again, adds two entries.
    GlyphEditor* ge = served(client_data);
    if (!ge) return;
    PsfMappingDialogs& d = ge->psf;
    char* raw = XmTextFieldGetString(d.edit_text);
    XmString item = XmStringCreateLocalized(raw ? raw : STR(""));
    XtFree(raw);
    // The entry edited may have been deleted meanwhile: the text is added
    // then rather than lost.
    const int pos = d.editing ? selectedPosition(d.list) : 0;
    if (pos > 0) {
        // Motif loses its table of selected items when a selected entry is
        // replaced: the entry is deselected first and selected again.
        XmListDeselectPos(d.list, pos);
        // The list makes its own copy of the item, here as in the add below, so this function
        // still owns `item` and frees it.
        XmListReplaceItemsPos(d.list, &item, 1, pos);
        // False suppresses the selection callback; the selected position is the same as before, so
        // the buttons need no change.
        XmListSelectPos(d.list, pos, False);
    } else {
        // Position 0 means the end of the list.
        XmListAddItemUnselected(d.list, item, 0);
    }
    XmStringFree(item);
    // Insensitive until editTextChanged sees another change, so a second click does not add the
    // same text twice.
    XtSetSensitive(d.edit_apply, False);
    XtSetSensitive(d.apply, True);
}

void editCancelCallback(Widget, XtPointer client_data, XtPointer) {
    if (GlyphEditor* ge = served(client_data)) PopDownGlyphDialog(ge->psf.edit_shell);
}

// Runs for changes made by the program as well as for typing, which is why openEditDialog makes
// Apply insensitive after it has filled the field.
void editTextChanged(Widget, XtPointer client_data, XtPointer) {
    if (GlyphEditor* ge = served(client_data)) XtSetSensitive(ge->psf.edit_apply, True);
}

// Builds the dialog at its first use; openEditDialog reuses it for both Edit and New and changes
// the title. The form is created unmanaged and handed to PopUpGlyphDialog at each opening.
void buildEditDialog(GlyphEditor* ge) {
    PsfMappingDialogs& d = ge->psf;
    const GlyphEditorId id = ge->id;
    const std::string p = Format("quorvin_glyphedit%ld_psf_map_edit", id);
    d.edit_shell = CreateGlyphDialogShell(ge, p, "Edit PSF Unicode Mapping");
    d.edit_form = XtVaCreateWidget((p + "_dialog").c_str(), xmFormWidgetClass, d.edit_shell,
                                   XmNmarginWidth, 4, XmNmarginHeight, 4, XmNverticalSpacing, 4,
                                   nullptr);
    Widget frame1 = XtVaCreateManagedWidget(
        (p + "_frame1").c_str(), xmFrameWidgetClass, d.edit_form, XmNtopAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    // With no label string given, the label shows its widget name, so the name here is the visible
    // title.
    XtVaCreateManagedWidget("Unicode Mapping", xmLabelWidgetClass, frame1, XmNchildType,
                            XmFRAME_TITLE_CHILD, nullptr);
    // XmNmaxLength limits what is typed; a longer text set by XmTextFieldSetString is still shown
    // whole.
    d.edit_text = XtVaCreateManagedWidget((p + "_text").c_str(), xmTextFieldWidgetClass, frame1,
                                          XmNcolumns, 32, XmNmaxLength, kEntryLength, nullptr);
    XtAddCallback(d.edit_text, XmNvalueChangedCallback, editTextChanged, GlyphEditorClientData(id));
    Widget frame2 = XtVaCreateManagedWidget(
        (p + "_frame2").c_str(), xmFrameWidgetClass, d.edit_form, XmNtopAttachment, XmATTACH_WIDGET,
        XmNtopWidget, frame1, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget buttons = XtVaCreateManagedWidget((p + "_form").c_str(), xmFormWidgetClass, frame2,
                                             XmNfractionBase, 5, nullptr);
    d.edit_apply = GlyphDialogButton(buttons, "Apply", 1, editApplyCallback, id);
    GlyphDialogButton(buttons, "Cancel", 3, editCancelCallback, id);
}

void openEditDialog(GlyphEditor* ge, bool existing) {
    PsfMappingDialogs& d = ge->psf;
    const int pos = existing ? selectedPosition(d.list) : 0;
    // Edit without a selected entry has nothing to load, so it beeps before any widget is built or
    // changed.
    if (existing && pos == 0) {
        XBell(XtDisplay(d.list), 0);
        return;
    }
    if (!d.edit_shell) buildEditDialog(ge);
    XtVaSetValues(d.edit_shell, XmNtitle,
                  existing ? "Edit PSF Unicode Mapping" : "Add PSF Unicode Mapping", nullptr);
    const std::string text = existing ? entryText(d.list, pos) : std::string();
    XmTextFieldSetString(d.edit_text, STR(text.c_str()));
    XmTextFieldSetInsertionPosition(d.edit_text, static_cast<XmTextPosition>(text.size()));
    // Tells editApplyCallback whether to replace the selected entry or add a new one.
    d.editing = existing;
    // Must come after XmTextFieldSetString, whose value-changed callback has just made the button
    // sensitive.
    XtSetSensitive(d.edit_apply, False);
    PopUpGlyphDialog(d.edit_shell, d.edit_form, ge);
    // Comes after the dialog is popped up, as a widget that is not yet visible cannot take the
    // keyboard focus.
    XmProcessTraversal(d.edit_text, XmTRAVERSE_CURRENT);
}

// ---------------------------------------------------------------------------
// The list

void selectionCallback(Widget, XtPointer client_data, XtPointer) {
    if (GlyphEditor* ge = served(client_data))
        setEntryButtons(ge->psf, selectedPosition(ge->psf.list) > 0);
}

void editCallback(Widget, XtPointer client_data, XtPointer) {
    if (GlyphEditor* ge = served(client_data)) openEditDialog(ge, true);
}

void newCallback(Widget, XtPointer client_data, XtPointer) {
    if (GlyphEditor* ge = served(client_data)) openEditDialog(ge, false);
}

void deleteCallback(Widget, XtPointer client_data, XtPointer) {
    GlyphEditor* ge = served(client_data);
    if (!ge) return;
    PsfMappingDialogs& d = ge->psf;
    const int pos = selectedPosition(d.list);
    if (pos == 0) {
        XBell(XtDisplay(d.list), 0);
        return;
    }
    XmListDeletePos(d.list, pos);
    // Asks the list again rather than assuming that the deletion left nothing selected.
    setEntryButtons(d, selectedPosition(d.list) > 0);
    XtSetSensitive(d.apply, True);
    ge->mappings_edited = true;
}

void applyCallback(Widget, XtPointer client_data, XtPointer) {
    GlyphEditor* ge = served(client_data);
    if (!ge) return;
    PsfMappingDialogs& d = ge->psf;
    // The window may have moved to another glyph while the list was up. The check comes before the
    // write, and on a refusal the dialog stays open with its entries.
    if (!sameGlyph(ge)) {
        ShowGlyphEditorError(
            ge,
            "The mappings listed are those of another glyph than the one shown now.\n"
            "Open Edit PSF Unicode Mappings again for this glyph.");
        return;
    }
    // Writes in place, through the pointer to the editor's own mappings.
    bdfPsfStringsToMappings(listTexts(d.list), XvorlGlyphEditPSFMappings(ge->editor));
    ge->mappings_edited = true;
    XtSetSensitive(d.apply, False);
    SetUpdateItems(ge, true);
    closeDialogs(ge);
}

void cancelCallback(Widget, XtPointer client_data, XtPointer) {
    if (GlyphEditor* ge = served(client_data)) closeDialogs(ge);
}

// Makes a framed row of buttons and returns the inner form, so a caller stacking another row on
// top passes XtParent of the result as `above`. Despite its name, `above` is the widget this frame
// sits on; with `last` the frame is attached to the bottom of the parent and `above` is not used.
Widget buttonForm(Widget parent, const std::string& frame_name, const std::string& form_name,
                  Widget above, bool last) {
    Widget frame = XtVaCreateManagedWidget(
        frame_name.c_str(), xmFrameWidgetClass, parent, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
        last ? XmATTACH_FORM : XmATTACH_WIDGET, XmNbottomWidget, above, nullptr);
    return XtVaCreateManagedWidget(form_name.c_str(), xmFormWidgetClass, frame, XmNfractionBase, 7,
                                   nullptr);
}

// Builds the widgets once per editor and leaves them empty; OpenPsfMappingList fills in title,
// entries and button states at each opening.
void buildList(GlyphEditor* ge) {
    PsfMappingDialogs& d = ge->psf;
    const GlyphEditorId id = ge->id;
    XtPointer data = GlyphEditorClientData(id);
    const std::string p = Format("quorvin_glyphedit%ld_psf_map_list", id);
    d.list_shell = CreateGlyphDialogShell(ge, p + "_shell",
                                          appState.name + " - Glyph Edit PSF Unicode Mappings");
    d.list_form = XtVaCreateWidget((p + "_dialog").c_str(), xmFormWidgetClass, d.list_shell,
                                   XmNmarginWidth, 4, XmNmarginHeight, 4, XmNverticalSpacing, 4,
                                   nullptr);
    // Laid out from the bottom: the buttons keep their height, the list
    // takes what is left.
    Widget form2 = buttonForm(d.list_form, p + "_frame3", p + "_form2", nullptr, true);
    d.apply = GlyphDialogButton(form2, "Apply", 1, applyCallback, id);
    GlyphDialogButton(form2, "Cancel", 3, cancelCallback, id);
    // Help has no action: insensitive, so that it promises nothing.
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, form2, XmNtopAttachment,
                                          XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                                          XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 5,
                                          XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition,
                                          6, XmNtopOffset, 4, XmNbottomOffset, 4, nullptr);
    XtSetSensitive(help, False);
    Widget form1 = buttonForm(d.list_form, p + "_frame2", p + "_form1", XtParent(form2), false);
    d.edit_button = GlyphDialogButton(form1, "Edit", 1, editCallback, id);
    d.new_button = GlyphDialogButton(form1, "New", 3, newCallback, id);
    d.delete_button = GlyphDialogButton(form1, "Delete", 5, deleteCallback, id);

    Widget frame1 = XtVaCreateManagedWidget(
        (p + "_frame1").c_str(), xmFrameWidgetClass, d.list_form, XmNtopAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_WIDGET, XmNbottomWidget, XtParent(form1), nullptr);
    d.list_title = XtVaCreateManagedWidget((p + "_title").c_str(), xmLabelWidgetClass, frame1,
                                           XmNchildType, XmFRAME_TITLE_CHILD, nullptr);
    SetLabel(d.list_title, "Unicode Mappings");
    Arg args[3];
    XtSetArg(args[0], XmNselectionPolicy, XmBROWSE_SELECT);
    XtSetArg(args[1], XmNvisibleItemCount, 8);
    // XmSTATIC keeps the vertical scroll bar in place even when the entries fit.
    XtSetArg(args[2], XmNscrollBarDisplayPolicy, XmSTATIC);
    d.list = XmCreateScrolledList(frame1, STR(p.c_str()), args, 3);
    XtAddCallback(d.list, XmNbrowseSelectionCallback, selectionCallback, data);
    // A double click on an entry, or Return in the list, does the same as the Edit button.
    XtAddCallback(d.list, XmNdefaultActionCallback, editCallback, data);
    // Managing the list also manages the scrolled window that XmCreateScrolledList put around it.
    XtManageChild(d.list);
}

}  // namespace

// Does nothing without a font editor behind the glyph, and beeps for a font of proportional
// spacing. Otherwise it builds the dialog if needed, records which glyph the list stands for and
// loads the entries afresh, dropping edits left from an earlier opening.
void OpenPsfMappingList(GlyphEditor* ge) {
    if (!ge || ge->font_editor < 0) return;
    BdfMetrics metrics;
    XvorlGlyphEditGetMetrics(ge->editor, &metrics, True);
    if (metrics.font_spacing == BDF_SPACING_PROPORTIONAL) {
        XBell(XtDisplay(ge->shell), 0);
        return;
    }
    if (!ge->psf.list_shell) buildList(ge);
    PsfMappingDialogs& d = ge->psf;
    const BdfGlyphGrid* grid = XvorlGlyphEditGetGrid(ge->editor);
    // These three fields tie the list to its glyph: served checks the opening and sameGlyph the
    // other two. They have to be set before the dialog is used, or its callbacks would find no
    // editor or refuse to apply.
    d.use = ge->opening;
    d.encoding = XvorlGlyphEditEncoding(ge->editor);
    d.unencoded = grid->unencoded != 0;
    FontEditor* fe = FontEditorOf(ge);
    // Without a font editor to ask, the code is shown in hexadecimal.
    const int base = fe ? XvorlFontGridCodeBase(fe->font_grid) : 16;
    const std::string code = codeText(d.encoding, d.unencoded, base);
    XtVaSetValues(d.list_shell, XmNtitle, (code + ": Edit PSF Unicode Mappings").c_str(), nullptr);
    SetLabel(d.list_title, code + ": Unicode Mappings");

    XmListDeleteAllItems(d.list);
    for (const std::string& text :
         bdfPsfMappingsToStrings(*XvorlGlyphEditPSFMappings(ge->editor))) {
        XmString item = XmStringCreateLocalized(STR(text.c_str()));
        XmListAddItemUnselected(d.list, item, 0);
        XmStringFree(item);
    }
    // An edit dialog left up from before would change the new entries.
    if (d.edit_shell) PopDownGlyphDialog(d.edit_shell);
    // The entries were added unselected and without a selection callback, so the buttons are set
    // by hand to match.
    setEntryButtons(d, false);
    XtSetSensitive(d.apply, False);
    ge->mappings_edited = false;
    d.list_shown = true;
    PopUpGlyphDialog(d.list_shell, d.list_form, ge);
}

// Can be called whether or not the list was ever opened; closeDialogs itself needs the list shell.
void PopDownPsfMappingDialogs(GlyphEditor* ge) {
    if (ge->psf.list_shell) closeDialogs(ge);
}
