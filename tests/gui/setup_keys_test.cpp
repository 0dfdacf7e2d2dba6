// The setup dialog from the outside, driven by xdotool: Ctrl+T in a font
// editor opens it, Escape closes it (its Close), and it opens again.
#include "gui_app_support.h"

using namespace qa;

namespace {

class SetupKeysTest : public EditorTest {};

TEST_F(SetupKeysTest, CtrlTOpensTheSetupDialogAndEscapeClosesIt) {
    Program q({font("a.bdf")}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    for (int round = 0; round < 2; ++round) {
        keys(w, {"ctrl+t"});
        Window d = screen->waitFor("quorvin - Configuration");
        ASSERT_NE(d, 0u) << round << ": " << screen->describe();
        keys(d, {"Escape"});
        EXPECT_TRUE(screen->waitGone("quorvin - Configuration")) << round;
    }
    EXPECT_EQ(q.errors().find("Warning"), std::string::npos) << q.errors();
}

}  // namespace
