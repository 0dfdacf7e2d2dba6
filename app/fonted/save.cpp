// File → Save and Save As: the shared save dialog, backups, the SBIT
// metrics file and the informational property.
//
// Saving goes through bdfReplaceFile: the new text goes to a temporary
// file beside the font's file (the file a symbolic link names), which
// replaces the old file only when every byte has been written, flushed,
// synced and closed.  With backups on, the old file is kept as "%s.BAK"
// beside it just before that rename, so at every moment the previous
// version exists under the font's name or the backup name, and after any
// failure still under the font's name.  A file whose owner or hard links a
// rename would lose is overwritten in place after a synced copy.  Save asks
// before overwriting a file that changed on disk since it was read.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <Xm/FileSB.h>
#include <Xm/Protocols.h>

#include "FontGrid/FontGrid.h"
#include "core/io.h"
#include "core/paths.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "fonted/save.h"
#include "quorvin_version.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/shared_dialog.h"

namespace {

Widget saveDialog = nullptr;
SharedDialog saveShared;

void addInfoProperty(BdfFont* font) {
    BdfProperty p;
    p.name = "_QUORVIN_INFO";
    p.format = BDF_PROPERTY_ATOM;
    p.value.atom = std::string("Edited with quorvin ") + QUORVIN_VERSION + ".";
    bdfAddFontProperty(font, &p);
}

// The reason, when there is one, goes on a line of its own after the
// message the user reads first.
void backupMessage(const std::string& backup_path, const std::string& reason = std::string()) {
    std::string text = "A problem occured making the backup file:\n" + backup_path;
    if (!reason.empty()) text += "\n" + reason;
    ShowErrorDialog(text);
}

void saveFailedMessage(const std::string& path, const std::string& reason,
                       const std::string& kept_copy = std::string()) {
    std::string text = "Unable to save to '" + path + "'.";
    if (!reason.empty()) text += "\n" + reason;
    if (!kept_copy.empty()) text += "\nIts previous version is kept in '" + kept_copy + "'.";
    ShowErrorDialog(text);
}

// Whether the file at `path` is not the version the editor read or last
// saved there (a file that is gone is not a changed one).
bool changedOnDisk(const FontEditor* ed, const std::string& path) {
    if (!ed->disk_version) return false;
    BdfResult<BdfFileVersion> now = bdfFileVersionAt(path);
    return now && now.value() != *ed->disk_version;
}

// Writes the font of the editor to `path`; reports failures.  True when
// the font file was written.
bool saveEditorFont(FontEditor* ed, const std::string& path, bool backup, bool report_missing,
                    const std::string& progress_name) {
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    WriteResult result;
    RunFontOperation(ed, [&](BdfCallback callback) {
        result = WriteFontFile(font, path, appSettings.font_options, backup, callback,
                               const_cast<char*>(progress_name.c_str()));
    });
    if (result.status == WriteStatus::BackupFailed) {
        backupMessage(result.backup_path, result.error);
        appState.exit_allowed = false;
        return false;
    }
    if (result.status != WriteStatus::Written) {
        saveFailedMessage(path, result.error, result.kept_copy);
        appState.exit_allowed = false;
        return false;
    }
    ed->disk_version = result.written;
    if (result.backup_missing && report_missing) backupMessage(result.backup_path);
    if (std::string moved = BackupNameMessage(path, result); !moved.empty()) ShowErrorDialog(moved);

    if (appSettings.generate_sbit_metrics) {
        std::string met = SbitMetricsPath(path);
        bool opened = false;
        std::string error;
        std::string generator = appState.name + " " + QUORVIN_VERSION;
        if (!WriteSbitFile(font, met, appSettings.font_options, generator, &opened, &error) &&
            opened)
            saveFailedMessage(met, error);  // written partly: not silently
    }
    return true;
}

void finishSave(FontEditor* ed) {
    XvorlFontGridSetModified(ed->font_grid, False);
    UpdateEditorTitle(ed);
}

void saveCancelCallback(Widget, XtPointer, XtPointer) {
    appState.save_finished = true;
    if (saveDialog) XtUnmanageChild(saveDialog);
}

void saveOkCallback(Widget w, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::string path = DialogValueText(cb ? cb->value : nullptr);
    FontEditor* ed = EditorAt(SharedDialog::of(client_data)->editor);
    if (!ed || path.empty()) return;
    EditorId n = ed->id;
    SetDialogEditor(n);
    if (ed->busy) {
        XBell(XtDisplay(w), 0);
        return;
    }
    std::string base(bdfBaseName(path));
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        std::string question = "\"" + base + "\" already exists.\nDo you want to overwrite?";
        if (!AskQuestion(question, "Yes", "No")) return;
    }
    // The questions wait in nested loops: the editor may be gone.
    if (!(ed = EditorAt(n)) || !ConfirmSaveOverPartialRead(ed, path) || !(ed = EditorAt(n))) return;
    appState.save_finished = true;
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    if (font && font->modified) addInfoProperty(font);
    if (!saveEditorFont(ed, path, exists && appSettings.make_backups, false, base)) return;
    SetEditorPath(ed, path);
    finishSave(ed);
    XtUnmanageChild(saveDialog);
}

}  // namespace

WriteResult WriteFontFile(BdfFont* font, const std::string& path, const BdfOptions& options,
                          bool backup, BdfCallback callback, void* client_data) {
    WriteResult r;
    if (!font || path.empty()) {
        r.error = "nothing to write";
        return r;
    }
    struct stat st;
    bool existed = ::stat(path.c_str(), &st) == 0;
    // The file is replaced by a rename, which a read-only file would not
    // stop: keep its protection as an open for writing would.
    if (BdfStatus writable = bdfCheckWritable(path); !writable) {
        r.error = writable.error();
        return r;
    }
    r.backup_missing = backup && !existed;
    BdfReplacement replacement;
    if (backup) replacement.backup_suffix = ".BAK";
    BdfStatus written;
    BdfStatus replaced = bdfReplaceFile(
        path,
        [&](std::FILE* file) {
            written = bdfSaveFont(file, font, &options, callback, client_data);
            return written.ok() && std::fflush(file) == 0 && !std::ferror(file);
        },
        &replacement);
    const bool ok = replaced.ok();
    // The writer's own reason where it had one.
    r.error = written ? replaced.error() : written.error();
    r.backup_path = replacement.backup_path;
    r.backup_shortened = replacement.backup_shortened;
    r.kept_copy = replacement.kept_copy;
    r.written = replacement.written;
    if (ok)
        r.status = WriteStatus::Written;
    else
        r.status = replacement.backup_failed ? WriteStatus::BackupFailed : WriteStatus::Failed;
    return r;
}

std::string BackupNameMessage(const std::string& path, const WriteResult& result) {
    if (result.status != WriteStatus::Written || !result.backup_shortened || result.backup_missing)
        return std::string();
    return "Saved '" + path + "'. Its name with .BAK would be too long for the directory:\n" +
           "the previous version is kept as '" + result.backup_path + "'.";
}

std::string SbitMetricsPath(const std::string& path) {
    return path.substr(0, bdfFormatExtensionStart(path)) + ".met";
}

bool WriteSbitFile(const BdfFont* font, const std::string& path, const BdfOptions& options,
                   const std::string& generator, bool* opened, std::string* error) {
    *opened = false;
    BdfStatus written;
    BdfStatus replaced = bdfReplaceFile(path, [&](std::FILE* file) {
        *opened = true;
        written = bdfSaveSbitMetrics(file, font, &options, generator.c_str());
        return written.ok() && !std::ferror(file);
    });
    // The writer's own reason where it had one.
    if (error) *error = written ? replaced.error() : written.error();
    return replaced.ok();
}

void SaveFont(EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed || !XvorlFontGridModified(ed->font_grid)) return;
    SetDialogEditor(n);
    if (!ed->file_name) {
        ShowSaveDialog(n);
        return;
    }
    std::string path = EditorPath(ed);
    appState.save_finished = true;
    // The questions wait in nested loops: the editor is looked up again
    // after each.
    if (!ConfirmSaveOverPartialRead(ed, path) || !(ed = EditorAt(n))) {
        // Not saved: a waiting exit must not go on as if it were.
        appState.exit_allowed = false;
        return;
    }
    if (!ConfirmSaveOverImportedName(ed, path)) {
        appState.exit_allowed = false;
        return;
    }
    if (changedOnDisk(ed, path)) {
        std::string question = "\"" + *ed->file_name +
                               "\" has changed on disk since it was read. Overwrite?";
        // Not saved: a running exit sequence must not go on as if it were.
        if (!AskQuestion(question, "Yes", "No") || !(ed = EditorAt(n))) {
            appState.exit_allowed = false;
            return;
        }
    }
    addInfoProperty(XvorlFontGridFont(ed->font_grid));
    // A name derived from an imported file has no old version to miss.
    if (!saveEditorFont(ed, path, appSettings.make_backups, !ed->imported_name, *ed->file_name))
        return;
    ed->imported_name = false;
    finishSave(ed);
}

void ShowSaveDialog(EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    if (!saveDialog) {
        XmString pattern = XmStringCreateLocalized(STR("*.[Bb][Dd][Ff]"));
        Arg args[2];
        XtSetArg(args[0], XmNpattern, pattern);
        XtSetArg(args[1], XmNautoUnmanage, False);
        saveDialog = XmCreateFileSelectionDialog(appState.toplevel,
                                                 STR("quorvin_save_file_sel_box"), args, 2);
        XmStringFree(pattern);
        Widget shell = XtParent(saveDialog);
        std::string title = appState.name + ": Save File";
        XtVaSetValues(shell, XmNtitle, title.c_str(), XmNdeleteResponse, XmDO_NOTHING, nullptr);
        saveShared.shell = shell;
        saveShared.child = saveDialog;
        AddGuardedCallback(saveDialog, XmNokCallback, saveOkCallback, &saveShared);
        XtAddCallback(saveDialog, XmNapplyCallback, SaveDialogFilterCallback, &saveShared);
        XtAddCallback(saveDialog, XmNcancelCallback, saveCancelCallback, nullptr);
        XtUnmanageChild(XmFileSelectionBoxGetChild(saveDialog, XmDIALOG_HELP_BUTTON));
        // Closing it from the window manager is a Cancel: a save question
        // waiting for this dialog must learn that it is over.
        Atom delete_window = XmInternAtom(XtDisplay(shell), STR("WM_DELETE_WINDOW"), False);
        XmAddWMProtocolCallback(shell, delete_window, saveCancelCallback, nullptr);
    } else if (ed->directory) {
        XmString d = XmStringCreateLocalized(STR(ed->directory->c_str()));
        XtVaSetValues(saveDialog, XmNdirectory, d, nullptr);
        XmStringFree(d);
    }
    SetDialogEditor(n);
    // The name is proposed once the dialog is up (the selection of the
    // proposed stem needs the field's window); then it is sized for what it
    // lists and proposes, and placed for that size.
    saveShared.show(n, [ed] {
        const char* directory = ed->file_name && ed->directory ? ed->directory->c_str() : nullptr;
        ProposeFileName(saveDialog, directory, ProposedFileName(ed), true);
        SizeFileDialog(saveDialog);
    });
}
