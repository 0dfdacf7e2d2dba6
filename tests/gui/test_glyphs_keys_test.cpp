// The Test Glyphs window from the outside, driven by xdotool: Ctrl+Z in a
// font editor shows it and Ctrl+Z again hides it, as often as asked.
#include "gui_app_support.h"

using namespace qa;

namespace {

class TestGlyphsKeysTest : public EditorTest {};

TEST_F(TestGlyphsKeysTest, CtrlZShowsAndHidesTheWindow) {
    Program q({font("a.bdf")}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+z"});
    Window t = screen->waitFor("quorvin - Test Glyphs");
    ASSERT_NE(t, 0u) << screen->describe();
    keys(w, {"ctrl+z"});
    EXPECT_TRUE(screen->waitGone("quorvin - Test Glyphs")) << screen->describe();
    keys(w, {"ctrl+z"});
    t = screen->waitFor("quorvin - Test Glyphs");
    ASSERT_NE(t, 0u) << screen->describe();
    EXPECT_TRUE(q.running());
}

}  // namespace
