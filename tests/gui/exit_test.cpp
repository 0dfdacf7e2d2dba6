// The editor from the outside, at the end: every branch of the exit
// sequence, the save question of Close, failures that keep the program
// running, and dialogs closed through the window manager.
#include "gui_app_support.h"

#include "bdf.h"
#include "load_bdf.h"

using namespace qa;

namespace {

class ExitTest : public EditorTest {
protected:
    void answer(bool first) { ASSERT_TRUE(questions.answer(first)); }
    void press(Questions::Button button) { ASSERT_TRUE(questions.press(button)); }

    static bool exitedWithZero(Program& p) {
        int status = -1;
        return p.waitExit(&status, 10) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    Questions questions{Desktop::get()};
};

TEST_F(ExitTest, WithNothingModifiedAndNoConfirmationItEndsAtOnce) {
    config("really_exit false\n");
    Program q({font("a.bdf")}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+F4"});
    EXPECT_TRUE(exitedWithZero(q));
}

TEST_F(ExitTest, TheEdOptionTurnsTheConfirmationOff) {
    Program q({"-ed"}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+F4"});
    EXPECT_TRUE(exitedWithZero(q));
}

TEST_F(ExitTest, SaveAndExitSavesTheOneNamedFontThenConfirms) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    w = modify(w, "a.bdf");
    keys(w, {"ctrl+F4"});
    answer(true);  // Save And Exit: no per-font question for one named font
    ASSERT_TRUE(waitUntil([&] { return exists(a + ".BAK"); }));
    EXPECT_EQ(readFile(a + ".BAK"), original);
    answer(true);  // Really Exit? Yes
    EXPECT_TRUE(exitedWithZero(q));
    auto saved = loadBdfFile(a);
    ASSERT_TRUE(saved);
    EXPECT_NE(bdfGetFontProperty(saved.get(), "_QUORVIN_INFO"), nullptr);
}

TEST_F(ExitTest, SaveAndExitStaysWhenTheOverwriteOfAChangedFileIsRefused) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    w = modify(w, "a.bdf");
    const std::string theirs = "COMMENT saved by another program\n" + original;
    writeFile(a, theirs);
    keys(w, {"ctrl+F4"});
    answer(true);   // Save And Exit
    answer(false);  // changed on disk: do not overwrite
    ASSERT_TRUE(screen->waitGone("quorvin: Question"));
    EXPECT_TRUE(q.running());
    EXPECT_NE(screen->find(editorTitle("a.bdf", true)), 0u) << screen->describe();
    EXPECT_EQ(readFile(a), theirs);
}

TEST_F(ExitTest, ExitWithoutSaveGoesStraightToTheConfirmationWhichCanRefuse) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    w = modify(w, "a.bdf");
    keys(w, {"ctrl+F4"});
    press(Questions::kNo);  // Exit Without Save
    answer(false);          // Really Exit? No
    ASSERT_TRUE(screen->waitGone("quorvin: Question"));
    EXPECT_TRUE(q.running());
    EXPECT_NE(screen->find(editorTitle("a.bdf", true)), 0u);

    keys(w, {"ctrl+F4"});
    press(Questions::kNo);
    answer(true);
    EXPECT_TRUE(exitedWithZero(q));
    EXPECT_EQ(readFile(a), original);
    EXPECT_FALSE(exists(a + ".BAK"));
}

TEST_F(ExitTest, SeveralModifiedFontsAreEachAskedForInEditorOrder) {
    config("really_exit false\n");
    std::string a = font("a.bdf"), b = font("b.bdf");
    Program q({a, b}, home.path());
    Window wa = screen->waitFor(editorTitle("a.bdf"));
    Window wb = screen->waitFor(editorTitle("b.bdf"));
    ASSERT_TRUE(wa && wb);
    xdotool({"windowmove", "--sync", id(wb), "720", "0"});
    wa = modify(wa, "a.bdf");
    wb = modify(wb, "b.bdf");
    keys(wa, {"ctrl+F4"});
    answer(true);           // Save And Exit
    press(Questions::kNo);  // "a.bdf" has been modified: No
    answer(true);           // "b.bdf": Yes
    EXPECT_TRUE(exitedWithZero(q));
    EXPECT_EQ(readFile(a), original);
    EXPECT_EQ(readFile(b + ".BAK"), original);
    EXPECT_NE(readFile(b), original);
}

TEST_F(ExitTest, AnUnnamedModifiedFontIsSavedThroughTheSaveAsDialog) {
    config("really_exit false\n");
    Program q({font("a.bdf")}, home.path());
    Window w0 = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w0, 0u);
    keys(w0, {"ctrl+n"});
    Window w1 = screen->waitFor(editorTitle("(unnamed1)"));
    ASSERT_NE(w1, 0u);
    // Paste one glyph of editor 0 into the new font to modify it.
    xdotool({"windowmove", "--sync", id(w1), "720", "0"});
    keys(w0, {"Right", "ctrl+c"});
    keys(w1, {"ctrl+v"});
    ASSERT_NE(w1 = screen->waitFor(editorTitle("(unnamed1)", true)), 0u) << screen->describe();

    // A cancelled Save As keeps the program (and the font) alive.
    keys(w0, {"ctrl+F4"});
    answer(true);  // Save And Exit
    answer(true);  // "unnamed1" has been modified: Yes
    Window d = screen->waitFor("quorvin: Save File");
    ASSERT_NE(d, 0u) << screen->describe();
    keys(d, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: Save File"));
    EXPECT_FALSE(waitUntil([&] { return !q.running(); }, 0.3)) << "exited and lost the font";

    keys(w0, {"ctrl+F4"});
    answer(true);
    answer(true);
    d = screen->waitFor("quorvin: Save File");
    ASSERT_NE(d, 0u);
    keys(d, {"ctrl+slash"});
    typeText(d, home / "new.bdf");
    keys(d, {"Return"});
    EXPECT_TRUE(exitedWithZero(q));
    auto saved = loadBdfFile(home / "new.bdf");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->glyphs_used(), 1u);
}

TEST_F(ExitTest, ASaveThatFailsDuringExitKeepsTheProgramRunning) {
    mkdir((home / "d").c_str(), 0755);
    std::string a = home / "d/a.bdf";
    writeFile(a, original);
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    w = modify(w, "a.bdf");
    unlink(a.c_str());
    rmdir((home / "d").c_str());
    keys(w, {"ctrl+F4"});
    answer(true);  // Save And Exit
    EXPECT_NE(screen->waitFor("quorvin: Error Dialog"), 0u) << screen->describe();
    EXPECT_FALSE(waitUntil([&] { return screen->find("quorvin: Question") != 0; }, 0.3))
        << "went on to the confirmation";
    EXPECT_TRUE(q.running());
    EXPECT_NE(screen->find(editorTitle("a.bdf", true)), 0u);
}

TEST_F(ExitTest, AQuestionClosedByTheWindowManagerAnswersAsItsSecondButton) {
    Program q({font("a.bdf")}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+F4"});
    Window really = questions.next();
    ASSERT_NE(really, 0u);
    screen->closeFromWindowManager(really);
    questions.answeredElsewhere();
    ASSERT_TRUE(screen->waitGone("quorvin: Question")) << "the question still waits";
    EXPECT_TRUE(q.running()) << "closing the question answered Yes";
    // The program is not stuck in the question: it exits on request.
    keys(w, {"ctrl+F4"});
    answer(true);
    EXPECT_TRUE(exitedWithZero(q));
}

// The save question of the exit sequence, closed through the window
// manager or with Escape, cancels the exit: nothing saved, nothing lost,
// and no confirmation stands between -ed and the end of the program.
TEST_F(ExitTest, ClosingTheSaveQuestionOfExitCancelsTheExit) {
    std::string a = font("a.bdf");
    Program q({"-ed", a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    w = modify(w, "a.bdf");
    keys(w, {"ctrl+F4"});
    Window asked = questions.next();
    ASSERT_NE(asked, 0u);
    screen->closeFromWindowManager(asked);
    questions.answeredElsewhere();
    ASSERT_TRUE(screen->waitGone("quorvin: Question")) << "the question still waits";
    EXPECT_FALSE(waitUntil([&] { return !q.running(); }, 0.3)) << "exited and lost the edits";
    EXPECT_NE(screen->find(editorTitle("a.bdf", true)), 0u) << screen->describe();
    EXPECT_EQ(readFile(a), original);
    EXPECT_FALSE(exists(a + ".BAK"));

    keys(w, {"ctrl+F4"});
    press(Questions::kCancel);  // Escape
    ASSERT_TRUE(screen->waitGone("quorvin: Question"));
    EXPECT_FALSE(waitUntil([&] { return !q.running(); }, 0.3)) << "Cancel exited";
    EXPECT_FALSE(exists(a + ".BAK"));

    keys(w, {"ctrl+F4"});
    press(Questions::kNo);  // Exit Without Save
    EXPECT_TRUE(exitedWithZero(q));
    EXPECT_EQ(readFile(a), original);
}

// The same for the per-font question that Save And Exit asks when several
// fonts are modified: closing it stops the exit before anything is lost.
TEST_F(ExitTest, ClosingAPerFontQuestionDuringExitStopsTheExit) {
    config("really_exit false\n");
    std::string a = font("a.bdf"), b = font("b.bdf");
    Program q({a, b}, home.path());
    Window wa = screen->waitFor(editorTitle("a.bdf"));
    Window wb = screen->waitFor(editorTitle("b.bdf"));
    ASSERT_TRUE(wa && wb);
    xdotool({"windowmove", "--sync", id(wb), "720", "0"});
    wa = modify(wa, "a.bdf");
    wb = modify(wb, "b.bdf");
    keys(wa, {"ctrl+F4"});
    answer(true);                        // Save And Exit
    Window per_font = questions.next();  // "a.bdf" has been modified
    ASSERT_NE(per_font, 0u);
    screen->closeFromWindowManager(per_font);
    questions.answeredElsewhere();
    ASSERT_TRUE(screen->waitGone("quorvin: Question")) << "a further question was asked";
    EXPECT_FALSE(waitUntil([&] { return !q.running(); }, 0.3)) << "exited";
    EXPECT_EQ(readFile(a), original);
    EXPECT_EQ(readFile(b), original);
    EXPECT_NE(screen->find(editorTitle("b.bdf", true)), 0u);
}

// Close of another editor: its save question closed through the window
// manager keeps the editor open with its font.
TEST_F(ExitTest, ClosingTheSaveQuestionOfCloseKeepsTheEditor) {
    std::string a = font("a.bdf"), b = font("b.bdf");
    Program q({a, b}, home.path());
    Window wa = screen->waitFor(editorTitle("a.bdf"));
    Window wb = screen->waitFor(editorTitle("b.bdf"));
    ASSERT_TRUE(wa && wb);
    wb = modify(wb, "b.bdf");
    keys(wb, {"ctrl+F4"});
    Window asked = questions.next();
    ASSERT_NE(asked, 0u);
    screen->closeFromWindowManager(asked);
    questions.answeredElsewhere();
    ASSERT_TRUE(screen->waitGone("quorvin: Question"));
    EXPECT_FALSE(waitUntil([&] { return screen->find(editorTitle("b.bdf", true)) == 0; }, 0.3))
        << "the editor was closed: " << screen->describe();
    EXPECT_EQ(readFile(b), original);
    EXPECT_FALSE(exists(b + ".BAK"));

    // No closes it without saving.
    keys(wb, {"ctrl+F4"});
    press(Questions::kNo);
    ASSERT_TRUE(screen->waitGone(editorTitle("b.bdf", true))) << screen->describe();
    EXPECT_EQ(readFile(b), original);
    EXPECT_TRUE(q.running());
}

TEST_F(ExitTest, ClosingThePrimaryWindowRunsTheExitSequence) {
    Program q({font("a.bdf")}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    screen->closeFromWindowManager(w);
    answer(true);  // Really Exit?
    EXPECT_TRUE(exitedWithZero(q));
}

TEST_F(ExitTest, CloseOfAnotherEditorAsksAboutItsFontAndOnlyHidesIt) {
    std::string a = font("a.bdf"), b = font("b.bdf");
    Program q({a, b}, home.path());
    Window wa = screen->waitFor(editorTitle("a.bdf"));
    Window wb = screen->waitFor(editorTitle("b.bdf"));
    ASSERT_TRUE(wa && wb);
    wb = modify(wb, "b.bdf");
    keys(wb, {"ctrl+F4"});
    answer(true);  // "b.bdf" has been modified: Yes
    ASSERT_TRUE(screen->waitGone(editorTitle("b.bdf", true))) << screen->describe();
    EXPECT_EQ(screen->find(editorTitle("b.bdf")), 0u) << "not hidden";
    EXPECT_EQ(readFile(b + ".BAK"), original);
    EXPECT_TRUE(q.running());
    // The Editors menu brings it back.
    menuBarKeys(screen, wa, {"Right", "Right", "Right", "Right", "Down", "Down", "Down", "Return"});
    EXPECT_NE(screen->waitFor(editorTitle("b.bdf")), 0u) << screen->describe();
}

}  // namespace
