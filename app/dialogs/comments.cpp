// Each font editor has its own comments dialog, made the first time it is
// opened and destroyed with the editor's shell.
#include "dialogs/comments.h"

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Text.h>

#include <cstring>
#include <map>

#include "FontGrid/FontGrid.h"
#include "dialogs/edit_dialog.h"
#include "ui/motif.h"
#include "ui/place.h"

namespace {

// There is no separate flag for pending edits: the sensitivity of `update` is that state, set by
// editedCallback and read by FinishPendingEdits.
struct CommentsDialog {
    Widget shell = nullptr, form = nullptr, text = nullptr, update = nullptr;
};

// One entry per editor that has opened the dialog, erased when its shell is destroyed. References
// into a std::map stay valid while other entries come and go, which createDialog relies on when it
// returns one.
std::map<EditorId, CommentsDialog> dialogs;

// Callbacks carry the editor's id rather than a pointer to its entry, so a callback that comes
// after the entry was erased finds nothing instead of freed memory.
EditorId idOf(XtPointer client_data) {
    return static_cast<EditorId>(reinterpret_cast<intptr_t>(client_data));
}

CommentsDialog* dialogOf(XtPointer client_data) {
    auto it = dialogs.find(idOf(client_data));
    return it == dialogs.end() ? nullptr : &it->second;
}

// Runs for text set by the program too, not only for typing; see the order of steps in fill.
void editedCallback(Widget, XtPointer client_data, XtPointer) {
    if (CommentsDialog* d = dialogOf(client_data)) XtSetSensitive(d->update, True);
}

void updateCallback(Widget, XtPointer client_data, XtPointer) { ApplyComments(idOf(client_data)); }

void doneCallback(Widget, XtPointer client_data, XtPointer) {
    CommentsDialog* d = dialogOf(client_data);
    if (!d) return;
    EditorId id = idOf(client_data);
    SetDialogEditor(id);
    // Cancel, or an Update that could not be applied, leaves the dialog up with its text.
    if (!FinishPendingEdits(d->update, "Comments have been modified.",
                            [id] { return ApplyComments(id); }))
        return;
    // The entry is looked up again, since it may have been erased while the question waited for
    // its answer; the earlier pointer would then dangle.
    if ((d = dialogOf(client_data))) PopDownEditDialog(d->shell, d->form);
}

void destroyedCallback(Widget, XtPointer client_data, XtPointer) {
    dialogs.erase(idOf(client_data));
}

// Expects no entry for this editor yet: dialogs[n] adds one, and its widgets are overwritten here.
// The shell is a popup child of the editor's shell, so Xt destroys both together and
// destroyedCallback then drops the entry.
CommentsDialog& createDialog(FontEditor* ed) {
    EditorId n = ed->id;
    // Puts the id into each widget name: editor 3 gets "quorvin_comments3_shell".
    auto name = [n](const char* fmt) { return Format(fmt, n); };
    XtPointer data = EditorClientData(n);
    CommentsDialog& d = dialogs[n];
    d.shell = XtVaCreatePopupShell(name("quorvin_comments%ld_shell").c_str(),
                                   xmDialogShellWidgetClass, ed->shell, XtNallowShellResize, True,
                                   XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XtAddCallback(d.shell, XtNdestroyCallback, destroyedCallback, data);
    OnWindowClose(d.shell, doneCallback, data);
    d.form = XtVaCreateWidget(name("quorvin_comments%ld_form").c_str(), xmFormWidgetClass, d.shell,
                              XmNverticalSpacing, 5, XmNmarginWidth, 2, XmNmarginHeight, 2,
                              XmNautoUnmanage, False, nullptr);
    Widget frame = XtVaCreateManagedWidget(name("quorvin_comments%ld_frame").c_str(),
                                           xmFrameWidgetClass, d.form, XmNleftAttachment,
                                           XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                           XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget buttons = XtVaCreateManagedWidget(name("quorvin_comments%ld_button_form").c_str(),
                                             xmFormWidgetClass, frame, XmNfractionBase, 5, nullptr);
    // With a fraction base of 5, Update covers the second fifth of the width and Done the fourth,
    // with gaps on either side.
    d.update = EditDialogButton(buttons, "Update", 1, updateCallback, data);
    Widget done = EditDialogButton(buttons, "Done", 3, doneCallback, data);
    XtVaSetValues(d.form, XmNcancelButton, done, nullptr);

    Arg args[4];
    Cardinal na = 0;
    XtSetArg(args[na], XmNeditMode, XmMULTI_LINE_EDIT), ++na;
    XtSetArg(args[na], XmNcolumns, 40), ++na;
    XtSetArg(args[na], XmNrows, 10), ++na;
    // The call returns the text widget, whose parent is the scrolled window around it. That parent
    // is the form's child, so the attachments go on XtParent(d.text).
    d.text = XmCreateScrolledText(d.form, STR(name("quorvin_comments%ld_text").c_str()), args, na);
    // The text takes what the window gives beyond the buttons.
    XtVaSetValues(XtParent(d.text), XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment,
                  XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                  XmATTACH_WIDGET, XmNbottomWidget, frame, nullptr);
    XtAddCallback(d.text, XmNvalueChangedCallback, editedCallback, data);
    XtManageChild(d.text);
    return d;
}

// The text, the title and Update from the editor's font as it is now.
void fill(CommentsDialog& d, FontEditor* ed) {
    // A font without comments gives a null pointer, shown as empty text.
    const char* comments = XvorlFontGridFontComments(ed->font_grid);
    XmTextSetString(d.text, STR(comments ? comments : ""));
    XmTextSetInsertionPosition(d.text, 0);
    // Has to follow XmTextSetString: setting the text runs editedCallback, which makes Update
    // sensitive as if the user had typed.
    XtSetSensitive(d.update, False);
    XtVaSetValues(d.shell, XmNtitle, EditDialogTitle(ed, "Comments").c_str(), nullptr);
}

}  // namespace

// The text is filled on each call, not just on creation, so a dialog hidden while its font changed
// shows the current comments.
void ShowComments(EditorId id) {
    FontEditor* ed = EditorAt(id);
    if (!ed) return;
    auto it = dialogs.find(id);
    CommentsDialog& d = it == dialogs.end() ? createDialog(ed) : it->second;
    fill(d, ed);
    PopUpEditDialog(d.shell, d.form, id);
}

void RefreshComments(EditorId id) {
    FontEditor* ed = EditorAt(id);
    auto it = dialogs.find(id);
    // A dialog that is not up is left alone, because ShowComments fills it anyway.
    if (ed && it != dialogs.end() && IsEditDialogUp(it->second.shell)) fill(it->second, ed);
}

bool ApplyComments(EditorId id) {
    FontEditor* ed = EditorAt(id);
    auto it = dialogs.find(id);
    if (!ed || it == dialogs.end()) return false;
    // Errors and questions about it show over this editor.
    SetDialogEditor(id);
    CommentsDialog& d = it->second;
    // While the editor is busy its font is not touched. Update stays sensitive, so the edits
    // remain pending, and the false result keeps the dialog up when this was called from Done.
    if (ed->busy) {
        XBell(XtDisplay(d.shell), 0);
        return false;
    }
    // Motif hands out an allocated copy that the caller frees with XtFree. The grid gets the
    // length as well, 0 if there is no text.
    char* text = XmTextGetString(d.text);
    XvorlFontGridSetComments(ed->font_grid, text, text ? std::strlen(text) : 0);
    XtFree(text);
    XtSetSensitive(d.update, False);
    return true;
}
