// The font info, comments and properties dialogs of font editors in the test
// process on Xvfb: each opened from its menu item, edits applied through
// Update reaching the font and the file saved afterwards, Update's
// sensitivity, the answers to Done's question, numbers out of range, and two
// editors' dialogs kept apart.
#include "gui_app_inprocess.h"

#include <map>

#include <X11/Xatom.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <functional>

#include "FontGrid/FontGrid.h"
#include "bdf.h"
#include "dialogs/comments.h"
#include "dialogs/font_info.h"
#include "dialogs/properties.h"
#include "fonted/open.h"
#include "fonted/save.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

using namespace qa;

namespace {

// Work to run from an Xt timer. Xt keeps only the pointer handed to it, so the Step has to stay
// alive until its timer has fired or been removed.
struct Step {
    std::function<void()> run;
};

// Xt timeouts fire once. A step that should run again has to add a new timer itself, as the
// polling step in the last test does.
void runStep(XtPointer data, XtIntervalId*) { static_cast<Step*>(data)->run(); }
// Call this before the press that raises a question: XtCallCallbacks does not return until the
// callbacks are through, so the answer must already be waiting in the event loop by then. The
// delay is 20 milliseconds.
void later(Step* step) { XtAppAddTimeOut(appState.app, 20, runStep, step); }

// The three buttons of the question. Update is the dialog's OK callback and Cancel its cancel
// callback, while Do Not Update is an extra button inside the dialog with an activate callback of
// its own.
enum class Answer { Update, DoNotUpdate, Cancel };

// Answers the question that is up.
void answer(Answer a) {
    // The leading "*" matches at any depth below the toplevel, so the test needs no knowledge of
    // the shell that holds the question.
    Widget q = XtNameToWidget(appState.toplevel, "*pramel_question_dialog");
    // A failed ASSERT returns from this function alone. The test that called it goes on, with the
    // failure recorded.
    ASSERT_NE(q, nullptr);
    // The callbacks are called directly with a hand-made struct, without an X event. Code reached
    // from here gets a null event pointer.
    XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
    if (a == Answer::Update) XtCallCallbacks(q, XmNokCallback, &cb);
    if (a == Answer::Cancel) XtCallCallbacks(q, XmNcancelCallback, &cb);
    if (a == Answer::DoNotUpdate)
        XtCallCallbacks(XtNameToWidget(q, "quorvin_question_no"), XmNactivateCallback, &cb);
}

class FontDialogsTest : public testing::Test {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so the tests use session without
    // checking it for null.
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }

    // A small proportional font with a comment, DEFAULT_CHAR and a COMMENT
    // property, in a file of its own.
    std::string writeFont(const std::string& name) {
        // The name is the whole difference between two fonts on disk. Calling this again with the
        // same name overwrites the earlier file, so each test picks names of its own.
        std::string path = session->home() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        // The tests count on these numbers: ascent 7, descent 1, default character 65, 75 dpi, two
        // encoded glyphs (A and B) and one with ENCODING -1. The advance widths differ, 8 and 7,
        // and no SPACING is given, so the font counts as proportional. STARTPROPERTIES and CHARS
        // state how many entries follow and must be changed along with them.
        std::fputs(
            "STARTFONT 2.1\nCOMMENT first line\nFONT small\nSIZE 8 75 75\n"
            "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\n"
            "DEFAULT_CHAR 65\nCOMMENT \"kept out of the list\"\nENDPROPERTIES\nCHARS 3\n"
            "STARTCHAR A\nENCODING 65\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
            "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\n"
            "STARTCHAR B\nENCODING 66\nSWIDTH 840 0\nDWIDTH 7 0\nBBX 7 8 0 0\nBITMAP\n"
            "FE\n82\n82\n82\n82\n82\n82\nFE\nENDCHAR\n"
            "STARTCHAR u\nENCODING -1\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
            "FF\n00\nFF\n00\nFF\n00\nFF\n00\nENDCHAR\nENDFONT\n",
            f);
        std::fclose(f);
        return path;
    }

    // Writes the font anew, then loads it into a new editor and shows that. A test that has
    // altered the file on disk must create its editor itself, or this would put the standard font
    // back.
    FontEditor* open(const std::string& name) {
        std::string path = writeFont(name);
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works in void
        // functions only.
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // Runs editor ed's menu item of the Edit menu.
    void menu(FontEditor* ed, const char* label) {
        // The label is the widget's name below the menu. XtNameToWidget splits names at "." and
        // "*" alone, so a label with a blank, such as "Font Info", is still one component.
        Widget w = XtNameToWidget(
            ed->shell, Format("*quorvin_editor_%ld_edit_menu.%s", long(ed->id), label).c_str());
        ASSERT_NE(w, nullptr) << label;
        // press() calls the callbacks even on an insensitive widget. Without this check a test
        // could pass with a menu item that a user cannot choose.
        ASSERT_TRUE(XtIsSensitive(w)) << label;
        press(w);
    }

    // Runs the activate callbacks at once, in the caller's stack, and does not look at
    // sensitivity. Tests that care whether a button can be used ask XtIsSensitive separately.
    static void press(Widget w) {
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    // Finds a widget of one editor's dialogs. The format takes the editor's id in its %ld: with id
    // 3, "quorvin_fontinfo%ld_shell" is looked up as "*quorvin_fontinfo3_shell". The id in the
    // name keeps the widgets of two open editors apart. A widget that is not found is recorded as
    // a failure, and null is returned.
    Widget child(FontEditor* ed, const std::string& fmt) {
        Widget w = XtNameToWidget(ed->shell, ("*" + Format(fmt.c_str(), long(ed->id))).c_str());
        EXPECT_NE(w, nullptr) << fmt;
        return w;
    }

    // Replaces the whole content of the field, not just a selection. Motif runs the value-changed
    // callbacks for this as it does for typed text, so the dialog can see it as an edit.
    static void type(Widget field, const char* text) { XmTextFieldSetString(field, STR(text)); }

    // XmTextFieldGetString returns an allocated copy that the caller frees. XtFree accepts null,
    // so both outcomes share one path.
    static std::string text(Widget field) {
        char* s = XmTextFieldGetString(field);
        std::string out = s ? s : "";
        XtFree(s);
        return out;
    }

    // Done with `a` as the answer to the question it asks.
    void doneAnswering(Widget done, Answer a, std::string* asked = nullptr) {
        // The timer holds the address of this local step, so the step must have run before the
        // function returns. Use the function only where Done is expected to ask; where no question
        // is due, press the button directly.
        Step step;
        step.run = [&] {
            Widget q = XtNameToWidget(appState.toplevel, "*pramel_question_dialog");
            // The message is read first, while the question is still waiting for its answer.
            if (asked) *asked = compoundText(q, XmNmessageString);
            answer(a);
        };
        // Scheduled ahead of the press, since the press may not return until the question is
        // answered.
        later(&step);
        press(done);
        session->pump();
    }

    // Returns the text of the error that is up and takes it down, so a second call gives "" until
    // another error is shown. The dialog widget can outlast its showing, hence the test for
    // managed and not just for existing.
    static std::string errorText() {
        Widget e = XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
        if (!e || !XtIsManaged(e)) return "";
        std::string out = compoundText(e, XmNmessageString);
        XtUnmanageChild(e);
        return out;
    }

    AppSession* session = nullptr;
};

// ---------------------------------------------------------------------------
// Font info

TEST_F(FontDialogsTest, FontInfoShowsTheFontAndUpdateWritesItThroughTheGrid) {
    FontEditor* ed = open("info.bdf");
    menu(ed, "Font Info");
    Widget shell = child(ed, "quorvin_fontinfo%ld_shell");
    ASSERT_TRUE(poppedUp(shell));
    EXPECT_EQ(shellTitle(shell), "quorvin - Font Info: info.bdf");
    EXPECT_EQ(compoundText(child(ed, "quorvin_fontinfo%ld_gcount_rowcol.Encoded:")), "Encoded:");
    // The row column holds label, number, label, number. Children 1 and 3 are therefore the
    // counts: 2 encoded glyphs, A and B, and 1 unencoded.
    Widget counts = child(ed, "quorvin_fontinfo%ld_gcount_rowcol");
    WidgetList kids = nullptr;
    Cardinal count = 0;
    XtVaGetValues(counts, XmNchildren, &kids, XmNnumChildren, &count, nullptr);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(compoundText(kids[1]), "2");
    EXPECT_EQ(compoundText(kids[3]), "1");
    Widget defchar = child(ed, "quorvin_fontinfo%ld_defchar_char");
    Widget dwidth = child(ed, "quorvin_fontinfo%ld_metrics_dwidth");
    Widget ascent = child(ed, "quorvin_fontinfo%ld_metrics_ascent");
    Widget rx = child(ed, "quorvin_fontinfo%ld_resolution_horizontal");
    EXPECT_EQ(text(defchar), "65");
    EXPECT_EQ(text(ascent), "7");
    EXPECT_EQ(text(child(ed, "quorvin_fontinfo%ld_metrics_descent")), "1");
    EXPECT_EQ(text(rx), "75");
    // "Bits Per Pixel: 0" is the widget's name, which stays as it was created. The label string is
    // what shows the font's depth, here 1.
    EXPECT_EQ(compoundText(child(ed, "quorvin_fontinfo%ld_resolution_frame*Bits Per Pixel: 0")),
              "Bits Per Pixel: 1");
    Widget proportional = child(ed, "quorvin_fontinfo%ld_spacing_rowcol.Proportional");
    Widget monowidth = child(ed, "quorvin_fontinfo%ld_spacing_rowcol.Monowidth");
    EXPECT_TRUE(XmToggleButtonGetState(proportional));
    EXPECT_FALSE(XtIsSensitive(dwidth)) << "a proportional font has no device width";
    Widget update = child(ed, "quorvin_fontinfo%ld_button_form.Update");
    EXPECT_FALSE(XtIsSensitive(update));

    std::string title_before = shellTitle(ed->shell);
    type(ascent, "10");
    EXPECT_TRUE(XtIsSensitive(update)) << "an edit makes Update sensitive";
    // The last True makes the toggle run its value-changed callbacks, as a click would. With False
    // the button would change without the dialog being told.
    XmToggleButtonSetState(monowidth, True, True);
    EXPECT_TRUE(XtIsSensitive(dwidth));
    type(dwidth, "9");
    // -1 stands for no default character. After Update both default_code and the DEFAULT_CHAR
    // property have to reflect that: the code is -1 and the property is gone.
    type(defchar, "-1");
    type(rx, "100");
    press(update);
    session->pump();
    EXPECT_FALSE(XtIsSensitive(update));
    // The font is read from the grid, so the checks below see what the editor itself holds and not
    // a copy belonging to the dialog.
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    EXPECT_EQ(font->logical_ascent, 10);
    EXPECT_EQ(font->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(font->monowidth, 9);
    EXPECT_EQ(font->resolution_x, 100);
    EXPECT_EQ(font->default_code, -1);
    EXPECT_EQ(bdfGetFontProperty(font, "DEFAULT_CHAR"), nullptr);
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
    EXPECT_NE(shellTitle(ed->shell), title_before) << "the editor's title shows the change";

    // The in-memory checks do not show what the writer does, so the font is saved and parsed
    // again. The file written by the fixture has no SPACING property; the saved one must have it,
    // with the atom "M" for monowidth.
    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->logical_ascent, 10);
    EXPECT_EQ(saved->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(saved->resolution_x, 100);
    EXPECT_EQ(saved->default_code, -1);
    const BdfProperty* spacing = bdfGetFontProperty(saved.get(), "SPACING");
    ASSERT_NE(spacing, nullptr);
    EXPECT_EQ(spacing->value.atom, "M");
    EXPECT_EQ(bdfGetFontProperty(saved.get(), "DEFAULT_CHAR"), nullptr);
    // Proportional again: the device width field goes insensitive.
    XmToggleButtonSetState(proportional, True, True);
    EXPECT_FALSE(XtIsSensitive(dwidth));
    EXPECT_TRUE(XtIsSensitive(update));
    // The toggle back to proportional is the pending edit here. Dropping it must leave the font at
    // monowidth, the value the earlier Update gave it.
    doneAnswering(child(ed, "quorvin_fontinfo%ld_button_form.Done"), Answer::DoNotUpdate);
    EXPECT_FALSE(poppedUp(shell));
    EXPECT_EQ(font->spacing, BDF_SPACING_MONOWIDTH);
}

// Puts one bad value at a time beside a good one and checks that Update is all or nothing: the
// error names the value, the good edit is not applied either, and the font stays unmodified.
TEST_F(FontDialogsTest, FontInfoNumbersOutOfRangeAreReportedAndNothingIsApplied) {
    struct Case {
        const char* field;
        const char* value;
        // Part of the message the error must contain. Cases that leave it out get the range
        // message.
        const char* why = "out of range";
    };
    // 70000 is beyond an unsigned 16-bit number, 40000 beyond a signed one, and 4294967296 is
    // 2^32, one more than 32 bits can hold. The long negative number does not fit 64 bits either,
    // so it also tests overflow while parsing. "75dpi" begins with a valid number and must still
    // be refused for what follows it.
    const Case cases[] = {
        {"quorvin_fontinfo%ld_resolution_vertical", "70000"},
        {"quorvin_fontinfo%ld_metrics_ascent", "40000"},
        {"quorvin_fontinfo%ld_metrics_descent", "-99999999999999999999"},
        {"quorvin_fontinfo%ld_defchar_char", "4294967296"},
        {"quorvin_fontinfo%ld_resolution_horizontal", "75dpi", "is not a number"},
        {"quorvin_fontinfo%ld_metrics_dwidth", "abc", "is not a number"},
    };
    FontEditor* ed = open("range.bdf");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    ShowFontInfo(ed->id);
    session->pump();
    // The fields' texts before anything bad is typed, keyed by widget name format, so that they
    // can be put back after the loop.
    std::map<std::string, std::string> shown;
    for (const Case& c : cases) shown[c.field] = text(child(ed, c.field));
    for (const Case& c : cases) {
        ShowFontInfo(ed->id);
        session->pump();
        // The valid edit that must not slip through: ascent 5 would be fine on its own, yet the
        // font has to keep 7. In the ascent case the next line replaces it with 40000.
        type(child(ed, "quorvin_fontinfo%ld_metrics_ascent"), "5");
        type(child(ed, c.field), c.value);
        Widget update = child(ed, "quorvin_fontinfo%ld_button_form.Update");
        press(update);
        session->pump();
        std::string error = errorText();
        EXPECT_NE(error.find(c.why), std::string::npos) << c.field << ": " << error;
        EXPECT_NE(error.find(c.value), std::string::npos) << error;
        EXPECT_TRUE(XtIsSensitive(update)) << "the edits still wait";
        EXPECT_EQ(font->logical_ascent, 7) << c.field;
        EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
    }
    // In range again: applied.
    for (const auto& [field, value] : shown) type(child(ed, field.c_str()), value.c_str());
    // 66 is the code of glyph B, so the new default character is one the font has.
    type(child(ed, "quorvin_fontinfo%ld_defchar_char"), "66");
    type(child(ed, "quorvin_fontinfo%ld_metrics_descent"), "2");
    type(child(ed, "quorvin_fontinfo%ld_resolution_vertical"), "72");
    type(child(ed, "quorvin_fontinfo%ld_metrics_ascent"), "6");
    // Calls the apply function directly, because its result can be checked this way; a button
    // press gives none.
    EXPECT_TRUE(ApplyFontInfo(ed->id));
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(font->logical_ascent, 6);
    EXPECT_EQ(font->resolution_y, 72);
    EXPECT_EQ(font->default_code, 66);
}

// Done with edits pending asks; Update applies and closes, Do Not Update
// closes and drops them, Cancel keeps the dialog and the edits.
TEST_F(FontDialogsTest, FontInfoDoneAsksAboutPendingEdits) {
    FontEditor* ed = open("done.bdf");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    Widget shell = nullptr, ascent = nullptr, done = nullptr, update = nullptr;
    // Looks the widgets up after every opening, so the steps below do not depend on pointers from
    // an earlier showing.
    auto reopen = [&] {
        ShowFontInfo(ed->id);
        session->pump();
        shell = child(ed, "quorvin_fontinfo%ld_shell");
        ascent = child(ed, "quorvin_fontinfo%ld_metrics_ascent");
        done = child(ed, "quorvin_fontinfo%ld_button_form.Done");
        update = child(ed, "quorvin_fontinfo%ld_button_form.Update");
    };
    // No edits: no question.
    reopen();
    // A plain press with no answer scheduled, as none should be needed when nothing was edited.
    press(done);
    session->pump();
    EXPECT_FALSE(poppedUp(shell));

    reopen();
    type(ascent, "3");
    std::string asked;
    // Cancel leaves the edit pending, which is why the next Done asks again without anything new
    // being typed.
    doneAnswering(done, Answer::Cancel, &asked);
    EXPECT_EQ(asked, "Font info has been modified.");
    EXPECT_TRUE(poppedUp(shell)) << "Cancel keeps the dialog";
    EXPECT_TRUE(XtIsSensitive(update));
    EXPECT_EQ(text(ascent), "3");
    EXPECT_EQ(font->logical_ascent, 7);

    doneAnswering(done, Answer::DoNotUpdate);
    EXPECT_FALSE(poppedUp(shell));
    EXPECT_EQ(font->logical_ascent, 7);
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));

    // The 3 dropped above must not come back: the field is filled from the font, which still has
    // ascent 7.
    reopen();
    EXPECT_EQ(text(ascent), "7") << "opening again shows the font";
    type(ascent, "4");
    doneAnswering(done, Answer::Update);
    EXPECT_FALSE(poppedUp(shell));
    EXPECT_EQ(font->logical_ascent, 4);
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
}

// The window manager's close of the dialog is its Done.
TEST_F(FontDialogsTest, ClosingTheDialogThroughTheWindowManagerAsksToo) {
    FontEditor* ed = open("wmclose.bdf");
    ShowFontInfo(ed->id);
    session->pump();
    Widget shell = child(ed, "quorvin_fontinfo%ld_shell");
    type(child(ed, "quorvin_fontinfo%ld_metrics_descent"), "2");
    std::string asked;
    // Installed before the message is sent. Here the question comes up while session->pump()
    // dispatches the event, not inside a press() made by the test.
    QuestionAnswerer answerer;
    answerer.answerWith([&](Widget q) {
        asked = compoundText(q, XmNmessageString);
        answer(Answer::Update);
    });
    Display* dpy = session->dpy();
    XEvent ev = {};
    // The message a window manager sends when a window is closed, as ICCCM lays it down: type
    // WM_PROTOCOLS, format 32, the WM_DELETE_WINDOW atom in the first long and a timestamp in the
    // second.
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy;
    ev.xclient.window = XtWindow(shell);
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which is this process. It thus takes the same way in as a real close.
    XSendEvent(dpy, XtWindow(shell), False, NoEventMask, &ev);
    // The event travels through the server and may not have arrived at the first pump. The limit
    // of 200 rounds turns a dialog that stays up into a failed check below instead of an endless
    // loop.
    for (int i = 0; i < 200 && poppedUp(shell); ++i) session->pump();
    EXPECT_EQ(asked, "Font info has been modified.");
    EXPECT_FALSE(poppedUp(shell));
    EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->logical_descent, 2);
}

// ---------------------------------------------------------------------------
// Comments

TEST_F(FontDialogsTest, CommentsAreEditedAndSaved) {
    FontEditor* ed = open("comments.bdf");
    menu(ed, "Comments");
    Widget shell = child(ed, "quorvin_comments%ld_shell");
    ASSERT_TRUE(poppedUp(shell));
    EXPECT_EQ(shellTitle(shell), "quorvin - Comments: comments.bdf");
    Widget textw = child(ed, "quorvin_comments%ld_text");
    // XmTextGetString hands out an allocated string, freed after the comparison. The font keeps a
    // newline after the comment line, and the dialog shows it.
    char* shown = XmTextGetString(textw);
    EXPECT_STREQ(shown, "first line\n");
    XtFree(shown);
    Widget update = child(ed, "quorvin_comments%ld_button_form.Update");
    Widget done = child(ed, "quorvin_comments%ld_button_form.Done");
    EXPECT_FALSE(XtIsSensitive(update));

    XmTextSetString(textw, STR("one\ntwo"));
    EXPECT_TRUE(XtIsSensitive(update));
    std::string asked;
    doneAnswering(done, Answer::DoNotUpdate, &asked);
    EXPECT_EQ(asked, "Comments have been modified.");
    EXPECT_FALSE(poppedUp(shell));
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    EXPECT_EQ(font->comments, "first line\n");
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));

    // The widgets found at the first opening are used again from here on, so the test relies on
    // Done popping the dialog down without destroying it.
    ShowComments(ed->id);
    session->pump();
    shown = XmTextGetString(textw);
    EXPECT_STREQ(shown, "first line\n") << "opening again shows the font's comments";
    XtFree(shown);
    XmTextSetString(textw, STR("one\ntwo"));
    press(update);
    session->pump();
    EXPECT_FALSE(XtIsSensitive(update));
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
    // A search and not an equality, as this check leaves open whether the font in memory gains a
    // newline at the end. The saved font is compared exactly further down.
    EXPECT_NE(font->comments.find("one\ntwo"), std::string::npos) << font->comments;
    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    // The file ends every comment line; the text typed had no last newline.
    EXPECT_EQ(saved->comments, "one\ntwo\n");
    // The file is also read as plain text. Parsing it back would not show on its own that the two
    // lines became two COMMENT entries.
    std::FILE* f = std::fopen(EditorPath(ed).c_str(), "r");
    char line[256];
    std::string file;
    while (std::fgets(line, sizeof line, f)) file += line;
    std::fclose(f);
    EXPECT_NE(file.find("COMMENT one\nCOMMENT two\n"), std::string::npos) << file;

    XmTextSetString(textw, STR("three"));
    doneAnswering(done, Answer::Update);
    EXPECT_FALSE(poppedUp(shell));
    EXPECT_NE(font->comments.find("three"), std::string::npos);

    // Emptying the text and updating removes every comment, also in the file.
    ShowComments(ed->id);
    session->pump();
    XmTextSetString(textw, STR(""));
    press(update);
    session->pump();
    EXPECT_EQ(font->comments, "");
    saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->comments, "");
}

// ---------------------------------------------------------------------------
// Properties

struct PropertiesWidgets {
    // Filled by position in the test below, so the order of these members must match the order of
    // that initializer. All of them are Widgets, and the compiler would accept a swapped pair.
    Widget shell, list, name, value, atom, integer, cardinal, font_props, all_props, update, remove,
        done;
};

// One long run on a single font in which later steps build on earlier ones: properties added in
// the middle are expected in the list, in the delete steps and in the saved file at the end.
TEST_F(FontDialogsTest, PropertiesAreListedChangedAddedAndDeleted) {
    FontEditor* ed = open("props.bdf");
    menu(ed, "Properties");
    auto c = [&](const char* fmt) { return child(ed, fmt); };
    PropertiesWidgets w = {c("quorvin_properties%ld_shell"),
                           c("quorvin_properties%ld_list"),
                           c("quorvin_properties%ld_name"),
                           c("quorvin_properties%ld_value"),
                           c("quorvin_properties%ld_types.Atom"),
                           c("quorvin_properties%ld_types.Integer"),
                           c("quorvin_properties%ld_types.Cardinal"),
                           c("quorvin_properties%ld_show_options.Font Properties"),
                           c("quorvin_properties%ld_show_options.All Properties"),
                           c("quorvin_properties%ld_button_form.Update"),
                           c("quorvin_properties%ld_button_form.Delete"),
                           c("quorvin_properties%ld_button_form.Done")};
    ASSERT_TRUE(poppedUp(w.shell));
    EXPECT_EQ(shellTitle(w.shell), "quorvin - Properties: props.bdf");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    // Reads the list afresh at each call. The table from XtVaGetValues belongs to the list and
    // must not be freed, while the strings made by XmStringUnparse are allocated and are freed
    // here.
    auto items = [&] {
        std::vector<std::string> out;
        XmStringTable table = nullptr;
        int n = 0;
        XtVaGetValues(w.list, XmNitems, &table, XmNitemCount, &n, nullptr);
        for (int i = 0; i < n; ++i) {
            char* s = static_cast<char*>(XmStringUnparse(table[i], nullptr, XmCHARSET_TEXT,
                                                         XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
            out.push_back(s);
            XtFree(s);
        }
        return out;
    };
    // Selects as a click would: True runs the selection callbacks, which lets the dialog load the
    // property into its fields. List positions count from 1, so the item at index 0 is position 1.
    // The ASSERT leaves the lambda alone and not the test.
    auto selectName = [&](const std::string& name) {
        std::vector<std::string> all = items();
        auto it = std::find(all.begin(), all.end(), name);
        ASSERT_NE(it, all.end()) << name;
        XmListSelectPos(w.list, int(it - all.begin()) + 1, True);
    };
    // Gives the name of the first selected item, or "" with nothing selected. Positions count from
    // 1, hence the -1. The position array is allocated by Motif; pos starts as null so that XtFree
    // is also right when there is none.
    auto selected = [&] {
        int* pos = nullptr;
        int n = 0;
        std::string out;
        if (XmListGetSelectedPos(w.list, &pos, &n) && n > 0) out = items()[pos[0] - 1];
        XtFree(reinterpret_cast<char*>(pos));
        return out;
    };
    // Sorted, COMMENT left out; the first selected and shown.
    EXPECT_EQ(items(), (std::vector<std::string>{"DEFAULT_CHAR", "FONT_ASCENT", "FONT_DESCENT"}));
    EXPECT_EQ(selected(), "DEFAULT_CHAR");
    EXPECT_EQ(text(w.name), "DEFAULT_CHAR");
    EXPECT_EQ(text(w.value), "65");
    // The type toggles follow the selected property: DEFAULT_CHAR is a cardinal, FONT_ASCENT below
    // an integer and WEIGHT_NAME an atom.
    EXPECT_TRUE(XmToggleButtonGetState(w.cardinal));
    EXPECT_TRUE(XtIsSensitive(w.remove));
    EXPECT_FALSE(XtIsSensitive(w.update));

    // FONT_ASCENT can be changed, not deleted.
    selectName("FONT_ASCENT");
    EXPECT_EQ(text(w.value), "7");
    EXPECT_TRUE(XmToggleButtonGetState(w.integer));
    EXPECT_FALSE(XtIsSensitive(w.remove));
    type(w.value, "9");
    EXPECT_TRUE(XtIsSensitive(w.update));
    press(w.update);
    session->pump();
    EXPECT_FALSE(XtIsSensitive(w.update));
    // Changing the property has to reach the font's own ascent as well, not just the property
    // list.
    EXPECT_EQ(font->logical_ascent, 9);
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));

    // A definition the font lacks, under All Properties: empty, then added.
    XmToggleButtonSetState(w.all_props, True, True);
    // This view adds the known definitions to the font's own properties, so the list grows from 3
    // names to more than 80.
    EXPECT_GT(items().size(), 80u);
    // rfind with position 0 can match at the very start only, so it yields 0 exactly for names
    // that begin with COMMENT.
    for (const std::string& s : items()) EXPECT_NE(s.rfind("COMMENT", 0), 0u) << s;
    selectName("WEIGHT_NAME");
    EXPECT_EQ(text(w.value), "");
    EXPECT_TRUE(XmToggleButtonGetState(w.atom));
    EXPECT_FALSE(XtIsSensitive(w.remove));
    type(w.value, "Bold");
    // Not followed by a pump: the property has to be in the font as soon as the button's callbacks
    // return.
    press(w.update);
    const BdfProperty* weight = bdfGetFontProperty(font, "WEIGHT_NAME");
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->value.atom, "Bold");
    EXPECT_TRUE(XtIsSensitive(w.remove));

    // A new name as an integer: a user definition, listed and selected.
    type(w.name, "QV_TEST_NUMBER");
    // The name in the field belongs to no known property, so the type has to be chosen by hand.
    XmToggleButtonSetState(w.integer, True, True);
    type(w.value, "-42");
    press(w.update);
    EXPECT_EQ(selected(), "QV_TEST_NUMBER");
    const BdfProperty* number = bdfGetFontProperty(font, "QV_TEST_NUMBER");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(number->value.int32, -42);
    // Looked up without a font: the new name must also have become a definition, with the integer
    // format chosen in the dialog.
    ASSERT_NE(bdfGetProperty("QV_TEST_NUMBER"), nullptr);
    EXPECT_EQ(bdfGetProperty("QV_TEST_NUMBER")->format, BDF_PROPERTY_INTEGER);

    // Out of range, and names that are not one word: reported, nothing added.
    type(w.name, "QV_TEST_CARD");
    XmToggleButtonSetState(w.cardinal, True, True);
    // 2^32, one more than the largest 32-bit cardinal, 4294967295.
    type(w.value, "4294967296");
    EXPECT_FALSE(ApplyProperty(ed->id));
    EXPECT_NE(errorText().find("out of range"), std::string::npos);
    EXPECT_EQ(bdfGetFontProperty(font, "QV_TEST_CARD"), nullptr);
    // The value is made valid before the name is made wrong, so the next error can come from the
    // name alone. It stays in the field until the name is right too, and is then read as
    // hexadecimal: 0x10 gives 16.
    type(w.value, "0x10");
    type(w.name, "QV TEST");
    EXPECT_FALSE(ApplyProperty(ed->id));
    EXPECT_NE(errorText().find("spaces"), std::string::npos);
    type(w.name, "");
    EXPECT_FALSE(ApplyProperty(ed->id)) << "an empty name only beeps";
    type(w.name, "QV_TEST_CARD");
    EXPECT_TRUE(ApplyProperty(ed->id));
    ASSERT_NE(bdfGetFontProperty(font, "QV_TEST_CARD"), nullptr);
    EXPECT_EQ(bdfGetFontProperty(font, "QV_TEST_CARD")->value.card32, 16u);

    // Delete under Font Properties: the item goes, the next one is selected.
    XmToggleButtonSetState(w.font_props, True, True);
    // Back to the font's own properties, sorted by name: the three it came with and the three
    // added above.
    EXPECT_EQ(items(), (std::vector<std::string>{"DEFAULT_CHAR", "FONT_ASCENT", "FONT_DESCENT",
                                                 "QV_TEST_CARD", "QV_TEST_NUMBER", "WEIGHT_NAME"}));
    selectName("DEFAULT_CHAR");
    press(w.remove);
    EXPECT_EQ(bdfGetFontProperty(font, "DEFAULT_CHAR"), nullptr);
    // Deleting the property also clears the default character the font holds, from 65 to -1.
    EXPECT_EQ(font->default_code, -1);
    EXPECT_EQ(selected(), "FONT_ASCENT");
    selectName("WEIGHT_NAME");
    press(w.remove);
    EXPECT_EQ(selected(), "QV_TEST_NUMBER") << "the last item gone, the one before it";
    // Six properties less the two deleted: FONT_ASCENT, FONT_DESCENT, QV_TEST_CARD and
    // QV_TEST_NUMBER.
    EXPECT_EQ(items().size(), 4u);

    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(bdfGetFontProperty(saved.get(), "DEFAULT_CHAR"), nullptr);
    EXPECT_EQ(bdfGetFontProperty(saved.get(), "WEIGHT_NAME"), nullptr);
    ASSERT_NE(bdfGetFontProperty(saved.get(), "QV_TEST_NUMBER"), nullptr);
    EXPECT_EQ(bdfGetFontProperty(saved.get(), "QV_TEST_NUMBER")->value.int32, -42);
    EXPECT_EQ(saved->logical_ascent, 9);

    // Done: the question, both ways.
    type(w.value, "11");
    // The pending 11 belongs to QV_TEST_NUMBER, which the last delete left selected. Do Not Update
    // must therefore keep it at -42.
    std::string asked;
    doneAnswering(w.done, Answer::DoNotUpdate, &asked);
    EXPECT_EQ(asked, "Properties have been modified.");
    EXPECT_FALSE(poppedUp(w.shell));
    EXPECT_EQ(bdfGetFontProperty(font, "QV_TEST_NUMBER")->value.int32, -42);
    ShowProperties(ed->id);
    session->pump();
    selectName("QV_TEST_NUMBER");
    type(w.value, "11");
    doneAnswering(w.done, Answer::Update);
    EXPECT_FALSE(poppedUp(w.shell));
    EXPECT_EQ(bdfGetFontProperty(font, "QV_TEST_NUMBER")->value.int32, 11);
}

// Follows a quote both ways: a doubled one in the file appears single in the field, and quotes
// typed into the field survive saving and reading back.
TEST_F(FontDialogsTest, AnAtomsDoubleQuoteIsShownSingleAndWrittenDoubled) {
    std::string path = writeFont("quotes.bdf");
    {
        // FOUNDRY "Wa""lk": the text Wa"lk, as BDF writes a quote inside an atom.
        std::FILE* f = std::fopen(path.c_str(), "r");
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
        // One property is inserted, so the count goes from 4 to 5 with it. 17 is the length of
        // "STARTPROPERTIES 4", the text being replaced.
        text.replace(text.find("STARTPROPERTIES 4"), 17, "STARTPROPERTIES 5\nFOUNDRY \"Wa\"\"lk\"");
        f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // Does by hand what open() does, because open() would write the file again and lose the
    // FOUNDRY line.
    long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
    ASSERT_GE(n, 0);
    FontEditor* ed = EditorAt(n);
    ShowFontEditor(n);
    session->pump();
    menu(ed, "Properties");
    Widget list = child(ed, "quorvin_properties%ld_list");
    Widget value = child(ed, "quorvin_properties%ld_value");
    // The item serves to find the matching entry and is freed by the test afterwards. True runs
    // the selection callbacks, which fill the value field.
    XmString item = XmStringCreateLocalized(STR("FOUNDRY"));
    XmListSelectItem(list, item, True);
    XmStringFree(item);
    EXPECT_EQ(text(value), "Wa\"lk");

    type(value, "Say \"hi\"");
    press(child(ed, "quorvin_properties%ld_button_form.Update"));
    session->pump();
    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    const BdfProperty* foundry = bdfGetFontProperty(saved.get(), "FOUNDRY");
    ASSERT_NE(foundry, nullptr);
    // Compared through bdfAtomTextOfValue and not as the raw atom, as could be done for "Bold",
    // which has no quote in it.
    EXPECT_EQ(bdfAtomTextOfValue(foundry->value.atom), "Say \"hi\"");
    // Update left nothing pending, so Done is pressed with no answer scheduled.
    press(child(ed, "quorvin_properties%ld_button_form.Done"));
    session->pump();
}

// ---------------------------------------------------------------------------
// Two editors

TEST_F(FontDialogsTest, EachEditorHasItsOwnDialogs) {
    FontEditor* a = open("first.bdf");
    FontEditor* b = open("second.bdf");
    // All six dialogs are up at once, so a lookup or a change that reached the wrong editor would
    // show in the checks below.
    ShowFontInfo(a->id);
    ShowFontInfo(b->id);
    ShowComments(a->id);
    ShowComments(b->id);
    ShowProperties(a->id);
    ShowProperties(b->id);
    session->pump();
    Widget info_a = child(a, "quorvin_fontinfo%ld_shell");
    Widget info_b = child(b, "quorvin_fontinfo%ld_shell");
    ASSERT_NE(info_a, info_b);
    EXPECT_TRUE(poppedUp(info_a));
    EXPECT_TRUE(poppedUp(info_b));
    EXPECT_EQ(shellTitle(info_b), "quorvin - Font Info: second.bdf");
    type(child(a, "quorvin_fontinfo%ld_metrics_ascent"), "12");
    // The edit in a's dialog must not make Update sensitive in b's.
    EXPECT_FALSE(XtIsSensitive(child(b, "quorvin_fontinfo%ld_button_form.Update")));
    press(child(a, "quorvin_fontinfo%ld_button_form.Update"));
    // The changes are split, ascent in a, comment and property in b, and both fonts are then
    // checked for what they should have and for what they should lack.
    XmTextSetString(child(b, "quorvin_comments%ld_text"), STR("only b"));
    press(child(b, "quorvin_comments%ld_button_form.Update"));
    type(child(b, "quorvin_properties%ld_name"), "QV_ONLY_B");
    type(child(b, "quorvin_properties%ld_value"), "2");
    press(child(b, "quorvin_properties%ld_button_form.Update"));
    session->pump();
    BdfFont* fa = XvorlFontGridFont(a->font_grid);
    BdfFont* fb = XvorlFontGridFont(b->font_grid);
    EXPECT_EQ(fa->logical_ascent, 12);
    EXPECT_EQ(fb->logical_ascent, 7);
    EXPECT_EQ(fa->comments, "first line\n");
    EXPECT_NE(fb->comments.find("only b"), std::string::npos);
    EXPECT_EQ(bdfGetFontProperty(fa, "QV_ONLY_B"), nullptr);
    EXPECT_NE(bdfGetFontProperty(fb, "QV_ONLY_B"), nullptr);
    // Done in one leaves the other up.
    press(child(a, "quorvin_fontinfo%ld_button_form.Done"));
    session->pump();
    EXPECT_FALSE(poppedUp(info_a));
    EXPECT_TRUE(poppedUp(info_b));
    // Takes down the dialogs still up, so that they do not stay on the screen for later tests.
    // They are popped down directly instead of through Done, so no question can come up. The font
    // info of a is closed already and is skipped.
    for (FontEditor* ed : {a, b}) {
        for (const char* shell : {"quorvin_fontinfo%ld_shell", "quorvin_comments%ld_shell",
                                  "quorvin_properties%ld_shell"}) {
            Widget s = child(ed, shell);
            if (poppedUp(s)) {
                XtUnmanageChild(reinterpret_cast<CompositeWidget>(s)->composite.children[0]);
                XtPopdown(s);
            }
        }
    }
    session->pump();
}

// Done's question and the errors of Update show over the dialog's own
// editor, also when another editor was the last to show something.
TEST_F(FontDialogsTest, QuestionsAndErrorsShowOverTheDialogsEditor) {
    FontEditor* a = open("over_a.bdf");
    FontEditor* b = open("over_b.bdf");
    ShowFontInfo(a->id);
    session->pump();
    // Makes b the editor that dialogs were last shown for. The error must still go over a, whose
    // dialog raised it.
    SetDialogEditor(b->id);
    type(child(a, "quorvin_fontinfo%ld_resolution_horizontal"), "123456");
    press(child(a, "quorvin_fontinfo%ld_button_form.Update"));
    session->pump();
    Widget error = XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
    ASSERT_NE(error, nullptr);
    // XmNtransientFor is set on the shell around the message box, hence XtParent. It names the
    // shell that the dialog is kept above.
    Widget transient = nullptr;
    XtVaGetValues(XtParent(error), XmNtransientFor, &transient, nullptr);
    EXPECT_EQ(transient, a->shell) << "the error shows over the other editor";
    // errorText() also takes the error down, which clears the way for the question below.
    EXPECT_NE(errorText(), "");
    // Set again, so that the question starts from the same situation whatever showing the error
    // changed.
    SetDialogEditor(b->id);
    Widget question_over = nullptr;
    // Written out and not left to doneAnswering(), because the question's shell has to be examined
    // while the question is up.
    Step step;
    step.run = [&] {
        Widget q = XtNameToWidget(appState.toplevel, "*pramel_question_dialog");
        XtVaGetValues(XtParent(q), XmNtransientFor, &question_over, nullptr);
        // 123456 is still in the field and Update would refuse it, so the edit is dropped.
        answer(Answer::DoNotUpdate);
    };
    later(&step);
    press(child(a, "quorvin_fontinfo%ld_button_form.Done"));
    session->pump();
    EXPECT_EQ(question_over, a->shell) << "the question shows over the other editor";
}

// A font read into the editor replaces the one the dialogs showed: they
// show the new font, and edits meant for the old one are not applied to it.
TEST_F(FontDialogsTest, DialogsThatAreUpFollowAFontReadIntoTheirEditor) {
    FontEditor* ed = open("old.bdf");
    ShowFontInfo(ed->id);
    ShowComments(ed->id);
    ShowProperties(ed->id);
    session->pump();
    // An edit is left pending in each of the three dialogs. 30, the comment and 99 occur in
    // neither font, so any of them seen later would have come from the old edits.
    type(child(ed, "quorvin_fontinfo%ld_metrics_ascent"), "30");
    XmTextSetString(child(ed, "quorvin_comments%ld_text"), STR("for the old font"));
    // The list selects its first name at opening, DEFAULT_CHAR, so this 99 stands in place of 65.
    type(child(ed, "quorvin_properties%ld_value"), "99");

    std::string path = writeFont("new.bdf");
    {
        std::string text;
        std::FILE* f = std::fopen(path.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
        // The new font has to differ from the old one where the dialogs show it: ascent 5 instead
        // of 7, and another comment. 13 and 18 are the lengths of the texts replaced; the number
        // of properties stays the same.
        text.replace(text.find("FONT_ASCENT 7"), 13, "FONT_ASCENT 5");
        text.replace(text.find("COMMENT first line"), 18, "COMMENT new font");
        f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    std::FILE* f = std::fopen(path.c_str(), "r");
    BdfFontPtr font = bdfLoadFont(f, nullptr, nullptr, nullptr).take();
    std::fclose(f);
    ASSERT_TRUE(font);
    // release() gives the font away to the editor, so the pointer in this test is empty from here
    // on.
    InstallFont(ed->id, path, font.release());
    session->pump();

    EXPECT_EQ(shellTitle(child(ed, "quorvin_fontinfo%ld_shell")), "quorvin - Font Info: new.bdf");
    EXPECT_EQ(text(child(ed, "quorvin_fontinfo%ld_metrics_ascent")), "5");
    EXPECT_FALSE(XtIsSensitive(child(ed, "quorvin_fontinfo%ld_button_form.Update")));
    char* comments = XmTextGetString(child(ed, "quorvin_comments%ld_text"));
    EXPECT_STREQ(comments, "new font\n");
    XtFree(comments);
    EXPECT_FALSE(XtIsSensitive(child(ed, "quorvin_comments%ld_button_form.Update")));
    // The new font has DEFAULT_CHAR 65 as well; what counts is that the typed 99 is gone.
    EXPECT_EQ(text(child(ed, "quorvin_properties%ld_value")), "65");
    EXPECT_FALSE(XtIsSensitive(child(ed, "quorvin_properties%ld_button_form.Update")));
    EXPECT_EQ(shellTitle(child(ed, "quorvin_properties%ld_shell")),
              "quorvin - Properties: new.bdf");
    // Done asks nothing: no edit is pending for the new font (any question
    // that came would be answered Update, and show in the font).
    Step answer_any;
    // Kept outside the step because every new timer has a new id, and the one pending at the end
    // has to be removed.
    XtIntervalId timer = 0;
    answer_any.run = [&] {
        // The question widget may exist from an earlier showing without being up, so it is
        // answered only while managed.
        Widget q = XtNameToWidget(appState.toplevel, "*pramel_question_dialog");
        if (q && XtIsManaged(q)) answer(Answer::Update);
        // Xt has dropped the timer that is running now. Adding another keeps the step polling
        // every 20 milliseconds through all three presses.
        timer = XtAppAddTimeOut(appState.app, 20, runStep, &answer_any);
    };
    timer = XtAppAddTimeOut(appState.app, 20, runStep, &answer_any);
    for (const char* done :
         {"quorvin_fontinfo%ld_button_form.Done", "quorvin_comments%ld_button_form.Done",
          "quorvin_properties%ld_button_form.Done"})
        press(child(ed, done));
    // Must come before answer_any goes out of scope, since the pending timer points to it.
    XtRemoveTimeOut(timer);
    session->pump();
    // Had a question been asked, its answer Update would have written the old edits: ascent 30
    // instead of 5, and a font marked as modified.
    EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->logical_ascent, 5);
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
}

}  // namespace
