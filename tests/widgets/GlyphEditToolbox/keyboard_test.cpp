// The class's actions and resources, and the keyboard: Tab and Shift+Tab
// move the focus between tab groups when traversal is on, and the focus
// highlight follows the toolkit's focus changes.
#include "toolbox_harness.h"

#include <Xm/Form.h>

#include <set>

namespace {

class ToolboxKeyboard : public ToolboxTest {
protected:
    void TearDown() override {
        if (shell) XtDestroyWidget(shell);
        s->pump();
        ToolboxTest::TearDown();
    }
    // Two toolboxes side by side in a form, both taking the keyboard.
    void makePair() {
        Arg a[2];
        XtSetArg(a[0], XtNwaitForWm, False);
        shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, s->display(), a,
                                 1);
        Widget form = XtCreateManagedWidget("form", xmFormWidgetClass, shell, nullptr, 0);
        XtSetArg(a[0], XmNtraversalOn, True);
        XtSetArg(a[1], XmNbackground, background);
        left = XtCreateManagedWidget("left", xvorlGlyphEditToolboxWidgetClass, form, a, 2);
        right = XtCreateManagedWidget("right", xvorlGlyphEditToolboxWidgetClass, form, a, 2);
        XtVaSetValues(right, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, left, nullptr);
        XtRealizeWidget(shell);
        s->pump();
    }
    Widget shell = nullptr;
    Widget left = nullptr;
    Widget right = nullptr;
};

}  // namespace

TEST_F(ToolboxKeyboard, ClassHasSixActions) {
    Widget w = toolbox(nullptr);
    XtActionList list;
    Cardinal n;
    XtGetActionList(xvorlGlyphEditToolboxWidgetClass, &list, &n);
    std::set<std::string> names;
    for (Cardinal i = 0; i < n; ++i) names.insert(list[i].string);
    XtFree(reinterpret_cast<char*>(list));
    EXPECT_EQ(names, (std::set<std::string>{"traverse", "gain-focus", "lose-focus", "arm-button",
                                            "disarm-button", "context-help"}));
    // Traversal is off by default, the toolbox is a tab group.
    Boolean traversal = True;
    unsigned char navigation = 0;
    XtVaGetValues(w, XmNtraversalOn, &traversal, XmNnavigationType, &navigation, nullptr);
    EXPECT_FALSE(traversal);
    EXPECT_EQ(navigation, XmTAB_GROUP);
}

TEST_F(ToolboxKeyboard, TabMovesTheFocusToTheNextToolboxAndBack) {
    makePair();
    ASSERT_TRUE(XmProcessTraversal(left, XmTRAVERSE_CURRENT));
    s->pump();
    ASSERT_EQ(XmGetFocusWidget(shell), left);
    FGridInput in(left);
    in.key(XK_Tab);
    EXPECT_EQ(XmGetFocusWidget(shell), right);
    FGridInput back(right);
    back.key(XK_Tab, ShiftMask);
    EXPECT_EQ(XmGetFocusWidget(shell), left);
    // With a modifier other than Shift, Tab does nothing.
    in.key(XK_Tab, ControlMask);
    EXPECT_EQ(XmGetFocusWidget(shell), left);
}

TEST_F(ToolboxKeyboard, TheHighlightFollowsTheToolkitsFocusEvents) {
    Widget w = toolbox(nullptr);
    auto tw = TB(w);
    FGridInput in(w);
    Pixel highlight = tw->primitive.highlight_color;
    ASSERT_NE(highlight, background);
    in.focusIn();  // sent, as the toolkit's traversal sends them
    EXPECT_TRUE(tw->toolbox.focused);
    {
        WindowPixels px(s->display(), XtWindow(w), 0, 0, tw->core.width, tw->core.height);
        EXPECT_EQ(px.at(0, 50), highlight);
        EXPECT_EQ(px.at(tw->core.width - 1, 50), highlight);
    }
    in.focusOut();
    EXPECT_FALSE(tw->toolbox.focused);
    WindowPixels px(s->display(), XtWindow(w), 0, 0, tw->core.width, tw->core.height);
    EXPECT_EQ(px.at(0, 50), background);
}
