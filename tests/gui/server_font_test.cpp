// The server font dialog in the test process on Xvfb (which serves the
// xfonts packages): the list and its filter, picking and typing a name,
// Get Font into the editor (checked against quorvin-convert --server-font)
// and a name the server does not know.
#include "gui_app_inprocess.h"

#include <X11/Shell.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "dialogs/server_font.h"
#include "fonted/editor.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "import_compare.h"
#include "load_bdf.h"
#include "run_program.h"
#include "ui/messages.h"
#include "x11/server_font.h"

using namespace qa;

namespace {

// Each test starts with the dialog open for editor 0, whose font has just been replaced by an
// empty one. The tests act as a user would, by filling text fields and running the widgets'
// callbacks, and then look at the dialog, the editor and the error dialog. TearDown closes the
// dialog, so the next test opens it again.
class ServerFontTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
        ed = EditorAt(0);
        ASSERT_NE(ed, nullptr);
        // A font without changes, so that no save question comes first.
        XtVaSetValues(ed->font_grid, XvorlNbdfFont, bdfNewFont(nullptr, 12, 75, 75, 0, 1).release(),
                      nullptr);
        OpenServerFontDialog(0);
        session->pump();
        shell = XtNameToWidget(appState.toplevel, "quorvin_grabfont_shell");
        ASSERT_NE(shell, nullptr);
        ASSERT_TRUE(poppedUp(shell));
    }
    void TearDown() override {
        // A message left up would be read by errorText() in the next test.
        if (Widget error = XtNameToWidget(appState.toplevel, "*pramel_error_dialog"))
            XtUnmanageChild(error);
        // shell is null when SetUp stopped early, and button() searches below it.
        if (shell) XtCallCallbacks(button("Close"), XmNactivateCallback, nullptr);
        if (session) session->pump();
    }

    // The leading "*" finds the name at any depth, so the tests do not depend on the frames and
    // forms in between. A name that is not found is reported here and comes back as null.
    Widget widget(const std::string& name) {
        Widget w = XtNameToWidget(shell, ("*" + name).c_str());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    Widget button(const char* name) {
        return widget(std::string("quorvin_grabfont_button_form.") + name);
    }
    Widget list() { return widget("quorvin_grabfont_fontlist"); }
    Widget filter() { return widget("quorvin_grabfont_filter"); }
    Widget selection() { return widget("quorvin_grabfont_selection"); }
    std::string listTitle() {
        return compoundText(widget("quorvin_grabfont_fontlist_frame.quorvin_grabfont_frame_title"));
    }
    int itemCount() {
        int count = -1;
        XtVaGetValues(list(), XmNitemCount, &count, nullptr);
        return count;
    }
    // Setting the text alone does not filter; the list follows when the activate callback runs.
    void runFilter(const char* text) {
        XmTextFieldSetString(filter(), const_cast<char*>(text));
        XtCallCallbacks(filter(), XmNactivateCallback, nullptr);  // Return
    }
    // Returns an empty string when the error dialog was never made or is not up, so comparing with
    // "" means that no error was shown. The dialog stays up.
    std::string errorText() {
        Widget error = XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
        if (!error || !XtIsManaged(error)) return std::string();
        return compoundText(error, XmNmessageString);
    }
    // Has quorvin-convert fetch the same server font in a process of its own, and compares the BDF
    // file it writes with the font in the editor's grid. The assertions leave only this helper,
    // not the calling test.
    void expectConverted(const std::string& name) {
        BdfFont* font = XvorlFontGridFont(ed->font_grid);
        ASSERT_NE(font, nullptr);
        std::string out = dir.file("server.bdf");
        RunResult r = convert("--server-font " + shellWords({name, out}));
        ASSERT_EQ(r.status, 0) << r.out;
        BdfFontPtr want = loadBdfFile(out);
        ASSERT_TRUE(want);
        expectSameFont(*asWritten(*font), *want);
    }

    AppSession* session = nullptr;
    FontEditor* ed = nullptr;
    Widget shell = nullptr;
    TempDir dir{"server-font"};
};

TEST_F(ServerFontTest, TheListShowsTheServersFontsAndTheFilterNarrowsIt) {
    std::vector<std::string> all = bdfListServerFonts(session->dpy(), "*", 5000);
    // With a long list the filter below has something to narrow.
    ASSERT_GT(all.size(), 100u) << "the xfonts packages on the server";
    EXPECT_EQ(itemCount(), int(all.size()));
    EXPECT_EQ(listTitle(), "Font List: " + std::to_string(all.size()));
    char* initial = XmTextFieldGetString(filter());
    EXPECT_STREQ(initial, "-*-*-*-*-*-*-*-*-*-*-*-*-*-*");
    // Motif returns an allocated copy of the text, which the caller frees.
    XtFree(initial);

    const char* pattern = "-misc-fixed-medium-r-normal--*-*-75-75-c-*-iso8859-1";
    runFilter(pattern);
    std::vector<std::string> some = bdfListServerFonts(session->dpy(), pattern, 5000);
    ASSERT_FALSE(some.empty());
    EXPECT_LT(some.size(), all.size());
    EXPECT_EQ(itemCount(), int(some.size()));
    EXPECT_EQ(listTitle(), "Font List: " + std::to_string(some.size()));

    runFilter("-nobody-has-this-font-*");
    // The items of the filter before must be gone, not just the count in the title.
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(listTitle(), "Font List: 0");

    runFilter("");  // every font again
    EXPECT_EQ(itemCount(), int(all.size()));
}

TEST_F(ServerFontTest, APickedFontIsGrabbedIntoTheEditorWithoutAFileName) {
    // Nothing is picked or typed yet, so there is no name to fetch.
    ASSERT_FALSE(XtIsSensitive(button("Get Font")));
    const char* pattern = "-misc-fixed-medium-r-normal--13-*-75-75-c-*-iso8859-1";
    runFilter(pattern);
    ASSERT_GT(itemCount(), 0);
    // List positions count from 1. True runs the list's selection callback, which is what puts the
    // name into the selection field.
    XmListSelectPos(list(), 1, True);
    char* picked = XmTextFieldGetString(selection());
    std::string name = picked ? picked : "";
    XtFree(picked);
    EXPECT_EQ(name, bdfListServerFonts(session->dpy(), pattern, 5000).front());
    EXPECT_TRUE(XtIsSensitive(button("Get Font")));

    XtCallCallbacks(list(), XmNdefaultActionCallback, nullptr);  // a double click
    session->pump();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(poppedUp(shell));
    // A font from the server has no file behind it, so the editor shows it as unnamed and
    // modified, and a save has to ask for a name.
    EXPECT_FALSE(ed->file_name);
    EXPECT_FALSE(ed->directory);
    EXPECT_EQ(shellTitle(ed->shell), "quorvin - (unnamed0) [modified]");
    expectConverted(name);
}

TEST_F(ServerFontTest, ATypedNameIsGrabbedOnReturn) {
    // "fixed" is a short name and not a full font name with its fields. Setting the text runs the
    // field's change callbacks, which make the button sensitive.
    XmTextFieldSetString(selection(), const_cast<char*>("fixed"));
    EXPECT_TRUE(XtIsSensitive(button("Get Font")));
    XtCallCallbacks(selection(), XmNactivateCallback, nullptr);
    session->pump();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(poppedUp(shell));
    EXPECT_EQ(shellTitle(ed->shell), "quorvin - (unnamed0) [modified]");
    expectConverted("fixed");
}

TEST_F(ServerFontTest, AnUnknownNameIsReportedAndChangesNothing) {
    // The pointer is kept to show that the grid still holds the very same font, not an equal new
    // one.
    BdfFont* before = XvorlFontGridFont(ed->font_grid);
    std::string title = shellTitle(ed->shell);
    XmTextFieldSetString(selection(), const_cast<char*>("-nobody-has-this-font-*"));
    XtCallCallbacks(button("Get Font"), XmNactivateCallback, nullptr);
    session->pump();
    EXPECT_EQ(errorText(), "quorvin: Unable to load font '-nobody-has-this-font-*'.");
    EXPECT_TRUE(poppedUp(shell)) << "the dialog stays for another name";
    EXPECT_EQ(XvorlFontGridFont(ed->font_grid), before);
    EXPECT_EQ(shellTitle(ed->shell), title);
}

}  // namespace
