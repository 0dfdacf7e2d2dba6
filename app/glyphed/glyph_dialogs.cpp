// Pieces shared by a glyph editor's own dialogs.
#include "glyphed/glyph_dialogs.h"

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/ShellP.h>
#include <Xm/Xm.h>

#include "dialogs/edit_dialog.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

// Helpers that a glyph editor's dialogs use to find their editor again, show and hide themselves,
// report errors and make buttons. A dialog is served only while its editor is open and still on
// the opening the dialog noted; otherwise the lookup gives null.
GlyphEditor* GlyphEditorServed(XtPointer client_data, unsigned long use) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    return ge && ge->font_editor >= 0 && ge->opening == use ? ge : nullptr;
}

Widget CreateGlyphDialogShell(GlyphEditor* ge, const std::string& name, const std::string& title) {
    return XtVaCreatePopupShell(name.c_str(), transientShellWidgetClass, ge->shell, XmNtitle,
                                title.c_str(), XtNallowShellResize, True, XmNdeleteResponse,
                                XmUNMAP, XmNtransientFor, ge->shell, nullptr);
}

void PopUpGlyphDialog(Widget shell, Widget form, const GlyphEditor* ge) {
    // Read before XtPopup, which sets popped_up itself. A dialog that was up is only raised, so it
    // stays where the user moved it.
    const bool was_up = reinterpret_cast<ShellWidget>(shell)->shell.popped_up;
    XtManageChild(form);
    XtPopup(shell, XtGrabNone);
    if (was_up) {
        XRaiseWindow(XtDisplay(shell), XtWindow(shell));
        return;
    }
    // Placed once it is up, for its size of now.
    PlaceOverWindow(shell, ge->shell);
}

void PopDownGlyphDialog(Widget shell) {
    if (shell) XtPopdown(shell);
}

void ShowGlyphEditorError(const GlyphEditor* ge, const std::string& text) {
    // With a null or closed editor the error is still shown, just without choosing a font editor
    // for it.
    if (ge && ge->font_editor >= 0) SetDialogEditor(ge->font_editor);
    ShowErrorDialog(text);
}

Widget GlyphDialogButton(Widget form, const char* label, int left, XtCallbackProc callback,
                         GlyphEditorId id) {
    return EditDialogButton(form, label, left, callback, GlyphEditorClientData(id));
}
