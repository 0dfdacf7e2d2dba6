// The server font dialog, shared by all editors: Get Font grabs the named
// font into the editor that opened the dialog last.
#include "dialogs/server_font.h"

#include <cstdio>
#include <string>
#include <vector>

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "ui/guard.h"
#include "ui/loop.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"
#include "x11/server_font.h"

namespace {

// The filter's initial text, which lists every font as "*" does.
constexpr const char* kAnyFont = "-*-*-*-*-*-*-*-*-*-*-*-*-*-*";
// Passed as the limit of every listing. The title counts the names that came back, so a pattern
// matching more fonts than this has to be narrowed to reach the rest.
constexpr int kMaxNames = 5000;

// The single instance serves every editor. A null `shell` means create() has not run yet, and
// afterwards the widgets are kept and reused. `editor` is an id and not a pointer, so
// getFontCallback can look it up again and notice that the editor is gone.
struct ServerFontDialog {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget filter = nullptr;
    Widget list_title = nullptr;
    Widget list = nullptr;
    Widget selection = nullptr;
    Widget get_font = nullptr;
    long editor = 0;  // the target of Get Font
} dialog;

// The label widget keeps its own copy of the compound string, so the one made here is freed at
// once.
void setLabel(Widget w, const std::string& text) {
    XmString s = XmStringCreateLocalized(STR(text.c_str()));
    XtVaSetValues(w, XmNlabelString, s, nullptr);
    XmStringFree(s);
}

// Replaces the whole list and its count. It needs `shell`, `list` and `list_title`, which is why
// create() calls it last.
void listFonts(const std::string& pattern) {
    std::vector<std::string> names = bdfListServerFonts(XtDisplay(dialog.shell), pattern.c_str(),
                                                        kMaxNames);
    std::vector<XmString> items;
    items.reserve(names.size());
    for (const std::string& name : names)
        items.push_back(XmStringCreateLocalized(STR(name.c_str())));
    // Array and count go in one call so that the list never pairs a new count with old items. The
    // widget copies the strings, which lets the loop below free them. With no match, null and 0
    // empty the list.
    XtVaSetValues(dialog.list, XmNitems, items.empty() ? nullptr : items.data(), XmNitemCount,
                  int(items.size()), nullptr);
    for (XmString s : items) XmStringFree(s);
    setLabel(dialog.list_title, "Font List: " + std::to_string(names.size()));
}

// Serves both Return in the filter field and the Filter button, so it reads `dialog.filter` and
// not the widget it was called for.
void filterCallback(Widget, XtPointer, XtPointer) {
    char* text = XmTextFieldGetString(dialog.filter);
    std::string pattern = text ? text : "";
    XtFree(text);
    // An emptied field and the untouched initial text both become the "*" that create() lists
    // with. Any other text, such as "*-courier-*", goes to the server as typed.
    if (pattern.empty() || pattern == kAnyFont) pattern = "*";
    listFonts(pattern);
}

// A browsed name is only copied into the Selection field. Get Font reads that field, so picked and
// typed names take the same path, and the text change itself enables the button through
// selectionChanged.
void fontPicked(Widget, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmListCallbackStruct*>(call_data);
    if (!cb || !cb->item) return;
    std::string name = DialogValueText(cb->item);
    XmTextFieldSetString(dialog.selection, STR(name.c_str()));
    XmTextFieldSetInsertionPosition(dialog.selection, XmTextPosition(name.size()));
}

// The button starts disabled and is only ever switched on. An emptied field leaves it active, and
// getFontCallback answers an empty name with its error dialog.
void selectionChanged(Widget, XtPointer, XtPointer) { XtSetSensitive(dialog.get_font, True); }

void popDown() {
    XtUnmanageChild(dialog.form);
    XtPopdown(dialog.shell);
}

void closeCallback(Widget, XtPointer, XtPointer) { popDown(); }

// Reached from the Get Font button, from Return in the Selection field and from a double click in
// the list. Each failure returns with the dialog still up so that another name can be tried; only
// an installed font closes it.
void getFontCallback(Widget w, XtPointer, XtPointer) {
    FontEditor* ed = EditorAt(dialog.editor);
    if (!ed) return;
    SetDialogEditor(dialog.editor);
    // Another operation is still using this editor's font, so the request is refused with a beep
    // instead of being queued.
    if (ed->busy) {
        XBell(XtDisplay(w), 0);
        return;
    }
    char* text = XmTextFieldGetString(dialog.selection);
    std::string name = text ? text : "";
    XtFree(text);
    Display* dpy = XtDisplay(dialog.shell);
    // An empty name is not sent to the server; it shares the null result, and so the message, of a
    // font the server does not have.
    XFontStruct* server_font = name.empty() ? nullptr : XLoadQueryFont(dpy, name.c_str());
    if (!server_font) {
        ShowErrorDialog(appState.name + ": Unable to load font '" + name + "'.");
        return;
    }
    // A result has to exist before the operation assigns one. If the grab never runs, this failure
    // is what gets reported.
    BdfResult<BdfFontPtr> font = BdfFailure{"not read"};
    // The font is freed however the grab ends.
    struct FreeServerFont {
        Display* dpy;
        XFontStruct* font;
        ~FreeServerFont() { XFreeFont(dpy, font); }
    } release{dpy, server_font};
    // The lambda captures locals by reference and `font` is read right after the call, so the grab
    // has to be finished when RunFontOperation returns.
    RunFontOperation(ed, [&](BdfCallback callback) {
        font = bdfGrabServerFont(dpy, server_font, name.c_str(), &appSettings.font_options,
                                 callback, const_cast<char*>("server font"));
    });
    HideProgressDialog();
    // Two cases count as failure: an error result, whose reason is added on a second line, and a
    // success holding no font, which has no reason to show.
    if (!font || !font.value()) {
        ShowErrorDialog(appState.name + ": Problem loading font '" + name + "'." +
                        (font ? std::string() : "\n" + font.error()));
        return;
    }
    // take() gives the font away, so `font` must not be used after this.
    InstallImportedFont(dialog.editor, std::string(), font.take());
    popDown();
}

// A frame with a title label along its top.
Widget titledFrame(const char* name, const char* title, Widget* title_label = nullptr) {
    Widget frame = XtVaCreateManagedWidget(name, xmFrameWidgetClass, dialog.form, nullptr);
    XmString s = XmStringCreateLocalized(STR(title));
    Widget label = XtVaCreateManagedWidget("quorvin_grabfont_frame_title", xmLabelWidgetClass,
                                           frame, XmNlabelString, s, XmNchildType,
                                           XmFRAME_TITLE_CHILD, nullptr);
    XmStringFree(s);
    if (title_label) *title_label = label;
    return frame;
}

// Fills one column of the button form: with its fraction base of 3, position 1 spans one third to
// two thirds of the width. `label` is the widget's name and, with no label string set, also its
// text.
Widget button(Widget form, const char* label, int position, XtCallbackProc callback) {
    Widget b = XtVaCreateManagedWidget(
        label, xmPushButtonWidgetClass, form, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, position,
        XmNrightAttachment, XmATTACH_POSITION, XmNrightPosition, position + 1, XmNleftOffset, 4,
        XmNrightOffset, 4, XmNtopOffset, 4, XmNbottomOffset, 4, nullptr);
    AddGuardedCallback(b, XmNactivateCallback, callback, nullptr);
    return b;
}

// The build order follows the attachments: the list frame hangs between the filter and selection
// frames, and the selection frame sits on the buttons, so those widgets must exist first.
void create() {
    std::string title = appState.name + " - Grab Server Font";
    // Sized once for the whole list: a filter does not make the window
    // jump to the width of the names it leaves.
    dialog.shell = XtVaCreatePopupShell(
        "quorvin_grabfont_shell", xmDialogShellWidgetClass, appState.toplevel, XmNtitle,
        title.c_str(), XmNdeleteResponse, XmUNMAP, XtNallowShellResize, False, nullptr);
    // Created unmanaged, because managing the child of a dialog shell pops it up. XmNautoUnmanage
    // is off so that Get Font and Filter do not close the dialog.
    dialog.form = XtVaCreateWidget("quorvin_grabfont_form", xmFormWidgetClass, dialog.shell,
                                   XmNverticalSpacing, 5, XmNmarginWidth, 2, XmNmarginHeight, 2,
                                   XmNautoUnmanage, False, nullptr);

    Widget filter_frame = titledFrame("quorvin_grabfont_filter_frame", "Filter");
    XtVaSetValues(filter_frame, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, nullptr);
    dialog.filter = XtVaCreateManagedWidget("quorvin_grabfont_filter", xmTextFieldWidgetClass,
                                            filter_frame, XmNvalue, kAnyFont, nullptr);
    AddGuardedCallback(dialog.filter, XmNactivateCallback, filterCallback, nullptr);

    Widget buttons = XtVaCreateManagedWidget("quorvin_grabfont_button_frame", xmFrameWidgetClass,
                                             dialog.form, XmNleftAttachment, XmATTACH_FORM,
                                             XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                             XmATTACH_FORM, nullptr);
    Widget button_form = XtVaCreateManagedWidget("quorvin_grabfont_button_form", xmFormWidgetClass,
                                                 buttons, XmNfractionBase, 3, nullptr);
    dialog.get_font = button(button_form, "Get Font", 0, getFontCallback);
    XtSetSensitive(dialog.get_font, False);
    button(button_form, "Filter", 1, filterCallback);
    Widget close = button(button_form, "Close", 2, closeCallback);
    // Escape then acts as Close.
    XtVaSetValues(dialog.form, XmNcancelButton, close, nullptr);

    Widget selection_frame = titledFrame("quorvin_grabfont_selection_frame", "Selection");
    XtVaSetValues(selection_frame, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, buttons,
                  nullptr);
    dialog.selection = XtVaCreateManagedWidget("quorvin_grabfont_selection", xmTextFieldWidgetClass,
                                               selection_frame, nullptr);
    AddGuardedCallback(dialog.selection, XmNvalueChangedCallback, selectionChanged, nullptr);
    AddGuardedCallback(dialog.selection, XmNactivateCallback, getFontCallback, nullptr);

    // The list takes what the dialog grows by.
    Widget list_frame = titledFrame("quorvin_grabfont_fontlist_frame", "Font List",
                                    &dialog.list_title);
    XtVaSetValues(list_frame, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, filter_frame,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                  XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, selection_frame, nullptr);
    Arg args[3];
    XtSetArg(args[0], XmNvisibleItemCount, 8);
    XtSetArg(args[1], XmNselectionPolicy, XmBROWSE_SELECT);
    XtSetArg(args[2], XmNscrollBarDisplayPolicy, XmSTATIC);
    // The call returns the list, not the scrolled window it creates around it, so the list is what
    // gets managed and kept.
    dialog.list = XmCreateScrolledList(list_frame, STR("quorvin_grabfont_fontlist"), args, 3);
    XtManageChild(dialog.list);
    AddGuardedCallback(dialog.list, XmNbrowseSelectionCallback, fontPicked, nullptr);
    AddGuardedCallback(dialog.list, XmNdefaultActionCallback, getFontCallback, nullptr);

    listFonts("*");
}

}  // namespace

// Sets the target, settles unsaved changes, then shows the dialog. On a later opening the filter,
// list and selection are as they were left, since create() runs just once.
void OpenServerFontDialog(long n) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    SetDialogEditor(n);
    dialog.editor = n;
    // The leading "*" finds the file selection box at any depth below the top level; null means it
    // has not been made, and there is nothing to hide.
    if (Widget open = XtNameToWidget(appState.toplevel, "*quorvin_open_file_sel_box"))
        XtUnmanageChild(open);
    // Cancelled, or a wanted save that did not happen: a grab would
    // replace the unsaved font.
    if (!OfferSaveBeforeImport(n)) return;
    if (!dialog.shell) create();
    PlaceOverEditor(dialog.shell, n);
    XtManageChild(dialog.form);
    XtPopup(dialog.shell, XtGrabNone);
    PlaceOverEditor(dialog.shell, n);
    // Focus starts in the Selection field, so a name can be typed at once.
    XmProcessTraversal(dialog.selection, XmTRAVERSE_CURRENT);
}
