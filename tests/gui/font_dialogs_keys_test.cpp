// The font info, comments and properties dialogs from the outside, driven by
// xdotool: each opened by its accelerator and closed by Escape (Done), and
// comments typed into the dialog, kept through Done's question and saved.
#include "gui_app_support.h"

#include "bdf.h"
#include "load_bdf.h"

using namespace qa;

namespace {

// Runs the editor as a separate program and works it with keys sent to its windows. A test waits
// for a window by its title, sends keys to the id the wait returned, and judges the outcome by
// titles that appear or vanish, and after a save by the file on disk. An id of 0 means the window
// did not come, so it is checked before keys are sent.
class FontDialogsKeysTest : public EditorTest {};

TEST_F(FontDialogsKeysTest, EachDialogOpensByItsAcceleratorAndEscapeClosesIt) {
    Program q({font("a.bdf")}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    struct Case {
        const char* key;
        const char* title;
    };
    for (const Case& c :
         {Case{"ctrl+i", "quorvin - Font Info: a.bdf"}, Case{"ctrl+m", "quorvin - Comments: a.bdf"},
          Case{"ctrl+p", "quorvin - Properties: a.bdf"}}) {
        keys(w, {c.key});
        Window d = screen->waitFor(c.title);
        ASSERT_NE(d, 0u) << c.key << ": " << screen->describe();
        keys(d, {"Escape"});
        EXPECT_TRUE(screen->waitGone(c.title)) << c.title;
    }
    EXPECT_NE(screen->find(editorTitle("a.bdf")), 0u) << "nothing was modified";
}

TEST_F(FontDialogsKeysTest, CommentsTypedAreUpdatedThroughDonesQuestionAndSaved) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+m"});
    Window d = screen->waitFor("quorvin - Comments: a.bdf");
    ASSERT_NE(d, 0u) << screen->describe();
    // Goes to the end of the text first, so the typing lands after the comments already there.
    keys(d, {"ctrl+End"});
    typeText(d, "typed here");
    keys(d, {"Escape"});
    Questions questions(screen);
    ASSERT_TRUE(questions.press(Questions::kYes));  // Update
    ASSERT_TRUE(screen->waitGone("quorvin - Comments: a.bdf"));
    // Waiting for the modified title proves the update reached the editor before ctrl+s is sent.
    w = screen->waitFor(editorTitle("a.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    keys(w, {"ctrl+s"});
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf")), 0u) << screen->describe();
    BdfFontPtr saved = loadBdfFile(a);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->comments.find("typed here"), std::string::npos) << saved->comments;
    // The newline in front makes the keyword count at the start of a line.
    EXPECT_NE(readFile(a).find("\nCOMMENT "), std::string::npos);
}

}  // namespace
