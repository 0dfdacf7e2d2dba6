// The toolbox's buttons through its translations: every push button's
// press and release, the radio buttons Draw, Move and Copy, the public
// operation functions, releases elsewhere, and the auto-repeat of the
// shift buttons.
#include "toolbox_harness.h"

#include <chrono>
#include <thread>

namespace {

class ToolboxButtons : public ToolboxTest {
protected:
    bool pressed(Widget w, int index) { return TB(w)->toolbox.buttons[index].pressed; }
};

// Runs the toolkit for `ms` milliseconds of real time (timers included).
void runFor(FGridSession* s, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (XtAppPending(s->app())) XtAppProcessEvent(s->app(), XtIMAll);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

TEST_F(ToolboxButtons, EveryPushButtonReportsItsReleaseOverItself) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    for (int index = TOOLBOX_RADIO_BUTTONS; index < TOOLBOX_BUTTONS; ++index) {
        SCOPED_TRACE(index);
        rec.clear();
        int x, y;
        buttonCentre(w, index, &x, &y);
        in.press(x, y);
        EXPECT_TRUE(pressed(w, index));
        EXPECT_TRUE(rec.of("activate").empty());
        in.release(x, y);
        EXPECT_FALSE(pressed(w, index));
        auto calls = rec.of("activate");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].reason, XVORL_TOOLBOX_DISARMED);
        EXPECT_EQ(calls[0].button, index + 1);
        EXPECT_EQ(calls[0].event_type, ButtonRelease);
        EXPECT_EQ(TB(w)->toolbox.armed, TOOLBOX_NO_ELEMENT);
    }
    // The radio buttons were never touched.
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(w), XVORL_TOOLBOX_DRAW);
}

TEST_F(ToolboxButtons, ButtonsAreHitOnTheirWholeShape) {
    Widget w = toolbox(nullptr);
    auto tw = TB(w);
    // Diamonds: the corners and the middle hit, the corners of the square
    // around them do not.
    const XPoint& d = tw->toolbox.buttons[1].position;
    EXPECT_EQ(toolboxHitTest(tw, d.x, d.y + 1), 1);
    EXPECT_EQ(toolboxHitTest(tw, d.x - 18, d.y + 20), 1);
    EXPECT_EQ(toolboxHitTest(tw, d.x + 18, d.y + 20), 1);
    EXPECT_EQ(toolboxHitTest(tw, d.x, d.y + 37), 1);
    EXPECT_EQ(toolboxHitTest(tw, d.x - 15, d.y + 3), TOOLBOX_NO_ELEMENT);
    EXPECT_EQ(toolboxHitTest(tw, d.x + 15, d.y + 36), TOOLBOX_NO_ELEMENT);
    // Squares: all 33 x 33 pixels, not beyond.
    const XPoint& q = tw->toolbox.buttons[XVORL_TOOLBOX_SHEAR - 1].position;
    EXPECT_EQ(toolboxHitTest(tw, q.x, q.y), XVORL_TOOLBOX_SHEAR - 1);
    EXPECT_EQ(toolboxHitTest(tw, q.x + 32, q.y + 32), XVORL_TOOLBOX_SHEAR - 1);
    EXPECT_EQ(toolboxHitTest(tw, q.x + 33, q.y + 16), TOOLBOX_NO_ELEMENT);
    // The empty middle of the shift buttons.
    int x, y;
    buttonCentre(w, XVORL_TOOLBOX_SHIFT_UP - 1, &x, &y);
    EXPECT_EQ(toolboxHitTest(tw, x, y + 35), TOOLBOX_NO_ELEMENT);
    buttonCentre(w, XVORL_TOOLBOX_SHIFT_DOWN - 1, &x, &y);
    EXPECT_EQ(toolboxHitTest(tw, x, y - 35), TOOLBOX_NO_ELEMENT);
    EXPECT_EQ(toolboxHitTest(tw, x, y - 70), XVORL_TOOLBOX_SHIFT_UP - 1);
}

TEST_F(ToolboxButtons, RadioButtonsKeepExactlyOnePressed) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    EXPECT_TRUE(pressed(w, 0));
    EXPECT_FALSE(pressed(w, 1));
    EXPECT_FALSE(pressed(w, 2));

    clickButton(in, w, 1);  // Move
    auto calls = rec.of("activate");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XVORL_TOOLBOX_ARMED);
    EXPECT_EQ(calls[0].button, XVORL_TOOLBOX_MOVE);
    EXPECT_EQ(calls[0].event_type, ButtonPress);
    EXPECT_FALSE(pressed(w, 0));
    EXPECT_TRUE(pressed(w, 1));
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(w), XVORL_TOOLBOX_MOVE);

    // Pressing the pressed button again reports nothing.
    rec.clear();
    clickButton(in, w, 1);
    EXPECT_TRUE(rec.of("activate").empty());
    EXPECT_TRUE(pressed(w, 1));

    // Copy: one report, and Move pops up.
    clickButton(in, w, 2);
    calls = rec.of("activate");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XVORL_TOOLBOX_ARMED);
    EXPECT_EQ(calls[0].button, XVORL_TOOLBOX_COPY);
    EXPECT_FALSE(pressed(w, 0));
    EXPECT_FALSE(pressed(w, 1));
    EXPECT_TRUE(pressed(w, 2));

    // A radio button stays pressed wherever the button is released.
    rec.clear();
    int x, y;
    buttonCentre(w, 0, &x, &y);
    in.press(x, y);
    in.release(2, 2);
    EXPECT_EQ(rec.of("activate").size(), 1u);
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(w), XVORL_TOOLBOX_DRAW);
    EXPECT_FALSE(pressed(w, 2));
}

TEST_F(ToolboxButtons, SetOperationPressesAndNotifiesOnRequest) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    XvorlGlyphEditToolboxSetOperation(w, XVORL_TOOLBOX_COPY, False);
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(w), XVORL_TOOLBOX_COPY);
    EXPECT_FALSE(pressed(w, 0));
    EXPECT_TRUE(rec.calls.empty());

    XvorlGlyphEditToolboxSetOperation(w, XVORL_TOOLBOX_MOVE, True);
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(w), XVORL_TOOLBOX_MOVE);
    EXPECT_FALSE(pressed(w, 2));
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].reason, XVORL_TOOLBOX_ARMED);
    EXPECT_EQ(rec.calls[0].button, XVORL_TOOLBOX_MOVE);
    EXPECT_FALSE(rec.calls[0].has_event);

    // Notified also when the button was pressed already.
    XvorlGlyphEditToolboxSetOperation(w, XVORL_TOOLBOX_MOVE, True);
    EXPECT_EQ(rec.calls.size(), 2u);

    // Other numbers change nothing.
    for (int bad : {0, 4, -1, 17}) XvorlGlyphEditToolboxSetOperation(w, bad, True);
    EXPECT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(w), XVORL_TOOLBOX_MOVE);
}

TEST_F(ToolboxButtons, ReleaseOverAnotherButtonOrNothingActivatesNothing) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    int x, y, ox, oy;
    // Rotate +90 pressed, released over Rotate -90: both end up raised.
    buttonCentre(w, XVORL_TOOLBOX_ROTATE_RIGHT - 1, &x, &y);
    buttonCentre(w, XVORL_TOOLBOX_ROTATE_LEFT - 1, &ox, &oy);
    in.press(x, y);
    EXPECT_TRUE(pressed(w, XVORL_TOOLBOX_ROTATE_RIGHT - 1));
    in.motion(ox, oy);
    in.release(ox, oy);
    EXPECT_TRUE(rec.of("activate").empty());
    EXPECT_FALSE(pressed(w, XVORL_TOOLBOX_ROTATE_RIGHT - 1));
    EXPECT_FALSE(pressed(w, XVORL_TOOLBOX_ROTATE_LEFT - 1));

    // Released outside every element, or over the empty middle.
    for (auto [rx, ry] : {std::pair{1, 1}, std::pair{x - 35, y + 70}}) {
        in.press(x, y);
        in.release(rx, ry);
        EXPECT_TRUE(rec.of("activate").empty());
        EXPECT_FALSE(pressed(w, XVORL_TOOLBOX_ROTATE_RIGHT - 1));
    }
    // A press outside every element does nothing, and its release neither.
    in.press(1, 1);
    in.release(x, y);
    EXPECT_TRUE(rec.of("activate").empty());
    for (int i = TOOLBOX_RADIO_BUTTONS; i < TOOLBOX_BUTTONS; ++i) EXPECT_FALSE(pressed(w, i));
}

TEST_F(ToolboxButtons, QuickClickOnAShiftButtonGivesOneRelease) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    clickButton(in, w, XVORL_TOOLBOX_SHIFT_LEFT - 1);
    auto calls = rec.of("activate");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].reason, XVORL_TOOLBOX_DISARMED);
    EXPECT_EQ(calls[0].button, XVORL_TOOLBOX_SHIFT_LEFT);
    // No step comes after the release.
    runFor(s, 400);
    EXPECT_EQ(rec.of("activate").size(), 1u);
    EXPECT_EQ(TB(w)->toolbox.repeat_timer, XtIntervalId(0));
}

TEST_F(ToolboxButtons, HoldingAShiftButtonRepeatsUntilRelease) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    int x, y;
    buttonCentre(w, XVORL_TOOLBOX_SHIFT_DOWN_RIGHT - 1, &x, &y);
    auto start = std::chrono::steady_clock::now();
    in.press(x, y);
    std::vector<double> times;
    auto deadline = start + std::chrono::seconds(20);
    // Wakes the loop below at the deadline should the steps never come.
    XtIntervalId watchdog = XtAppAddTimeOut(
        s->app(), 20000, [](XtPointer, XtIntervalId*) {}, nullptr);
    while (rec.of("activate").size() < 4 && std::chrono::steady_clock::now() < deadline) {
        size_t before = rec.calls.size();
        XtAppProcessEvent(s->app(), XtIMAll);
        if (rec.calls.size() > before)
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
    }
    if (std::chrono::steady_clock::now() < deadline) XtRemoveTimeOut(watchdog);
    in.release(x, y);
    auto calls = rec.of("activate");
    ASSERT_EQ(calls.size(), 4u);
    for (const auto& c : calls) {
        EXPECT_EQ(c.reason, XVORL_TOOLBOX_ARMED);
        EXPECT_EQ(c.button, XVORL_TOOLBOX_SHIFT_DOWN_RIGHT);
        EXPECT_FALSE(c.has_event);
    }
    // The first step waits 200 ms, the next ones at least 100 ms each.
    ASSERT_EQ(times.size(), 4u);
    EXPECT_GE(times[0], 195.0);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 95.0);
    EXPECT_EQ(TB(w)->toolbox.repeat_count, 4);
    EXPECT_FALSE(pressed(w, XVORL_TOOLBOX_SHIFT_DOWN_RIGHT - 1));
    // Nothing on release, and no step after it.
    runFor(s, 300);
    EXPECT_EQ(rec.of("activate").size(), 4u);
}

TEST_F(ToolboxButtons, OnlyTheShiftButtonsRepeat) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    for (int index = TOOLBOX_RADIO_BUTTONS; index < TOOLBOX_BUTTONS; ++index) {
        int x, y;
        buttonCentre(w, index, &x, &y);
        in.press(x, y);
        EXPECT_EQ(TB(w)->toolbox.repeat_timer != 0, toolboxIsRepeating(index)) << index;
        in.release(x, y);
        EXPECT_EQ(TB(w)->toolbox.repeat_timer, XtIntervalId(0));
    }
}

TEST_F(ToolboxButtons, DestroyingWhileRepeatingStopsTheTimer) {
    Widget w = toolbox(nullptr);
    FGridInput in(w);
    int x, y;
    buttonCentre(w, XVORL_TOOLBOX_SHIFT_UP - 1, &x, &y);
    in.press(x, y);
    ASSERT_NE(TB(w)->toolbox.repeat_timer, XtIntervalId(0));
    toolboxes.clear();
    s->destroyGrid(w);
    runFor(s, 300);  // a timer left behind would run on freed memory
}

TEST(ToolboxDeathTest, PublicFunctionsRefuseOtherWidgets) {
    // The child re-runs this test alone with a server of its own: a forked
    // child's exit would stop the parent's server.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FGridSession* s = gridSession();
    ASSERT_TRUE(s);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, s->display(),
                                    nullptr, 0);
    Widget other = XtCreateManagedWidget("notatoolbox", xmPrimitiveWidgetClass, shell, nullptr, 0);
    XtRealizeWidget(shell);
    EXPECT_EXIT(XvorlGlyphEditToolboxGetOperation(other), ::testing::ExitedWithCode(1),
                "XvorlGlyphEditToolbox: notatoolbox not an XvorlGlyphEditToolboxWidget.");
    EXPECT_EXIT(XvorlGlyphEditToolboxSetOperation(shell, 1, True), ::testing::ExitedWithCode(1),
                "not an XvorlGlyphEditToolboxWidget");
    EXPECT_EXIT(XvorlGlyphEditToolboxSetColor(other, 1), ::testing::ExitedWithCode(1),
                "not an XvorlGlyphEditToolboxWidget");
    XtDestroyWidget(shell);
    s->pump();
}

TEST_F(ToolboxButtons, MadeInsensitiveWhileRepeatingTheButtonPopsUp) {
    Widget w = toolbox(nullptr);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    int x, y;
    buttonCentre(w, XVORL_TOOLBOX_SHIFT_RIGHT - 1, &x, &y);
    in.press(x, y);
    // The window turns the toolbox off at once; the release never comes.
    XtSetSensitive(w, False);
    runFor(s, 450);
    EXPECT_TRUE(rec.of("activate").empty());
    EXPECT_EQ(TB(w)->toolbox.repeat_timer, XtIntervalId(0));
    EXPECT_FALSE(pressed(w, XVORL_TOOLBOX_SHIFT_RIGHT - 1));
    EXPECT_EQ(TB(w)->toolbox.armed, TOOLBOX_NO_ELEMENT);
}

TEST_F(ToolboxButtons, PressingThePreviewDoesNothing) {
    BdfBitmap image;
    image.width = 8;
    image.height = 8;
    image.bitmap.assign(8, 0xff);
    Widget w = toolbox(&image);
    ToolboxRecorder rec(w);
    FGridInput in(w);
    const XPoint& p = TB(w)->toolbox.image_position;
    in.press(p.x + 4, p.y + 4);
    EXPECT_EQ(TB(w)->toolbox.armed, TOOLBOX_NO_ELEMENT);
    in.release(p.x + 4, p.y + 4);
    EXPECT_TRUE(rec.of("activate").empty());
}
