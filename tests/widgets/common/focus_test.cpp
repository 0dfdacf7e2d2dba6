// Focus, traversal and the focus highlight, checked alike on every widget
// class that takes the keyboard: the toolkit's (sent) focus events draw the
// highlight along the edges and erase it again to the very pixels drawn
// before, other focus events change nothing, and the traverse action's
// argument moves the keyboard focus by the same rule in every class.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/Form.h>

#include <ostream>
#include <string>
#include <vector>

#include "GlyphEditToolbox/GlyphEditToolboxP.h"
#include "GlyphTest/GlyphTestP.h"
#include "gedit_harness.h"

namespace {

constexpr Pixel kBackground = 0xc0c0c0;
constexpr Pixel kHighlightColor = 0xff0000;
constexpr Pixel kTopShadow = 0x00ff00;
constexpr Pixel kBottomShadow = 0x0000ff;
constexpr int kHighlight = 3;
constexpr int kShadow = 2;

struct FocusClass {
    const char* name;
    WidgetClass* widget_class;
    Boolean (*has_focus)(Widget);
};

const FocusClass kClasses[] = {
    {"FontGrid", &xvorlFontGridWidgetClass, [](Widget w) { return G(w)->fgrid.has_focus; }},
    {"GlyphEdit", &xvorlGlyphEditWidgetClass, [](Widget w) { return E(w)->gedit.focused; }},
    {"GlyphEditToolbox", &xvorlGlyphEditToolboxWidgetClass,
     [](Widget w) { return reinterpret_cast<XvorlGlyphEditToolboxWidget>(w)->toolbox.focused; }},
    {"GlyphTest", &xvorlGlyphTestWidgetClass,
     [](Widget w) { return glyphTest(w)->glyph_test.focused; }},
};

// The class's name in the tests' names and messages.
void PrintTo(const FocusClass& c, std::ostream* os) { *os << c.name; }

// The whole window, row by row.
std::vector<Pixel> snapshot(Display* dpy, Widget w) {
    Dimension width = w->core.width, height = w->core.height;
    WindowPixels px(dpy, XtWindow(w), 0, 0, width, height);
    std::vector<Pixel> out;
    if (!px.ok()) return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(px.at(x, y));
    return out;
}

// The glyph edit tests' session (their fixture's `s` and `dpy`).
class FocusTest : public GEditTest, public ::testing::WithParamInterface<FocusClass> {
protected:
    void TearDown() override {
        if (shell) XtDestroyWidget(shell);
        XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
        s->pump();
        GEditTest::TearDown();
    }
    // `count` widgets of the class in a form, in a row or in a column, all
    // taking the keyboard and each its own tab group unless `one_tab_group`
    // makes them members of the form's.
    std::vector<Widget> make(int count, bool row = true, bool one_tab_group = false) {
        Arg a[2];
        XtSetArg(a[0], XtNwaitForWm, False);
        XtSetArg(a[1], XtNallowShellResize, True);
        shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, dpy, a, 2);
        Widget form = XtCreateManagedWidget("form", xmFormWidgetClass, shell, nullptr, 0);
        std::vector<Widget> out;
        for (int i = 0; i < count; ++i) {
            std::vector<Arg> args;
            Arg arg;
            auto add = [&](const char* name, XtArgVal value) {
                XtSetArg(arg, const_cast<String>(name), value);
                args.push_back(arg);
            };
            add(XmNforeground, XtArgVal(blackPixel(dpy)));
            add(XmNbackground, XtArgVal(kBackground));
            add(XmNhighlightColor, XtArgVal(kHighlightColor));
            add(XmNtopShadowColor, XtArgVal(kTopShadow));
            add(XmNbottomShadowColor, XtArgVal(kBottomShadow));
            add(XmNhighlightThickness, kHighlight);
            add(XmNshadowThickness, kShadow);
            add(XmNtraversalOn, True);
            if (one_tab_group) add(XmNnavigationType, XmNONE);
            if (*GetParam().widget_class == xvorlGlyphEditWidgetClass)
                add(XvorlNglyphGrid, XtArgVal(makeEditGrid(1, 8, 8, 0, {"#."})));
            if (!out.empty()) {
                add(row ? XmNleftAttachment : XmNtopAttachment, XmATTACH_WIDGET);
                add(row ? XmNleftWidget : XmNtopWidget, XtArgVal(out.back()));
            }
            std::string name = "focus" + std::to_string(i);
            out.push_back(XtCreateManagedWidget(name.c_str(), *GetParam().widget_class, form,
                                                args.data(), Cardinal(args.size())));
        }
        XtRealizeWidget(shell);
        s->pump();
        return out;
    }
    bool hasFocus(Widget w) const { return GetParam().has_focus(w); }
    // Calls an action as a translation would, with `event`.
    void call(Widget w, const char* action, XEvent* event,
              const std::vector<const char*>& params = {}) {
        std::vector<String> list;
        for (const char* p : params) list.push_back(const_cast<String>(p));
        XtCallActionProc(w, action, event, list.data(), Cardinal(list.size()));
        s->pump();
    }
    Widget shell = nullptr;
};

TEST_P(FocusTest, SentFocusEventsDrawAndEraseTheHighlightAndNothingElse) {
    Widget w = make(1)[0];
    int width = w->core.width, height = w->core.height;
    ASSERT_GT(width, 2 * (kHighlight + kShadow) + 2);
    ASSERT_GT(height, 2 * (kHighlight + kShadow) + 2);
    auto at = [&](const std::vector<Pixel>& px, int x, int y) { return px[size_t(y) * width + x]; };
    auto onHighlight = [&](int x, int y) {
        return x < kHighlight || y < kHighlight || x >= width - kHighlight ||
               y >= height - kHighlight;
    };
    const std::vector<Pixel> unfocused = snapshot(dpy, w);
    ASSERT_EQ(unfocused.size(), size_t(width) * height);
    EXPECT_FALSE(hasFocus(w));
    // Unfocused: the highlight's strip in the background, and inside it
    // the raised shadow (checked at the middle of each side).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (onHighlight(x, y)) {
                ASSERT_EQ(at(unfocused, x, y), kBackground) << x << "," << y;
            }
    for (int i = kHighlight; i < kHighlight + kShadow; ++i) {
        EXPECT_EQ(at(unfocused, width / 2, i), kTopShadow);
        EXPECT_EQ(at(unfocused, i, height / 2), kTopShadow);
        EXPECT_EQ(at(unfocused, width / 2, height - 1 - i), kBottomShadow);
        EXPECT_EQ(at(unfocused, width - 1 - i, height / 2), kBottomShadow);
    }

    FGridInput in(w);
    in.focusIn();
    s->pump();
    EXPECT_TRUE(hasFocus(w));
    const std::vector<Pixel> focused = snapshot(dpy, w);
    ASSERT_EQ(focused.size(), unfocused.size());
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            wrong += at(focused, x, y) !=
                     (onHighlight(x, y) ? kHighlightColor : at(unfocused, x, y));
    EXPECT_EQ(wrong, 0);

    // Focus events the toolkit did not send, or none at all, change
    // neither the flag nor a pixel; sent ones turn the highlight off and on.
    auto ignoresUnsent = [&](int type, const char* action, const std::vector<Pixel>& shown) {
        XEvent server_event = {};
        server_event.xfocus.type = type;
        server_event.xfocus.window = XtWindow(w);
        server_event.xfocus.send_event = False;
        Boolean before = hasFocus(w);
        call(w, action, &server_event);
        call(w, action, nullptr);
        EXPECT_EQ(hasFocus(w), before) << action;
        EXPECT_EQ(snapshot(dpy, w), shown) << action;
    };
    ignoresUnsent(FocusOut, "lose-focus", focused);
    in.focusOut();
    s->pump();
    EXPECT_FALSE(hasFocus(w));
    EXPECT_EQ(snapshot(dpy, w), unfocused);
    ignoresUnsent(FocusIn, "gain-focus", unfocused);

    // An exposure redraws the frame as the focus stands.
    in.focusIn();
    XClearArea(dpy, XtWindow(w), 0, 0, 0, 0, True);
    s->pump();
    EXPECT_EQ(snapshot(dpy, w), focused);
}

struct TraverseCase {
    std::vector<const char*> params;
    int to;  // the widget that has the focus afterwards (it starts on 1)
};

// From the middle one of three widgets, each its own tab group.
TEST_P(FocusTest, TraverseArgumentsMoveBetweenTabGroupsByTheirFirstLetter) {
    const TraverseCase cases[] = {
        {{"next"}, 2}, {{"n"}, 2}, {{"prev"}, 0}, {{"previous"}, 0}, {{"p"}, 0},
        {{"x"}, 1},    {{""}, 1},  {{}, 1},       {{"Next"}, 1},     {{"next", "p"}, 2},
    };
    std::vector<Widget> w = make(3);
    // The shell has the X focus: the toolkit hands it on to the widgets
    // with sent focus events.
    XSetInputFocus(dpy, XtWindow(shell), RevertToParent, CurrentTime);
    s->pump();
    for (const TraverseCase& c : cases) {
        std::string what = c.params.empty() ? "(none)" : c.params[0];
        ASSERT_TRUE(XmProcessTraversal(w[1], XmTRAVERSE_CURRENT));
        s->pump();
        ASSERT_EQ(XmGetFocusWidget(shell), w[1]);
        ASSERT_TRUE(hasFocus(w[1]));
        call(w[1], "traverse", nullptr, c.params);
        EXPECT_EQ(XmGetFocusWidget(shell), w[c.to]) << what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(bool(hasFocus(w[i])), i == c.to) << what << " " << i;
    }
}

// Within one tab group: left and right in a row, up and down in a column.
TEST_P(FocusTest, TraverseArgumentsMoveWithinATabGroupByTheirFirstLetter) {
    const TraverseCase row_cases[] = {{{"right"}, 2}, {{"r"}, 2}, {{"left"}, 0}, {{"l"}, 0}};
    const TraverseCase column_cases[] = {{{"down"}, 2}, {{"d"}, 2}, {{"up"}, 0}, {{"u"}, 0}};
    for (bool row : {true, false}) {
        std::vector<Widget> w = make(3, row, true);
        XSetInputFocus(dpy, XtWindow(shell), RevertToParent, CurrentTime);
        s->pump();
        for (const TraverseCase& c : row ? row_cases : column_cases) {
            ASSERT_TRUE(XmProcessTraversal(w[1], XmTRAVERSE_CURRENT));
            s->pump();
            ASSERT_EQ(XmGetFocusWidget(shell), w[1]);
            call(w[1], "traverse", nullptr, c.params);
            EXPECT_EQ(XmGetFocusWidget(shell), w[c.to]) << c.params[0];
        }
        XtDestroyWidget(shell);
        shell = nullptr;
        s->pump();
    }
}

INSTANTIATE_TEST_SUITE_P(Widgets, FocusTest, ::testing::ValuesIn(kClasses),
                         [](const ::testing::TestParamInfo<FocusClass>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
