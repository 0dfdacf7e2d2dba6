// Each font editor has its own properties dialog, made the first time it is
// opened and destroyed with the editor's shell.  Changes go through the
// library's property operations on the editor's font, and the grid is told
// so that the window shows the font as modified.
#include "dialogs/properties.h"

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cstring>
#include <map>
#include <vector>

#include "FontGrid/FontGrid.h"
#include "core/properties.h"
#include "dialogs/edit_dialog.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

namespace {

// Shows an editor's font properties in a list and lets the user add, change or delete them.
// ShowProperties finds or makes the dialog, fillList rebuilds the list, selectItem copies the
// chosen property into the fields and ApplyProperty writes the fields back to the font. The Update
// button doubles as the record of unapplied edits: the edit callbacks enable it, selecting or
// applying disables it, and Done consults it before closing. Each dialog is kept under its
// editor's id until its shell is destroyed.
struct PropertiesDialog {
    Widget shell = nullptr, form = nullptr;
    Widget list = nullptr, name = nullptr, value = nullptr;
    Widget atom = nullptr, integer = nullptr, cardinal = nullptr;
    Widget font_properties = nullptr, all_properties = nullptr;
    Widget update = nullptr, remove = nullptr;
    // Entry i belongs to list position i + 1. Whatever changes the list must change this too, as
    // fillList and deleteCallback do.
    std::vector<std::string> names;  // what the list shows, in order
};

// A map keeps references to its entries valid while other editors' dialogs come and go; only
// erasing an entry ends its own references.
std::map<EditorId, PropertiesDialog> dialogs;

// Callbacks carry the editor's id rather than a pointer to the dialog, so each one looks the entry
// up afresh.
EditorId idOf(XtPointer client_data) {
    return static_cast<EditorId>(reinterpret_cast<intptr_t>(client_data));
}

// Null once destroyedCallback has erased the entry; callers test for it.
PropertiesDialog* dialogOf(XtPointer client_data) {
    auto it = dialogs.find(idOf(client_data));
    return it == dialogs.end() ? nullptr : &it->second;
}

BdfFont* fontOf(EditorId id) {
    FontEditor* ed = EditorAt(id);
    return ed ? XvorlFontGridFont(ed->font_grid) : nullptr;
}

// The text Motif returns is an allocated copy, freed here once it is in the string.
std::string fieldText(Widget w) {
    char* raw = XmTextFieldGetString(w);
    std::string text = raw ? raw : "";
    XtFree(raw);
    return text;
}

// Setting a toggle from code with False runs no callback, so the radio box does not clear the
// others by itself and typeCallback does not enable Update. All three are therefore set each time.
void setType(PropertiesDialog& d, int32_t format) {
    XmToggleButtonSetState(d.atom, format == BDF_PROPERTY_ATOM, False);
    XmToggleButtonSetState(d.integer, format == BDF_PROPERTY_INTEGER, False);
    XmToggleButtonSetState(d.cardinal, format == BDF_PROPERTY_CARDINAL, False);
}

// Fills the fields from the list's item `position` (1-based).
void selectItem(EditorId id, PropertiesDialog& d, int position) {
    // A position outside the list leaves the fields as they are.
    if (position < 1 || position > int(d.names.size())) return;
    // False keeps selectCallback from running, which would call this function again.
    XmListSelectPos(d.list, position, False);
    // Moves the keyboard cursor along, so the arrow keys continue from the selected item.
    XmListSetKbdItemPos(d.list, position);
    const std::string& name = d.names[position - 1];
    // Setting the text runs editedCallback, which enables Update although the user typed nothing;
    // the last line of this function undoes that.
    XmTextFieldSetString(d.name, STR(name.c_str()));
    BdfFont* font = fontOf(id);
    // Null when the font lacks the property, as can happen under All Properties, where definitions
    // are listed too.
    const BdfProperty* p = font ? bdfGetFontProperty(font, name.c_str()) : nullptr;
    if (p) {
        // An atom is shown as its text, a double quote single.
        std::string value = p->format == BDF_PROPERTY_ATOM ? bdfAtomTextOfValue(p->value.atom)
                            : p->format == BDF_PROPERTY_INTEGER
                                ? Format("%ld", long(p->value.int32))
                                : Format("%ld", long(p->value.card32));
        XmTextFieldSetString(d.value, STR(value.c_str()));
        setType(d, p->format);
    } else {
        XmTextFieldSetString(d.value, STR(""));
        // The value stays blank, but the type comes from the property's definition, or is Atom if
        // there is none.
        const BdfProperty* def = bdfGetProperty(name.c_str());
        setType(d, def ? def->format : BDF_PROPERTY_ATOM);
    }
    // Delete needs a property the font really has, and the font's ascent and descent may not be
    // removed. deleteCallback refuses the same two names.
    XtSetSensitive(d.remove, p && name != "FONT_ASCENT" && name != "FONT_DESCENT");
    // Must come after the fields are set, since setting them enabled Update.
    XtSetSensitive(d.update, False);
}

// Refills the list as the show toggles say and selects `select` when it is
// listed, else the first item.
void fillList(EditorId id, PropertiesDialog& d, const std::string& select) {
    std::vector<BdfProperty> props;
    if (XmToggleButtonGetState(d.all_properties))
        bdfListProperties(&props);
    else if (BdfFont* font = fontOf(id))
        bdfListFontProperties(font, &props);
    d.names.clear();
    XmListDeleteAllItems(d.list);
    for (const BdfProperty& p : props) {
        // Compares the first seven characters only, so COMMENT and any longer name starting with
        // it are left out of the list.
        if (p.name.compare(0, 7, "COMMENT") == 0) continue;
        d.names.push_back(p.name);
        XmString s = XmStringCreateLocalized(STR(p.name.c_str()));
        // Position 0 appends at the end, which keeps the list in step with names. The list copies
        // the string, so it is freed right after.
        XmListAddItemUnselected(d.list, s, 0);
        XmStringFree(s);
    }
    // Stays 1 when `select` is empty or not listed, which is how the first item becomes the
    // default.
    int position = 1;
    for (size_t i = 0; i < d.names.size(); ++i)
        if (d.names[i] == select) position = int(i) + 1;
    // With nothing to select, selectItem would return early and leave old text behind, so the
    // fields and buttons are cleared here.
    if (d.names.empty()) {
        XmTextFieldSetString(d.name, STR(""));
        XmTextFieldSetString(d.value, STR(""));
        XtSetSensitive(d.remove, False);
        XtSetSensitive(d.update, False);
        return;
    }
    selectItem(id, d, position);
    // Scrolls only when the item is out of view. With top 5 and 10 visible rows, 5 to 14 show:
    // position 3 becomes the top row and position 15 the bottom one.
    int top = 1, visible = 1;
    XtVaGetValues(d.list, XmNtopItemPosition, &top, XmNvisibleItemCount, &visible, nullptr);
    if (position < top)
        XmListSetPos(d.list, position);
    else if (position >= top + visible)
        XmListSetBottomPos(d.list, position);
}

void editedCallback(Widget, XtPointer client_data, XtPointer) {
    if (PropertiesDialog* d = dialogOf(client_data)) XtSetSensitive(d->update, True);
}

// Changing a radio choice calls back twice, for the toggle that went off and for the one that went
// on; only the latter counts.
void typeCallback(Widget, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call_data);
    if (PropertiesDialog* d = dialogOf(client_data); d && cb->set) XtSetSensitive(d->update, True);
}

// Acts only on the toggle switched on, otherwise each change would fill the list twice. The empty
// name makes fillList select the first item.
void showCallback(Widget, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call_data);
    if (PropertiesDialog* d = dialogOf(client_data); d && cb->set)
        fillList(idOf(client_data), *d, "");
}

void selectCallback(Widget, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmListCallbackStruct*>(call_data);
    if (PropertiesDialog* d = dialogOf(client_data))
        selectItem(idOf(client_data), *d, cb->item_position);
}

void updateCallback(Widget, XtPointer client_data, XtPointer) { ApplyProperty(idOf(client_data)); }

// Removes the selected property from the font and moves the selection to a neighbour. A busy
// editor only beeps, and nothing changes.
void deleteCallback(Widget w, XtPointer client_data, XtPointer) {
    PropertiesDialog* d = dialogOf(client_data);
    EditorId id = idOf(client_data);
    FontEditor* ed = EditorAt(id);
    if (!d || !ed) return;
    if (ed->busy) {
        XBell(XtDisplay(w), 0);
        return;
    }
    int* positions = nullptr;
    int count = 0;
    if (!XmListGetSelectedPos(d->list, &positions, &count) || count < 1) return;
    int position = positions[0];
    // The position array is allocated by Motif and must be freed by the caller; the one position
    // needed was copied out first.
    XtFree(reinterpret_cast<char*>(positions));
    if (position < 1 || position > int(d->names.size())) return;
    // A copy, not a reference, because the entry may be erased from names further down.
    std::string name = d->names[position - 1];
    if (name == "FONT_ASCENT" || name == "FONT_DESCENT") return;
    // Deleted first, so that marking the font makes the deletion a step.
    bdfDeleteFontProperty(XvorlFontGridFont(ed->font_grid), name.c_str());
    XvorlFontGridSetModified(ed->font_grid, True);
    // Under All Properties the definition stays listed; the font lost it.
    if (XmToggleButtonGetState(d->font_properties)) {
        // List and names lose the same entry. The next item then has this position; after deleting
        // 5 of 5 the position drops to 4, and after deleting the only item it becomes 0, which
        // leads to the clearing branch below.
        XmListDeletePos(d->list, position);
        d->names.erase(d->names.begin() + (position - 1));
        if (position > int(d->names.size())) position = int(d->names.size());
    }
    if (position >= 1) {
        selectItem(id, *d, position);
    } else {
        XmTextFieldSetString(d->name, STR(""));
        XmTextFieldSetString(d->value, STR(""));
        XtSetSensitive(d->remove, False);
        XtSetSensitive(d->update, False);
    }
}

// Serves both the Done button and the window's close. With edits pending, a false result from
// FinishPendingEdits keeps the dialog up.
void doneCallback(Widget, XtPointer client_data, XtPointer) {
    PropertiesDialog* d = dialogOf(client_data);
    if (!d) return;
    EditorId id = idOf(client_data);
    SetDialogEditor(id);
    if (!FinishPendingEdits(d->update, "Properties have been modified.",
                            [id] { return ApplyProperty(id); }))
        return;
    // Looked up again rather than reusing d, because the entry could have been erased while the
    // pending edits were dealt with.
    if ((d = dialogOf(client_data))) PopDownEditDialog(d->shell, d->form);
}

// Runs when the shell is destroyed, which happens along with the editor's shell, its parent.
// Afterwards no reference to this entry may be used, and a later ShowProperties for the same id
// makes a new dialog.
void destroyedCallback(Widget, XtPointer client_data, XtPointer) {
    dialogs.erase(idOf(client_data));
}

// A frame titled `title` below `above`, the top of the stack for null.
Widget group(Widget form, const std::string& name, const char* title, Widget below) {
    // The frame's bottom edge rests on `below`, or on the form's bottom when that is null, so each
    // new frame sits above the one passed in.
    Widget frame = XtVaCreateManagedWidget(
        name.c_str(), xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
        below ? XmATTACH_WIDGET : XmATTACH_FORM, XmNbottomWidget, below, nullptr);
    if (title)
        XtVaCreateManagedWidget(title, xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                                nullptr);
    return frame;
}

// With XmNradioAlwaysOne, clicking the toggle that is already on cannot turn it off, so one choice
// always stands once a first one is set.
Widget radioBox(Widget frame, const std::string& name) {
    return XtVaCreateManagedWidget(name.c_str(), xmRowColumnWidgetClass, frame, XmNorientation,
                                   XmHORIZONTAL, XmNradioBehavior, True, XmNradioAlwaysOne, True,
                                   nullptr);
}

Widget toggle(Widget box, const char* label, XtCallbackProc callback, XtPointer data) {
    Widget t = XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, box, nullptr);
    XtAddCallback(t, XmNvalueChangedCallback, callback, data);
    return t;
}

// Builds the widgets without filling in any property; ShowProperties does that next through
// fillList.
PropertiesDialog& createDialog(FontEditor* ed) {
    EditorId n = ed->id;
    // Puts the editor's id into each widget name: for editor 3 the shell is called
    // quorvin_properties3_shell.
    auto name = [n](const char* fmt) { return Format(fmt, n); };
    XtPointer data = EditorClientData(n);
    // Creates the map entry before any callback is attached, since the callbacks find the dialog
    // through it.
    PropertiesDialog& d = dialogs[n];
    d.shell = XtVaCreatePopupShell(name("quorvin_properties%ld_shell").c_str(),
                                   xmDialogShellWidgetClass, ed->shell, XtNallowShellResize, True,
                                   XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XtAddCallback(d.shell, XtNdestroyCallback, destroyedCallback, data);
    // Closing the window acts as Done, so unapplied edits are handled the same way. XmDO_NOTHING
    // above keeps Motif from closing it on its own.
    OnWindowClose(d.shell, doneCallback, data);
    d.form = XtVaCreateWidget(name("quorvin_properties%ld_form").c_str(), xmFormWidgetClass,
                              d.shell, XmNverticalSpacing, 5, XmNmarginWidth, 2, XmNmarginHeight, 2,
                              XmNautoUnmanage, False, nullptr);

    // Stacked from the bottom: buttons, show options, type, value, name;
    // the list takes the rest.
    Widget frame = group(d.form, name("quorvin_properties%ld_frame5"), nullptr, nullptr);
    Widget buttons = XtVaCreateManagedWidget(name("quorvin_properties%ld_button_form").c_str(),
                                             xmFormWidgetClass, frame, XmNfractionBase, 7, nullptr);
    d.update = EditDialogButton(buttons, "Update", 1, updateCallback, data);
    d.remove = EditDialogButton(buttons, "Delete", 3, deleteCallback, data);
    Widget done = EditDialogButton(buttons, "Done", 5, doneCallback, data);
    // Escape therefore acts as Done too.
    XtVaSetValues(d.form, XmNcancelButton, done, nullptr);

    frame = group(d.form, name("quorvin_properties%ld_frame4"), "Show Properties", frame);
    Widget box = radioBox(frame, name("quorvin_properties%ld_show_options"));
    d.font_properties = toggle(box, "Font Properties", showCallback, data);
    d.all_properties = toggle(box, "All Properties", showCallback, data);
    // Set before the list is first filled, because fillList reads these toggles to choose what to
    // list.
    XmToggleButtonSetState(d.font_properties, True, False);

    frame = group(d.form, name("quorvin_properties%ld_frame3"), "Property Type", frame);
    box = radioBox(frame, name("quorvin_properties%ld_types"));
    d.atom = toggle(box, "Atom", typeCallback, data);
    d.integer = toggle(box, "Integer", typeCallback, data);
    d.cardinal = toggle(box, "Cardinal", typeCallback, data);
    XmToggleButtonSetState(d.atom, True, False);

    frame = group(d.form, name("quorvin_properties%ld_frame2"), "Property Value", frame);
    d.value = XtVaCreateManagedWidget(name("quorvin_properties%ld_value").c_str(),
                                      xmTextFieldWidgetClass, frame, XmNcolumns, 40, nullptr);
    XtAddCallback(d.value, XmNvalueChangedCallback, editedCallback, data);

    frame = group(d.form, name("quorvin_properties%ld_frame1"), "Property Name", frame);
    d.name = XtVaCreateManagedWidget(name("quorvin_properties%ld_name").c_str(),
                                     xmTextFieldWidgetClass, frame, XmNcolumns, 40, nullptr);
    XtAddCallback(d.name, XmNvalueChangedCallback, editedCallback, data);

    Widget title = XtVaCreateManagedWidget(
        "Properties", xmLabelWidgetClass, d.form, XmNtopAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_FORM, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    Arg args[4];
    Cardinal na = 0;
    // XtSetArg is a macro that may evaluate its first argument twice, so the counter is raised in
    // a separate expression rather than inside the call.
    XtSetArg(args[na], XmNvisibleItemCount, 10), ++na;
    XtSetArg(args[na], XmNselectionPolicy, XmBROWSE_SELECT), ++na;
    XtSetArg(args[na], XmNscrollBarDisplayPolicy, XmSTATIC), ++na;
    d.list = XmCreateScrolledList(d.form, STR(name("quorvin_properties%ld_list").c_str()), args,
                                  na);
    // The list's parent is the scrolled window Motif made around it, and that is the form's child,
    // so the attachments go there. `frame` is now the name frame, the topmost of the stack.
    XtVaSetValues(XtParent(d.list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, title,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                  XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, frame, nullptr);
    XtAddCallback(d.list, XmNbrowseSelectionCallback, selectCallback, data);
    XtManageChild(d.list);
    return d;
}

}  // namespace

// The title is set on every opening, not only on creation, so that it follows the editor's current
// state.
void ShowProperties(EditorId id) {
    FontEditor* ed = EditorAt(id);
    if (!ed) return;
    auto it = dialogs.find(id);
    PropertiesDialog& d = it == dialogs.end() ? createDialog(ed) : it->second;
    fillList(id, d, "");
    XtSetSensitive(d.update, False);
    XtVaSetValues(d.shell, XmNtitle, EditDialogTitle(ed, "Properties").c_str(), nullptr);
    PopUpEditDialog(d.shell, d.form, id);
}

// A hidden dialog is skipped, since ShowProperties refills it when it next opens. In a visible one
// the first item is selected again and text not yet applied is replaced.
void RefreshProperties(EditorId id) {
    FontEditor* ed = EditorAt(id);
    auto it = dialogs.find(id);
    if (!ed || it == dialogs.end() || !IsEditDialogUp(it->second.shell)) return;
    fillList(id, it->second, "");
    XtSetSensitive(it->second.update, False);
    XtVaSetValues(it->second.shell, XmNtitle, EditDialogTitle(ed, "Properties").c_str(), nullptr);
}

// Checks the fields and stores the property in the editor's font. It returns false with the font
// unchanged if any check fails; doneCallback passes this result on as the outcome of saving the
// edits.
bool ApplyProperty(EditorId id) {
    FontEditor* ed = EditorAt(id);
    auto it = dialogs.find(id);
    if (!ed || it == dialogs.end()) return false;
    // Errors and questions about it show over this editor.
    SetDialogEditor(id);
    PropertiesDialog& d = it->second;
    std::string name = fieldText(d.name);
    if (name.empty() || ed->busy) {
        XBell(XtDisplay(d.shell), 0);
        return false;
    }
    // A name is one word of the file's property lines.
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7f) {
            ShowErrorDialog("A property name cannot contain spaces or control characters.");
            return false;
        }
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    bool all = XmToggleButtonGetState(d.all_properties);
    // Asked before the property is added, because afterwards the lookup would find it. Only a name
    // new to the current view needs the list rebuilt; changing a known property leaves the list
    // and its scrolling alone.
    bool refill = all ? bdfGetProperty(name.c_str()) == nullptr
                      : bdfGetFontProperty(font, name.c_str()) == nullptr;
    BdfProperty property;
    property.name = name;
    if (XmToggleButtonGetState(d.integer)) {
        // 64 bits wide because it is shared in form with the cardinal case, whose upper limit of
        // 4294967295 does not fit a signed 32-bit number. The limits passed in make the narrowing
        // cast below exact.
        int64_t v = 0;
        if (!ReadNumberField(d.value, "Property Value", INT32_MIN, INT32_MAX, true, &v))
            return false;
        property.format = BDF_PROPERTY_INTEGER;
        property.value.int32 = static_cast<int32_t>(v);
    } else if (XmToggleButtonGetState(d.cardinal)) {
        int64_t v = 0;
        if (!ReadNumberField(d.value, "Property Value", 0, UINT32_MAX, true, &v)) return false;
        property.format = BDF_PROPERTY_CARDINAL;
        property.value.card32 = static_cast<uint32_t>(v);
    } else {
        property.format = BDF_PROPERTY_ATOM;
        // The reverse of the conversion selectItem uses to show an atom, so text shown and applied
        // unchanged keeps its meaning.
        property.value.atom = bdfAtomValueOfText(fieldText(d.value));
    }
    bdfAddFontProperty(font, &property);
    // Comes after the property is in the font, so whoever reacts to the signal sees the new value.
    XvorlFontGridSignalModified(ed->font_grid);
    // Passing the name selects the new entry and reloads the fields from the font.
    if (refill) fillList(id, d, name);
    // Delete follows whether the font has the property now.
    XtSetSensitive(d.remove, name != "FONT_ASCENT" && name != "FONT_DESCENT");
    // Needed when the list was not refilled, as nothing else would then clear the sign of pending
    // edits.
    XtSetSensitive(d.update, False);
    return true;
}
