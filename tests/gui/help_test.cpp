// The help window: opened from every editor's Help menu, one window for
// all, each topic shown in the text beside the list; the menus of the
// font editor and the glyph editor are described in their topics.
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xm/CascadeB.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include <set>
#include <string>
#include <vector>

#include "FontGrid/FontGrid.h"
#include "dialogs/help.h"
#include "glyphed/glyph_editor.h"
#include "gui_app_inprocess.h"
#include "ui/motif.h"

using qa::AppSession;
using qa::compoundText;

namespace {

// Drives the help window inside the test process: a test fires the activate callback of a Help
// menu item, pumps the session's events and then reads the widgets by name. The helpers look the
// shell up afresh on each call instead of keeping it, so a test can see whether the window exists
// and whether it is still the same one. The tests work on one running program, which makes their
// order matter: the first needs a program without a help window, and it leaves its window behind.
// The last test walks the menus' widget trees and searches the help topics for each text it finds.
class HelpTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        // A skip in SetUp keeps the test body from running, so the bodies use `session` without
        // checking it.
        if (!session) GTEST_SKIP() << "no X server";
    }

    static Widget helpShell() { return XtNameToWidget(appState.toplevel, "quorvin_help_shell"); }
    static Widget helpWidget(const char* name) {
        Widget shell = helpShell();
        // The leading star binds loosely and finds the widget at any depth below the shell. A dot
        // in `name` binds tightly: "quorvin_help_frame.Close" needs Close to be a direct child of
        // the frame.
        return shell ? XtNameToWidget(shell, (std::string("*") + name).c_str()) : nullptr;
    }

    static std::string shownText() {
        Widget text = helpWidget("quorvin_help_text");
        if (!text) return std::string();
        char* s = XmTextGetString(text);
        std::string out = s ? s : "";
        // XmTextGetString returns an allocated copy that belongs to the caller, so it is freed
        // once `out` holds the text.
        XtFree(s);
        return out;
    }

    static int selectedPosition() {
        int* positions = nullptr;
        int count = 0;
        if (!XmListGetSelectedPos(helpWidget("quorvin_help_topics"), &positions, &count)) return 0;
        int first = count > 0 ? positions[0] : 0;
        XtFree(reinterpret_cast<char*>(positions));
        // List positions count from 1, so 0 is free to mean no selection. Several selected lines
        // give a negative count, for instance -3 for three, which can never equal an expected
        // position.
        return count == 1 ? first : -count;
    }

    static void activate(Widget w) {
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        // The callbacks run directly, without an X event and without regard to sensitivity; a test
        // that cares whether an item is enabled has to check that itself.
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    Widget menuItem(EditorId n, const char* label) {
        // The item's widget name is its label: editor 0 and "Tips" give
        // "*quorvin_editor_0_help_menu.Tips".
        std::string path = Format("*quorvin_editor_%ld_help_menu.", long(n)) + label;
        Widget w = XtNameToWidget(EditorAt(n)->shell, path.c_str());
        EXPECT_NE(w, nullptr) << path;
        return w;
    }

    // The labels and accelerator texts of every item of the pulldowns
    // below `root` whose names begin with `prefix`.
    static void menuTexts(Widget root, const std::string& prefix, std::vector<std::string>* out) {
        // Ends the recursion at widgets without children, and must come before the cast below,
        // which is valid for composites only.
        if (!XtIsComposite(root)) return;
        auto* composite = reinterpret_cast<CompositeWidget>(root);
        std::vector<Widget> children(
            composite->composite.children,
            composite->composite.children + composite->composite.num_children);
        // Pulldown menus hang in popup shells, which Xt keeps in popup_list and not among the
        // composite's children; without this loop the walk would miss them.
        for (Cardinal i = 0; i < root->core.num_popups; ++i)
            children.push_back(root->core.popup_list[i]);
        for (Widget w : children) {
            std::string name = XtName(w);
            if (XmIsPushButton(w) || XmIsCascadeButton(w) || XmIsToggleButton(w)) {
                std::string parent = XtName(XtParent(w));
                // rfind with start 0 matches at the beginning of the name only. Items that are not
                // managed do not appear in the menu, so no description is expected for them.
                if (parent.rfind(prefix, 0) != 0 || !XtIsManaged(w)) continue;
                // The help menu lists the topics themselves.
                if (parent.find("_help_menu") != std::string::npos) continue;
                out->push_back(compoundText(w));
                if (!XmIsCascadeButton(w)) {
                    std::string accelerator = compoundText(w, XmNacceleratorText);
                    if (!accelerator.empty()) out->push_back(accelerator);
                }
            } else {
                menuTexts(w, prefix, out);
            }
        }
    }

    AppSession* session = nullptr;
};

// Runs first (gtest keeps the order of a file): Help > Tips on a program
// that has shown no help builds the window with Tips chosen.
TEST_F(HelpTest, TipsOnAFreshProgramBuildsTheWindowWithTipsSelected) {
    ASSERT_EQ(helpShell(), nullptr);
    activate(menuItem(0, "Tips"));
    session->pump();
    Widget shell = helpShell();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(qa::poppedUp(shell));
    EXPECT_EQ(qa::shellTitle(shell), "quorvin - Help");
    EXPECT_EQ(selectedPosition(), 12);
    EXPECT_EQ(shownText(), HelpTopics()[11].text);
    EXPECT_TRUE(XtIsManaged(helpWidget("quorvin_help_form")));
    EXPECT_NE(helpWidget("Help Topics"), nullptr);
    EXPECT_NE(helpWidget("Help Text"), nullptr);

    // The list and the text stand side by side, equally high.
    Widget list = XtParent(helpWidget("quorvin_help_topics"));
    Widget text = XtParent(helpWidget("quorvin_help_text"));
    // The added 1 turns "less than" into "at most": a list ending at x 210 may touch a text
    // starting at 210, but not one starting at 209.
    EXPECT_LT(list->core.x + list->core.width, text->core.x + 1);
    EXPECT_EQ(list->core.height, text->core.height);
    EXPECT_FALSE(XmTextGetEditable(helpWidget("quorvin_help_text")));
}

TEST_F(HelpTest, EveryTopicOfTheMenuShowsItsText) {
    std::span<const HelpTopic> topics = HelpTopics();
    ASSERT_EQ(topics.size(), 12u);
    std::string previous = "not a topic";
    std::set<std::string> seen;
    for (size_t i = 0; i < topics.size(); ++i) {
        Widget item = menuItem(0, topics[i].label);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(XtIsSensitive(item)) << topics[i].label;
        activate(item);
        session->pump();
        std::string shown = shownText();
        EXPECT_NE(shown, previous) << topics[i].label;
        EXPECT_EQ(shown, topics[i].text) << topics[i].label;
        EXPECT_EQ(selectedPosition(), int(i) + 1) << topics[i].label;
        seen.insert(shown);
        previous = shown;
    }
    // The set drops duplicates, so equal sizes mean that no two topics share a text.
    EXPECT_EQ(seen.size(), topics.size());
    EXPECT_TRUE(qa::poppedUp(helpShell()));
}

TEST_F(HelpTest, ChoosingInTheListReplacesTheText) {
    activate(menuItem(0, "Color Notes"));
    session->pump();
    ASSERT_EQ(shownText(), HelpTopics()[10].text);
    // A click on the first line, as the list reports it.
    XmListSelectPos(helpWidget("quorvin_help_topics"), 1, True);
    session->pump();
    EXPECT_EQ(shownText(), HelpTopics()[0].text);
    EXPECT_EQ(selectedPosition(), 1);
}

TEST_F(HelpTest, OneWindowForEveryEditorAndCloseOnlyHidesIt) {
    activate(menuItem(0, "About"));
    session->pump();
    Widget shell = helpShell();
    long n = CreateFontEditor(session->toplevel(), nullptr, false);
    ASSERT_GT(n, 0);
    ShowFontEditor(n);
    session->pump();
    activate(menuItem(n, "HEX Font Notes"));
    session->pump();
    // The same widget pointer shows that the second editor reused the window instead of building
    // its own.
    EXPECT_EQ(helpShell(), shell);
    EXPECT_EQ(shownText(), HelpTopics()[9].text);

    Widget close = helpWidget("quorvin_help_frame.Close");
    ASSERT_NE(close, nullptr);
    activate(close);
    session->pump();
    EXPECT_FALSE(qa::poppedUp(shell));
    activate(menuItem(n, "Glyph Editor"));
    session->pump();
    EXPECT_TRUE(qa::poppedUp(shell));
    EXPECT_EQ(helpShell(), shell);
    EXPECT_EQ(shownText(), HelpTopics()[3].text);
}

// Every item of the font editor's menus, with its accelerator, is in the
// Font Grid topic, and every item of the glyph editor's in the Glyph
// Editor topic.
TEST_F(HelpTest, TheMenusAreDescribedInTheirTopics) {
    FontEditor* ed = EditorAt(0);
    std::vector<std::string> texts;
    menuTexts(ed->shell, "quorvin_editor_0_", &texts);
    // Entries such as "(unnamed0)" name fonts open at the moment, which no help text can list.
    std::erase_if(texts, [](const std::string& s) { return s.rfind("(unnamed", 0) == 0; });
    // Guards the loop below, which would pass without checking anything if the walk found no
    // items.
    EXPECT_GE(texts.size(), 60u);
    std::string font_grid = HelpTopics()[2].text;
    for (const std::string& t : texts) EXPECT_NE(font_grid.find(t), std::string::npos) << t;

    XvorlFontGridGotoCode(ed->font_grid, 0x41);
    // The action is called by hand on the cell of code 0x41, so it gets a made-up key event in
    // place of a real one.
    XEvent key = {};
    key.type = KeyPress;
    XtCallActionProc(ed->font_grid, "activate-cursor", &key, nullptr, 0);
    session->pump();
    GlyphEditor* ge = nullptr;
    for (auto& g : glyphEditors)
        if (g->font_editor == 0) ge = g.get();
    ASSERT_NE(ge, nullptr);
    texts.clear();
    menuTexts(ge->shell, Format("quorvin_glyphedit%ld_", long(ge->id)), &texts);
    EXPECT_GE(texts.size(), 30u);
    std::string glyph_editor = HelpTopics()[3].text;
    for (const std::string& t : texts) EXPECT_NE(glyph_editor.find(t), std::string::npos) << t;
    // The program outlives this test, so the glyph editor opened here is closed again.
    CloseGlyphEditor(ge->id);
    session->pump();
}

}  // namespace
