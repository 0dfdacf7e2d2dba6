// The font editor window in the test process on Xvfb: the glyph
// information after opening, pasting and cutting, the code field, the
// Editors menu's marks, and the window's geometry when it is resized or
// its view turned.
#include "gui_app_inprocess.h"

#include <cstring>

#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "FGridP.h"
#include "real_fonts.h"

using namespace qa;

namespace {

// The path is absolute, built from a source directory fixed at compile time, so the tests run from
// any working directory.
std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }

// Fixture for the tests below. Each test opens its own editors through `open`, drives them by
// callbacks, actions or grid calls, and pumps the event loop before reading what the widgets then
// show.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        // A skip raised in SetUp keeps the test body from running, so the tests use `session`
        // without a null check.
        if (!session) GTEST_SKIP() << "no X server";
    }

    // A new editor on `path` (start-up style: no progress dialog), shown.
    FontEditor* open(const std::string& path) {
        // A negative number means that no editor was made. EXPECT is used because the ASSERT
        // macros return without a value and cannot stand in a function that returns one.
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        // Pending events are handled before the editor is handed out, so that callers read the
        // geometry of a window that has been shown.
        session->pump();
        return EditorAt(n);
    }

    // Runs the widget's activate callbacks directly, with no key or button press; the event in the
    // structure is null.
    static void activate(Widget w) {
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    // Calls a widget's action by name as a translation would, with one argument and a null event.
    // The cast only satisfies Xt's non-const String type.
    static void action(Widget w, const char* name, const char* argument) {
        String params[] = {const_cast<char*>(argument)};
        XtCallActionProc(w, name, nullptr, params, 1);
    }

    // Returns a snapshot: it does not follow later changes, so the tests call this again after
    // each step.
    static XvorlFontGridCallbackStruct selection(FontEditor* ed) {
        XvorlFontGridCallbackStruct s;
        XvorlFontGridGetSelectionInfo(ed->font_grid, &s);
        return s;
    }

    static std::string info(FontEditor* ed) { return compoundText(ed->glyph_info); }

    AppSession* session = nullptr;
};


// ---------------------------------------------------------------------------
// Geometry

struct Box {
    // Position and size in pixels. For a widget, x and y are relative to its parent.
    int x, y, width, height;
};

// Core's x and y give the outer corner of the border while width and height leave the border out.
// Adding it twice makes x + width the true outer edge: a width of 100 with a border of 2 gives
// 104.
Box box(Widget w) {
    return {w->core.x, w->core.y, w->core.width + 2 * w->core.border_width,
            w->core.height + 2 * w->core.border_width};
}

// The grid lies wholly inside the work area, below the paging controls.
void expectGridInside(FontEditor* ed) {
    // Only the size of the work area is used, not its position, because the grid and the button
    // frame are compared in coordinates that start at its corner.
    Box grid = box(ed->font_grid), work = box(ed->work_area), buttons = box(ed->button_frame);
    EXPECT_GE(grid.x, 0);
    EXPECT_GE(grid.y, buttons.y + buttons.height);
    EXPECT_LE(grid.x + grid.width, work.width);
    EXPECT_LE(grid.y + grid.height, work.height);
    // The main window's lower edge must not pass the shell's, or the bottom of the editor would be
    // cut off even though the grid fits its work area.
    Box shell = box(ed->shell), main = box(ed->mainw);
    EXPECT_LE(main.y + main.height, shell.height);
}

// As a window manager does it: the shell's window gets another size.
void resizeWindow(AppSession* session, FontEditor* ed, unsigned width, unsigned height) {
    // This goes straight to the X server, past Xt's geometry management. The shell learns its new
    // size from the resulting event, which the pump has to deliver before any widget size is read.
    XResizeWindow(session->dpy(), XtWindow(ed->shell), width, height);
    session->pump();
}

// Asks the server for the window's size, where `box` reads what Xt has recorded. The tests thus
// see the size the window really has. The border is not counted.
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
    // The metrics agree with the 8x13 font: ascent 11 and descent 2 make 13 rows, and the right
    // edge is at 8.
    const std::string cell0 = "\"defaultchar\" 0000 (00,00)\nascent 11 descent 2 right 8 left 0";
    EXPECT_EQ(info(ed), cell0);

    // A pasted range is selected whole, and so shown.
    XvorlFontGridGotoCode(grid, 0x41);
    // Two extensions from 0x41 select three cells, 0x41 to 0x43. Pasted at 0x61 they must cover
    // 0x61 to 0x63.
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
    // The name carries the code in decimal, 65 for 0x41, and all metrics are zero because the cell
    // has lost its glyph.
    const std::string empty41 = "\"char65\" 0041 (00,41)\nascent 0 descent 0 right 0 left 0";
    EXPECT_EQ(info(ed), empty41);
    // With 16 by 8 cells the first page holds codes 0 to 0x7F. Code 0x41 is on it, so there is no
    // earlier page to go to.
    action(grid, "page", "first");
    EXPECT_EQ(selection(ed).start, 0x41);
    EXPECT_EQ(info(ed), empty41);

    // A font installed by Open has its first glyph selected and shown.
    std::FILE* file = std::fopen(sampleFont().c_str(), "r");
    ASSERT_TRUE(file);
    BdfFontPtr font = bdfLoadFont(file, &appSettings.font_options, nullptr, nullptr);
    // Closed before the check on the font, so that a failed load does not leave the file open.
    std::fclose(file);
    ASSERT_TRUE(font);
    // The editor gets a freshly loaded copy of the font. `release` leaves `font` empty, so it must
    // not be used after this line.
    InstallFont(ed->id, sampleFont(), font.release());
    session->pump();
    ASSERT_EQ(selection(ed).start, 0);
    EXPECT_EQ(info(ed), cell0);
}

// ---------------------------------------------------------------------------
// Code field

TEST_F(WindowTest, TheCodeFieldKeepsWhatItCannotReadAndOtherwiseHandsTheKeysToTheGrid) {
    FontEditor* ed = open(sampleFont());
    // A code that none of the bad entries would give if read in part, so a wrong move shows: "4x"
    // cut short would go to 4.
    XvorlFontGridGotoCode(ed->font_grid, 0x141);
    // The field gets the focus first; otherwise the check at the end, that the focus is in the
    // grid, would prove nothing.
    XmProcessTraversal(ed->code_field, XmTRAVERSE_CURRENT);
    session->pump();
    // Not hexadecimal, a digit followed by rubbish, negative, one above the largest 16-bit code
    // FFFF, empty, and blanks only.
    for (const char* bad : {"zz", "4x", "-3", "10000", "", "  "}) {
        XmTextFieldSetString(ed->code_field, const_cast<char*>(bad));
        activate(ed->code_field);
        session->pump();
        EXPECT_EQ(selection(ed).start, 0x141) << "'" << bad << "' moves nothing";
        char* text = XmTextFieldGetString(ed->code_field);
        EXPECT_STREQ(text, bad);
        // Motif returns a newly allocated copy of the text, which the caller frees.
        XtFree(text);
        XmTextPosition left = -1, right = -1;
        // A rejected entry is selected whole, for "10000" from 0 to 5. The empty and the blank
        // entry are left out of this check.
        if (*bad && *bad != ' ') {
            EXPECT_TRUE(XmTextFieldGetSelectionPosition(ed->code_field, &left, &right)) << bad;
            EXPECT_EQ(left, 0);
            EXPECT_EQ(right, XmTextPosition(std::strlen(bad)));
        }
    }
    // Blanks around the number and lower-case digits are accepted, and the entry is read as
    // hexadecimal.
    XmTextFieldSetString(ed->code_field, const_cast<char*>(" 4a "));
    activate(ed->code_field);
    session->pump();
    EXPECT_EQ(selection(ed).start, 0x4A);
    EXPECT_EQ(XmGetFocusWidget(ed->shell), ed->font_grid);
}

// ---------------------------------------------------------------------------
// Editors menu

TEST_F(WindowTest, TheEditorsMenuMarksItsOwnEditorAndTheModifiedOnes) {
    // Both editors have the same file and so the same label; only the mark and the toggle tell
    // their items apart.
    FontEditor* plain = open(sampleFont());
    FontEditor* changed = open(sampleFont());
    XvorlFontGridCutSelection(changed->font_grid);
    ASSERT_TRUE(XvorlFontGridModified(changed->font_grid));
    // The menu bar's name contains the editor's id, and the leading asterisk finds it at whatever
    // depth it lies below the shell.
    Widget cascade = XtNameToWidget(
        changed->shell,
        ("*quorvin_editor_" + std::to_string(changed->id) + "_menubar.Editors").c_str());
    ASSERT_NE(cascade, nullptr);
    // The cascading callback brings the menu's items up to date, so it is called before they are
    // read; the menu itself need not pop up.
    XtCallCallbacks(cascade, XmNcascadingCallback, nullptr);
    // The loop uses one index for both lists, so a difference in length must end the test here.
    ASSERT_EQ(changed->editor_items.size(), editors.size());
    for (size_t i = 0; i < editors.size(); ++i) {
        Widget item = changed->editor_items[i];
        ASSERT_TRUE(XmIsToggleButton(item));
        // An editor's id is its index in `editors`, so just the item at the menu's own id is set.
        EXPECT_EQ(bool(XmToggleButtonGetState(item)), i == changed->id) << i;
        bool modified = XvorlFontGridModified(editors[i]->font_grid);
        EXPECT_EQ(compoundText(item),
                  EditorLabel(editors[i].get()) + (modified ? " [modified]" : ""));
    }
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
    auto* fw = reinterpret_cast<XvorlFontGridWidget>(ed->font_grid);
    // Kept for the comparison at the end. 16 columns by 8 rows make the 128 cells that the larger
    // window must exceed.
    Dimension cols = fw->fgrid.cell_cols, rows = fw->fgrid.cell_rows;
    ASSERT_EQ(cols, 16);
    ASSERT_EQ(rows, 8);
    expectGridInside(ed);

    struct Step {
        int width, height;
    };
    // Larger both ways, back; taller only, back; smaller than at first,
    // back.
    const Step steps[] = {{window.width + 300, window.height + 300},
                          {window.width, window.height},
                          {window.width, window.height + 250},
                          {window.width, window.height},
                          {window.width - 200, window.height - 120},
                          {window.width, window.height}};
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
        // A negative rest would pass here too; `expectGridInside` has already ruled that out.
        EXPECT_LT(left_below, fw->fgrid.cell_height) << "grid " << g.height;
        // True for the first step alone. The step that only adds height is covered by the check on
        // the space left below.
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
    // The window is hidden, not destroyed.
    XtPopdown(ed->shell);
}

// A font of two glyphs with a `width` x `height` box, written to the home
// directory.
std::string boxFont(AppSession* session, const std::string& name, int width, int height) {
    // The format puts a zero after height and width where the font name wants tenths: 10 by 35
    // gives 350 and 100.
    std::string path = session->home() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f,
                 "STARTFONT 2.1\nFONT -test-box-medium-r-normal--%d-%d0-75-75-c-%d0-iso10646-1\n"
                 "SIZE %d 75 75\nFONTBOUNDINGBOX %d %d 0 0\nSTARTPROPERTIES 2\n"
                 "FONT_ASCENT %d\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\n",
                 height, height, width, height, width, height, height);
    // Each glyph a bar the height of the box.
    for (int code : {0x41, 0x42}) {
        // The glyph is one pixel wide, so each bitmap row is a single byte, 80, with just its
        // leftmost bit set. The two codes must agree with the CHARS count in the header.
        std::fprintf(f, "STARTCHAR g%d\nENCODING %d\nSWIDTH 500 0\nDWIDTH %d 0\nBBX 1 %d 0 0\n"
                        "BITMAP\n",
                     code, code, width, height);
        for (int row = 0; row < height; ++row) std::fputs("80\n", f);
        std::fputs("ENDCHAR\n", f);
    }
    std::fputs("ENDFONT\n", f);
    std::fclose(f);
    return path;
}

// The same button turns the view both ways, so two calls bring back the first orientation.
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
            // Set and pumped before anything is measured, so that any new layout it causes is part
            // of the starting size and not taken for an effect of turning.
            XtVaSetValues(ed->font_grid, XvorlNpowersOfTwo, Boolean(powers), nullptr);
            session->pump();
            auto* fw = reinterpret_cast<XvorlFontGridWidget>(ed->font_grid);
            Box window = windowBox(session, ed->shell), grid = box(ed->font_grid);
            ASSERT_EQ(fw->fgrid.cell_cols, 16);
            ASSERT_EQ(fw->fgrid.cell_rows, 8);

            turnView(ed);
            session->pump();
            // The resource is one byte wide and Xt stores just that much, so the variable must
            // have this type.
            unsigned char orientation = 0;
            XtVaGetValues(ed->font_grid, XmNorientation, &orientation, nullptr);
            EXPECT_EQ(orientation, XmVERTICAL);
            // Turned, the page has 16 rows where it had 8. The grid grows in height, hence the
            // checks against the work area and the screen.
            EXPECT_EQ(fw->fgrid.cell_rows, 16);
            expectGridInside(ed);
            EXPECT_LE(windowBox(session, ed->shell).height,
                      HeightOfScreen(XtScreen(ed->shell)));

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
    XrmDatabase db = XrmGetDatabase(session->dpy());
    // The next editor's id will be the present number of editors, so this must be called directly
    // before that editor is opened. The margin applies above and below, adding 140 pixels. The
    // entry stays in the database but matches that one editor only.
    std::string line =
        "*quorvin_editor_" + std::to_string(editors.size()) + "_glyphinfo.marginHeight: 70";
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
    // The height of everything in the window except the grid.
    int others = windowBox(session, ed->shell).height - box(ed->font_grid).height;
    // Makes sure the test means something: 16 rows of 54 are 864 pixels, 892 with the 28, so on a
    // 1024-pixel screen the other parts must take more than 132.
    ASSERT_GT(16 * 54 + 28 + others, screen_height) << "not tall enough for this screen";
    turnView(ed);
    session->pump();
    EXPECT_LE(windowBox(session, ed->shell).height, screen_height);
    // Rows are given up to keep the window on the screen, but at least one must remain.
    EXPECT_LT(fw->fgrid.cell_rows, 16);
    EXPECT_GE(fw->fgrid.cell_rows, 1);
    expectGridInside(ed);
    turnView(ed);
    session->pump();
    EXPECT_EQ(fw->fgrid.cell_rows, 8);
    EXPECT_LE(windowBox(session, ed->shell).height, screen_height);
    XtPopdown(ed->shell);

    // An editor that starts vertical.
    int vertical = appSettings.font_grid_vertical;
    // The setting is global, so it is changed just for this opening and put back at once, before
    // any check that could end the test.
    appSettings.font_grid_vertical = 1;
    // Needed again, since the first entry names the previous editor's id.
    tallControlsForNextEditor(session);
    FontEditor* tall = open(path);
    appSettings.font_grid_vertical = vertical;
    fw = reinterpret_cast<XvorlFontGridWidget>(tall->font_grid);
    EXPECT_LE(windowBox(session, tall->shell).height, screen_height);
    EXPECT_LT(fw->fgrid.cell_rows, 16);
    expectGridInside(tall);
    XtPopdown(tall->shell);
}

}  // namespace
