// File → Open: the shared open dialog and its dispatch, the BDF load, the
// installation of a new font into an editor, and the conventions that all
// file dialogs share (proposed names, the Filter button).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/IntrinsicP.h>
#include <Xm/FileSB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

#include "FontGrid/FontGrid.h"
#include "core/open_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "dialogs/comments.h"
#include "dialogs/compare.h"
#include "dialogs/font_info.h"
#include "dialogs/glyph_test.h"
#include "dialogs/otf_select.h"
#include "dialogs/properties.h"
#include "fonted/editor.h"
#include "fonted/exit.h"
#include "fonted/font_messages.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "formats/font_file.h"
#include "glyphed/glyph_editor.h"
#include "ui/colors.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/shared_dialog.h"

namespace {

Widget openDialog = nullptr;
SharedDialog openShared;

// The open dialog's own title and pattern; an import's come from its format.
constexpr BdfFormatMenuEntry kOpenEntry = {.dialog_title = "Open BDF Font",
                                           .pattern = "*.[Bb][Dd][Ff]"};

void popDown(Widget dialog) {
    if (dialog) XtUnmanageChild(dialog);
}

void cancelCallback(Widget w, XtPointer, XtPointer) { popDown(w); }

void openOkCallback(Widget w, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    std::string path = DialogValueText(cb ? cb->value : nullptr);
    FontEditor* ed = EditorAt(SharedDialog::of(client_data)->editor);
    if (!ed) return;
    EditorId n = ed->id;
    SetDialogEditor(n);
    if (ed->busy) {
        XBell(XtDisplay(w), 0);
        return;
    }
    if (ed->import_format) {
        if (ImportChosenFile(n, path)) popDown(openDialog);
        return;
    }

    std::string base(bdfBaseName(path));
    std::FILE* file = bdfOpenRegularFile(path);
    if (!file) {
        const int why = errno;
        ShowErrorDialog("Unable to open BDF font '" + path + "'.\n" +
                        (why == EINVAL ? std::string("It is not a regular file.")
                                       : std::string(std::strerror(why))));
        return;
    }
    // Taken before reading: a change made while the font is read counts.
    std::optional<BdfFileVersion> version;
    BdfFileVersion v;
    if (bdfFileVersionOf(fileno(file), &v)) version = v;
    BdfResult<BdfFontPtr> font = bdfFailure("not read");
    BdfFontFileFormat format = BDF_FONT_FILE_BDF;
    RunFontOperation(ed, [&](BdfCallback callback) {
        font = bdfLoadFontFile(file, &appSettings.font_options, callback,
                               const_cast<char*>(base.c_str()), &format);
    });
    std::fclose(file);
    if (!font) {
        ShowErrorDialog("Problem loading BDF font '" + path + "'.\n" + font.error());
        return;
    }
    if (!InstallFont(n, EditorFileFor(path, format), font.take().release())) return;
    if (!(ed = EditorAt(n))) return;
    if (format == BDF_FONT_FILE_PCF) {
        // Like an import: the ".bdf" name is new, and a file under it is
        // not overwritten without a question.
        ed->imported_name = true;
    } else {
        ed->disk_version = version;
    }
}

// The messages first, so that the error dialog comes up over them.
void reportPartialRead(EditorId n) {
    ShowFontMessages(n);
    ShowErrorDialog("Font I/O Error.\nSee Messages.");
}

// The text of the dialog's filter field up to its last "/".
std::string filterDirectory(Widget dialog) {
    Widget filter = XmFileSelectionBoxGetChild(dialog, XmDIALOG_FILTER_TEXT);
    char* text = filter ? XmTextGetString(filter) : nullptr;
    std::string f = text ? text : "";
    XtFree(text);
    return f.find('/') == std::string::npos ? std::string() : bdfDirectoryName(f);
}

// Writes "%s/%s" into the selection field, cursor at the end, the stem
// selected.
void writeSelection(Widget dialog, const std::string& directory, const std::string& name,
                    bool first_dot) {
    Widget field = XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
    if (!field) return;
    std::string text = bdfJoinPath(directory, name);
    XmTextSetString(field, STR(text.c_str()));
    XmTextSetInsertionPosition(field, static_cast<XmTextPosition>(text.size()));
    size_t stem_start = text.size() - name.size();
    size_t dot = first_dot ? name.find('.', 1) : name.rfind('.');
    if (name.empty() || (!first_dot && dot == 0)) dot = std::string::npos;
    size_t stem_end = dot == std::string::npos ? text.size() : stem_start + dot;
    XmTextSetSelection(field, static_cast<XmTextPosition>(stem_start),
                       static_cast<XmTextPosition>(stem_end),
                       XtLastTimestampProcessed(XtDisplay(field)));
}

}  // namespace

void ShowOpenDialog(EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    // Cancelled, or a wanted save that did not happen: opening another
    // font would replace the unsaved one.
    if (!OfferSaveBeforeImport(n)) return;
    ed = EditorAt(n);
    if (!ed) return;

    const BdfFormatMenuEntry* entry = ed->import_format ? &ed->import_format->import_entry
                                                        : &kOpenEntry;
    std::string title = appState.name + ": " + entry->dialog_title;

    Arg args[2];
    Cardinal na = 0;
    XmString pattern = XmStringCreateLocalized(STR(entry->pattern));
    XmString directory = ed->directory ? XmStringCreateLocalized(STR(ed->directory->c_str()))
                                       : nullptr;
    XtSetArg(args[na], XmNpattern, pattern), ++na;
    if (directory) XtSetArg(args[na], XmNdirectory, directory), ++na;
    if (openDialog) {
        XtVaSetValues(XtParent(openDialog), XmNtitle, title.c_str(), nullptr);
        XtSetValues(openDialog, args, na);
    } else {
        openDialog = CreateSharedFileDialog("quorvin_open_file_sel_box", args, na, &openShared,
                                            openOkCallback, cancelCallback);
        XtVaSetValues(XtParent(openDialog), XmNtitle, title.c_str(), nullptr);
    }
    XmStringFree(pattern);
    if (directory) XmStringFree(directory);
    // Sized for what it lists now, and placed for that size.
    openShared.show(n, [] { SizeFileDialog(openDialog); });
}

Widget CreateSharedFileDialog(const char* name, ArgList args, Cardinal count, SharedDialog* shared,
                              XtCallbackProc ok, XtCallbackProc cancel) {
    Widget dialog = XmCreateFileSelectionDialog(appState.toplevel, STR(name), args, count);
    XtVaSetValues(dialog, XmNautoUnmanage, False, nullptr);
    shared->shell = XtParent(dialog);
    shared->child = dialog;
    AddGuardedCallback(dialog, XmNokCallback, ok, shared);
    XtAddCallback(dialog, XmNcancelCallback, cancel, nullptr);
    XtUnmanageChild(XmFileSelectionBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
    return dialog;
}

std::string EditorFileFor(const std::string& path, BdfFontFileFormat format) {
    return format == BDF_FONT_FILE_PCF ? ImportedFontPath(path, ".bdf") : path;
}

bool AgreeToReplaceFont(EditorId n, bool earlier_answer_counts) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return false;
    SetDialogEditor(n);
    // The glyph editors go first, as Close takes them: an update they make
    // is a change of the font that the save question then offers.
    if (!CloseGlyphEditors(n) || !(ed = EditorAt(n))) return false;
    const bool answered = earlier_answer_counts && ed->replacement_agreed &&
                          *ed->replacement_agreed == ed->font_changes;
    if (XvorlFontGridModified(ed->font_grid) && !answered) {
        QuestionAnswer a = AskSaveFont(n);
        // The question waited in a nested loop: the editor may be gone.
        ed = EditorAt(n);
        if (!ed || a == QuestionAnswer::Cancel ||
            (a == QuestionAnswer::Yes && XvorlFontGridModified(ed->font_grid)))
            return false;
    }
    ed->replacement_agreed = ed->font_changes;
    return true;
}

bool InstallFont(EditorId n, const std::string& path, BdfFont* font) {
    FontEditor* ed = EditorAt(n);
    // Glyph editors opened, or changes made, while the font was chosen and
    // read are offered now; a cancelled question keeps the old font.
    if (!ed || !AgreeToReplaceFont(n, true) || !(ed = EditorAt(n))) {
        bdfFreeFont(font);
        return false;
    }
    popDown(openDialog);
    SetEditorPath(ed, path);
    ed->disk_version.reset();  // the caller knows the new file's version
    NotePartialRead(ed, path, font);
    // The grid reads its gray levels from the shared cells: make sure the
    // ones of this font's depth exist.
    if (font && (font->bpp == 2 || font->bpp == 4))
        AllocateGrayColors(XtDisplay(ed->font_grid), font->bpp);
    // The grid frees its old font: the glyph test line lets go of it first.
    GlyphTestForgetFont(XvorlFontGridFont(ed->font_grid));
    XtVaSetValues(ed->font_grid, XvorlNbdfFont, font, XvorlNdisplayUnencoded, False, nullptr);
    ed->font_generation = NewFontGeneration();
    ed->replacement_agreed.reset();
    SetFontNameField(ed, XvorlFontGridFontName(ed->font_grid));
    ShowSelectionInfo(ed);
    UpdatePageControls(ed);
    SetLabel(ed->view_encoding, "Unencoded");
    UpdateMessagesItem(ed);
    UpdateEditorTitle(ed);
    // The font dialogs that are up show the new font.
    RefreshFontInfo(n);
    RefreshComments(n);
    RefreshProperties(n);
    RefreshComparison(n);
    if (ed->partial_unreported) {
        ed->partial_unreported = false;
        reportPartialRead(n);
    }
    return true;
}

void NotePartialRead(FontEditor* ed, const std::string& path, const BdfFont* font) {
    struct stat st;
    ed->partial_read = font && font->partial && ::stat(path.c_str(), &st) == 0;
    ed->partial_unreported = font && font->partial;
    ed->partial_elsewhere = font && font->partial && !ed->partial_read;
    if (ed->partial_read) {
        ed->partial_device = st.st_dev;
        ed->partial_inode = st.st_ino;
    }
}

void ReportPartialReads() {
    for (auto& ed : editors)
        if (ed->partial_unreported) {
            ed->partial_unreported = false;
            reportPartialRead(static_cast<long>(ed->id));
        }
}

bool ConfirmSaveOverPartialRead(FontEditor* ed, const std::string& path) {
    if (ed->partial_elsewhere) {
        std::string text = "The font was read only in part (see Messages).\nSaving it as \"" +
                           std::string(bdfBaseName(path)) +
                           "\" keeps only the part that was read.\nSave anyway?";
        if (!AskQuestion(text, "Save", "Cancel")) return false;
        ed->partial_elsewhere = false;
        return true;
    }
    struct stat st;
    if (!ed->partial_read || ::stat(path.c_str(), &st) != 0 || st.st_dev != ed->partial_device ||
        st.st_ino != ed->partial_inode)
        return true;
    std::string text = "\"" + std::string(bdfBaseName(path)) +
                       "\" was read only in part (see Messages).\nSaving replaces the whole "
                       "file with the part that was read.\nSave anyway?";
    if (!AskQuestion(text, "Save", "Cancel")) return false;
    ed->partial_read = false;
    return true;
}

void SizeFileDialog(Widget dialog) {
    // Motif makes the file list as wide as its longest name and gives the
    // directory list what is left of the width of the fields above and
    // below them; with its fields of 20 columns that is a few letters.
    // The fields are widened until the whole of the filter and selection
    // texts and the longest directory fit.
    Widget filter = XmFileSelectionBoxGetChild(dialog, XmDIALOG_FILTER_TEXT);
    Widget selection = XmFileSelectionBoxGetChild(dialog, XmDIALOG_TEXT);
    Widget dirs = XmFileSelectionBoxGetChild(dialog, XmDIALOG_DIR_LIST);
    Widget files = XmFileSelectionBoxGetChild(dialog, XmDIALOG_LIST);
    if (!filter || !selection || !dirs || !files || filter->core.width == 0) return;
    short columns = 0;
    XmFontList field_fonts = nullptr;
    XtVaGetValues(filter, XmNcolumns, &columns, XmNfontList, &field_fonts, nullptr);
    XmString ten = XmStringCreateLocalized(STR("0123456789"));
    int per_column = field_fonts ? std::max(1, int(XmStringWidth(field_fonts, ten)) / 10) : 7;
    XmStringFree(ten);

    XmFontList fonts = nullptr;
    XmStringTable items = nullptr;
    int count = 0;
    Dimension margin = 0, highlight = 0, shadow = 0;
    XtVaGetValues(dirs, XmNfontList, &fonts, XmNitems, &items, XmNitemCount, &count,
                  XmNlistMarginWidth, &margin, XmNhighlightThickness, &highlight,
                  XmNshadowThickness, &shadow, nullptr);
    int widest = 0;
    for (int i = 0; fonts && i < count; ++i)
        widest = std::max(widest, int(XmStringWidth(fonts, items[i])));
    int dir_list = widest + 2 * (margin + highlight + shadow) + 2;
    Widget dir_window = XtParent(dirs), file_window = XtParent(files);
    int box_width = int(dialog->core.width);
    int around_lists = box_width - int(dir_window->core.width) - int(file_window->core.width);
    int box_need = dir_list + (int(dir_window->core.width) - int(dirs->core.width)) +
                   int(file_window->core.width) + around_lists;
    int wanted = (box_need - (box_width - int(filter->core.width))) / per_column + 1;
    for (Widget field : {filter, selection}) {
        char* text = XmTextFieldGetString(field);
        wanted = std::max<int>(wanted, text ? int(std::strlen(text)) + 2 : 0);
        XtFree(text);
    }
    int limit = (WidthOfScreen(XtScreen(dialog)) * 7 / 8 - (box_width - int(filter->core.width))) /
                per_column;
    wanted = std::clamp(wanted, 40, std::max(40, limit));
    if (wanted != columns)
        for (Widget field : {filter, selection})
            XtVaSetValues(field, XmNcolumns, static_cast<short>(wanted), nullptr);
}

void ProposeFileName(Widget dialog, const char* directory, const std::string& file_name,
                     bool first_dot) {
    std::string dir;
    if (directory) {
        XmString d = XmStringCreateLocalized(STR(directory));
        XtVaSetValues(dialog, XmNdirectory, d, nullptr);
        XmStringFree(d);
        dir = directory;
    } else {
        dir = filterDirectory(dialog);
    }
    writeSelection(dialog, dir, file_name, first_dot);
}

void SaveDialogFilterCallback(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = EditorAt(SharedDialog::of(client_data)->editor);
    if (!ed) return;
    writeSelection(w, filterDirectory(w), ProposedFileName(ed), true);
}

std::string DialogValueText(XmString value) {
    if (!value) return std::string();
    char* text = static_cast<char*>(
        XmStringUnparse(value, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}
