// Undo and Redo of the font editor from the outside, driven by xdotool:
// the accelerators Alt+BackSpace and Shift+Alt+BackSpace and the Edit
// menu's items, the title's "[modified]" following the saved state, and
// cut, paste, insert and glyph naming undone and redone, checked in the
// files the editor saves.
#include "gui_app_support.h"

#include "bdf.h"
#include "load_bdf.h"

using namespace qa;

namespace {

class UndoTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (IsSkipped()) return;
        sample = loadBdfFile(samplePath());
        ASSERT_TRUE(sample);
    }

    void clickCell(Window w, long code) {
        clickGridCell(screen, w, sample->bbx.width, sample->bbx.height, code);
    }

    // Presses `keys` and waits for the editor's title to say `modified`.
    Window pressAndWait(Window w, const std::vector<std::string>& names, bool modified) {
        keys(w, names);
        Window t = screen->waitFor(editorTitle("a.bdf", modified));
        EXPECT_NE(t, 0u) << "after " << names.front() << ": " << screen->describe();
        return t;
    }

    int viewableTopLevels() {
        int n = 0;
        for (Window t : screen->topLevels())
            if (screen->viewable(t)) ++n;
        return n;
    }

    // Posts the Edit menu with the mouse and picks the item of each
    // mnemonic in turn (all but the last open cascades).
    void editMenu(Window w, const std::vector<std::string>& mnemonics) {
        int before = viewableTopLevels();
        // xdotool's synchronous move waits for a motion: start elsewhere.
        ASSERT_TRUE(xdotool({"mousemove", "--window", id(w), "300", "300"}));
        click(w, 66, 17);  // "Edit", the second item of the menu bar
        ASSERT_TRUE(waitUntil([&] { return viewableTopLevels() > before; }))
            << "the Edit menu did not open";
        for (size_t i = 0; i < mnemonics.size(); ++i) {
            int open = viewableTopLevels();
            ASSERT_TRUE(xdotool({"key", mnemonics[i]}));
            if (i + 1 < mnemonics.size()) {
                ASSERT_TRUE(waitUntil([&] { return viewableTopLevels() > open; }))
                    << "no cascade for " << mnemonics[i];
            }
        }
        // The item chosen, the menus go: the next click finds them closed.
        ASSERT_TRUE(waitUntil([&] { return viewableTopLevels() <= before; }))
            << "the menus stayed open";
    }

    // Saves with Ctrl+S and reads back what was written.
    BdfFontPtr save(Window w, const std::string& path) {
        keys(w, {"ctrl+s"});
        if (!screen->waitFor(editorTitle("a.bdf"))) {
            ADD_FAILURE() << "not saved: " << screen->describe();
            return nullptr;
        }
        return loadBdfFile(path);
    }

    BdfFontPtr sample;
};

const BdfGlyph* glyphAt(const BdfFont& font, int32_t code) {
    for (const BdfGlyph& g : font.glyphs)
        if (g.encoding == code) return &g;
    return nullptr;
}

TEST_F(UndoTest, AcceleratorsAndMenuItemsFollowTheSavedState) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    clickCell(w, 0x41);
    w = pressAndWait(w, {"ctrl+x"}, true);
    // Undone to the font as read: not modified any more.
    w = pressAndWait(w, {"alt+BackSpace"}, false);
    w = pressAndWait(w, {"shift+alt+BackSpace"}, true);
    // The same through the Edit menu's items, by their mnemonics.
    editMenu(w, {"d"});
    w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u) << "Edit > Undo: " << screen->describe();
    editMenu(w, {"e"});
    w = screen->waitFor(editorTitle("a.bdf", true));
    ASSERT_NE(w, 0u) << "Edit > Redo: " << screen->describe();
    // Nothing more to redo: the title stays.
    keys(w, {"shift+alt+BackSpace"});
    w = pressAndWait(w, {"alt+BackSpace"}, false);
    // Undo with nothing to undo leaves everything as it is.
    keys(w, {"alt+BackSpace"});
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf")), 0u);
    EXPECT_EQ(readFile(a), original) << "nothing was saved";
}

TEST_F(UndoTest, PasteInsertAndNamingUndoneAndSaved) {
    // Paste replaces; the naming runs without the progress dialog's event
    // loop, so that the keys after it wait for its end.
    config("grid_overwrite_mode true\nprogress_bar false\n");
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    // Copy 'A', paste it over 'P', insert it before '`', name every glyph.
    clickCell(w, 0x41);
    keys(w, {"ctrl+c"});
    clickCell(w, 0x50);
    w = pressAndWait(w, {"ctrl+v"}, true);
    clickCell(w, 0x60);
    keys(w, {"ctrl+alt+v"});
    // Edit > Name Glyphs > Unicode Values > 0xUUUU.
    editMenu(w, {"a", "v", "x"});
    // Undo the naming and save: the paste and the insert are written.
    w = pressAndWait(w, {"alt+BackSpace"}, true);
    BdfFontPtr saved = save(w, a);
    ASSERT_TRUE(saved);
    const BdfGlyph* p = glyphAt(*saved, 0x50);
    const BdfGlyph* capital_a = glyphAt(*sample, 0x41);
    ASSERT_TRUE(p && capital_a);
    EXPECT_EQ(p->bitmap, capital_a->bitmap) << "the paste is kept";
    ASSERT_TRUE(glyphAt(*saved, 0x60));
    EXPECT_EQ(glyphAt(*saved, 0x60)->bitmap, capital_a->bitmap) << "the insert is kept";
    ASSERT_TRUE(glyphAt(*saved, 0x100)) << "0xFF moved up by the insert";
    EXPECT_EQ(glyphAt(*saved, 0x100)->name, glyphAt(*sample, 0xFF)->name) << "names undone";
    EXPECT_EQ(glyphAt(*saved, 0x41)->name, capital_a->name);

    // Undoing the insert departs from the saved state; redoing returns.
    w = pressAndWait(w, {"alt+BackSpace"}, true);
    w = pressAndWait(w, {"shift+alt+BackSpace"}, false);
    // Back to the font as read and saved: the file holds the sample again.
    keys(w, {"alt+BackSpace"});
    w = pressAndWait(w, {"alt+BackSpace"}, true);
    saved = save(w, a);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->glyphs.size(), sample->glyphs.size());
    for (size_t i = 0; i < sample->glyphs.size(); ++i) {
        EXPECT_EQ(saved->glyphs[i].encoding, sample->glyphs[i].encoding);
        EXPECT_EQ(saved->glyphs[i].name, sample->glyphs[i].name);
        EXPECT_EQ(saved->glyphs[i].bitmap, sample->glyphs[i].bitmap) << i;
    }
}

}  // namespace
