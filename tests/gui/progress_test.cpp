// XvorlProgressBar and the progress dialog, in the test process on Xvfb:
// the resource rules of the widget, its geometry, incremental drawing that
// ends in the same picture as a full redraw, and the dialog's titles,
// labels, popping up and down, and the error report.
#include "gui_app_inprocess.h"

#include "ui/progress.h"
#include "ui/snapshot.h"

#include <X11/Shell.h>
#include <Xm/MessageB.h>

#include "ProgressBar/ProgressBarP.h"

#include <chrono>
#include <thread>

using namespace qa;

namespace {

// Fixture for the bar tests. makeBar() builds a bar and notes its shell in `shells`, picture() and
// redrawnPicture() read its pixels back, part() exposes its private state, and TearDown() destroys
// what was made.
class ProgressTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        // GTEST_SKIP returns from SetUp and keeps the test body from running, but TearDown still
        // runs, so it has to cope with a null session and no shells.
        if (!session) GTEST_SKIP() << "no X server";
    }

    // A bar in a shell of its own, realized and drawn.
    Widget makeBar(std::vector<Arg> args = {}) {
        Widget shell = XtVaAppCreateShell("bar_test", "Quorvin", topLevelShellWidgetClass,
                                          session->dpy(), nullptr);
        Widget bar = XtCreateManagedWidget("bar", xvorlProgressBarWidgetClass, shell, args.data(),
                                           Cardinal(args.size()));
        // The window exists only from here on. picture() needs it, because XGetImage reads a
        // mapped window and not a widget.
        XtRealizeWidget(shell);
        session->pump();
        // Only the shell is kept: destroying it destroys the bar inside it, so a test never
        // destroys its bars itself.
        shells.push_back(shell);
        return bar;
    }

    // Returns the pixels row by row, so the one at (x, y) is at y * width + x. The result is empty
    // when the server gives no image, which a caller comparing two pictures has to rule out first.
    std::vector<unsigned long> picture(Widget bar) {
        session->pump();
        std::vector<unsigned long> out;
        XImage* image = XGetImage(session->dpy(), XtWindow(bar), 0, 0, bar->core.width,
                                  bar->core.height, AllPlanes, ZPixmap);
        if (!image) return out;
        for (int y = 0; y < bar->core.height; ++y)
            for (int x = 0; x < bar->core.width; ++x) out.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return out;
    }

    std::vector<unsigned long> redrawnPicture(Widget bar) {
        // A width and height of 0 extend the area to the window's edges, and True asks for an
        // Expose event. The widget repaints everything when the pump in picture() delivers that
        // event.
        XClearArea(session->dpy(), XtWindow(bar), 0, 0, 0, 0, True);
        return picture(bar);
    }

    void TearDown() override {
        for (Widget s : shells) XtDestroyWidget(s);
        if (session) session->pump();
    }

    // Gives the widget's private record, for state that is compared directly, such as last_fill.
    // The cast checks nothing: `bar` must be an xvorlProgressBarWidgetClass widget.
    static XvorlProgressBarPart& part(Widget bar) {
        return reinterpret_cast<XvorlProgressBarWidget>(bar)->progress;
    }

    // Null when there is no X server. The fixture borrows the session and does not delete it.
    AppSession* session = nullptr;
    std::vector<Widget> shells;
};

TEST_F(ProgressTest, CreationRulesForTheStepTheRangeAndTheValue) {
    struct Case {
        int report;
        int expected;
    };
    // A step of 0, 250 or -5 falls back to 10, while 25 and the upper edge 100 are kept as given.
    for (Case c : {Case{0, 10}, Case{250, 10}, Case{100, 100}, Case{-5, 10}, Case{25, 25}}) {
        Arg a[1];
        XtSetArg(a[0], XvorlNreportEveryPercent, c.report);
        Widget bar = makeBar({a[0]});
        EXPECT_EQ(part(bar).report_every, c.expected) << c.report;
    }
    // The range is given backwards on purpose: the widget is expected to swap the ends, to 10..50,
    // and not to refuse them.
    Arg range[2];
    XtSetArg(range[0], XvorlNminValue, 50);
    XtSetArg(range[1], XvorlNmaxValue, 10);
    Widget bar = makeBar({range[0], range[1]});
    int min = -1, max = -1;
    XtVaGetValues(bar, XvorlNminValue, &min, XvorlNmaxValue, &max, nullptr);
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 50);
    // 70 lies above the swapped maximum, so the value is expected to be held at 50.
    XtVaSetValues(bar, XvorlNcurrentValue, 70, nullptr);
    int current = -1;
    XtVaGetValues(bar, XvorlNcurrentValue, &current, nullptr);
    EXPECT_EQ(current, 50);
}

TEST_F(ProgressTest, ThePreferredWidthGrowsWithALongLabelOnly) {
    Widget plain = makeBar();
    int st = reinterpret_cast<XvorlProgressBarWidget>(plain)->primitive.shadow_thickness;
    // Shadow and a margin of 2 on both sides, around 204 pixels. With a shadow of 2, for example,
    // that is 4 + 4 + 204 = 212.
    EXPECT_EQ(plain->core.width, 2 * st + 2 * 2 + 204);
    XmString shortLabel = XmStringCreateLocalized(const_cast<char*>("Load"));
    Arg a[1];
    XtSetArg(a[0], XmNlabelString, shortLabel);
    Widget small = makeBar({a[0]});
    // A label narrower than the bar must not change the width. It only adds to the height.
    EXPECT_EQ(small->core.width, plain->core.width);
    EXPECT_GT(small->core.height, plain->core.height) << "the label adds a line";
    XmStringFree(shortLabel);
    XmString longLabel = XmStringCreateLocalized(
        const_cast<char*>("Loading a-font-with-a-very-long-name-indeed-for-this-bar.bdf ..."));
    XtSetArg(a[0], XmNlabelString, longLabel);
    Widget wide = makeBar({a[0]});
    // Now the label decides the width. With a shadow of 2 and a label 400 pixels wide, the sum is
    // 4 + 4 + 400 + 4 = 412.
    EXPECT_EQ(wide->core.width, 2 * st + 4 + part(wide).label_width + 4);
    EXPECT_GT(wide->core.width, plain->core.width);
    // The caller's string is freed: the widget keeps its own, and hands out
    // copies for the caller to free.
    XmStringFree(longLabel);
    EXPECT_EQ(compoundText(wide),
              "Loading a-font-with-a-very-long-name-indeed-for-this-bar.bdf ...");
    // The same read again: the first one must have left the widget's own string intact.
    EXPECT_EQ(compoundText(wide),
              "Loading a-font-with-a-very-long-name-indeed-for-this-bar.bdf ...");
}

TEST_F(ProgressTest, AFullBarIsFilledToItsInnerWidth) {
    Arg a[2];
    // A maximum of 7 rarely divides the width evenly. With 202 pixels to fill, a whole-number step
    // of 28 per unit would stop at 196, so the fill has to be computed from the total.
    XtSetArg(a[0], XvorlNmaxValue, 7);
    XtSetArg(a[1], XvorlNcurrentValue, 7);
    Widget bar = makeBar({a[0], a[1]});
    auto pixels = redrawnPicture(bar);
    const XRectangle& r = part(bar).bar;
    unsigned long fg = reinterpret_cast<XvorlProgressBarWidget>(bar)->primitive.foreground;
    unsigned long bg = bar->core.background_pixel;
    // The last fill row, beside the inverted "100%".
    int y = r.y + r.height - 2;
    // The text is measured with the widget's own font to find the columns it covers. With r.x = 4,
    // r.width = 204 and a text 28 wide, it starts at 102 + 4 - 14 = 92 and covers columns 92 to
    // 119.
    XFontStruct* font = part(bar).font;
    int tw = XTextWidth(font, "100%", 4);
    int tx = r.width / 2 + r.x - tw / 2;
    // The columns under the text count as filled without being looked at, since the inverted
    // glyphs mix both colours there.
    int filled = tw;
    for (int x = r.x; x < r.x + r.width; ++x) {
        if (x >= tx && x < tx + tw) continue;
        unsigned long p = pixels[size_t(y) * bar->core.width + size_t(x)];
        if (p == fg)
            ++filled;
        else
            EXPECT_EQ(p, bg) << x;
    }
    // The loop runs over the whole of r.width, so two columns are left over, and those must show
    // the background.
    EXPECT_EQ(filled, r.width - 2);
    EXPECT_EQ(part(bar).last_fill, r.width - 2);
}

// Incremental updates draw only strips and, at the steps, the text; the
// picture they leave must be the one a full redraw makes of the same state.
TEST_F(ProgressTest, IncrementalUpdatesEndInThePictureOfAFullRedraw) {
    // One string serves all four bars of the loops below. It is freed at the end, as each bar
    // keeps a copy of its own.
    XmString label = XmStringCreateLocalized(const_cast<char*>("Loading test.bdf ..."));
    for (int direction : {0, 1}) {
        for (Boolean percent_only : {False, True}) {
            Arg a[4];
            XtSetArg(a[0], XvorlNmaxValue, 1000);
            XtSetArg(a[1], XmNlabelString, label);
            XtSetArg(a[2], XvorlNupdateDirection, direction);
            XtSetArg(a[3], XvorlNpercentOnly, percent_only);
            Widget bar = makeBar({a[0], a[1], a[2], a[3]});
            // Each checkpoint is a multiple of the 10 % step, where the
            // incremental update draws the text as well.
            for (int checkpoint : {100, 400, 700, 1000}) {
                // For checkpoint 400 this sets 301, 308 and so on up to 399, and the line after it
                // sets 400 itself. The jump from 100 to 301 also passes over whole steps.
                for (int v = checkpoint - 99; v <= checkpoint; v += 7)
                    XtVaSetValues(bar, XvorlNcurrentValue, v, nullptr);
                XtVaSetValues(bar, XvorlNcurrentValue, checkpoint, nullptr);
                // The incremental picture must be taken first: redrawnPicture() repaints the
                // window and would hide whatever the updates had left wrong.
                auto incremental = picture(bar);
                auto full = redrawnPicture(bar);
                // Two failed reads would both be empty and compare equal, so an empty picture must
                // stop the test.
                ASSERT_FALSE(incremental.empty());
                EXPECT_EQ(incremental, full) << "direction " << direction << " percent only "
                                             << int(percent_only) << " at " << checkpoint;
            }
        }
    }
    XmStringFree(label);
}

TEST_F(ProgressTest, NothingIsFilledForAnEmptyRange) {
    Arg a[2];
    XtSetArg(a[0], XvorlNmaxValue, 0);
    XtSetArg(a[1], XvorlNcurrentValue, 0);
    Widget bar = makeBar({a[0], a[1]});
    auto before = redrawnPicture(bar);
    // A percentage of an empty range would divide by zero. The value 5 is also above the maximum
    // of 0, and the picture must stay as it was.
    XtVaSetValues(bar, XvorlNcurrentValue, 5, nullptr);
    EXPECT_EQ(picture(bar), before);
}

// ---------------------------------------------------------------------------
// The dialog

class DialogTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // The skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses the session.
        if (!session) return;
        report(BDF_LOAD_START, 0, 0, "warmup.bdf");  // creates the dialog
        // The shell can be looked up only after a first report has created it. It hangs below the
        // application's toplevel and is not in `shells`, so it outlives the test.
        shell = XtNameToWidget(session->toplevel(), "quorvin_progress_shell");
        ASSERT_NE(shell, nullptr);
        bar = XtNameToWidget(shell, "quorvin_progress_form.quorvin_progress_bar");
        ASSERT_NE(bar, nullptr);
    }
    // Sends one report the way the font library's callback would. `name` stays null for operations
    // that have no file.
    void report(int32_t reason, int32_t current, int32_t maximum, const char* name = nullptr) {
        BdfCallbackRecord r;
        r.reason = reason;
        r.current = current;
        r.maximum = maximum;
        UpdateProgressDialog(&r, const_cast<char*>(name));
    }
    // Past the dialog's update interval, so that the next report is drawn.
    void afterInterval() {
        session->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    int barValue() {
        int current = -1;
        XtVaGetValues(bar, XvorlNcurrentValue, &current, nullptr);
        return current;
    }
    Widget shell = nullptr;
    Widget bar = nullptr;
};

TEST_F(DialogTest, AnOperationOverBeforeTheFirstUpdateShowsNoDialog) {
    EXPECT_FALSE(poppedUp(shell));
    report(BDF_SAVE_START, 0, 0, "x.bdf");
    EXPECT_FALSE(poppedUp(shell));
    report(BDF_LOAD_START, 0, 100, "y.bdf");
    // Half done, but right after the start and so still inside the update interval: the report is
    // not drawn and the dialog stays down.
    report(BDF_LOADING, 50, 100);
    EXPECT_FALSE(poppedUp(shell));
    report(BDF_LOADING, 100, 100);
    EXPECT_FALSE(poppedUp(shell));
}

TEST_F(DialogTest, TitlesAndLabelsNameTheOperationAndTheFile) {
    struct Case {
        int32_t reason;
        const char* name;
        const char* title;
        const char* label;
    };
    const Case cases[] = {
        {BDF_LOAD_START, "a.bdf", "quorvin - Load font a.bdf", "Loading a.bdf ..."},
        {BDF_SAVE_START, "b.bdf", "quorvin - Save font b.bdf", "Saving b.bdf ..."},
        {BDF_TRANSLATE_START, nullptr, "quorvin - Translate Glyphs", "Translating ..."},
        {BDF_ROTATE_START, nullptr, "quorvin - Rotate Glyphs", "Rotating ..."},
        {BDF_SHEAR_START, nullptr, "quorvin - Shear Glyphs", "Shearing ..."},
        {BDF_GLYPH_NAME_START, nullptr, "quorvin - Rename Glyphs", "Renaming ..."},
        // An export's title has the glyph form, its label the file.
        {BDF_EXPORT_START, "c.psfu", "quorvin - Export Glyphs", "Exporting c.psfu ..."},
    };
    for (const Case& c : cases) {
        report(c.reason, 0, 100, c.name);
        afterInterval();
        // The tests rely on each progress reason being the number after its start reason, as
        // BDF_LOADING follows BDF_LOAD_START.
        report(c.reason + 1, 40, 100);
        EXPECT_TRUE(poppedUp(shell)) << c.title;
        EXPECT_EQ(shellTitle(shell), c.title);
        EXPECT_EQ(compoundText(bar), c.label);
        int current = -1, max = -1;
        XtVaGetValues(bar, XvorlNcurrentValue, &current, XvorlNmaxValue, &max, nullptr);
        EXPECT_EQ(current, 40);
        EXPECT_EQ(max, 100);
        EXPECT_TRUE(poppedUp(shell));
        // A current value equal to the maximum ends the operation. The dialog is down again before
        // the next case starts.
        report(c.reason + 1, 100, 100);
        EXPECT_FALSE(poppedUp(shell)) << c.title;
    }
}

TEST_F(DialogTest, EmboldenReportsOnlyMoveTheBar) {
    report(BDF_EMBOLDEN_START, 0, 50);
    EXPECT_FALSE(poppedUp(shell));
    afterInterval();
    // The interval is over, so this report is drawn: the bar takes the value 20 although the
    // dialog is never popped up.
    report(BDF_EMBOLDENING, 20, 50);
    EXPECT_FALSE(poppedUp(shell));
    int current = -1;
    XtVaGetValues(bar, XvorlNcurrentValue, &current, nullptr);
    EXPECT_EQ(current, 20);
    report(BDF_EMBOLDENING, 50, 50);
}

TEST_F(DialogTest, AnErrorTakesTheDialogDownAndPointsToTheMessages) {
    report(BDF_LOAD_START, 0, 100, "bad.bdf");
    afterInterval();
    report(BDF_LOADING, 10, 100);
    ASSERT_TRUE(poppedUp(shell));
    // 10 of 100 would leave the dialog up, so it is the error reason alone that takes it down.
    report(BDF_ERROR, 10, 100);
    EXPECT_FALSE(poppedUp(shell));
    Widget error = XtNameToWidget(session->toplevel(), "*pramel_error_dialog");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(XtIsManaged(error));
    EXPECT_EQ(compoundText(error, XmNmessageString), "Font I/O Error.\nSee Messages.");
    EXPECT_EQ(shellTitle(XtParent(error)), "quorvin: Error Dialog");
    // The error dialog belongs to the shared toplevel, and would still be managed in later tests
    // if it were left up.
    XtUnmanageChild(error);
}

// A report per glyph: the bar follows at the update interval, never
// missing the percentage text of a step it passes over, and the last
// report takes the dialog down.
TEST_F(DialogTest, ReportsBetweenUpdatesAreGatheredWithoutLosingTheText) {
    report(BDF_LOAD_START, 0, 60000, "big.bdf");
    afterInterval();
    report(BDF_LOADING, 3000, 60000);  // 5 %: the dialog comes up
    EXPECT_TRUE(poppedUp(shell));
    EXPECT_EQ(barValue(), 3000);
    report(BDF_LOADING, 3100, 60000);  // at once: gathered
    EXPECT_EQ(barValue(), 3000);
    afterInterval();
    report(BDF_LOADING, 22200, 60000);  // 37 %, past the 30 % step
    EXPECT_EQ(barValue(), 22200);
    session->pump();
    // 22200 of 60000 is 37 %, and the text stands at the last whole step of 10 below it, which is
    // 30. The step was passed over and never reported exactly.
    EXPECT_EQ(reinterpret_cast<XvorlProgressBarWidget>(bar)->progress.last_percent, 30);
    // Stops at 59999, one short of the maximum, so that the dialog must still be up afterwards.
    for (int i = 22201; i < 60000; ++i) report(BDF_LOADING, i, 60000);
    EXPECT_TRUE(poppedUp(shell));
    session->pump();
    // Writes a picture of the dialog only when the variable names a directory. The result is not
    // checked, so it cannot fail the test.
    if (const char* dir = std::getenv("QUORVIN_TEST_SHOTS")) {
        std::string error;
        WriteWindowPng(session->dpy(), XtWindow(shell), std::string(dir) + "/progress.png", &error);
    }
    report(BDF_LOADING, 60000, 60000);
    EXPECT_FALSE(poppedUp(shell));
}

}  // namespace
