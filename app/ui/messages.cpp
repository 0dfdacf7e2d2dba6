// The shared error and question dialogs, the watch cursor, the messages
// window, the save question and the exit sequence.
//
// Questions wait in nested event loops.  Another question may be asked
// while one waits (every window stays live); each call keeps its own answer,
// and when the inner question is answered the outer one is shown again.
//
// A question whose second answer gives work up has a third button, Cancel;
// closing it through the window manager (or Escape) means Cancel, never the
// second answer.  A plain question closed that way gets its second answer,
// which there is the one that changes nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <X11/Shell.h>
#include <X11/cursorfont.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "dialogs/progress.h"
#include "fonted/editor.h"
#include "fonted/save.h"
#include "glyphed/glyph_editor.h"
#include "ui/colors.h"
#include "ui/loop.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/shared_dialog.h"

namespace {

Widget errorDialog = nullptr;
SharedDialog errorShared;
Widget questionDialog = nullptr;
SharedDialog questionShared;
Widget questionNoButton = nullptr;  // the second answer of a question with Cancel
Cursor watchCursor = None;

struct MessagesWindow {
    SharedDialog shared;  // its shell, and the form with the text and Close
    Widget text = nullptr;
} messagesWindow;

struct Question {
    std::string text;
    std::string yes;
    std::string no;
    bool with_cancel = false;
    bool answered = false;
    QuestionAnswer answer = QuestionAnswer::No;
    EditorId editor = 0;    // the editor it concerns
    Window raising = None;  // the window it is shown over, when on screen
};

// The questions waiting, innermost last.
std::vector<Question*> questions;
// The button labels the last question set; a question that gives none
// keeps them.
std::string yesLabel = "OK", noLabel = "Cancel";

void answer(QuestionAnswer value) {
    if (questions.empty()) return;
    questions.back()->answer = value;
    questions.back()->answered = true;
}

void yesCallback(Widget, XtPointer, XtPointer) { answer(QuestionAnswer::Yes); }
void noCallback(Widget, XtPointer, XtPointer) { answer(QuestionAnswer::No); }
// The dialog's Cancel button, Escape and the window manager's close.
void cancelCallback(Widget, XtPointer, XtPointer) {
    if (questions.empty()) return;
    answer(questions.back()->with_cancel ? QuestionAnswer::Cancel : QuestionAnswer::No);
}

void showQuestion(const Question& q) {
    XmString message = CompoundString(q.text);
    XmString yes = CompoundString(q.yes);
    XmString no = CompoundString(q.no);
    XmString cancel = CompoundString(q.with_cancel ? "Cancel" : q.no);
    XtVaSetValues(questionDialog, XmNmessageString, message, XmNokLabelString, yes,
                  XmNcancelLabelString, cancel, nullptr);
    XtVaSetValues(questionNoButton, XmNlabelString, no, nullptr);
    if (q.with_cancel)
        XtManageChild(questionNoButton);
    else
        XtUnmanageChild(questionNoButton);
    XmStringFree(message);
    XmStringFree(yes);
    XmStringFree(no);
    XmStringFree(cancel);
    questionShared.raising = q.raising;
    questionShared.show(q.editor);
}

void createQuestionDialog() {
    Arg args[1];
    XtSetArg(args[0], XmNautoUnmanage, False);
    questionDialog = XmCreateQuestionDialog(appState.toplevel, STR("pramel_question_dialog"), args,
                                            1);
    Widget shell = XtParent(questionDialog);
    questionShared.shell = shell;
    questionShared.child = questionDialog;
    std::string title = appState.name + ": Question";
    XtVaSetValues(shell, XmNtitle, title.c_str(), XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XtUnmanageChild(XmMessageBoxGetChild(questionDialog, XmDIALOG_HELP_BUTTON));
    // A push button child goes into the row of buttons, after OK.
    questionNoButton = XtVaCreateWidget("quorvin_question_no", xmPushButtonWidgetClass,
                                        questionDialog, nullptr);
    XtAddCallback(questionNoButton, XmNactivateCallback, noCallback, nullptr);
    XtAddCallback(questionDialog, XmNokCallback, yesCallback, nullptr);
    XtAddCallback(questionDialog, XmNcancelCallback, cancelCallback, nullptr);
    // Closed by the window manager: an answer is needed, else the waiting
    // loop would never end.
    Atom delete_window = XmInternAtom(XtDisplay(shell), STR("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, delete_window, cancelCallback, nullptr);
}

// The messages window is as wide as its longest line, within these
// bounds (in columns); longer lines wrap.
constexpr short kMessageColumns = 40;
constexpr short kMaxMessageColumns = 100;
constexpr short kMessageRows = 10;

short messageColumns(const char* text) {
    size_t longest = 0, line = 0;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\n') {
            line = 0;
        } else if (++line > longest) {
            longest = line;
        }
    }
    return static_cast<short>(std::clamp<size_t>(longest + 1, kMessageColumns, kMaxMessageColumns));
}

// A wrapping text takes the size of its scrolled window, which asks for
// none of its own: give the window the width of `columns` characters and
// the height of the rows.
void fitMessagesWidth(short columns) {
    Widget text = messagesWindow.text;
    XmFontList fonts = nullptr;
    Dimension margin = 0, shadow = 0, highlight = 0;
    XtVaGetValues(text, XmNfontList, &fonts, XmNmarginWidth, &margin, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    XmString ten = XmStringCreateLocalized(STR("0123456789"));
    int per_column = fonts ? std::max(1, int(XmStringWidth(fonts, ten)) / 10) : 7;
    XmStringFree(ten);
    Widget scrolled = XtParent(text);
    Widget bar = nullptr;
    XtVaGetValues(scrolled, XmNverticalScrollBar, &bar, nullptr);
    Dimension bar_width = 0, spacing = 0;
    if (bar) XtVaGetValues(bar, XmNwidth, &bar_width, nullptr);
    XtVaGetValues(scrolled, XmNspacing, &spacing, nullptr);
    int frame = 2 * (margin + shadow + highlight) + 8;
    int width = columns * per_column + frame + bar_width + spacing;
    // Its height likewise: ten lines.
    Dimension line = 13;
    if (fonts) {
        XmString probe = XmStringCreateLocalized(STR("Xg"));
        line = std::max<Dimension>(1, XmStringHeight(fonts, probe));
        XmStringFree(probe);
    }
    int height = kMessageRows * int(line) + frame;
    XtVaSetValues(scrolled, XmNwidth, static_cast<Dimension>(width), XmNheight,
                  static_cast<Dimension>(height), nullptr);
}

void closeMessagesCallback(Widget, XtPointer, XtPointer) {
    if (messagesWindow.shared.shell) XtPopdown(messagesWindow.shared.shell);
}

void createMessagesWindow() {
    MessagesWindow& m = messagesWindow;
    Widget& shell = m.shared.shell;
    Widget& form = m.shared.child;
    shell = XtVaCreatePopupShell("quorvin_acmsgs_shell", xmDialogShellWidgetClass,
                                 appState.toplevel, XtNallowShellResize, True, XmNdeleteResponse,
                                 XmUNMAP, nullptr);
    form = XtVaCreateWidget("quorvin_acmsgs_form", xmFormWidgetClass, shell, XmNverticalSpacing, 5,
                            XmNmarginWidth, 2, XmNmarginHeight, 2, nullptr);
    // The frame with Close keeps to the bottom; the text takes the rest,
    // so that a larger window shows more lines.
    Widget frame = XtVaCreateManagedWidget(
        "quorvin_acmsgs_frame", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, frame, nullptr);
    XtAddCallback(close, XmNactivateCallback, closeMessagesCallback, nullptr);
    Arg args[10];
    Cardinal n = 0;
    XtSetArg(args[n], XmNcolumns, kMessageColumns), ++n;
    XtSetArg(args[n], XmNrows, kMessageRows), ++n;
    // Lines longer than the window wrap between words.
    XtSetArg(args[n], XmNwordWrap, True), ++n;
    XtSetArg(args[n], XmNscrollHorizontal, False), ++n;
    XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT), ++n;
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], XmNcursorPositionVisible, False), ++n;
    m.text = XmCreateScrolledText(form, STR("quorvin_acmsgs_text"), args, n);
    XtVaSetValues(XtParent(m.text), XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment,
                  XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                  XmATTACH_WIDGET, XmNbottomWidget, frame, nullptr);
    XtManageChild(m.text);
}

}  // namespace

void ShowErrorDialog(const std::string& text) {
    if (!appState.toplevel) {
        std::fprintf(stderr, "%s: %s\n", appState.name.c_str(), text.c_str());
        return;
    }
    if (!errorDialog) {
        errorDialog = XmCreateErrorDialog(appState.toplevel, STR("pramel_error_dialog"), nullptr,
                                          0);
        std::string title = appState.name + ": Error Dialog";
        errorShared.shell = XtParent(errorDialog);
        errorShared.child = errorDialog;
        XtVaSetValues(XtParent(errorDialog), XmNtitle, title.c_str(), nullptr);
        XtUnmanageChild(XmMessageBoxGetChild(errorDialog, XmDIALOG_HELP_BUTTON));
        XtUnmanageChild(XmMessageBoxGetChild(errorDialog, XmDIALOG_CANCEL_BUTTON));
    }
    XmString message = CompoundString(text);
    XtVaSetValues(errorDialog, XmNmessageString, message, nullptr);
    XmStringFree(message);
    // Over the window the user was working in: a dialog's error over that
    // dialog, not over the font editor behind it.
    Window raising = RaisingWindow(XtDisplay(errorDialog));
    if (raising != XtWindow(errorShared.shell) || !XtIsRealized(errorShared.shell))
        errorShared.raising = raising;
    errorShared.show(DialogEditor());
}

namespace {

QuestionAnswer ask(const std::string& text, const char* yes, const char* no, bool with_cancel) {
    if (!questionDialog) createQuestionDialog();
    if (yes) yesLabel = yes;
    if (no) noLabel = no;
    Question q{text, yesLabel, noLabel, with_cancel};
    q.editor = DialogEditor();
    q.raising = RaisingWindow(XtDisplay(questionDialog));
    // Asked again from the question itself (its answer led to another
    // question): shown over what the first one was shown over.
    if (!questions.empty() && XtIsRealized(questionShared.shell) &&
        q.raising == XtWindow(questionShared.shell))
        q.raising = questions.back()->raising;
    questions.push_back(&q);
    showQuestion(q);
    {
        NestedLoop loop;
        while (!q.answered) XtAppProcessEvent(appState.app, XtIMAll);
    }
    questions.pop_back();
    if (!questions.empty()) {
        showQuestion(*questions.back());
    } else {
        XtUnmanageChild(questionDialog);
        XtPopdown(XtParent(questionDialog));
    }
    return q.answer;
}

}  // namespace

Boolean AskQuestion(const std::string& text, const char* yes, const char* no) {
    return ask(text, yes, no, false) == QuestionAnswer::Yes ? True : False;
}

QuestionAnswer AskQuestionWithCancel(const std::string& text, const char* yes, const char* no) {
    return ask(text, yes, no, true);
}

void SetWatchCursor(Widget w, Boolean on) {
    if (!w || !XtIsRealized(w)) return;
    Display* dpy = XtDisplay(w);
    if (on) {
        if (watchCursor == None) watchCursor = XCreateFontCursor(dpy, XC_watch);
        XDefineCursor(dpy, XtWindow(w), watchCursor);
    } else {
        XUndefineCursor(dpy, XtWindow(w));
    }
    XFlush(dpy);
}

void ShowFontMessages(EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    if (!messagesWindow.shared.shell) createMessagesWindow();
    std::string title = appState.name + " - Corrections: ";
    title += EditorLabel(ed);
    XtVaSetValues(messagesWindow.shared.shell, XmNtitle, title.c_str(), nullptr);
    const char* messages = XvorlFontGridFontMessages(ed->font_grid);
    XmTextSetString(messagesWindow.text, STR(messages ? messages : ""));
    fitMessagesWidth(messageColumns(messages));
    SetDialogEditor(n);
    messagesWindow.shared.show(n);
}

QuestionAnswer AskSaveFont(EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return QuestionAnswer::Cancel;
    SetDialogEditor(n);
    std::string name = ed->file_name ? *ed->file_name : Format("unnamed%ld", n);
    std::string text = "\"" + name + "\" has been modified.\nDo you want to save?";
    QuestionAnswer a = AskQuestionWithCancel(text, "Yes", "No");
    if (a != QuestionAnswer::Yes) return a;
    ed = EditorAt(n);  // the question waited in a nested loop
    if (!ed) return QuestionAnswer::Cancel;
    // Saved meanwhile (the windows stayed live while the question waited):
    // there is nothing left to wait for.
    if (!XvorlFontGridModified(ed->font_grid)) return a;
    appState.save_finished = false;
    SaveFont(n);
    NestedLoop loop;
    while (!appState.save_finished) XtAppProcessEvent(appState.app, XtIMAll);
    return a;
}

void ExitProgram() {
    // Leaving from inside a nested loop would return into destroyed
    // widgets; the outer wait has to end first.
    if (appState.nested_loops > 0) {
        if (appState.toplevel) XBell(XtDisplay(appState.toplevel), 0);
        return;
    }
    for (auto& ed : editors) {
        if (ed->busy) {
            XBell(XtDisplay(appState.toplevel), 0);
            return;
        }
    }
    // Glyph editors offer their unsaved changes to their fonts first, so
    // that the save questions below see them; a cancelled one stays.
    for (size_t i = 0; i < editors.size(); ++i)
        if (!CloseGlyphEditors(editors[i]->id)) return;
    appState.exit_allowed = true;
    std::vector<EditorId> modified;
    for (auto& ed : editors)
        if (XvorlFontGridModified(ed->font_grid)) modified.push_back(ed->id);

    if (!modified.empty()) {
        const char* text = modified.size() > 1   ? "Some fonts have been modified.  Save?"
                           : editors.size() == 1 ? "The font has been modified.  Save?"
                                                 : "A font has been modified.  Save?";
        QuestionAnswer a = AskQuestionWithCancel(text, "Save And Exit", "Exit Without Save");
        if (a == QuestionAnswer::Cancel) return;
        if (a == QuestionAnswer::Yes) {
            for (EditorId n : modified) {
                FontEditor* ed = EditorAt(n);
                if (!ed) continue;  // gone while a question waited
                bool wanted = true;
                if (modified.size() == 1 && ed->file_name) {
                    SaveFont(n);
                } else {
                    QuestionAnswer save = AskSaveFont(n);
                    if (save == QuestionAnswer::Cancel) return;
                    wanted = save == QuestionAnswer::Yes;
                    ed = EditorAt(n);
                    if (!ed) continue;
                }
                // A font the user wanted saved that is still unsaved (its
                // Save As was cancelled or failed) would be lost: stay.
                if (wanted && XvorlFontGridModified(ed->font_grid)) appState.exit_allowed = false;
                if (!appState.exit_allowed) break;
            }
        }
    }
    if (!appState.exit_allowed) return;
    if (appSettings.really_exit && !AskQuestion("Really Exit?", "Yes", "No")) return;

    Display* dpy = XtDisplay(appState.toplevel);
    editors.clear();
    FreeGlyphEditors();
    FreeGrayColors(dpy);
    XtDestroyWidget(appState.toplevel);
    XtDestroyApplicationContext(appState.app);
    bdfCleanupLibrary();
    appSettings.close_accelerator.clear();
    appSettings.close_accelerator_text.clear();
    std::exit(0);
}

void RunFontOperation(FontEditor* ed, const std::function<void(BdfCallback)>& operation) {
    SetDialogEditor(ed->id);
    // The editor is given back also when the operation ends by an exception
    // (out of memory), which its caller turns into an error dialog.
    if (!appSettings.progress_bar) {
        SetWatchCursor(ed->font_grid, True);
        struct Restore {
            Widget grid;
            ~Restore() { SetWatchCursor(grid, False); }
        } restore{ed->font_grid};
        operation(nullptr);
        return;
    }
    // The progress dialog dispatches every event while the operation runs:
    // keep this editor's grid (and, through `busy`, its menus) away from the
    // font until it is done.
    struct Busy {
        FontEditor* ed;
        Widget grid;
        bool had_focus;
        ~Busy() {
            --ed->busy;
            if (ed->busy == 0) {
                XtSetSensitive(grid, True);
                if (had_focus) XmProcessTraversal(grid, XmTRAVERSE_CURRENT);
            }
        }
    };
    Widget grid = ed->font_grid;
    bool had_focus = XmGetFocusWidget(grid) == grid;
    ++ed->busy;
    XtSetSensitive(grid, False);
    Busy busy{ed, grid, had_focus};
    NestedLoop loop;
    operation(UpdateProgressDialog);
}
