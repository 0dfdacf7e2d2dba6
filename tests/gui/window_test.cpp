// The font editor window in the test process on Xvfb: the glyph
// information after opening, pasting and cutting, the code field, the
// Editors menu's marks, and the window's geometry when it is resized or
// its view turned.
#include "gui_app_inprocess.h"

#include "core/paths.h"
#include "fonted/exit.h"
#include "fonted/font_messages.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "fonted/save.h"
#include "ui/messages.h"
#include "ui/place.h"

#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <Xm/FileSB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "FontGrid/FontGridP.h"
#include "real_fonts.h"

using namespace qa;

namespace {

// Built from the QUORVIN_SOURCE_DIR macro, which the build must define, so the tests find the font
// whatever directory they are run from.
std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }

// The fixture has no TearDown: the editors a test opens are popped down at most, and they stay in
// `editors` for the tests after it. A test must therefore not count on a fixed editor number; it
// uses `ed->id` or compares with editors.size().
class WindowTest : public testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the bodies use `session` without
    // checking it for null.
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }

    // A new editor on `path` (start-up style: no progress dialog), shown.
    FontEditor* open(const std::string& path) {
        // A helper that returns a pointer can't use the ASSERT macros, which return no value, so a
        // negative number is only recorded here as a failure. The pump after showing lets the
        // window's events be handled before a caller measures or reads anything.
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // Calls the widget's callbacks directly, without a key or button press. They have returned
    // when this returns, but X events they cause still wait for a pump. The callback structure
    // carries a null event.
    static void activate(Widget w) {
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    // Runs a widget's action by its name, as a translation would, but with a null event and
    // exactly one parameter. Xt takes non-const strings, hence the cast.
    static void action(Widget w, const char* name, const char* argument) {
        String params[] = {const_cast<char*>(argument)};
        XtCallActionProc(w, name, nullptr, params, 1);
    }

    // Asks the grid itself, so that a test can compare the real selection with what the labels and
    // fields claim.
    static XvorlFontGridCallbackStruct selection(FontEditor* ed) {
        XvorlFontGridCallbackStruct s;
        XvorlFontGridGetSelectionInfo(ed->font_grid, &s);
        return s;
    }

    static std::string info(FontEditor* ed) { return compoundText(ed->glyph_info); }

    // Borrowed from AppSession::get(); the fixture doesn't delete it.
    AppSession* session = nullptr;
};

// ---------------------------------------------------------------------------
// Geometry

struct Box {
    // Used with different origins: box() gives a position within the parent widget, windowBox()
    // within the parent window, and rootBox() on the screen. Compare positions only where the
    // origin is the same; sizes compare more freely, apart from the border, which only box()
    // includes.
    int x, y, width, height;
};

// The core width and height leave out the border, so it is added on both sides: a widget 100 wide
// with a border of 2 takes up 104. The numbers are Xt's own record and may lag behind the server
// until the events have been pumped.
Box box(Widget w) {
    return {w->core.x, w->core.y, w->core.width + 2 * w->core.border_width,
            w->core.height + 2 * w->core.border_width};
}

// The grid lies wholly inside the work area, below the paging controls.
void expectGridInside(FontEditor* ed) {
    // The comparison rests on the grid and the button frame both being placed relative to the work
    // area, since box() reports positions within the parent.
    Box grid = box(ed->font_grid), work = box(ed->work_area), buttons = box(ed->button_frame);
    EXPECT_GE(grid.x, 0);
    EXPECT_GE(grid.y, buttons.y + buttons.height);
    EXPECT_LE(grid.x + grid.width, work.width);
    EXPECT_LE(grid.y + grid.height, work.height);
    Box shell = box(ed->shell), main = box(ed->mainw);
    EXPECT_LE(main.y + main.height, shell.height);
}

// As a window manager does it: the shell's window gets another size.
void resizeWindow(AppSession* session, FontEditor* ed, unsigned width, unsigned height) {
    // The request goes straight to the server, past Xt's geometry management, so the shell learns
    // of it from the event that comes back. Without the pump the widgets would still have their
    // former layout when the checks run.
    XResizeWindow(session->dpy(), XtWindow(ed->shell), width, height);
    session->pump();
}

// Asks the server for the size the window really has, where box() reads what the toolkit believes.
// The border isn't included.
Box windowBox(AppSession* session, Widget shell) {
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(session->dpy(), XtWindow(shell), &root, &x, &y, &width, &height, &border, &depth);
    return {x, y, int(width), int(height)};
}

// ---------------------------------------------------------------------------
// Glyph information

TEST_F(WindowTest, TheGlyphInformationShowsWhatTheGridHasSelected) {
    FontEditor* ed = open(sampleFont());
    Widget grid = ed->font_grid;
    // Ascent 11 and descent 2 add up to the 13 rows of the 8x13 font.
    const std::string cell0 = "\"defaultchar\" 0000 (00,00)\nascent 11 descent 2 right 8 left 0";
    EXPECT_EQ(info(ed), cell0);

    // A pasted range is selected whole, and so shown.
    XvorlFontGridGotoCode(grid, 0x41);
    // Each call widens the selection by one cell, so two of them take it from 0x41 to 0x43, three
    // cells in all. Pasted at 0x61 they must cover 0x61 to 0x63.
    action(grid, "extend-cursor", "right");
    action(grid, "extend-cursor", "right");
    EXPECT_EQ(info(ed), "Selection\n0041 (00,41) - 0043 (00,43)");
    XvorlFontGridCopySelection(grid);
    XvorlFontGridGotoCode(grid, 0x61);
    XvorlFontGridPasteSelection(grid, XVORL_FG_PASTE);
    session->pump();
    ASSERT_EQ(selection(ed).start, 0x61);
    ASSERT_EQ(selection(ed).end, 0x63);
    EXPECT_EQ(info(ed), "Selection\n0061 (00,61) - 0063 (00,63)");

    // A cut leaves the first cell of the range selected, empty now; a page
    // key that has no page to go to changes nothing of that.
    XvorlFontGridGotoCode(grid, 0x41);
    action(grid, "extend-cursor", "right");
    XvorlFontGridCutSelection(grid);
    session->pump();
    // The name of an emptied cell carries its code in decimal: 0x41 is 65. All the metrics are
    // zero because no glyph is left there.
    const std::string empty41 = "\"char65\" 0041 (00,41)\nascent 0 descent 0 right 0 left 0";
    EXPECT_EQ(info(ed), empty41);
    action(grid, "page", "first");
    EXPECT_EQ(selection(ed).start, 0x41);
    EXPECT_EQ(info(ed), empty41);

    // A font installed by Open has its first glyph selected and shown.
    std::FILE* file = std::fopen(sampleFont().c_str(), "r");
    ASSERT_TRUE(file);
    BdfFontPtr font = bdfLoadFont(file, &appSettings.font_options, nullptr, nullptr).take();
    // Closed before the assertion, so that a failed load doesn't leave the stream open.
    std::fclose(file);
    ASSERT_TRUE(font);
    // The cut font is given up for it (the save question answered No).
    QuestionAnswerer answerer;
    // Set up before InstallFont, because the question is put while that call is running and the
    // test could not answer it afterwards.
    answerer.answerWith([](Widget q) { pressQuestionButton(q, 1); });
    // release() gives up the font's ownership to the editor; `font` is null from here on and must
    // not be used.
    ASSERT_TRUE(InstallFont(ed->id, sampleFont(), font.release()));
    session->pump();
    ASSERT_EQ(selection(ed).start, 0);
    EXPECT_EQ(info(ed), cell0);
}

// ---------------------------------------------------------------------------
// Code field

TEST_F(WindowTest, TheCodeFieldKeepsWhatItCannotReadAndOtherwiseHandsTheKeysToTheGrid) {
    FontEditor* ed = open(sampleFont());
    // Chosen so that a wrong reading would show: if "4x" were taken as 4, or an empty field as 0,
    // the selection would leave 0x141.
    XvorlFontGridGotoCode(ed->font_grid, 0x141);
    XmProcessTraversal(ed->code_field, XmTRAVERSE_CURRENT);
    session->pump();
    // The entries are read as hexadecimal: one has no digit at all, one a digit with something
    // after it, one a sign, and 10000 is 0x10000, one more than the largest four-digit code, FFFF.
    // The last two hold no text or only blanks.
    for (const char* bad : {"zz", "4x", "-3", "10000", "", "  "}) {
        XmTextFieldSetString(ed->code_field, const_cast<char*>(bad));
        activate(ed->code_field);
        session->pump();
        EXPECT_EQ(selection(ed).start, 0x141) << "'" << bad << "' moves nothing";
        char* text = XmTextFieldGetString(ed->code_field);
        EXPECT_STREQ(text, bad);
        XtFree(text);
        XmTextPosition left = -1, right = -1;
        // A rejected entry ends up selected from 0 to its length, so that the next typing replaces
        // it: "4x" gives 0 and 2. The empty and the blank entry are left out of this check.
        if (*bad && *bad != ' ') {
            EXPECT_TRUE(XmTextFieldGetSelectionPosition(ed->code_field, &left, &right)) << bad;
            EXPECT_EQ(left, 0);
            EXPECT_EQ(right, XmTextPosition(std::strlen(bad)));
        }
    }
    // Blanks around the number and small letters are accepted. Only after a code that could be
    // read does the focus move on to the grid.
    XmTextFieldSetString(ed->code_field, const_cast<char*>(" 4a "));
    activate(ed->code_field);
    session->pump();
    EXPECT_EQ(selection(ed).start, 0x4A);
    EXPECT_EQ(XmGetFocusWidget(ed->shell), ed->font_grid);
}

// ---------------------------------------------------------------------------
// Editors menu

TEST_F(WindowTest, TheEditorsMenuMarksItsOwnEditorAndTheModifiedOnes) {
    FontEditor* plain = open(sampleFont());
    FontEditor* changed = open(sampleFont());
    // Nothing was selected by hand: a newly opened font has its first glyph selected, so the cut
    // has something to take and the font counts as modified.
    XvorlFontGridCutSelection(changed->font_grid);
    ASSERT_TRUE(XvorlFontGridModified(changed->font_grid));
    // The menu bar's name contains the editor's number, which keeps this lookup apart from the
    // same menu in the other editors. The leading asterisk lets the search pass over the widgets
    // in between.
    Widget cascade = XtNameToWidget(
        changed->shell,
        ("*quorvin_editor_" + std::to_string(changed->id) + "_menubar.Editors").c_str());
    ASSERT_NE(cascade, nullptr);
    // This callback, which Motif calls before a cascade's menu comes up, brings the items up to
    // date. The item count and marks below are valid only after it has run.
    XtCallCallbacks(cascade, XmNcascadingCallback, nullptr);
    ASSERT_EQ(changed->editor_items.size(), editors.size());
    for (size_t i = 0; i < editors.size(); ++i) {
        Widget item = changed->editor_items[i];
        ASSERT_TRUE(XmIsToggleButton(item));
        // An editor's number is also its index in `editors` and in `editor_items`, so exactly one
        // item may be set: the one of the editor whose menu this is.
        EXPECT_EQ(bool(XmToggleButtonGetState(item)), i == changed->id) << i;
        bool modified = XvorlFontGridModified(editors[i]->font_grid);
        EXPECT_EQ(compoundText(item),
                  EditorLabel(editors[i].get()) + (modified ? " [modified]" : ""));
    }
    // Both editors show the same file, so the names are equal and only the mark tells the items
    // apart.
    EXPECT_EQ(compoundText(changed->editor_items[changed->id]), "fixed-8x13.bdf [modified]");
    EXPECT_EQ(compoundText(changed->editor_items[plain->id]), "fixed-8x13.bdf");
    // Chosen, an item shows its editor; the marks are set anew next time.
    XmToggleButtonSetState(changed->editor_items[plain->id], True, True);
    XtCallCallbacks(cascade, XmNcascadingCallback, nullptr);
    EXPECT_FALSE(XmToggleButtonGetState(changed->editor_items[plain->id]));
    EXPECT_TRUE(XmToggleButtonGetState(changed->editor_items[changed->id]));
}

TEST_F(WindowTest, TheGridFollowsTheWindowLargerAndSmallerAgain) {
    FontEditor* ed = open(sampleFont());
    Box window = windowBox(session, ed->shell);
    Box grid = box(ed->font_grid);
    // The private widget record is read directly, so `fw` shows the grid's current cells after
    // each resize, while `cols` and `rows` keep the first values for the comparison at the end.
    auto* fw = reinterpret_cast<XvorlFontGridWidget>(ed->font_grid);
    Dimension cols = fw->fgrid.cell_cols, rows = fw->fgrid.cell_rows;
    // 16 columns by 8 rows make 128 cells, the number the larger and smaller windows are measured
    // against below.
    ASSERT_EQ(cols, 16);
    ASSERT_EQ(rows, 8);
    expectGridInside(ed);

    struct Step {
        int width, height;
    };
    // Larger both ways, back; taller only, back; smaller than at first,
    // back.
    const Step steps[] = {{window.width + 300, window.height + 300}, {window.width, window.height},
                          {window.width, window.height + 250},       {window.width, window.height},
                          {window.width - 200, window.height - 120}, {window.width, window.height}};
    // Every change is followed by a return to the first size, so each starts from the same state
    // and the last step leaves the window as it was for the final comparison. The sizes all derive
    // from the first window, so no rounding adds up from step to step.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
        resizeWindow(session, ed, unsigned(step.width), unsigned(step.height));
        Box now = windowBox(session, ed->shell);
        EXPECT_EQ(now.width, step.width) << "the window keeps the size it was given";
        EXPECT_EQ(now.height, step.height) << "the window keeps the size it was given";
        expectGridInside(ed);
        Box g = box(ed->font_grid), work = box(ed->work_area);
        // The grid takes the room there is: less than a cell is left over.
        int left_below = work.height - (g.y + g.height);
        // If the work area is 500 high and the grid ends at 480, 20 pixels are left, which is
        // right only while a cell is higher than 20; otherwise another row would have fitted.
        EXPECT_LT(left_below, fw->fgrid.cell_height) << "grid " << g.height;
        // A window that is only taller meets neither this condition nor the next; for it the
        // checks above have to do.
        if (step.width > window.width) {
            EXPECT_GT(fw->fgrid.cell_cols * fw->fgrid.cell_rows, 128);
        }
        if (step.width < window.width) {
            EXPECT_LT(fw->fgrid.cell_cols, 16);
        }
    }
    EXPECT_EQ(fw->fgrid.cell_cols, cols);
    EXPECT_EQ(fw->fgrid.cell_rows, rows);
    Box back = box(ed->font_grid);
    EXPECT_EQ(back.width, grid.width);
    EXPECT_EQ(back.height, grid.height);
    XtPopdown(ed->shell);
}

// A font of two glyphs with a `width` x `height` box, written to the home
// directory.
std::string boxFont(AppSession* session, const std::string& name, int width, int height) {
    std::string path = session->home() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    // The zero after a number in the font name multiplies it by ten, as the name gives the point
    // size and the average width in tenths: a height of 35 becomes 350 and a width of 10 becomes
    // 100. The ascent takes the full height and the descent is 0, so the box stands on the
    // baseline.
    std::fprintf(f,
                 "STARTFONT 2.1\nFONT -test-box-medium-r-normal--%d-%d0-75-75-c-%d0-iso10646-1\n"
                 "SIZE %d 75 75\nFONTBOUNDINGBOX %d %d 0 0\nSTARTPROPERTIES 2\n"
                 "FONT_ASCENT %d\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\n",
                 height, height, width, height, width, height, height);
    // Each glyph a bar the height of the box.
    for (int code : {0x41, 0x42}) {
        std::fprintf(f,
                     "STARTCHAR g%d\nENCODING %d\nSWIDTH 500 0\nDWIDTH %d 0\nBBX 1 %d 0 0\n"
                     "BITMAP\n",
                     code, code, width, height);
        // One byte per row, with only its leftmost bit set: the single pixel column that the BBX
        // width of 1 announces. The number of rows must equal the BBX height.
        for (int row = 0; row < height; ++row) std::fputs("80\n", f);
        std::fputs("ENDCHAR\n", f);
    }
    std::fputs("ENDFONT\n", f);
    std::fclose(f);
    return path;
}

// The same call turns the view either way, so two calls bring it back. The fixture's activate() is
// protected and out of reach for a free function, so the callback is called here.
void turnView(FontEditor* ed) {
    XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
    XtCallCallbacks(ed->view_direction, XmNactivateCallback, &cb);
}

TEST_F(WindowTest, TurningTheViewTwiceGivesTheSamePageAndWindow) {
    std::string tenByTwenty = pcfToBdf("/usr/share/fonts/X11/misc/10x20.pcf.gz", session->home());
    for (std::string path : {sampleFont(), tenByTwenty}) {
        if (path.empty()) continue;  // no 10x20 or pcf2bdf here
        for (bool powers : {true, false}) {
            SCOPED_TRACE(path + (powers ? " powers of two" : " any rows"));
            FontEditor* ed = open(path);
            // Set before the window and the grid are measured, so that a layout change caused by
            // the resource itself isn't taken for one caused by turning.
            XtVaSetValues(ed->font_grid, XvorlNpowersOfTwo, Boolean(powers), nullptr);
            session->pump();
            auto* fw = reinterpret_cast<XvorlFontGridWidget>(ed->font_grid);
            Box window = windowBox(session, ed->shell), grid = box(ed->font_grid);
            ASSERT_EQ(fw->fgrid.cell_cols, 16);
            ASSERT_EQ(fw->fgrid.cell_rows, 8);

            turnView(ed);
            session->pump();
            // XmNorientation is an unsigned char, and XtVaGetValues writes through the pointer at
            // the resource's own size, so the variable must have that type.
            unsigned char orientation = 0;
            XtVaGetValues(ed->font_grid, XmNorientation, &orientation, nullptr);
            EXPECT_EQ(orientation, XmVERTICAL);
            EXPECT_EQ(fw->fgrid.cell_rows, 16);
            expectGridInside(ed);
            EXPECT_LE(windowBox(session, ed->shell).height, HeightOfScreen(XtScreen(ed->shell)));

            turnView(ed);
            session->pump();
            XtVaGetValues(ed->font_grid, XmNorientation, &orientation, nullptr);
            EXPECT_EQ(orientation, XmHORIZONTAL);
            EXPECT_EQ(fw->fgrid.cell_cols, 16);
            EXPECT_EQ(fw->fgrid.cell_rows, 8);
            Box after = windowBox(session, ed->shell), grid_after = box(ed->font_grid);
            EXPECT_EQ(after.width, window.width);
            EXPECT_EQ(after.height, window.height);
            EXPECT_EQ(grid_after.width, grid.width);
            EXPECT_EQ(grid_after.height, grid.height);
            expectGridInside(ed);
            XtPopdown(ed->shell);
        }
    }
}

// Resources that make the next editor's controls taller (a larger font
// would do the same): its glyph information gets wide margins.
void tallControlsForNextEditor(AppSession* session) {
    // Must run before the editor is created, because widgets read their resources at creation. The
    // next editor's number is editors.size(), so the line fits that editor alone, though it stays
    // in the database. A margin of 70 above and below adds 140 pixels. The display must have a
    // database already, as only the local pointer would receive a new one.
    XrmDatabase db = XrmGetDatabase(session->dpy());
    std::string line = "*quorvin_editor_" + std::to_string(editors.size()) +
                       "_glyphinfo.marginHeight: 70";
    XrmPutLineResource(&db, line.c_str());
}

TEST_F(WindowTest, NoWindowIsMadeTallerThanTheScreen) {
    // Cells 35 + 6 + 13 pixels high: 16 rows fill 7/8 of a 1024-pixel
    // screen, and the menu bar and the controls come on top.
    std::string path = boxFont(session, "tall.bdf", 10, 35);
    int screen_height = HeightOfScreen(XtScreen(session->toplevel()));
    tallControlsForNextEditor(session);
    FontEditor* ed = open(path);
    auto* fw = reinterpret_cast<XvorlFontGridWidget>(ed->font_grid);
    ASSERT_EQ(fw->fgrid.cell_height, 54);
    // The height of everything in the window except the grid, measured while the view is still
    // horizontal.
    int others = windowBox(session, ed->shell).height - box(ed->font_grid).height;
    // 16 rows of 54 are 864, and with 28 more 892, so on a 1024-pixel screen the rest must take
    // over 132. Without this precondition the checks below could pass although nothing had to be
    // limited.
    ASSERT_GT(16 * 54 + 28 + others, screen_height) << "not tall enough for this screen";
    turnView(ed);
    session->pump();
    EXPECT_LE(windowBox(session, ed->shell).height, screen_height);
    // The window is kept on the screen by giving up rows, but at least one must stay.
    EXPECT_LT(fw->fgrid.cell_rows, 16);
    EXPECT_GE(fw->fgrid.cell_rows, 1);
    expectGridInside(ed);
    turnView(ed);
    session->pump();
    // The limit applied to the vertical view only: turned back, the grid has its 8 rows again.
    EXPECT_EQ(fw->fgrid.cell_rows, 8);
    EXPECT_LE(windowBox(session, ed->shell).height, screen_height);
    XtPopdown(ed->shell);

    // An editor that starts vertical.
    int vertical = appSettings.font_grid_vertical;
    appSettings.font_grid_vertical = 1;
    // Needed a second time because the earlier line names the previous editor's number.
    tallControlsForNextEditor(session);
    FontEditor* tall = open(path);
    // Put back straight after the editor is made and before any check, since the settings are
    // shared by all the tests in this process.
    appSettings.font_grid_vertical = vertical;
    fw = reinterpret_cast<XvorlFontGridWidget>(tall->font_grid);
    EXPECT_LE(windowBox(session, tall->shell).height, screen_height);
    EXPECT_LT(fw->fgrid.cell_rows, 16);
    expectGridInside(tall);
    XtPopdown(tall->shell);
}

// ---------------------------------------------------------------------------
// Dialogs

Box rootBox(Display* dpy, Window w) {
    Window root, child;
    int x, y, rx, ry;
    unsigned width, height, border, depth;
    XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth);
    // XGetGeometry gives a position within the parent window, which may be a window manager's
    // frame. Translating the window's own corner (0, 0) to the root gives screen positions, so
    // that a dialog and an editor can be compared.
    XTranslateCoordinates(dpy, w, root, 0, 0, &rx, &ry, &child);
    return {rx, ry, int(width), int(height)};
}

// The dialog's window lies within the editor's window, about its middle,
// and is transient for the editor's shell.
void expectOver(AppSession* session, Widget dialog_shell, FontEditor* ed, const char* what) {
    SCOPED_TRACE(what);
    session->pump();
    Display* dpy = session->dpy();
    // A failed assertion leaves only this helper; the calling test goes on with its next dialog.
    ASSERT_TRUE(XtIsRealized(dialog_shell));
    Box d = rootBox(dpy, XtWindow(dialog_shell)), e = rootBox(dpy, XtWindow(ed->shell));
    // Placing it leaves it the size of its contents.
    XtWidgetGeometry wanted = {};
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(dialog_shell, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    ASSERT_GT(count, 0u);
    XtQueryGeometry(children[0], nullptr, &wanted);
    EXPECT_GE(d.width, 100);
    EXPECT_GE(d.height, 40);
    // Up to two pixels less than the preferred size pass: a box that wants 300 may get 298.
    EXPECT_GE(d.width + 2, int(wanted.width));
    EXPECT_GE(d.height + 2, int(wanted.height));
    // Within it where it is smaller.
    if (d.width <= e.width) {
        EXPECT_GE(d.x, e.x);
        EXPECT_LE(d.x + d.width, e.x + e.width);
    }
    if (d.height <= e.height) {
        EXPECT_GE(d.y, e.y);
        EXPECT_LE(d.y + d.height, e.y + e.height);
    }
    // Whole-number halves round down, so the centres may differ a little even when the placing is
    // right; two pixels are allowed.
    EXPECT_NEAR(d.x + d.width / 2, e.x + e.width / 2, 2);
    EXPECT_NEAR(d.y + d.height / 2, e.y + e.height / 2, 2);
    Window transient_for = 0;
    EXPECT_TRUE(XGetTransientForHint(dpy, XtWindow(dialog_shell), &transient_for));
    EXPECT_EQ(transient_for, XtWindow(ed->shell));
}

// A one-shot timer around a function. Xt keeps the object's bare address, so it must stay where it
// is until the timer has run, and the timer runs only while some event loop is being served.
struct Later {
    std::function<void()> run;
    static void call(XtPointer data, XtIntervalId*) { static_cast<Later*>(data)->run(); }
    void after(unsigned long ms) { XtAppAddTimeOut(appState.app, ms, call, this); }
};

TEST_F(WindowTest, EveryDialogComesUpOverTheEditorItConcerns) {
    FontEditor* ed = open(sampleFont());
    // Editor 0 later plays the part of the wrong editor, so the one tested here must be another.
    ASSERT_NE(ed->id, 0u);
    // Away from the corner, so that a dialog put at a fixed place or at the screen's origin
    // doesn't pass by chance.
    XMoveWindow(session->dpy(), XtWindow(ed->shell), 480, 420);
    session->pump();
    Widget toplevel = session->toplevel();

    // ShowErrorDialog takes no editor number, so the editor has to be named beforehand. The calls
    // for the other dialogs are given the number.
    SetDialogEditor(ed->id);
    ShowErrorDialog("An error of this editor.");
    Widget error = XtNameToWidget(toplevel, "*pramel_error_dialog");
    ASSERT_NE(error, nullptr);
    expectOver(session, XtParent(error), ed, "error");
    XtUnmanageChild(error);

    ShowFontMessages(ed->id);
    Widget messages = XtNameToWidget(toplevel, "quorvin_acmsgs_shell");
    ASSERT_NE(messages, nullptr);
    // This widget is itself the shell, so it is passed as it is and popped down; the boxes found
    // for the other dialogs are children of their shell, hence XtParent and unmanaging there.
    expectOver(session, messages, ed, "messages");
    XtPopdown(messages);

    ShowOpenDialog(ed->id);
    Widget open_box = XtNameToWidget(toplevel, "*quorvin_open_file_sel_box");
    ASSERT_NE(open_box, nullptr);
    expectOver(session, XtParent(open_box), ed, "open");
    XtUnmanageChild(open_box);

    ShowSaveDialog(ed->id);
    Widget save_box = XtNameToWidget(toplevel, "*quorvin_save_file_sel_box");
    ASSERT_NE(save_box, nullptr);
    expectOver(session, XtParent(save_box), ed, "save");
    XtUnmanageChild(save_box);

    // The save question of a modified font, asked while editor 0 was the
    // last to show something.
    XvorlFontGridCutSelection(ed->font_grid);
    SetDialogEditor(0);
    // AskSaveFont returns only with an answer, so the check has to run from inside its event loop.
    // The function is set and the timer started before the call, and the object outlives it
    // because it is local to the test.
    Later check_and_answer;
    check_and_answer.run = [&] {
        Widget q = XtNameToWidget(toplevel, "*pramel_question_dialog");
        ASSERT_NE(q, nullptr);
        expectOver(session, XtParent(q), ed, "question");
        XmAnyCallbackStruct cb = {XmCR_CANCEL, nullptr};
        XtCallCallbacks(q, XmNcancelCallback, &cb);
    };
    check_and_answer.after(20);
    EXPECT_EQ(AskSaveFont(ed->id), QuestionAnswer::Cancel);

    // The progress of a long operation on this editor's font.
    int progress = appSettings.progress_bar;
    // Switched on for this operation whatever the setting was, and put back afterwards for the
    // other tests.
    appSettings.progress_bar = 1;
    SetDialogEditor(0);
    bool shown = false;
    // The lambda plays a save: a start that announces 100 steps, then 99 steps of 2 milliseconds
    // each, about a fifth of a second in which the dialog can come up.
    RunFontOperation(ed, [&](BdfCallback callback) {
        BdfCallbackRecord r = {};
        r.reason = BDF_SAVE_START;
        r.maximum = 100;
        callback(&r, const_cast<char*>("over.bdf"));
        for (r.current = 1; r.current < 100; ++r.current) {
            r.reason = BDF_SAVING;
            usleep(2000);
            callback(&r, const_cast<char*>("over.bdf"));
            Widget shell = XtNameToWidget(toplevel, "quorvin_progress_shell");
            // The position is checked once, at the first step that finds the shell popped up.
            // `shown` also proves after the operation that this ever happened.
            if (!shown && shell && poppedUp(shell)) {
                shown = true;
                expectOver(session, shell, ed, "progress");
            }
        }
        // The loop ends with `current` at 100, so this last call reports the maximum and completes
        // the operation.
        r.reason = BDF_SAVING;
        callback(&r, const_cast<char*>("over.bdf"));
    });
    appSettings.progress_bar = progress;
    EXPECT_TRUE(shown) << "no progress dialog came up";
    XtPopdown(ed->shell);
}

// A file dialog reads fully: its labels and lists get their whole width,
// and the filter and selection fields show their text to the end.
void expectReadable(AppSession* session, Widget box, const char* what) {
    SCOPED_TRACE(what);
    session->pump();
    for (unsigned char part : {XmDIALOG_DIR_LIST_LABEL, XmDIALOG_LIST_LABEL, XmDIALOG_FILTER_LABEL,
                               XmDIALOG_SELECTION_LABEL}) {
        Widget label = XmFileSelectionBoxGetChild(box, part);
        ASSERT_NE(label, nullptr);
        XtWidgetGeometry wanted = {};
        // The label's preferred size is what its text needs; a narrower widget would cut the text
        // off.
        XtQueryGeometry(label, nullptr, &wanted);
        EXPECT_GE(label->core.width, wanted.width) << compoundText(label);
    }
    // Every directory fits its list; the file list, which shows the last
    // part of each path, is as wide as the longest of those.
    for (unsigned char part : {XmDIALOG_DIR_LIST, XmDIALOG_LIST}) {
        Widget list = XmFileSelectionBoxGetChild(box, part);
        ASSERT_NE(list, nullptr);
        XmFontList fonts = nullptr;
        XmStringTable items = nullptr;
        int count = 0;
        Dimension margin = 0, highlight = 0, shadow = 0;
        XtVaGetValues(list, XmNfontList, &fonts, XmNitems, &items, XmNitemCount, &count,
                      XmNlistMarginWidth, &margin, XmNhighlightThickness, &highlight,
                      XmNshadowThickness, &shadow, nullptr);
        // An empty list would pass the loop below without a single comparison.
        EXPECT_GT(count, 0) << int(part);
        // Margin, highlight and shadow are taken off on both sides: a list 200 wide with 2 of each
        // leaves 200 - 12 = 188 pixels for text. The font list and items fetched above belong to
        // the widget and aren't freed here.
        int room = int(list->core.width) - 2 * (margin + highlight + shadow);
        for (int i = 0; i < count; ++i) {
            std::string path = DialogValueText(items[i]);
            std::string shown = part == XmDIALOG_DIR_LIST ? path : std::string(bdfBaseName(path));
            XmString text = XmStringCreateLocalized(const_cast<char*>(shown.c_str()));
            EXPECT_LE(int(XmStringWidth(fonts, text)), room) << shown;
            XmStringFree(text);
        }
    }
    for (unsigned char part : {XmDIALOG_FILTER_TEXT, XmDIALOG_TEXT}) {
        Widget field = XmFileSelectionBoxGetChild(box, part);
        ASSERT_NE(field, nullptr);
        char* text = XmTextFieldGetString(field);
        Position x = 0, y = 0, first = 0;
        // The first character at 0 or beyond means the field isn't scrolled to the right, and the
        // end before the widget's width means nothing is cut off there. Only both together show
        // that the whole text is visible.
        EXPECT_TRUE(XmTextFieldPosToXY(field, 0, &first, &y)) << text;
        EXPECT_TRUE(XmTextFieldPosToXY(field, XmTextFieldGetLastPosition(field), &x, &y));
        EXPECT_GE(first, 0) << text;
        EXPECT_LT(x, Position(field->core.width)) << text;
        XtFree(text);
    }
}

TEST_F(WindowTest, TheFileDialogsAreWideEnoughToRead) {
    // Long file names, and directory paths as long as the temporary home
    // makes them.
    std::string dir = session->home() + "/a-directory-of-fonts";
    mkdir(dir.c_str(), 0700);
    // Gives the directory list an entry with a still longer path to fit.
    mkdir((dir + "/more-fonts").c_str(), 0700);
    std::string path = dir + "/misc-fixed-medium-r-semicondensed-13-120-75-75-c-60-iso10646-1.bdf";
    {
        std::FILE* in = std::fopen(sampleFont().c_str(), "rb");
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(in && out);
        char buf[4096];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, got, out);
        std::fclose(in);
        // Closing writes out what is still buffered, so the copy is complete before the editor
        // opens it.
        std::fclose(out);
    }
    FontEditor* ed = open(path);
    ShowOpenDialog(ed->id);
    Widget open_box = XtNameToWidget(session->toplevel(), "*quorvin_open_file_sel_box");
    ASSERT_NE(open_box, nullptr);
    session->pump();
    expectReadable(session, open_box, "open");
    XtUnmanageChild(open_box);
    ShowSaveDialog(ed->id);
    Widget save_box = XtNameToWidget(session->toplevel(), "*quorvin_save_file_sel_box");
    ASSERT_NE(save_box, nullptr);
    expectReadable(session, save_box, "save");
    XtUnmanageChild(save_box);
    XtPopdown(ed->shell);
}

TEST_F(WindowTest, TheMessagesWindowShowsEveryMessageLineWhole) {
    // A font whose reader corrects the SWIDTH of its glyphs: one message
    // line per glyph, longer than the old 40 columns.
    std::FILE* in = std::fopen(sampleFont().c_str(), "rb");
    ASSERT_TRUE(in);
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, got);
    std::fclose(in);
    // The search starts over after each replacement and ends because the new text doesn't contain
    // the old. The 12 is the length of "SWIDTH 640 0".
    for (size_t at; (at = text.find("SWIDTH 640 0")) != std::string::npos;)
        text.replace(at, 12, "SWIDTH 0 0");
    std::string path = session->home() + "/corrected.bdf";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    FontEditor* ed = open(path);
    const char* messages = XvorlFontGridFontMessages(ed->font_grid);
    ASSERT_NE(messages, nullptr);
    std::string all = messages;
    size_t first_end = all.find('\n');
    // Makes sure the font really produced a long first line; with a short one the width check
    // below would prove nothing. `first_end` is the position of the line's newline.
    ASSERT_GT(first_end, 40u) << all.substr(0, 200);

    ShowFontMessages(ed->id);
    session->pump();
    Widget shell = XtNameToWidget(session->toplevel(), "quorvin_acmsgs_shell");
    ASSERT_NE(shell, nullptr);
    Widget field = XtNameToWidget(shell, "*quorvin_acmsgs_text");
    ASSERT_NE(field, nullptr);
    Widget close = XtNameToWidget(shell, "*Close");
    ASSERT_NE(close, nullptr);
    EXPECT_GE(close->core.height, 10) << "Close has its room";
    EXPECT_LE(close->core.height + XtParent(close)->core.y,
              int(XtParent(XtParent(close))->core.height));
    // The end of each of the first lines is drawn inside the text's width,
    // and a line starts at a line start or after a blank (never mid-word).
    XmTextSetTopCharacter(field, 0);
    session->pump();
    Position x = 0, y = 0;
    ASSERT_TRUE(XmTextPosToXY(field, XmTextPosition(first_end), &x, &y));
    EXPECT_LT(x, Position(field->core.width));
    Position previous_y = -1;
    for (size_t i = 0; i < std::min<size_t>(all.size(), 400); ++i) {
        // Positions that aren't displayed have no coordinates, so the loop stops at the first
        // character below the visible text.
        if (!XmTextPosToXY(field, XmTextPosition(i), &x, &y)) break;
        // A greater y means that character `i` begins a new display line, and the character before
        // it tells whether the break was a proper one. The -1 stands for no character seen yet.
        if (previous_y >= 0 && y > previous_y && i > 0) {
            EXPECT_TRUE(all[i - 1] == '\n' || all[i - 1] == ' ') << "line broken at " << i;
        }
        previous_y = y;
    }
    XtPopdown(shell);

    // A message longer than the widest window wraps between its words.
    std::string words;
    while (words.size() < 300) words += "glyph" + std::to_string(words.size()) + " ";
    // Drops the final blank, so that words.size() - 1 is the last character of the last word.
    words.pop_back();
    // The grid still owns this font; only its message text is exchanged. The window shows the new
    // text after ShowFontMessages is called again.
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    font->messages = words + "\n";
    ShowFontMessages(ed->id);
    session->pump();
    XmTextSetTopCharacter(field, 0);
    session->pump();
    ASSERT_TRUE(XmTextPosToXY(field, XmTextPosition(words.size() - 1), &x, &y));
    EXPECT_LT(x, Position(field->core.width));
    Position first_y = 0;
    ASSERT_TRUE(XmTextPosToXY(field, 0, &x, &first_y));
    EXPECT_GT(y, first_y) << "the long line wraps";
    previous_y = -1;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!XmTextPosToXY(field, XmTextPosition(i), &x, &y)) break;
        if (previous_y >= 0 && y > previous_y) {
            // The text holds a single line, so unlike in the loop above only a blank may come
            // before a break.
            EXPECT_EQ(words[i - 1], ' ') << "wrapped inside a word at " << i;
        }
        previous_y = y;
    }
    XtPopdown(shell);
    XtPopdown(ed->shell);
}

}  // namespace
