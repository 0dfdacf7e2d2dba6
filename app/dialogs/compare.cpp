// The file dialog of Compare With is shared by all editors; each editor
// has its own window of differences, made the first time it compares and
// destroyed with the editor's shell.  The window keeps the comparison
// (copies of the glyphs that differ), not the file's font: its lines lead
// to places in the grid, which stay valid however the font changes after.
#include "dialogs/compare.h"

#include <Xm/DialogS.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Text.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FontGrid/FontGrid.h"
#include "core/paths.h"
#include "core/settings.h"
#include "dialogs/edit_dialog.h"
#include "edit/font_diff.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "formats/format_table.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/shared_dialog.h"

namespace {

// One editor's window and the comparison it shows. `line_glyphs` holds indexes into `diff.glyphs`,
// so the two belong together: whoever replaces `diff` has to call fill() before the list is used
// again.
struct CompareWindow {
    Widget shell = nullptr, form = nullptr;
    Widget heading = nullptr, list = nullptr, pictures = nullptr;
    std::string path;  // the file compared with
    BdfFontDiff diff;
    // The glyph difference of each line of the list, -1 for the lines of
    // properties and font values.
    std::vector<long> line_glyphs;
};

// An entry lives from createWindow() to the destruction of its shell. References into a std::map
// survive the insertion and removal of other entries, so one editor's CompareWindow& is not
// disturbed by another editor's window.
std::map<EditorId, CompareWindow> windows;

// Null until the first ShowCompareDialog(). `fileShared` remembers which editor the dialog is up
// for, and fileOkCallback reads it from there.
Widget fileDialog = nullptr;
SharedDialog fileShared;

// Callbacks carry the editor's number instead of a pointer to its record, so one that comes late
// finds no entry rather than freed memory.
EditorId idOf(XtPointer client_data) {
    return static_cast<EditorId>(reinterpret_cast<intptr_t>(client_data));
}

// Looks up with find(), since operator[] would add an empty record with null widgets for an editor
// that has no window.
CompareWindow* windowOf(XtPointer client_data) {
    auto it = windows.find(idOf(client_data));
    return it == windows.end() ? nullptr : &it->second;
}

// The glyph of a line selected in the grid: its place in the editor's
// font, or for a glyph the font no longer has, the place it had in the
// file's.
void lineSelected(Widget, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmListCallbackStruct*>(call_data);
    CompareWindow* w = windowOf(client_data);
    FontEditor* ed = EditorAt(idOf(client_data));
    // Motif counts list positions from 1, so position 1 is line_glyphs[0] and position size() is
    // the last valid one.
    if (!w || !ed || !cb || cb->item_position < 1 ||
        size_t(cb->item_position) > w->line_glyphs.size())
        return;
    const long index = w->line_glyphs[size_t(cb->item_position) - 1];
    if (index < 0) {
        XmTextSetString(w->pictures, STR(""));
        return;
    }
    const BdfGlyphDiff& d = w->diff.glyphs[size_t(index)];
    // The pictures come from the stored comparison alone, so they are shown even while the editor
    // is busy; only the grid is left untouched then.
    XmTextSetString(w->pictures, STR(bdfGlyphDiffText(w->diff, d).c_str()));
    if (ed->busy) return;
    const BdfGlyphPlace& place = d.hasNew() ? d.new_place : d.old_place;
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(ed->font_grid, &info);
    // A place is a view (encoded or unencoded glyphs) together with an index, so the view has to
    // be right before the grid goes to the index. It is switched only when it differs.
    if (bool(info.unencoded) != place.unencoded) ShowGridView(ed, place.unencoded);
    XvorlFontGridGotoCode(ed->font_grid, place.index);
}

void closeCallback(Widget, XtPointer client_data, XtPointer) {
    if (CompareWindow* w = windowOf(client_data)) PopDownEditDialog(w->shell, w->form);
}

void againCallback(Widget, XtPointer client_data, XtPointer) {
    if (CompareWindow* w = windowOf(client_data)) {
        // A copy, because the comparison can run a nested event loop; if the window is destroyed
        // in it, the record and its path are erased while the path is still in use.
        const std::string path = w->path;
        CompareWithFile(idOf(client_data), path);
    }
}

// Without this the map would keep widgets that no longer exist, and the next comparison under the
// same id would use them instead of making a window.
void destroyedCallback(Widget, XtPointer client_data, XtPointer) {
    windows.erase(idOf(client_data));
}

// Call it only for an editor without an entry in `windows`. The record is entered before the
// widgets are made, and the widgets are made in the order their attachments need: the heading
// before the list, the button frame before the pictures.
CompareWindow& createWindow(FontEditor* ed) {
    EditorId n = ed->id;
    auto name = [n](const char* fmt) { return Format(fmt, n); };
    XtPointer data = EditorClientData(n);
    CompareWindow& w = windows[n];
    // The window manager's close does nothing by itself here; it is routed to closeCallback, which
    // hides the window and keeps its contents.
    w.shell = XtVaCreatePopupShell(name("quorvin_compare%ld_shell").c_str(),
                                   xmDialogShellWidgetClass, ed->shell, XtNallowShellResize, True,
                                   XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XtAddCallback(w.shell, XtNdestroyCallback, destroyedCallback, data);
    OnWindowClose(w.shell, closeCallback, data);
    // Created unmanaged, to be managed when the window is popped up. With XmNautoUnmanage off,
    // pressing Compare Again does not make the form take itself down.
    w.form = XtVaCreateWidget(name("quorvin_compare%ld_form").c_str(), xmFormWidgetClass, w.shell,
                              XmNverticalSpacing, 5, XmNhorizontalSpacing, 5, XmNmarginWidth, 2,
                              XmNmarginHeight, 2, XmNautoUnmanage, False, nullptr);
    w.heading = XtVaCreateManagedWidget(
        name("quorvin_compare%ld_heading").c_str(), xmLabelWidgetClass, w.form, XmNalignment,
        XmALIGNMENT_BEGINNING, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, nullptr);

    Widget buttons_frame = XtVaCreateManagedWidget(name("quorvin_compare%ld_button_frame").c_str(),
                                                   xmFrameWidgetClass, w.form, XmNleftAttachment,
                                                   XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                                   XmNbottomAttachment, XmATTACH_FORM, nullptr);
    // Five equal parts: Compare Again spans positions 1 to 2 and Close 3 to 4, leaving a fifth
    // free on either side and between them.
    Widget buttons = XtVaCreateManagedWidget(name("quorvin_compare%ld_button_form").c_str(),
                                             xmFormWidgetClass, buttons_frame, XmNfractionBase, 5,
                                             nullptr);
    EditDialogButton(buttons, "Compare Again", 1, againCallback, data);
    Widget close = EditDialogButton(buttons, "Close", 3, closeCallback, data);
    // Makes Escape in the window act as Close.
    XtVaSetValues(w.form, XmNcancelButton, close, nullptr);

    Arg args[8];
    Cardinal na = 0;
    XtSetArg(args[na], XmNvisibleItemCount, 12), ++na;
    XtSetArg(args[na], XmNselectionPolicy, XmBROWSE_SELECT), ++na;
    XtSetArg(args[na], XmNscrollBarDisplayPolicy, XmSTATIC), ++na;
    // A long line gets a horizontal scroll bar instead of widening the list.
    XtSetArg(args[na], XmNlistSizePolicy, XmCONSTANT), ++na;
    w.list = XmCreateScrolledList(w.form, STR(name("quorvin_compare%ld_list").c_str()), args, na);
    // XmCreateScrolledList returns the list, but the form's child is the scrolled window around
    // it, so the attachments go on the parent. The same holds for the pictures below.
    XtVaSetValues(XtParent(w.list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, w.heading,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    XtAddCallback(w.list, XmNbrowseSelectionCallback, lineSelected, data);
    // A double click or Return runs the same handler, which brings the grid back to the glyph of a
    // line already selected.
    XtAddCallback(w.list, XmNdefaultActionCallback, lineSelected, data);
    XtManageChild(w.list);

    // The pictures need a font whose characters are all as wide: the
    // core font "fixed", which every X server has.
    XmFontListEntry fixed = XmFontListEntryLoad(XtDisplay(w.form), STR("fixed"), XmFONT_IS_FONT,
                                                STR(XmFONTLIST_DEFAULT_TAG));
    // If the font cannot be loaded the list stays null, XmNfontList is not set, and the text falls
    // back to the widget's default font.
    XmFontList fonts = fixed ? XmFontListAppendEntry(nullptr, fixed) : nullptr;
    if (fixed) XmFontListEntryFree(&fixed);
    na = 0;
    if (fonts) XtSetArg(args[na], XmNfontList, fonts), ++na;
    XtSetArg(args[na], XmNrows, 20), ++na;
    XtSetArg(args[na], XmNcolumns, 60), ++na;
    XtSetArg(args[na], XmNeditMode, XmMULTI_LINE_EDIT), ++na;
    XtSetArg(args[na], XmNeditable, False), ++na;
    XtSetArg(args[na], XmNcursorPositionVisible, False), ++na;
    w.pictures = XmCreateScrolledText(w.form, STR(name("quorvin_compare%ld_pictures").c_str()),
                                      args, na);
    // The widget keeps a copy.
    if (fonts) XmFontListFree(fonts);
    // Attached above and below, the pictures take up the extra height when the window grows.
    XtVaSetValues(XtParent(w.pictures), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                  XtParent(w.list), XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget,
                  buttons_frame, nullptr);
    XtManageChild(w.pictures);
    return w;
}

// Expects `path` and `diff` to be set already, and rebuilds everything shown from them. `note` is
// put right after the path in the heading.
void fill(CompareWindow& w, FontEditor* ed, const std::string& note) {
    SetLabel(w.heading, "Differences of " + w.path + note +
                            " (old, left) and this font (new, right):\n" +
                            bdfFontDiffCounts(w.diff));
    std::vector<std::string> lines;
    w.line_glyphs.clear();
    for (size_t i = 0; i < w.diff.glyphs.size(); ++i) {
        lines.push_back(bdfGlyphDiffSummary(w.diff, w.diff.glyphs[i]));
        w.line_glyphs.push_back(long(i));
    }
    for (const BdfValueDiff& p : w.diff.properties) lines.push_back(bdfValueDiffSummary(p, true));
    for (const BdfValueDiff& m : w.diff.metrics) lines.push_back(bdfValueDiffSummary(m, false));
    if (w.diff.same()) lines.push_back("The fonts are the same.");
    // Glyph lines come first, so only the tail needs -1: 3 glyphs and 2 properties give 0, 1, 2,
    // -1, -1. Equal fonts give one line with -1.
    w.line_glyphs.resize(lines.size(), -1);

    std::vector<XmString> items;
    items.reserve(lines.size());
    for (const std::string& line : lines)
        items.push_back(XmStringCreateLocalized(STR(line.c_str())));
    XmListDeleteAllItems(w.list);
    // Position 0 appends at the end. The list copies the strings, so they are freed right after.
    XmListAddItemsUnselected(w.list, items.data(), int(items.size()), 0);
    for (XmString s : items) XmStringFree(s);
    // The old pictures belong to a comparison that has been replaced, and no line is selected now.
    XmTextSetString(w.pictures, STR(""));
    XtVaSetValues(w.shell, XmNtitle, EditDialogTitle(ed, "Compare With").c_str(), nullptr);
}

void fileOkCallback(Widget, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmFileSelectionBoxCallbackStruct*>(call_data);
    const std::string path = DialogValueText(cb ? cb->value : nullptr);
    const EditorId n = SharedDialog::of(client_data)->editor;
    // After a failure the file dialog stays up, so that another file can be chosen.
    if (CompareWithFile(n, path)) XtUnmanageChild(fileDialog);
}

void fileCancelCallback(Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); }

}  // namespace

void ShowCompareDialog(EditorId id) {
    FontEditor* ed = EditorAt(id);
    if (!ed) return;
    const std::string title = appState.name + ": Compare With Font";
    XmString pattern = XmStringCreateLocalized(STR("*"));
    XmString directory = ed->directory ? XmStringCreateLocalized(STR(ed->directory->c_str()))
                                       : nullptr;
    Arg args[2];
    Cardinal na = 0;
    XtSetArg(args[na], XmNpattern, pattern), ++na;
    // For an editor without a directory the resource is left out, and an existing dialog stays in
    // the directory it last showed.
    if (directory) XtSetArg(args[na], XmNdirectory, directory), ++na;
    if (fileDialog) {
        XtSetValues(fileDialog, args, na);
    } else {
        fileDialog = CreateSharedFileDialog("quorvin_compare_file_box", args, na, &fileShared,
                                            fileOkCallback, fileCancelCallback);
    }
    XtVaSetValues(XtParent(fileDialog), XmNtitle, title.c_str(), nullptr);
    XmStringFree(pattern);
    if (directory) XmStringFree(directory);
    fileShared.show(id, [] { SizeFileDialog(fileDialog); });
}

// Reads the bytes, recognises the format, loads the font and only then touches the window, so any
// failure before that leaves the previous comparison as it was.
bool CompareWithFile(EditorId id, const std::string& path) {
    FontEditor* ed = EditorAt(id);
    if (!ed) return false;
    SetDialogEditor(id);
    if (ed->busy) {
        XBell(XtDisplay(ed->shell), 0);
        return false;
    }
    const std::string name(bdfBaseName(path));
    std::vector<uint8_t> bytes;
    bool opened = false;
    std::string why;
    if (!ReadImportFile(path, &bytes, &opened, &why)) {
        ShowErrorDialog((opened ? "Problem loading font '" : "Unable to open font '") + name +
                        "'.\n" + why);
        return false;
    }
    // The content decides the format; the file's name plays no part in this call.
    const BdfFormat* format = bdfDetectFormat(bytes);
    if (!format) {
        ShowErrorDialog("Problem loading font '" + name + "'.\nNot a font in any known format.");
        return false;
    }
    BdfFormatOptions options;
    options.font = appSettings.font_options;
    options.file_name = name;
    // Starts as a failure, so that an operation ending before the load has assigned its result is
    // reported below instead of being taken for a font.
    BdfResult<BdfLoadedFonts> loaded = bdfFailure("not read");
    RunFontOperation(ed, [&](BdfCallback callback) {
        loaded = format->load(bytes, options, callback, const_cast<char*>(name.c_str()));
    });
    // Events handled during the load may have closed the editor, so the pointer from before it is
    // not used again.
    if (!(ed = EditorAt(id))) return false;
    if (!loaded || loaded->fonts.empty() || !loaded->fonts.front().font) {
        const std::string reason = loaded ? std::string("The file holds no font.") : loaded.error();
        ShowErrorDialog(format->failure_noun && !loaded
                            ? bdfLoadFailureText(*format, name, reason)
                            : "Problem loading font '" + name + "'.\n" + reason);
        return false;
    }
    const BdfFont& other = *loaded->fonts.front().font;
    // Fetched after the load, not before: the grid's font could have been replaced in the
    // meantime.
    const BdfFont* font = XvorlFontGridFont(ed->font_grid);
    if (!font) return false;
    // Both remarks can apply: the first of three fonts, read in part, gives ", the first of its 3
    // fonts, read only in part".
    std::string note;
    if (loaded->fonts.size() > 1)
        note += ", the first of its " + std::to_string(loaded->fonts.size()) + " fonts";
    if (other.partial) note += ", read only in part";

    auto it = windows.find(id);
    CompareWindow& w = it == windows.end() ? createWindow(ed) : it->second;
    w.path = path;
    // The order matters: the file's font is the old one and the editor's the new one. The heading,
    // the two sides of the pictures and the choice of place in lineSelected rely on it.
    w.diff = bdfDiffFonts(other, *font);
    fill(w, ed, note);
    PopUpEditDialog(w.shell, w.form, id);
    return true;
}

// A hidden window is not compared again; it keeps its earlier result until the next comparison of
// this editor.
void RefreshComparison(EditorId id) {
    auto it = windows.find(id);
    if (it == windows.end() || !IsEditDialogUp(it->second.shell)) return;
    // Copied for the same reason as in againCallback: the record may go while the file is being
    // read.
    const std::string path = it->second.path;
    CompareWithFile(id, path);
}
