// File → Import XBM and Export XBM of a glyph editor: one file selection
// dialog shared by all glyph editors, serving the editor that opened it
// last.  An imported bitmap arrives as a floating selection in Move mode;
// an export writes the glyph box as an X bitmap file, replacing an existing
// file only after the user agreed and only once the new one is complete
// (a failed export leaves the old file as it was and says so).
#include <Xm/FileSB.h>

#include <climits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "GlyphEdit/GlyphEdit.h"
#include "core/paths.h"
#include "core/settings.h"
#include "fonted/open.h"
#include "glyph/glyph_grid.h"
#include "glyphed/glyph_dialogs.h"
#include "glyphed/glyph_editor.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

namespace {

struct XbmDialog {
    Widget box = nullptr;  // the file selection box; its parent is the dialog shell
    XbmMode mode = XbmMode::Import;
    GlyphEditorId editor = -1;
    unsigned long use = 0;  // the editor's opening it serves
};

XbmDialog xbm;

GlyphEditor* servedEditor() {
    return GlyphEditorServed(GlyphEditorClientData(xbm.editor), xbm.use);
}

void popDown() {
    if (xbm.box) XtUnmanageChild(xbm.box);
}

// Which glyph an editor shows: the export writes the glyph for which OK
// was pressed, or nothing.
struct GlyphIdentity {
    unsigned long use;
    long encoding;
    bool unencoded;
    bool operator==(const GlyphIdentity&) const = default;
};

GlyphIdentity identityOf(GlyphEditor* ge) {
    return {ge->opening, XvorlGlyphEditEncoding(ge->editor),
            XvorlGlyphEditGetGrid(ge->editor)->unencoded != 0};
}

// The export; true when the dialog may go down.
bool exportTo(GlyphEditor* ge, const std::string& path, const std::string& name) {
    const GlyphEditorId id = ge->id;
    const GlyphIdentity glyph = identityOf(ge);
    struct stat st;
    // Asked also for a file that cannot be read (or a link to nothing):
    // whatever stands under the name would be replaced.
    if (::lstat(path.c_str(), &st) == 0) {
        if (FontEditor* fe = FontEditorOf(ge)) SetDialogEditor(fe->id);
        if (!AskQuestion("File '" + name + "' already exists.  Overwrite?", "Yes", "No"))
            return false;
        // The question waited in a nested loop: the editor may have been
        // closed, reused or moved to another glyph meanwhile.
        ge = GlyphEditorAt(id);
        if (!ge || ge->font_editor < 0 || !(identityOf(ge) == glyph)) {
            ShowErrorDialog("Problem exporting XBM '" + name +
                            "'.\nThe glyph editor no longer shows the glyph to export.");
            return !ge || ge->font_editor < 0;
        }
    }
    std::string reason;
    if (XvorlGlyphEditExportXBM(ge->editor, path.c_str(), &reason) != 0) {
        std::string text = "Problem exporting XBM '" + name + "'.";
        if (!reason.empty()) text += "\n" + reason;
        ShowGlyphEditorError(ge, text);
        return false;
    }
    return true;
}

bool importFrom(GlyphEditor* ge, const std::string& path, const std::string& name) {
    const int status = XvorlGlyphEditImportXBM(ge->editor, path.c_str());
    if (status != 0) {
        ShowGlyphEditorError(
            ge, "Problem importing XBM '" + name + "'.\n" + XvorlGlyphEditXBMMessage(status) + ".");
        return false;
    }
    return true;
}

void okCallback(Widget w, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    GlyphEditor* ge = servedEditor();
    if (!ge) {
        // Its editor was closed: there is nothing to import into.
        XBell(XtDisplay(w), 0);
        popDown();
        return;
    }
    const std::string path = DialogValueText(cb ? cb->value : nullptr);
    const std::string name(bdfBaseName(path));
    const bool exporting = xbm.mode == XbmMode::Export;
    if (name.empty()) {
        ShowGlyphEditorError(
            ge, std::string(exporting ? "Problem exporting XBM '" : "Problem importing XBM '") +
                    name + "'.\nNo file is chosen.");
        return;
    }
    if (exporting ? exportTo(ge, path, name) : importFrom(ge, path, name)) popDown();
}

void cancelCallback(Widget, XtPointer, XtPointer) { popDown(); }

void create(const GlyphEditor* ge, XbmMode mode) {
    const std::string name = Format(mode == XbmMode::Import
                                        ? "quorvin_glyphedit%ld_insert_xbm_sel_box"
                                        : "quorvin_glyphedit%ld_xbm_sel_box",
                                    ge->id);
    XmString pattern = XmStringCreateLocalized(STR("*.[Xx][Bb][Mm]"));
    Arg args[2];
    XtSetArg(args[0], XmNpattern, pattern);
    XtSetArg(args[1], XmNautoUnmanage, False);
    xbm.box = XmCreateFileSelectionDialog(appState.toplevel, STR(name.c_str()), args, 2);
    XmStringFree(pattern);
    AddGuardedCallback(xbm.box, XmNokCallback, okCallback, nullptr);
    XtAddCallback(xbm.box, XmNcancelCallback, cancelCallback, nullptr);
    XtUnmanageChild(XmFileSelectionBoxGetChild(xbm.box, XmDIALOG_HELP_BUTTON));
}

// Starts in the directory of the glyph's font (the working directory for
// an unnamed font) and lists it as it is now, which also resets the
// selection to that directory: a name typed then is a file in it, not an
// addition to the last file chosen.
void listFontDirectory(const GlyphEditor* ge) {
    const FontEditor* fe = FontEditorOf(ge);
    std::string directory = fe && fe->directory ? *fe->directory : std::string(".");
    if (directory.empty() || directory[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            directory = directory == "." ? std::string(cwd) : std::string(cwd) + "/" + directory;
    }
    XmString dir = XmStringCreateLocalized(STR(directory.c_str()));
    XtVaSetValues(xbm.box, XmNdirectory, dir, nullptr);
    XmStringFree(dir);
    XmFileSelectionDoSearch(xbm.box, nullptr);
}

}  // namespace

void OpenXbmDialog(GlyphEditor* ge, XbmMode mode) {
    if (!ge || ge->font_editor < 0) return;
    if (!xbm.box) create(ge, mode);
    const char* what = mode == XbmMode::Import ? ": Import X Bitmap" : ": Export X Bitmap";
    XtVaSetValues(XtParent(xbm.box), XmNtitle, (appState.name + what).c_str(), nullptr);
    xbm.mode = mode;
    xbm.editor = ge->id;
    xbm.use = ge->opening;
    Widget shell = XtParent(xbm.box);
    XtVaSetValues(xbm.box, XmNdefaultPosition, False, nullptr);
    listFontDirectory(ge);
    PlaceOverWindow(shell, ge->shell);
    XtManageChild(xbm.box);
    XtPopup(shell, XtGrabNone);
    SizeFileDialog(xbm.box);
    PlaceOverWindow(shell, ge->shell);
}

void PopDownXbmDialog(const GlyphEditor* ge) {
    if (xbm.box && xbm.editor == ge->id) popDown();
}
