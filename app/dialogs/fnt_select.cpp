// The font selection dialog and the import of the files that offer a
// choice of fonts (Windows and CPI files).
//
// The dialog waits in a nested event loop without a grab: other windows
// stay usable while it is up, and only one import can wait on it at a time.
#include "dialogs/fnt_select.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include <X11/Shell.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>

#include "core/paths.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "fonted/save.h"
#include "ui/loop.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"

namespace {

// kNone means no answer yet and keeps the loop in chooseFonts going; the other values travel in
// the client data of the buttons.
enum Choice { kNone = -1, kImport = 0, kImportAll = 1, kCancel = 2 };

struct SelectDialog {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget title = nullptr;
    Widget list = nullptr;
};

// One dialog serves all editors and is reused after the first import that needs it. `choice` is
// the answer passed from the callbacks to the waiting loop, and `waiting` keeps a second import
// from sharing that answer.
SelectDialog dialog;
int choice = kNone;
bool waiting = false;

// Only records the answer. The loop in chooseFonts ends once the event is handled, and the work
// goes on there rather than inside the callback.
void chooseCallback(Widget, XtPointer client_data, XtPointer) {
    choice = static_cast<int>(reinterpret_cast<intptr_t>(client_data));
}

Widget button(Widget parent, const char* label, int position, int value) {
    Widget b = XtVaCreateManagedWidget(
        label, xmPushButtonWidgetClass, parent, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition,
        position, XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, position + 1,
        XmNleftOffset, 4, XmNrightOffset, 4, XmNtopOffset, 4, XmNbottomOffset, 4, nullptr);
    XtAddCallback(b, XmNactivateCallback, chooseCallback,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(value)));
    return b;
}

void createDialog() {
    dialog.shell = XtVaCreatePopupShell("quorvin_fntd_shell", xmDialogShellWidgetClass,
                                        appState.toplevel, XtNallowShellResize, True,
                                        XmNdeleteResponse, XmDO_NOTHING, nullptr);
    // Closing it from the window manager is a Cancel: the waiting import
    // needs an answer.
    Atom delete_window = XmInternAtom(XtDisplay(dialog.shell), STR("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(dialog.shell, delete_window, chooseCallback,
                            reinterpret_cast<XtPointer>(static_cast<intptr_t>(kCancel)));
    dialog.form = XtVaCreateWidget("quorvin_fntd_form", xmFormWidgetClass, dialog.shell,
                                   XmNverticalSpacing, 5, XmNmarginWidth, 2, XmNmarginHeight, 2,
                                   XmNautoUnmanage, False, nullptr);

    Widget buttons_frame = XtVaCreateManagedWidget("quorvin_fntd_button_frame", xmFrameWidgetClass,
                                                   dialog.form, XmNleftAttachment, XmATTACH_FORM,
                                                   XmNrightAttachment, XmATTACH_FORM,
                                                   XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget buttons = XtVaCreateManagedWidget("quorvin_fntd_button_form", xmFormWidgetClass,
                                             buttons_frame, XmNfractionBase, 3, nullptr);
    Widget import = button(buttons, "Import", 0, kImport);
    button(buttons, "Import All", 1, kImportAll);
    Widget cancel = button(buttons, "Cancel", 2, kCancel);

    // The list takes whatever height the window gives beyond the buttons.
    Widget name_frame = XtVaCreateManagedWidget(
        "quorvin_fntd_name_frame", xmFrameWidgetClass, dialog.form, XmNtopAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_WIDGET, XmNbottomWidget, buttons_frame, nullptr);
    dialog.title = XtVaCreateManagedWidget("Fonts: 0", xmLabelWidgetClass, name_frame, XmNchildType,
                                           XmFRAME_TITLE_CHILD, nullptr);
    Arg args[4];
    Cardinal na = 0;
    XtSetArg(args[na], XmNvisibleItemCount, 4), ++na;
    XtSetArg(args[na], XmNlistSizePolicy, XmRESIZE_IF_POSSIBLE), ++na;
    XtSetArg(args[na], XmNselectionPolicy, XmMULTIPLE_SELECT), ++na;
    XtSetArg(args[na], XmNscrollBarDisplayPolicy, XmAS_NEEDED), ++na;
    dialog.list = XmCreateScrolledList(name_frame, STR("quorvin_fntd_fontlist"), args, na);
    XtManageChild(dialog.list);
    // Return or a double click in the list imports what is selected.
    XtAddCallback(dialog.list, XmNdefaultActionCallback, chooseCallback,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(kImport)));
    XtVaSetValues(dialog.form, XmNdefaultButton, import, XmNcancelButton, cancel, nullptr);
}

// Does nothing if the dialog was never made, as in an import of a file with one font, which skips
// the list.
void popDown() {
    if (dialog.shell) {
        XtUnmanageChild(dialog.form);
        XtPopdown(dialog.shell);
    }
}

// One progress bar over all the fonts being loaded.
struct CombinedProgress {
    // `total` is the glyph count of all chosen fonts, `done` the glyphs read so far over all of
    // them, and `last` the count last reported for the current font.
    std::string name;
    long total = 0;
    long done = 0;
    long last = 0;
};

void combinedProgress(BdfCallbackRecord* record, void* client_data) {
    auto* p = static_cast<CombinedProgress*>(client_data);
    // A count back at 0 starts the next font: nothing to show for it.
    if (p->done > 0 && record->current == 0) {
        p->last = 0;
        return;
    }
    // Each font reports its own running count, so only the growth since the last report is added.
    // With fonts of 224 and 100 glyphs, reports of 100 and 224 bring `done` to 224; the second
    // font's 0 resets `last`, and its 50 then gives 274 of 324.
    p->done += record->current - p->last;
    p->last = record->current;
    // A copy is changed, so the loader's own record keeps its counts.
    BdfCallbackRecord combined = *record;
    combined.current = static_cast<int32_t>(p->done);
    combined.maximum = static_cast<int32_t>(p->total);
    UpdateProgressDialog(&combined, const_cast<char*>(p->name.c_str()));
}

// Shows the list and waits for a button; the chosen indexes (all for
// Import All), empty for Cancel or nothing selected.
std::vector<long> chooseFonts(const char* kind, const std::vector<std::string>& names, long n) {
    if (!dialog.shell) createDialog();
    const std::string shell_title = appState.name + ": " + kind + " Font Select";
    XtVaSetValues(dialog.shell, XmNtitle, shell_title.c_str(), nullptr);
    const long count = long(names.size());
    char title[64];
    std::snprintf(title, sizeof title, "Fonts: %ld", count);
    XmString s = XmStringCreateLocalized(title);
    XtVaSetValues(dialog.title, XmNlabelString, s, nullptr);
    XmStringFree(s);
    XmListDeleteAllItems(dialog.list);
    for (const std::string& text : names) {
        XmString item = XmStringCreateLocalized(STR(text.c_str()));
        XmListAddItemUnselected(dialog.list, item, 0);
        XmStringFree(item);
    }
    XtManageChild(dialog.form);
    // Transient for the file dialog whose OK opened it, so that it stays
    // above that dialog.
    PlaceOverRaisingWindow(dialog.shell, RaisingWindow(XtDisplay(dialog.shell)), n);
    XtPopup(dialog.shell, XtGrabNone);
    XmProcessTraversal(dialog.list, XmTRAVERSE_CURRENT);

    choice = kNone;
    waiting = true;
    {
        NestedLoop loop;
        while (choice == kNone) XtAppProcessEvent(appState.app, XtIMAll);
    }
    waiting = false;
    std::vector<long> chosen;
    if (choice == kCancel) return chosen;
    if (choice == kImportAll) {
        for (long i = 0; i < count; ++i) chosen.push_back(i);
        // Shown selected, as the choice is.
        for (int i = 1; i <= count; ++i)
            if (!XmListPosSelected(dialog.list, i)) XmListSelectPos(dialog.list, i, False);
        return chosen;
    }
    int* positions = nullptr;
    int selected = 0;
    if (XmListGetSelectedPos(dialog.list, &positions, &selected)) {
        for (int i = 0; i < selected; ++i) chosen.push_back(positions[i] - 1);
        XtFree(reinterpret_cast<char*>(positions));
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// The file's bytes, or false after telling why they cannot be read (or,
// while another import waits on the dialog, after ringing the bell).
bool readChosenFile(const std::string& path, const std::string& name, std::vector<uint8_t>* bytes) {
    if (waiting) {
        // Another import waits on the dialog: it has to be answered first.
        XBell(XtDisplay(appState.toplevel), 0);
        return false;
    }
    std::string why;
    bool opened = false;
    if (ReadImportFile(path, bytes, &opened, &why)) return true;
    ShowErrorDialog("Unable to open font '" + name + "'.\n" + why);
    return false;
}

// The first font goes into editor n, the others into new editors; when
// the user keeps the old font of n, none is opened and the result is false.
bool installChosenFonts(long n, std::vector<std::pair<std::string, BdfFontPtr>>* fonts) {
    for (size_t k = 0; k < fonts->size(); ++k) {
        auto& [bdf_path, font] = (*fonts)[k];
        if (k == 0) {
            if (!InstallImportedFont(n, bdf_path, std::move(font))) return false;
        } else {
            OpenImportedFontEditor(bdf_path, std::move(font));
        }
    }
    return true;
}

// A failure of the format's: formats with a failure noun word it as the
// converter does, the others as the editor's own font dialogs.
std::string failureText(const BdfFormat& format, const char* what, const std::string& name,
                        const std::string& reason) {
    if (format.failure_noun) return bdfLoadFailureText(format, name, reason);
    return std::string(what) + " font '" + name + "'.\n" + reason;
}

}  // namespace

bool ImportChosenFonts(const std::string& path, long n, const BdfFormat& format) {
    FontEditor* ed = EditorAt(n);
    if (!ed || !format.choices || !format.load) return false;
    const std::string name(bdfBaseName(path));
    std::vector<uint8_t> bytes;
    if (!readChosenFile(path, name, &bytes)) return false;
    BdfResult<std::vector<BdfFontChoice>> listed = format.choices(bytes);
    if (listed && listed->empty()) listed = bdfFailure("the file holds no font");
    if (!listed) {
        ShowErrorDialog(failureText(format, "Unable to open", name, listed.error()));
        return false;
    }
    const std::vector<BdfFontChoice>& fonts = listed.value();
    std::vector<long> chosen = {0};
    if (fonts.size() > 1) {
        std::vector<std::string> names;
        for (const BdfFontChoice& font : fonts) names.push_back(font.name);
        // The calling editor takes no other work while the dialog waits.
        ++ed->busy;
        chosen = chooseFonts(format.choice_title ? format.choice_title : format.name, names, n);
        --ed->busy;
        if (chosen.empty()) {
            popDown();
            return false;
        }
    }

    CombinedProgress progress;
    progress.name = name;
    for (long i : chosen) progress.total += fonts[size_t(i)].glyph_count;
    BdfFormatOptions options;
    options.font = appSettings.font_options;
    options.file_name = name;
    options.directory = bdfDirectoryName(path);
    std::vector<std::pair<std::string, BdfFontPtr>> loaded;
    // Fonts that do not load are left out, and said so with the first reason.
    size_t left_out = 0;
    std::string reason;
    RunFontOperation(ed, [&](BdfCallback callback) {
        for (long i : chosen) {
            options.fnt = {i, true};
            BdfResult<BdfLoadedFonts> one = format.load(
                bytes, options, callback ? combinedProgress : nullptr, &progress);
            if (one && !one->fonts.empty() && one->fonts.front().font) {
                loaded.emplace_back(ImportedFontPath(path, fonts[size_t(i)].suffix + ".bdf"),
                                    std::move(one->fonts.front().font));
                continue;
            }
            ++left_out;
            if (reason.empty()) reason = one ? std::string("no font") : one.error();
        }
    });
    // Fonts left out never complete the bar.
    HideProgressDialog();
    popDown();
    if (loaded.empty()) {
        ShowErrorDialog(failureText(format, "Problem loading", name, reason));
        return false;
    }
    if (left_out)
        ShowErrorDialog(Format("%zu of the %zu fonts chosen in '%s' could not be read:\n%s",
                               left_out, chosen.size(), name.c_str(), reason.c_str()));
    // A file of several fonts has put them into editors even when editor n
    // kept its own.
    return installChosenFonts(n, &loaded) || fonts.size() > 1;
}
