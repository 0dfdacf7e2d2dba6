// File → Export: the shared export dialog with its PSF options, and the
// export itself.
//
// Exports replace their file as saves do (bdfReplaceFile): the new
// contents go to a temporary file beside it, which replaces the old file
// only after a complete, checked write, so a failed export leaves the
// previous file as it was.
#include "fonted/export.h"

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>

#include "FontGrid/FontGrid.h"
#include "core/paths.h"
#include "core/replace_file.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "fonted/save.h"
#include "formats/console.h"
#include "formats/pcf.h"
#include "formats/psf.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"
#include "ui/shared_dialog.h"

namespace {

Widget exportDialog = nullptr;
SharedDialog exportShared;
Widget psfFrame = nullptr;
Widget psfMenu = nullptr;
Widget psfButtons[4] = {};  // by psf_flags value
// The extension of the file the dialog proposes now.
std::string extension = ".psfu";

void setPattern(const char* pattern) {
    XmString p = XmStringCreateLocalized(STR(pattern));
    XtVaSetValues(exportDialog, XmNpattern, p, nullptr);
    XmStringFree(p);
}

// The name proposed for the editor's font with the current extension: its
// file name with the extension replaced, or "unnamed%ld" and the extension.
std::string proposedName(const FontEditor* ed) {
    if (ed->file_name)
        return ed->file_name->substr(0, bdfFormatExtensionStart(*ed->file_name)) + extension;
    return "unnamed" + std::to_string(long(ed->id)) + extension;
}

void psfOptionCallback(Widget, XtPointer client_data, XtPointer) {
    const int32_t mode = static_cast<int32_t>(reinterpret_cast<intptr_t>(client_data));
    const char* pattern = nullptr;
    if (mode == BDF_PSF_UNIMAP) {
        pattern = BDF_FORMAT_UNICODE_MAP.export_entry.pattern;
        extension = BDF_FORMAT_UNICODE_MAP.export_entry.extension;
    } else if (appSettings.font_options.psf_flags == BDF_PSF_UNIMAP) {
        pattern = BDF_FORMAT_PSF.export_entry.pattern;
        extension = BDF_FORMAT_PSF.export_entry.extension;
    }
    appSettings.font_options.psf_flags = mode;
    if (!pattern) return;
    // The search that a new pattern starts rewrites the selection text:
    // read it first.
    Widget field = XmFileSelectionBoxGetChild(exportDialog, XmDIALOG_TEXT);
    char* raw = XmTextGetString(field);
    std::string text = raw ? raw : "";
    XtFree(raw);
    setPattern(pattern);
    const size_t slash = text.rfind('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = bdfFormatExtensionStart(text);
    // A name without a dot keeps its text; the whole name is selected.
    if (dot < text.size() && dot > name_start)
        text = text.substr(0, dot) + extension;
    else
        dot = text.size();
    XmTextSetString(field, STR(text.c_str()));
    XmTextSetInsertionPosition(field, static_cast<XmTextPosition>(text.size()));
    XmTextSetSelection(field, static_cast<XmTextPosition>(name_start),
                       static_cast<XmTextPosition>(dot),
                       XtLastTimestampProcessed(XtDisplay(field)));
    XmProcessTraversal(field, XmTRAVERSE_CURRENT);
}

void exportFilterCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = EditorAt(SharedDialog::of(client_data)->editor))
        ProposeFileName(w, nullptr, proposedName(ed), true);
}

void exportCancelCallback(Widget, XtPointer, XtPointer) {
    if (exportDialog) XtUnmanageChild(exportDialog);
}

// The HEX writer reports every glyph; the dialog shows whole percents.
// Passing on only the reports that change the percentage (and the start
// and the end) keeps a large font's export from spending its time in the
// progress dialog.
struct ThrottledProgress {
    BdfCallback callback;
    void* client_data;
    int64_t last_percent = -1;
};

void throttledProgress(BdfCallbackRecord* record, void* client_data) {
    auto* t = static_cast<ThrottledProgress*>(client_data);
    if (record->reason == BDF_EXPORTING && record->maximum > 0 &&
        record->current != record->maximum) {
        const int64_t percent = int64_t(record->current) * 100 / record->maximum;
        if (percent == t->last_percent) return;
        t->last_percent = percent;
    }
    t->callback(record, t->client_data);
}

// Writes the export to `path`; false with the reason in `error`.  What
// the file could not keep of the font is told after it is written.
bool writeExport(FontEditor* ed, BdfFont* font, const std::string& path, std::string* error) {
    // The file is replaced by a rename, which a read-only file would not
    // stop: keep its protection as an open for writing would.
    if (BdfStatus writable = bdfCheckWritable(path); !writable) {
        *error = writable.error();
        return false;
    }
    const BdfFormat& format = *ed->export_format;
    BdfFormatOptions options;
    options.font = appSettings.font_options;
    XvorlFontGridCallbackStruct s;
    XvorlFontGridGetSelectionInfo(ed->font_grid, &s);
    // A range selected in the encoded view; a single cell means the font.
    if (!s.unencoded && s.start != -1 && s.end != -1 && s.start != s.end)
        options.psf = {true, s.start, s.end};
    const std::string base(bdfBaseName(path));
    // Formats that write files beside it (BMFont's page) find the folder here.
    options.file_name = base;
    options.directory = bdfDirectoryName(path);
    std::vector<std::string> notes;
    std::string refusal;
    bool ok = false;
    RunFontOperation(ed, [&](BdfCallback callback) {
        ThrottledProgress throttle{callback, const_cast<char*>(base.c_str())};
        BdfStatus status = bdfReplaceFile(path, [&](std::FILE* file) {
            BdfStatus written = format.save(
                file, *font, options, callback ? throttledProgress : nullptr, &throttle, &notes);
            if (!written) refusal = written.error();
            return written.ok() && std::fflush(file) == 0 && !std::ferror(file);
        });
        ok = status.ok();
        if (!ok) *error = refusal.empty() ? status.error() : refusal;
    });
    // A refused or failed write ends without the last report.
    if (!ok) {
        HideProgressDialog();
        return false;
    }
    std::string told;
    for (const std::string& note : notes) told += "\n" + note;
    if (!told.empty()) ShowErrorDialog("Exported to '" + path + "'." + told);
    return true;
}

void exportOkCallback(Widget w, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::string path = DialogValueText(cb ? cb->value : nullptr);
    const EditorId n = SharedDialog::of(client_data)->editor;
    FontEditor* ed = EditorAt(n);
    if (!ed || path.empty()) return;
    SetDialogEditor(n);
    if (ed->busy) {
        XBell(XtDisplay(w), 0);
        return;
    }
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // Only a file can be replaced: asking first would offer what cannot be.
    if (exists && !S_ISREG(st.st_mode)) {
        ShowErrorDialog("Unable to export to '" + path + "'.\n" +
                        (S_ISDIR(st.st_mode) ? "It is a directory." : "It is not a regular file."));
        return;
    }
    if (exists && !AskQuestion("\"" + std::string(bdfBaseName(path)) +
                                   "\" already exists.\nDo you want to overwrite?",
                               "Yes", "No"))
        return;
    // The question waited in a nested loop: the editor may be gone.
    ed = EditorAt(n);
    if (!ed || !ExportEditorFont(n, ed->export_format, path)) return;
    XtUnmanageChild(exportDialog);
}

Widget psfOption(const char* label, int32_t mode) {
    Widget b = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, psfMenu, nullptr);
    XtAddCallback(b, XmNactivateCallback, psfOptionCallback,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(mode)));
    psfButtons[mode] = b;
    return b;
}

void createDialog(const char* pattern) {
    XmString p = XmStringCreateLocalized(STR(pattern));
    Arg args[2];
    XtSetArg(args[0], XmNpattern, p);
    XtSetArg(args[1], XmNautoUnmanage, False);
    exportDialog = XmCreateFileSelectionDialog(appState.toplevel, STR("quorvin_export_file_box"),
                                               args, 2);
    XmStringFree(p);
    exportShared.shell = XtParent(exportDialog);
    exportShared.child = exportDialog;
    AddGuardedCallback(exportDialog, XmNokCallback, exportOkCallback, &exportShared);
    XtAddCallback(exportDialog, XmNapplyCallback, exportFilterCallback, &exportShared);
    XtAddCallback(exportDialog, XmNcancelCallback, exportCancelCallback, nullptr);
    XtUnmanageChild(XmFileSelectionBoxGetChild(exportDialog, XmDIALOG_HELP_BUTTON));

    psfFrame = XtVaCreateWidget("quorvin_export_psf_frame", xmFrameWidgetClass, exportDialog,
                                nullptr);
    XtVaCreateManagedWidget("PSF Export Options", xmLabelWidgetClass, psfFrame, XmNchildType,
                            XmFRAME_TITLE_CHILD, nullptr);
    psfMenu = XmCreatePulldownMenu(psfFrame, STR("quorvin_psf_export_options"), nullptr, 0);
    psfOption("Font with Unicode Map", BDF_PSF_ALL);
    psfOption("Font Only", BDF_PSF_FONT);
    psfOption("Unicode Map Only (plain text)", BDF_PSF_UNIMAP);
    Arg margs[2];
    XtSetArg(margs[0], XmNsubMenuId, psfMenu);
    XtSetArg(margs[1], XmNchildType, XmFRAME_WORKAREA_CHILD);
    Widget option = XmCreateOptionMenu(psfFrame, STR("quorvin_psf_export_options_menu"), margs, 2);
    // The option menu's own label stays empty: the frame's title names it.
    XtUnmanageChild(XmOptionLabelGadget(option));
    XtManageChild(option);
    XtVaSetValues(psfFrame, XmNuserData, option, nullptr);
}

}  // namespace

bool ExportEditorFont(long n, const BdfFormat* format, const std::string& path) {
    FontEditor* ed = EditorAt(n);
    if (!ed || !format || !format->save) return false;
    ed->export_format = format;
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    if (!font || font->glyphs.empty()) {
        ShowErrorDialog("Unable to export to '" + path + "'.\nThe font has no encoded glyphs.");
        return false;
    }
    std::string error;
    if (!writeExport(ed, font, path, &error)) {
        std::string text = "Unable to export to '" + path + "'.";
        if (!error.empty()) text += "\n" + error;
        ShowErrorDialog(text);
        return false;
    }
    return true;
}

void ShowExportDialog(long n, const BdfFormat* format) {
    FontEditor* ed = EditorAt(n);
    if (!ed || !format || !format->save) return;
    SetDialogEditor(n);
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    const bool psf = format == &BDF_FORMAT_PSF;
    if (psf && font && font->spacing == BDF_SPACING_PROPORTIONAL) {
        ShowErrorDialog(
            "Unable to export as PSF. \nFont is not a proportional width font. \nFont should be "
            "character cell or monowidth.");
        return;
    }
    if (format == &BDF_FORMAT_PCF && font && font->bpp != 1) {
        ShowErrorDialog(
            "Unable to export as PCF.\nPCF fonts hold 1-bit glyphs only; this font has " +
            std::to_string(font->bpp) + " bits per pixel.");
        return;
    }
    ed->export_format = format;
    int32_t& mode = appSettings.font_options.psf_flags;
    if (mode != BDF_PSF_FONT && mode != BDF_PSF_UNIMAP && mode != BDF_PSF_ALL) mode = BDF_PSF_ALL;
    // The map-only PSF mode chosen last stays: its pattern and extension too.
    const BdfFormatMenuEntry& entry =
        psf && mode == BDF_PSF_UNIMAP ? BDF_FORMAT_UNICODE_MAP.export_entry : format->export_entry;
    const std::string title = appState.name + ": " + format->export_entry.dialog_title;
    extension = entry.extension;
    if (exportDialog)
        setPattern(entry.pattern);
    else
        createDialog(entry.pattern);
    XtVaSetValues(XtParent(exportDialog), XmNtitle, title.c_str(), nullptr);
    if (psf) {
        Widget option = nullptr;
        XtVaGetValues(psfFrame, XmNuserData, &option, nullptr);
        XtVaSetValues(option, XmNmenuHistory, psfButtons[mode], nullptr);
        XtManageChild(psfFrame);
    } else {
        XtUnmanageChild(psfFrame);
    }
    // Filled once shown: the selection of the proposed stem needs the
    // field's window.
    exportShared.show(n, [ed] {
        ProposeFileName(exportDialog, ed->directory ? ed->directory->c_str() : nullptr,
                        proposedName(ed), false);
        SizeFileDialog(exportDialog);
    });
}
