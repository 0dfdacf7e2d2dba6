// The shared error and question dialogs and the watch cursor.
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
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>

#include "core/settings.h"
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
