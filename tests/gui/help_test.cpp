// The help window: opened from every editor's Help menu, one window for
// all, each topic shown in the text beside the list; the menus of the
// font editor and the glyph editor are described in their topics.  The
// topics are found by the labels the menu shows and checked by what their
// texts say, so that a text shown under the wrong topic fails.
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
#include "fonted/open.h"
#include "glyphed/glyph_editor.h"
#include "gui_app_inprocess.h"
#include "quorvin_version.h"
#include "ui/motif.h"

using qa::AppSession;
using qa::compoundText;

namespace {

// The Help menu's items in order, with how each topic's text begins.
struct TopicOpening {
    const char* label;
    std::string opening;
};
const std::vector<TopicOpening> kTopics = {
    {"About", std::string("quorvin ") + QUORVIN_VERSION + ", released in "},
    {"The Program", "quorvin [X toolkit options] [options] [font ...]"},
    {"Font Grid", "A font editor window shows one font."},
    {"Glyph Editor", "A double click or Return on a glyph cell opens a glyph editor"},
    {"Configuration File",
     "The settings that last from run to run are kept in the file .quorvinrc"},
    {"Setup Dialog", "Edit > Setup (Ctrl+T) opens the setup dialog."},
    {"Windows Font Notes", "File > Import > Windows Font (Ctrl+B) reads Windows bitmap fonts"},
    {"OpenType Font Notes", "File > Import > TrueType Font (Ctrl+Y) reads OpenType and TrueType"},
    {"PSF Font Notes", "File > Import > Console Font (Ctrl+L) reads PSF1 and PSF2 console fonts"},
    {"HEX Font Notes", "File > Export > HEX writes the font in the HEX format"},
    {"Color Notes", "Beside the usual 1-bit fonts quorvin edits gray fonts"},
    {"Tips", "A blank glyph of a proportional font, such as the space, needs a width"},
};

bool opensWith(const std::string& text, const std::string& opening) {
    return text.rfind(opening, 0) == 0;
}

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

    // The label of the list's selected topic.
    static std::string selectedLabel() {
        const int position = selectedPosition();
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(helpWidget("quorvin_help_topics"), XmNitems, &items, XmNitemCount, &count,
                      nullptr);
        return position > 0 && position <= count ? DialogValueText(items[position - 1]) : "";
    }

    // The text of the topic the menu labels so, as the window shows it.
    std::string shownTopic(EditorId n, const char* label) {
        activate(menuItem(n, label));
        session->pump();
        EXPECT_EQ(selectedLabel(), label);
        return shownText();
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
    EXPECT_EQ(selectedLabel(), "Tips");
    EXPECT_TRUE(opensWith(shownText(), kTopics[11].opening)) << shownText();
    EXPECT_TRUE(XtIsManaged(helpWidget("quorvin_help_form")));
    EXPECT_NE(helpWidget("Help Topics"), nullptr);
    EXPECT_NE(helpWidget("Help Text"), nullptr);

    // The list and the text stand side by side, equally high.
    Widget list = XtParent(helpWidget("quorvin_help_topics"));
    Widget text = XtParent(helpWidget("quorvin_help_text"));
    EXPECT_LT(list->core.x + list->core.width, text->core.x + 1);
    EXPECT_EQ(list->core.height, text->core.height);
    EXPECT_FALSE(XmTextGetEditable(helpWidget("quorvin_help_text")));
}

TEST_F(HelpTest, EveryTopicOfTheMenuShowsItsText) {
    // The menu holds these items in this order, and nothing more.
    Widget menu = XtNameToWidget(EditorAt(0)->shell, "*quorvin_editor_0_help_menu");
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels;
    auto* composite = reinterpret_cast<CompositeWidget>(menu);
    for (Cardinal i = 0; i < composite->composite.num_children; ++i) {
        Widget child = composite->composite.children[i];
        if (XmIsPushButton(child) && XtIsManaged(child)) labels.push_back(qa::compoundText(child));
    }
    std::vector<std::string> expected;
    for (const TopicOpening& t : kTopics) expected.push_back(t.label);
    EXPECT_EQ(labels, expected);

    std::set<std::string> seen;
    for (size_t i = 0; i < kTopics.size(); ++i) {
        const char* label = kTopics[i].label;
        EXPECT_TRUE(XtIsSensitive(menuItem(0, label))) << label;
        std::string shown = shownTopic(0, label);
        EXPECT_TRUE(opensWith(shown, kTopics[i].opening)) << label << ": " << shown.substr(0, 80);
        EXPECT_GT(shown.size(), 200u) << label;
        EXPECT_EQ(selectedPosition(), int(i) + 1) << label;
        seen.insert(shown);
    }
    EXPECT_EQ(seen.size(), kTopics.size());
    EXPECT_TRUE(qa::poppedUp(helpShell()));
}

TEST_F(HelpTest, ChoosingInTheListReplacesTheText) {
    ASSERT_TRUE(opensWith(shownTopic(0, "Color Notes"), kTopics[10].opening));
    // A click on the first line, as the list reports it.
    XmListSelectPos(helpWidget("quorvin_help_topics"), 1, True);
    session->pump();
    EXPECT_TRUE(opensWith(shownText(), kTopics[0].opening)) << shownText().substr(0, 80);
    EXPECT_EQ(selectedPosition(), 1);
    EXPECT_EQ(selectedLabel(), "About");
}

TEST_F(HelpTest, OneWindowForEveryEditorAndCloseOnlyHidesIt) {
    activate(menuItem(0, "About"));
    session->pump();
    Widget shell = helpShell();
    long n = CreateFontEditor(session->toplevel(), nullptr, false);
    ASSERT_GT(n, 0);
    ShowFontEditor(n);
    session->pump();
    const std::string hex = shownTopic(n, "HEX Font Notes");
    EXPECT_EQ(helpShell(), shell);
    EXPECT_TRUE(opensWith(hex, kTopics[9].opening)) << hex.substr(0, 80);

    Widget close = helpWidget("quorvin_help_frame.Close");
    ASSERT_NE(close, nullptr);
    activate(close);
    session->pump();
    EXPECT_FALSE(qa::poppedUp(shell));
    const std::string glyph_editor = shownTopic(n, "Glyph Editor");
    EXPECT_TRUE(qa::poppedUp(shell));
    EXPECT_EQ(helpShell(), shell);
    EXPECT_TRUE(opensWith(glyph_editor, kTopics[3].opening)) << glyph_editor.substr(0, 80);
}

// Every item of the font editor's menus, with its accelerator, is in the
// Font Grid topic, and every item of the glyph editor's in the Glyph
// Editor topic.
TEST_F(HelpTest, TheMenusAreDescribedInTheirTopics) {
    FontEditor* ed = EditorAt(0);
    std::vector<std::string> texts;
    menuTexts(ed->shell, "quorvin_editor_0_", &texts);
    std::erase_if(texts, [](const std::string& s) { return s.rfind("(unnamed", 0) == 0; });
    EXPECT_GE(texts.size(), 60u);
    const std::string font_grid = shownTopic(0, "Font Grid");
    ASSERT_TRUE(opensWith(font_grid, kTopics[2].opening));
    for (const std::string& t : texts) EXPECT_NE(font_grid.find(t), std::string::npos) << t;

    XvorlFontGridGotoCode(ed->font_grid, 0x41);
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
    const std::string glyph_editor = shownTopic(0, "Glyph Editor");
    ASSERT_TRUE(opensWith(glyph_editor, kTopics[3].opening));
    for (const std::string& t : texts) EXPECT_NE(glyph_editor.find(t), std::string::npos) << t;
    CloseGlyphEditor(ge->id);
    session->pump();
}

}  // namespace
