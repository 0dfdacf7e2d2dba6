// The Edit menu's Undo and Redo items in the test process: sensitive only
// with something to undo or redo while the menu is up (and always while it
// is down, so that the accelerators reach them), and what undoing a rename
// does to the window: the name field and the title follow.
#include "gui_app_inprocess.h"

#include <Xm/TextF.h>

#include "FontGrid/FontGrid.h"

using namespace qa;

namespace {

void activate(Widget w) {
    XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
    XtCallCallbacks(w, XmNactivateCallback, &cb);
}

std::string nameField(FontEditor* ed) {
    char* text = XmTextFieldGetString(ed->font_name_field);
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

}  // namespace

TEST(UndoMenu, ItemsFollowTheHistoryAndUndoRestoresTheNameAndTitle) {
    AppSession* session = AppSession::get();
    if (!session) GTEST_SKIP() << "no X server";
    FontEditor* ed = EditorAt(0);
    ASSERT_TRUE(ed && ed->undo && ed->redo);
    Widget menu = XtParent(ed->undo);
    auto mapped = [&] { XtCallCallbacks(menu, XmNmapCallback, nullptr); };
    auto unmapped = [&] { XtCallCallbacks(menu, XmNunmapCallback, nullptr); };

    mapped();
    EXPECT_FALSE(XtIsSensitive(ed->undo));
    EXPECT_FALSE(XtIsSensitive(ed->redo));
    unmapped();
    EXPECT_TRUE(XtIsSensitive(ed->undo));
    EXPECT_TRUE(XtIsSensitive(ed->redo));

    std::string title = shellTitle(ed->shell);
    ASSERT_EQ(title.find("[modified]"), std::string::npos) << title;
    std::string original = nameField(ed);
    // Typed into the name field: each keystroke renames the font.
    XmTextFieldSetString(ed->font_name_field, const_cast<char*>("typed name"));
    session->pump();
    ASSERT_STREQ(XvorlFontGridFontName(ed->font_grid), "typed name");
    EXPECT_NE(shellTitle(ed->shell).find("[modified]"), std::string::npos);
    mapped();
    EXPECT_TRUE(XtIsSensitive(ed->undo));
    EXPECT_FALSE(XtIsSensitive(ed->redo));
    unmapped();

    activate(ed->undo);
    session->pump();
    EXPECT_EQ(XvorlFontGridFontName(ed->font_grid), original);
    EXPECT_EQ(nameField(ed), original);
    EXPECT_EQ(shellTitle(ed->shell), title);
    mapped();
    EXPECT_FALSE(XtIsSensitive(ed->undo));
    EXPECT_TRUE(XtIsSensitive(ed->redo));
    unmapped();

    activate(ed->redo);
    session->pump();
    EXPECT_EQ(nameField(ed), "typed name");
    EXPECT_NE(shellTitle(ed->shell).find("[modified]"), std::string::npos);
    // Nothing left to redo: the item only beeps.
    activate(ed->redo);
    EXPECT_EQ(nameField(ed), "typed name");
}
