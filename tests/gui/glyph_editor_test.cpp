// Glyph editor windows in the test process on Xvfb: opened from the font
// grid by a double click and by Return, their menus, Update into the font,
// Next and Previous, Reload, Close with each answer to its question, reuse
// of closed windows, several editors on one font, the code base of the
// encoding label, and undo and redo with their menu items.
#include "gui_app_inprocess.h"

#include <X11/keysym.h>
#include <Xm/PushB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <functional>
#include <map>

#include <X11/Xatom.h>
#include <unistd.h>

#include "FontGrid/FontGridP.h"
#include "GlyphEdit/GlyphEditP.h"
#include "GlyphEditToolbox/GlyphEditToolbox.h"
#include "dialogs/font_info.h"
#include "fonted/exit.h"
#include "fonted/open.h"
#include "fonted/save.h"
#include "freetype_pixels.h"
#include "glyphed/glyph_editor.h"
#include "ui/messages.h"
#include "ui/motif.h"

using namespace qa;

namespace {

// Answers the next question (0 Yes, 1 No, 2 Cancel) once it is up, then
// runs `then`.
void answerLater(QuestionAnswerer* answerer, int answer, std::string* text,
                 std::function<void()> then = nullptr) {
    // The answer is given by calling the dialog's callback lists directly, so it needs neither
    // pointer nor focus. `text` and `then` are captured by value, but the string behind `text` is
    // written when the question comes up, so it has to live until then.
    answerer->answerWith([answer, text, then](Widget q) {
        if (text) *text = compoundText(q, XmNmessageString);
        XmAnyCallbackStruct cb = {XmCR_OK, nullptr};
        if (answer == 0) {
            XtCallCallbacks(q, XmNokCallback, &cb);
        } else if (answer == 1) {
            // No is a push button of its own inside the message box, so it is found by name and
            // its activate callback is called. A failed ASSERT here leaves the lambda alone: the
            // question stays unanswered and `then` does not run.
            Widget no = XtNameToWidget(q, "quorvin_question_no");
            ASSERT_NE(no, nullptr);
            ASSERT_TRUE(XtIsManaged(no));
            XtCallCallbacks(no, XmNactivateCallback, &cb);
        } else {
            cb.reason = XmCR_CANCEL;
            XtCallCallbacks(q, XmNcancelCallback, &cb);
        }
        // Runs in the same handler, right after the answer's callbacks. A test uses this to arm a
        // second answerer while the code that asked the first question is still waiting, so the
        // follow-up question finds its answer ready.
        if (then) then();
    });
}

// Fixture for tests that share one application session in the test process. Input is synthetic:
// events are built by hand, stamped by nextTime() and delivered by send(), which also pumps the
// application, so a check can follow directly on the call. Glyph editor windows survive from test
// to test and are reused, so a test must not assume a fresh window state, such as the Draw
// operation.
class GlyphEditorTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        // A skip in SetUp() keeps the test body from running, but TearDown() still runs; that is
        // why it checks `session` for null.
        if (!session) GTEST_SKIP() << "no X server";
    }

    void TearDown() override {
        if (!session) return;
        // Glyph editors are closed between tests so that their windows are free for reuse. The
        // font editors are not closed here, so several may exist at once; lookups therefore go by
        // the font editor's id as well as by the code.
        session->closeGlyphEditors();
        session->pump();
    }

    // A font editor on a small font with 8x8 box glyphs at `codes`.
    FontEditor* openFont(const std::string& name, const std::vector<int>& codes) {
        // Each glyph is an outline: rows 0 and 7 are FF (all eight pixels), rows 1 to 6 are 81
        // (columns 0 and 7 only). So pixel (3,3) starts at 0 and (0,0) at 1, which the pixel
        // checks below count on. The "c" in the font name makes it a character-cell font, whose
        // device width is fixed.
        std::string text =
            "STARTFONT 2.1\nFONT -test-small-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
            "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
            "FONT_DESCENT 0\nENDPROPERTIES\nCHARS " +
            std::to_string(codes.size()) + "\n";
        for (int c : codes)
            text += "STARTCHAR g" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
                    "\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
                    "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\n";
        text += "ENDFONT\n";
        std::string path = session->home() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        // EXPECT and not ASSERT: a fatal assertion returns without a value and so compiles only in
        // a function returning void.
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // The server's clock, from a property change on a window of our own.
    Time serverTime() {
        Display* dpy = session->dpy();
        // One window for the whole process, made on the first call and kept. It selects property
        // changes and nothing else, so the wait below cannot be met by an event of the
        // application's own windows.
        static Window clock = 0;
        if (!clock) {
            clock = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(dpy, clock, PropertyChangeMask);
        }
        Atom atom = XInternAtom(dpy, "QUORVIN_TEST_CLOCK", False);
        // Appending zero bytes leaves the property as it is, yet the server still reports a
        // change, stamped with its current time. Repeated calls therefore don't make the property
        // grow.
        XChangeProperty(dpy, clock, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent e;
        // Sends the pending requests and blocks until this window's event arrives; events for
        // other windows stay queued for the application.
        XWindowEvent(dpy, clock, PropertyChangeMask, &e);
        return e.xproperty.time;
    }

    // Times of synthetic events: increasing, and never ahead of the
    // server's clock (the server ignores a selection owned at a time to
    // come, and the toolkit takes the events' times for its own).
    Time nextTime() {
        // Starts 100 seconds (in milliseconds) behind the server, which leaves room to jump ahead
        // without sleeping. Later times are at least 5 ms after the last one and past the newest
        // time the toolkit has seen: with `time_` at 400000 and a last processed time of 400020,
        // the result is 400021. If that lies beyond the server's clock, the loop sleeps until the
        // clock has caught up.
        if (time_ == 0) time_ = serverTime() - 100000;
        Time t = std::max(time_ + 5, XtLastTimestampProcessed(session->dpy()) + 1);
        while (t > serverTime()) usleep(10000);
        time_ = t;
        return t;
    }

    // Fills in the display and window, sends the event through the server and handles what follows
    // before it returns. If the event brings up a question, the nested wait happens inside this
    // call, so the answerer must be armed before it.
    void send(Widget w, XEvent& e, long mask) {
        e.xany.display = session->dpy();
        e.xany.window = XtWindow(w);
        XSendEvent(session->dpy(), XtWindow(w), True, mask, &e);
        session->pump();
    }

    void button(Widget w, int type, int x, int y) {
        XEvent e = {};
        e.xbutton.type = type;
        e.xbutton.root = DefaultRootWindow(session->dpy());
        e.xbutton.time = nextTime();
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = 1;
        // X reports the button state as it was just before the event: nothing held at the press,
        // button 1 held at its release.
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.same_screen = True;
        send(w, e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
    }

    void click(Widget w, int x, int y) {
        button(w, ButtonPress, x, y);
        button(w, ButtonRelease, x, y);
    }

    // Sends a key press without a release. The server's keycode carries no modifiers, so a keysym
    // that needs Shift or Ctrl also needs the matching bits in `state`.
    void key(Widget w, KeySym keysym, unsigned state = 0) {
        XEvent e = {};
        e.xkey.type = KeyPress;
        e.xkey.root = DefaultRootWindow(session->dpy());
        e.xkey.time = nextTime();
        e.xkey.state = state;
        e.xkey.keycode = XKeysymToKeycode(session->dpy(), keysym);
        e.xkey.same_screen = True;
        send(w, e, KeyPressMask);
    }

    // Window position of the middle of cell `code` of the page shown.
    static void cellCentre(Widget grid, long code, int* x, int* y) {
        auto fw = reinterpret_cast<XvorlFontGridWidget>(grid);
        // The frame's thickness for both sides together; half of it is the offset on the left and
        // at the top.
        int base = 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness;
        // Position on the page, counted from its first code. In a horizontal grid with 16 columns
        // that starts at 0, code 65 is in row 4, column 1; in a vertical one with 16 rows the
        // codes run down the columns, so it is in column 4, row 1. The y position aims below the
        // cell's label: with a label of 12 and a cell of 40 pixels it is 26, midway between the
        // two.
        long d = code - fgridView(fw)->first_code;
        long row = d / fw->fgrid.cell_cols, col = d % fw->fgrid.cell_cols;
        if (fw->fgrid.orientation == XmVERTICAL) {
            col = d / fw->fgrid.cell_rows;
            row = d % fw->fgrid.cell_rows;
        }
        *x = base / 2 + fw->fgrid.margin_width + fw->fgrid.xoff + fw->fgrid.cell_width * int(col) +
             fw->fgrid.cell_width / 2;
        *y = base / 2 + fw->fgrid.margin_height + fw->fgrid.yoff +
             fw->fgrid.cell_height * int(row) +
             (fw->fgrid.label_height + fw->fgrid.cell_height) / 2;
    }

    // Codes of the first page only, which the grid shows at first.
    void doubleClick(FontEditor* ed, long code) {
        int x, y;
        cellCentre(ed->font_grid, code, &x, &y);
        // Brings `time_` up to date first, so that the 300 ms are added to the latest event time
        // and not to a stale one. The two clicks then follow a few milliseconds apart, well within
        // a double click. The first of them also selects the cell.
        nextTime();
        time_ += 300;  // longer than a double click after any earlier click
        click(ed->font_grid, x, y);
        click(ed->font_grid, x, y);
    }

    // The editor in use on glyph `code` of `ed`'s font, or null.
    static GlyphEditor* editorOn(FontEditor* ed, long code) {
        // Records of closed windows stay in `glyphEditors` with a negative `font_editor`, so
        // comparing it with the font editor's id passes over them. The code alone would not do,
        // because several fonts here have a glyph 65.
        for (auto& ge : glyphEditors)
            if (ge->font_editor == static_cast<EditorId>(ed->id) &&
                XvorlGlyphEditEncoding(ge->editor) == code)
                return ge.get();
        return nullptr;
    }

    // Opens by a double click, so `code` has to be on the page the grid shows. A miss is reported
    // without ending the test and gives null, which callers must check before they use the result.
    GlyphEditor* open(FontEditor* ed, long code) {
        doubleClick(ed, code);
        GlyphEditor* ge = editorOn(ed, code);
        EXPECT_NE(ge, nullptr) << code;
        return ge;
    }

    // Sets pixel (cx, cy) of the editor's grid with a click in Draw mode.
    void drawPixel(GlyphEditor* ge, int cx, int cy) {
        auto gw = reinterpret_cast<XvorlGlyphEditWidget>(ge->editor);
        // Aims at the middle of the grid cell, so that rounding can't hit a neighbour: with a
        // margin of 4 and a pitch of 12, cell 3 gives 4 + 36 + 6 = 46.
        int m = geditMargin(gw), p = geditPitch(gw);
        click(ge->editor, m + cx * p + p / 2, m + cy * p + p / 2);
    }

    // Coordinates count from the corner of the editor's whole grid, not of the glyph. Add
    // `glyph_x` and `glyph_y` to reach the pixel that fontPixel() reads at the same offsets.
    static int gridPixel(GlyphEditor* ge, int x, int y) {
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
        return bdfGetPixel(g->bitmap.data(), bdfGridRowBytes(g), g->bpp, x, y);
    }

    // The font's glyph at `code` (the library's search gives the nearest).
    static BdfGlyph* glyphAt(FontEditor* ed, long code) {
        // Without the comparison a missing code would give a neighbouring glyph, and a test on a
        // glyph that was cut would look at the wrong one.
        BdfGlyph* g = bdfFindGlyph(XvorlFontGridFont(ed->font_grid), code, false);
        return g && g->encoding == code ? g : nullptr;
    }

    // Counts from the top-left corner of the glyph's bitmap and assumes one bit per pixel. A
    // missing glyph gives -1, so a check for 0 fails as well as one for 1.
    static int fontPixel(FontEditor* ed, long code, int x, int y) {
        BdfGlyph* g = glyphAt(ed, code);
        if (!g) return -1;
        return bdfGetPixel(g->bitmap.data(), bdfRowBytes(g->bbx.width, 1), 1, x, y);
    }

    Widget item(GlyphEditor* ge, const std::string& path) {
        // The leading "*" matches at any depth below the shell, so callers name just the menu and
        // the item. A wrong path fails the test here and gives null.
        Widget w = XtNameToWidget(ge->shell, ("*" + path).c_str());
        EXPECT_NE(w, nullptr) << path;
        return w;
    }

    // The pulldown pane itself, not its button in the menu bar. Tests call its map and unmap
    // callbacks to see the items as a user would on opening the menu.
    Widget editMenu(GlyphEditor* ge) {
        return item(ge, Format("quorvin_glyphedit%ld_edit_menu", ge->id));
    }

    // XtCallCallbacks does not look at the widget's sensitivity, so even a greyed item acts. A
    // callback that asks a question returns only once it is answered.
    static void activate(Widget w) {
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    static std::string text(Widget field) {
        // The text field returns a copy that the caller has to free.
        char* t = XmTextFieldGetString(field);
        std::string s = t ? t : "";
        XtFree(t);
        return s;
    }

    AppSession* session = nullptr;
    // Time of the last synthetic event; 0 means none yet, and nextTime() then starts from the
    // server's clock. Each test has its own fixture and so starts again, while the toolkit's last
    // processed time still keeps the order across tests.
    Time time_ = 0;
};

TEST_F(GlyphEditorTest, ADoubleClickOpensAnEditorWithTheGlyphsFields) {
    FontEditor* ed = openFont("open.bdf", {65, 66});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    EXPECT_TRUE(poppedUp(ge->shell));
    EXPECT_EQ(shellTitle(ge->shell), "quorvin - Glyph Edit: open.bdf");
    EXPECT_STREQ(XtName(ge->shell), Format("quorvin_glyphedit%ld", ge->id).c_str());
    EXPECT_EQ(text(ge->name_field), "g65");
    // The cursor stands after the last of the three characters of "g65".
    EXPECT_EQ(XmTextFieldGetInsertionPosition(ge->name_field), 3);
    // Hexadecimal with four digits: 65 is 0x41.
    EXPECT_EQ(compoundText(ge->encoding_label), "0041");
    EXPECT_EQ(text(ge->dwidth_field), "8");
    EXPECT_EQ(compoundText(ge->metrics_label), "width 8 height 8\nascent 8 descent 0");
    EXPECT_EQ(compoundText(ge->pointer_label), "(0,0)");
    EXPECT_EQ(compoundText(ge->message_label), "None");
    EXPECT_FALSE(XtIsSensitive(ge->update));
    EXPECT_FALSE(XtIsSensitive(ge->update_next));
    EXPECT_FALSE(XtIsSensitive(ge->update_previous));
    // The toolbox shows the glyph and sits beside the editor.
    BdfBitmap* image = nullptr;
    XtVaGetValues(ge->toolbox, XvorlNglyphImage, &image, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(ge->toolbox), XVORL_TOOLBOX_DRAW);
}

TEST_F(GlyphEditorTest, ReturnOnTheSelectedGlyphOpensASecondEditorOnTheSameFont) {
    FontEditor* ed = openFont("return.bdf", {65, 66});
    GlyphEditor* first = open(ed, 65);
    ASSERT_NE(first, nullptr);
    XvorlFontGridGotoCode(ed->font_grid, 66);
    // The selection must have moved to 66 before Return is sent, since the key opens whichever
    // glyph is selected.
    session->pump();
    key(ed->font_grid, XK_Return);
    GlyphEditor* second = editorOn(ed, 66);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->id, first->id);
    EXPECT_TRUE(poppedUp(first->shell));
    EXPECT_TRUE(poppedUp(second->shell));
    EXPECT_EQ(text(second->name_field), "g66");
}

TEST_F(GlyphEditorTest, DrawingThenUpdateWritesTheGlyphIntoTheFont) {
    FontEditor* ed = openFont("update.bdf", {65, 66});
    ASSERT_FALSE(XvorlFontGridModified(ed->font_grid));
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    // The glyph's bitmap begins at (`glyph_x`, `glyph_y`) in the grid, so this is the bitmap's
    // pixel (3,3), the one fontPixel() reads before and after the update.
    int gx = g->glyph_x + 3, gy = g->glyph_y + 3;  // inside the box outline
    ASSERT_EQ(gridPixel(ge, gx, gy), 0);
    drawPixel(ge, gx, gy);
    ASSERT_EQ(gridPixel(ge, gx, gy), 1);
    EXPECT_TRUE(XtIsSensitive(ge->update));
    EXPECT_TRUE(XtIsSensitive(ge->update_next));
    EXPECT_EQ(fontPixel(ed, 65, 3, 3), 0) << "nothing written before Update";
    // A rename in the name field is written too.
    XmTextFieldSetString(ge->name_field, STR("boxed"));
    activate(item(ge, Format("quorvin_glyphedit%ld_file_menu.Update", ge->id)));
    session->pump();
    EXPECT_EQ(fontPixel(ed, 65, 3, 3), 1);
    ASSERT_NE(glyphAt(ed, 65), nullptr);
    EXPECT_EQ(glyphAt(ed, 65)->name, "boxed");
    // The neighbouring glyph has the same bitmap, so a write to the wrong code would show here.
    EXPECT_EQ(fontPixel(ed, 66, 3, 3), 0);
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
    EXPECT_NE(shellTitle(ed->shell).find("[modified]"), std::string::npos);
    EXPECT_FALSE(XtIsSensitive(ge->update));
    EXPECT_FALSE(XvorlGlyphEditModified(ge->editor));
}

TEST_F(GlyphEditorTest, NextAndPreviousStepThroughCodesAndUpdateAndNextCrossesAGap) {
    // 66 is left out on purpose: stepping goes code by code, so it stops at 66 with an empty grid
    // instead of jumping from 65 to 67. Glyph 0 is there for the lower end of the range.
    FontEditor* ed = openFont("next.bdf", {0, 65, 67});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    Widget next = item(ge, Format("quorvin_glyphedit%ld_edit_menu.Next Glyph", ge->id));
    Widget previous = item(ge, Format("quorvin_glyphedit%ld_edit_menu.Previous Glyph", ge->id));
    activate(next);
    EXPECT_EQ(XvorlGlyphEditEncoding(ge->editor), 66);
    EXPECT_EQ(compoundText(ge->encoding_label), "0042");
    EXPECT_EQ(text(ge->name_field), "char66") << "a missing glyph gives an empty grid";
    activate(previous);
    EXPECT_EQ(XvorlGlyphEditEncoding(ge->editor), 65);
    EXPECT_EQ(text(ge->name_field), "g65");

    // Update and Next writes the change, then moves over the gap at 66.
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    drawPixel(ge, g->glyph_x + 2, g->glyph_y + 2);
    // The order matters: the changed pixel must be in glyph 65 of the font before the editor loads
    // 66. The empty grid at 66 then counts as unmodified, so the next step asks no question.
    activate(item(ge, Format("quorvin_glyphedit%ld_file_menu.Update and Next", ge->id)));
    EXPECT_EQ(fontPixel(ed, 65, 2, 2), 1);
    EXPECT_EQ(XvorlGlyphEditEncoding(ge->editor), 66);
    EXPECT_FALSE(XtIsSensitive(ge->update));
    activate(next);
    EXPECT_EQ(text(ge->name_field), "g67");

    // Previous at 0 rings the bell and stays.
    doubleClick(ed, 0);
    GlyphEditor* at0 = editorOn(ed, 0);
    ASSERT_NE(at0, nullptr);
    // The item is still sensitive here, because it is greyed only while the menu is mapped. So
    // this tests the check in the action itself, which the accelerator also reaches.
    activate(item(at0, Format("quorvin_glyphedit%ld_edit_menu.Previous Glyph", at0->id)));
    EXPECT_EQ(XvorlGlyphEditEncoding(at0->editor), 0);
    // The Edit menu shows Previous insensitive at 0.
    XtCallCallbacks(editMenu(at0), XmNmapCallback, nullptr);
    EXPECT_FALSE(XtIsSensitive(at0->previous));
    EXPECT_TRUE(XtIsSensitive(at0->next));
    // Closing the menu makes the item sensitive again; otherwise its accelerator would stay dead
    // after the editor had moved on to another code.
    XtCallCallbacks(editMenu(at0), XmNunmapCallback, nullptr);
    EXPECT_TRUE(XtIsSensitive(at0->previous));
}

TEST_F(GlyphEditorTest, NextWithChangesAsksAndEachAnswerDoesItsPart) {
    FontEditor* ed = openFont("nextask.bdf", {65, 66});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    int gx = g->glyph_x + 3, gy = g->glyph_y + 3;
    drawPixel(ge, gx, gy);
    QuestionAnswerer step;
    std::string asked;
    // The answerer is armed before each step because StepGlyph() doesn't return until the question
    // is answered. It answers one question per call, so it is armed again for the second step.
    answerLater(&step, 2, &asked);  // Cancel: stays on the glyph with its change
    EXPECT_FALSE(StepGlyph(ge, 1));
    EXPECT_EQ(asked, "The glyph has been modified.\nDo you want to update?");
    EXPECT_EQ(XvorlGlyphEditEncoding(ge->editor), 65);
    EXPECT_EQ(gridPixel(ge, gx, gy), 1);
    answerLater(&step, 1, nullptr);  // No: moves on, the change is dropped
    EXPECT_TRUE(StepGlyph(ge, 1));
    EXPECT_EQ(XvorlGlyphEditEncoding(ge->editor), 66);
    EXPECT_EQ(fontPixel(ed, 65, 3, 3), 0);
    // The dropped change must not mark the font as modified either.
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
}

TEST_F(GlyphEditorTest, CloseWithChangesAsksAndEachAnswerDoesItsPart) {
    FontEditor* ed = openFont("close.bdf", {65});
    struct Case {
        int answer;
        bool stays_open;
        int written;
    };
    // The order of the cases matters. Cancel comes first and leaves the window open with its pixel
    // set; No uses that same window and closes it with the font's pixel still 0; Yes opens a new
    // one, draws again and writes 1. With Yes first, the font's pixel would already be set for the
    // others.
    for (Case c : {Case{2, true, 0}, Case{1, false, 0}, Case{0, false, 1}}) {
        SCOPED_TRACE(c.answer);
        GlyphEditor* ge = editorOn(ed, 65);
        if (!ge) ge = open(ed, 65);
        ASSERT_NE(ge, nullptr);
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
        int gx = g->glyph_x + 4, gy = g->glyph_y + 4;
        // After Cancel the pixel is still set from the round before, and the glyph still modified,
        // so there is nothing to draw.
        if (!gridPixel(ge, gx, gy)) drawPixel(ge, gx, gy);
        QuestionAnswerer step;
        answerLater(&step, c.answer, nullptr);
        activate(item(ge, Format("quorvin_glyphedit%ld_file_menu.Close", ge->id)));
        session->pump();
        EXPECT_EQ(poppedUp(ge->shell), c.stays_open);
        // A closed editor's record lives on with a negative `font_editor`, so it can still be read
        // here after the window has gone.
        EXPECT_EQ(ge->font_editor >= 0, c.stays_open);
        EXPECT_EQ(fontPixel(ed, 65, 4, 4), c.written);
    }
    // Unchanged, it closes without a question.
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    // The font now holds the pixel written by the last case, and the new editor has loaded it, so
    // there is no change to ask about. No answerer is armed: a question here would wait without an
    // answer.
    EXPECT_TRUE(CloseGlyphEditor(ge->id));
    EXPECT_FALSE(poppedUp(ge->shell));
}

TEST_F(GlyphEditorTest, AClosedWindowIsReusedWithItsWidgetNames) {
    FontEditor* ed = openFont("reuse.bdf", {65, 66, 67});
    GlyphEditor* first = open(ed, 65);
    GlyphEditor* second = open(ed, 66);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    // Taken before the close, to compare with the record that comes back for glyph 67: same id,
    // same shell, and no growth of `glyphEditors`. The second editor stays open throughout, so its
    // window is not up for reuse.
    GlyphEditorId first_id = first->id;
    Widget first_shell = first->shell;
    size_t count = glyphEditors.size();
    ASSERT_TRUE(CloseGlyphEditor(first_id));
    GlyphEditor* third = open(ed, 67);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->id, first_id);
    EXPECT_EQ(third->shell, first_shell);
    EXPECT_EQ(glyphEditors.size(), count);
    EXPECT_TRUE(poppedUp(third->shell));
    EXPECT_EQ(text(third->name_field), "g67");
    EXPECT_EQ(GlyphEditorAt(second->id), second) << "handles stay with their records";
}

TEST_F(GlyphEditorTest, ReloadRestoresTheFontsGlyph) {
    FontEditor* ed = openFont("reload.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    int gx = g->glyph_x + 3, gy = g->glyph_y + 3;
    drawPixel(ge, gx, gy);
    ASSERT_EQ(gridPixel(ge, gx, gy), 1);
    // Reload's sensitivity is worked out when the menu is mapped, so the map callback has to run
    // before it can be checked: on while the glyph is modified, off once it is reloaded.
    XtCallCallbacks(editMenu(ge), XmNmapCallback, nullptr);
    EXPECT_TRUE(XtIsSensitive(ge->reload));
    XtCallCallbacks(editMenu(ge), XmNunmapCallback, nullptr);
    activate(item(ge, Format("quorvin_glyphedit%ld_edit_menu.Reload", ge->id)));
    EXPECT_EQ(gridPixel(ge, gx, gy), 0);
    EXPECT_FALSE(XtIsSensitive(ge->update));
    XtCallCallbacks(editMenu(ge), XmNmapCallback, nullptr);
    EXPECT_FALSE(XtIsSensitive(ge->reload));
    XtCallCallbacks(editMenu(ge), XmNunmapCallback, nullptr);
}

TEST_F(GlyphEditorTest, UndoAndRedoItemsFollowTheEditorsHistory) {
    FontEditor* ed = openFont("undo.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    Widget menu = editMenu(ge);
    // Opens the menu, compares the two items with the expected history and closes it again. The
    // states go from nothing to do, to undo after the drawing, to redo after the undo, and back to
    // undo after the redo.
    auto shown = [&](bool undo, bool redo) {
        XtCallCallbacks(menu, XmNmapCallback, nullptr);
        EXPECT_EQ(XtIsSensitive(ge->undo), undo);
        EXPECT_EQ(XtIsSensitive(ge->redo), redo);
        XtCallCallbacks(menu, XmNunmapCallback, nullptr);
        EXPECT_TRUE(XtIsSensitive(ge->undo)) << "the accelerators stay usable";
    };
    shown(false, false);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    int gx = g->glyph_x + 3, gy = g->glyph_y + 3;
    drawPixel(ge, gx, gy);
    shown(true, false);
    activate(ge->undo);
    EXPECT_EQ(gridPixel(ge, gx, gy), 0);
    shown(false, true);
    activate(ge->redo);
    EXPECT_EQ(gridPixel(ge, gx, gy), 1);
    shown(true, false);
}

TEST_F(GlyphEditorTest, TheEncodingLabelFollowsTheFontEditorsCodeBase) {
    FontEditor* ed = openFont("base.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    // The last True makes the toggle call its callbacks, as a click would; without it the label
    // would not follow. The same code reads 65 in decimal, 101 in octal (64 + 1) and 0041 in
    // hexadecimal.
    XmToggleButtonSetState(ed->decimal, True, True);
    EXPECT_EQ(compoundText(ge->encoding_label), "65");
    XmToggleButtonSetState(ed->octal, True, True);
    EXPECT_EQ(compoundText(ge->encoding_label), "101");
    XmToggleButtonSetState(ed->hexadecimal, True, True);
    EXPECT_EQ(compoundText(ge->encoding_label), "0041");
}

TEST_F(GlyphEditorTest, TheToolboxAndTheOperationMenuSwitchTheEditorsOperation) {
    FontEditor* ed = openFont("ops.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    auto gw = reinterpret_cast<XvorlGlyphEditWidget>(ge->editor);
    // The menu item has to reach both the toolbox, which shows the operation, and the editor
    // widget, which carries it out; each is checked, going to Move and back to Draw.
    activate(item(ge, Format("quorvin_glyphedit%ld_operation_menu.Move", ge->id)));
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(ge->toolbox), XVORL_TOOLBOX_MOVE);
    EXPECT_NE(gw->gedit.operation, XVORL_GLYPHEDIT_DRAW);
    activate(item(ge, Format("quorvin_glyphedit%ld_operation_menu.Draw", ge->id)));
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(ge->toolbox), XVORL_TOOLBOX_DRAW);
    EXPECT_EQ(gw->gedit.operation, XVORL_GLYPHEDIT_DRAW);
}

TEST_F(GlyphEditorTest, ClosingTheFontEditorClosesItsGlyphEditorsFirst) {
    FontEditor* ed = openFont("owner.bdf", {65, 66});
    GlyphEditor* clean = open(ed, 65);
    GlyphEditor* changed = open(ed, 66);
    ASSERT_NE(clean, nullptr);
    ASSERT_NE(changed, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(changed->editor);
    drawPixel(changed, g->glyph_x + 3, g->glyph_y + 3);
    Widget close = XtNameToWidget(
        ed->shell,
        Format("*quorvin_editor_%ld_file_menu.Close", static_cast<long>(ed->id)).c_str());
    ASSERT_NE(close, nullptr);
    // Cancelling the glyph's question keeps that glyph editor and the font
    // editor open.
    QuestionAnswerer step;
    // The unmodified editor on 65 closes without a question before the one on 66 asks. Cancel
    // stops the closing there but doesn't bring the first editor back, so afterwards one glyph
    // editor is gone and the other is still up.
    answerLater(&step, 2, nullptr);
    activate(close);
    session->pump();
    EXPECT_FALSE(poppedUp(clean->shell));
    EXPECT_TRUE(poppedUp(changed->shell));
    EXPECT_TRUE(poppedUp(ed->shell));
    // Yes writes the glyph into the font, whose own question then comes.
    QuestionAnswerer save_step;
    // Two questions come in a row: Yes to the glyph's, then No to the font's, which is now
    // modified by that update. `save_step` is captured by reference and armed from within the
    // first answer, so it must outlive the close below.
    answerLater(&step, 0, nullptr,
                [&save_step] { answerLater(&save_step, 1, nullptr); });  // Do not save the font
    activate(close);
    session->pump();
    EXPECT_FALSE(poppedUp(changed->shell));
    EXPECT_EQ(fontPixel(ed, 66, 3, 3), 1);
    EXPECT_FALSE(poppedUp(ed->shell));
}

TEST_F(GlyphEditorTest, AGrayGlyphShowsColourCellsAndThePixelValueUnderThePointer) {
    std::string path = session->home() + "/gray.bdf";
    std::FILE* f = std::fopen(path.c_str(), "w");
    // The fourth number of SIZE gives four bits per pixel, so each hex digit is one pixel: the top
    // row 7F holds the values 7 and 15, the bottom row 0F holds 0 and 15.
    std::fputs(
        "STARTFONT 2.3\nFONT gray\nSIZE 4 75 75 4\nFONTBOUNDINGBOX 2 2 0 0\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 2\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR g\nENCODING 65\nSWIDTH 500 0\nDWIDTH 2 0\nBBX 2 2 0 0\nBITMAP\n"
        "7F\n0F\nENDCHAR\nENDFONT\n",
        f);
    std::fclose(f);
    long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
    ASSERT_GE(n, 0);
    ShowFontEditor(n);
    session->pump();
    FontEditor* ed = EditorAt(n);
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    ASSERT_EQ(g->bpp, 4);
    auto gw = reinterpret_cast<XvorlGlyphEditWidget>(ge->editor);
    // The editor draws in the colour the toolbox shows.
    int shown = XvorlGlyphEditToolboxGetColor(ge->toolbox);
    // Four bits allow the colours 0 to 15.
    EXPECT_GE(shown, 0);
    EXPECT_LE(shown, 15);
    EXPECT_EQ(gw->gedit.color, shown);
    int m = geditMargin(gw), p = geditPitch(gw);
    XEvent e = {};
    e.xmotion.type = MotionNotify;
    e.xmotion.root = DefaultRootWindow(session->dpy());
    e.xmotion.time = nextTime();
    e.xmotion.x = m + g->glyph_x * p + p / 2;
    e.xmotion.y = m + g->glyph_y * p + p / 2;
    e.xmotion.same_screen = True;
    // The pointer label is updated from motion alone, without a button press. The event is aimed
    // at the middle of the glyph's top-left cell.
    send(ge->editor, e, PointerMotionMask);
    // The glyph's top-left pixel, value 7, on the row above the base line's
    // neighbour (the glyph is two rows high and sits on the base line).
    EXPECT_EQ(compoundText(ge->pointer_label), "(0,1) color 7");
    // Choosing a colour in the toolbox gives it to the editor.
    XvorlGlyphEditToolboxCallbackStruct cb = {XVORL_TOOLBOX_COLOR, nullptr, nullptr, 0, 9};
    // The callback is called with a hand-made structure whose last member is the chosen colour, 9,
    // in place of a click on the toolbox. The editor must take the value from there.
    XtCallCallbacks(ge->toolbox, XmNactivateCallback, &cb);
    EXPECT_EQ(gw->gedit.color, 9);
}

TEST_F(GlyphEditorTest, TheWindowManagersCloseAsksAndCancelKeepsTheWindow) {
    FontEditor* ed = openFont("wmclose.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    drawPixel(ge, g->glyph_x + 3, g->glyph_y + 3);
    // Builds the message a window manager sends when its close button is used: the
    // WM_DELETE_WINDOW atom and a time, in 32-bit format. With no event mask, the server delivers
    // it to the client that created the window.
    auto deleteWindow = [&] {
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.message_type = XInternAtom(session->dpy(), "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] =
            static_cast<long>(XInternAtom(session->dpy(), "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = static_cast<long>(nextTime());
        send(ge->shell, e, NoEventMask);
    };
    QuestionAnswerer step;
    answerLater(&step, 2, nullptr);
    deleteWindow();
    EXPECT_TRUE(poppedUp(ge->shell));
    EXPECT_GE(ge->font_editor, 0);
    // No closes the window and leaves the font's pixel at 0, so this way out goes through the same
    // question as the menu's Close.
    answerLater(&step, 1, nullptr);
    deleteWindow();
    EXPECT_FALSE(poppedUp(ge->shell));
    EXPECT_EQ(fontPixel(ed, 65, 3, 3), 0);
}

TEST_F(GlyphEditorTest, UpdateAfterTheGlyphWasCutFromTheFontWritesItBack) {
    FontEditor* ed = openFont("cut.bdf", {65, 66});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    drawPixel(ge, g->glyph_x + 3, g->glyph_y + 3);
    XvorlFontGridCallbackStruct info;
    XvorlFontGridGetSelectionInfo(ed->font_grid, &info);
    // The opening double click left 65 selected, so the cut below takes out the very glyph that is
    // being edited.
    ASSERT_EQ(info.start, 65);
    XvorlFontGridCutSelection(ed->font_grid);
    session->pump();
    ASSERT_EQ(glyphAt(ed, 65), nullptr);
    UpdateGlyph(ge);
    // The update puts the whole glyph back and not just the change: (3,3) is the drawn pixel,
    // (0,0) belongs to the old outline.
    EXPECT_EQ(fontPixel(ed, 65, 3, 3), 1);
    EXPECT_EQ(fontPixel(ed, 65, 0, 0), 1);
    EXPECT_EQ(fontPixel(ed, 66, 3, 3), 0);
}

TEST_F(GlyphEditorTest, ExitOffersTheGlyphsChangesFirstAndCancelStays) {
    FontEditor* ed = openFont("exit.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    drawPixel(ge, g->glyph_x + 3, g->glyph_y + 3);
    QuestionAnswerer step;
    std::string asked;
    // Cancel is the answer to use here, since ExitProgram() runs in the test process itself and
    // the checks below need it to return.
    answerLater(&step, 2, &asked);
    ExitProgram();  // returns: the question was cancelled
    EXPECT_EQ(asked, "The glyph has been modified.\nDo you want to update?");
    EXPECT_TRUE(poppedUp(ge->shell));
    EXPECT_TRUE(XtIsSensitive(ge->update));
}

TEST_F(GlyphEditorTest, UpdateWithAFloatingSelectionWritesItInPlaceAndMovesOn) {
    FontEditor* ed = openFont("float.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    // A character-cell font: the device width is fixed.
    EXPECT_FALSE(XtIsSensitive(ge->dwidth_field));
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    ASSERT_EQ(g->glyph_bbx.x_offset, 0);
    // Select All lifts the whole glyph into a floating selection (its place
    // is cleared), and a name change makes the glyph one to update.
    XvorlGlyphEditSelectAll(ge->editor);
    ASSERT_EQ(XvorlGlyphEditToolboxGetOperation(ge->toolbox), XVORL_TOOLBOX_MOVE);
    // Setting the text calls the field's value-changed callbacks, as typing does, and so enables
    // Update without putting the floating selection down.
    XmTextFieldSetString(ge->name_field, STR("floated"));
    ASSERT_TRUE(XtIsSensitive(ge->update));
    UpdateGlyph(ge);
    // The selection was put down first: the font's glyph keeps its outline.
    BdfGlyph* glyph = glyphAt(ed, 65);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->name, "floated");
    // Row 0 is full and row 3 has just columns 0 and 7, as in the font that was loaded. Had the
    // update taken the grid without the lifted selection, these would all be 0.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(fontPixel(ed, 65, x, 0), 1) << x;
        EXPECT_EQ(fontPixel(ed, 65, x, 3), x == 0 || x == 7) << x;
    }
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(ge->toolbox), XVORL_TOOLBOX_MOVE);
    EXPECT_FALSE(XtIsSensitive(ge->update));
}

TEST_F(GlyphEditorTest, TheTitleFollowsTheFontEditorsFileName) {
    FontEditor* ed = openFont("before.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    EXPECT_EQ(shellTitle(ge->shell), "quorvin - Glyph Edit: before.bdf");
    // Changes the path the font editor holds; no such file is written or needed. The glyph
    // editor's title follows when the font editor's title is updated.
    SetEditorPath(ed, session->home() + "/after.bdf");
    UpdateEditorTitle(ed);
    EXPECT_EQ(shellTitle(ge->shell), "quorvin - Glyph Edit: after.bdf");
}

// One expected menu entry. The accelerator and its text are null for the buttons of the menu bar,
// which have a mnemonic only.
struct MenuItem {
    const char* path;  // %ld: the editor's id
    KeySym mnemonic;
    const char* accelerator;
    const char* text;
};

// Within each menu the mnemonics differ even when case is ignored, while different menus may share
// one, as the two Copy items do. Accelerators work across the whole window, so no combination may
// appear twice: Copy in the Edit menu has Ctrl+C, the Copy operation Ctrl+Y. A new item needs to
// keep to both rules.
const MenuItem kMenu[] = {
    {"quorvin_glyphedit%ld_file_menu.Update", XK_U, "Ctrl<Key>s", "Ctrl+S"},
    {"quorvin_glyphedit%ld_file_menu.Update and Next", XK_N, "Ctrl<Key>u", "Ctrl+U"},
    {"quorvin_glyphedit%ld_file_menu.Update and Previous", XK_P, "Ctrl<Key>b", "Ctrl+B"},
    {"quorvin_glyphedit%ld_file_menu.Import XBM", XK_I, "Ctrl<Key>i", "Ctrl+I"},
    {"quorvin_glyphedit%ld_file_menu.Export XBM", XK_E, "Ctrl<Key>o", "Ctrl+O"},
    {"quorvin_glyphedit%ld_file_menu.Close", XK_C, "Ctrl<Key>F4", "Ctrl+F4"},
    {"quorvin_glyphedit%ld_edit_menu.Undo", XK_d, "Ctrl<Key>z", "Ctrl+Z"},
    {"quorvin_glyphedit%ld_edit_menu.Redo", XK_e, "Ctrl Shift<Key>z", "Shift+Ctrl+Z"},
    {"quorvin_glyphedit%ld_edit_menu.Reload", XK_l, "Ctrl<Key>l", "Ctrl+L"},
    {"quorvin_glyphedit%ld_edit_menu.Resize BBX", XK_R, "Ctrl<Key>r", "Ctrl+R"},
    {"quorvin_glyphedit%ld_edit_menu.Copy", XK_C, "Ctrl<Key>c", "Ctrl+C"},
    {"quorvin_glyphedit%ld_edit_menu.Cut", XK_u, "Ctrl<Key>x", "Ctrl+X"},
    {"quorvin_glyphedit%ld_edit_menu.Paste", XK_P, "Ctrl<Key>v", "Ctrl+V"},
    {"quorvin_glyphedit%ld_edit_menu.Select All", XK_A, "Ctrl<Key>a", "Ctrl+A"},
    {"quorvin_glyphedit%ld_edit_menu.Next Glyph", XK_N, "Ctrl<Key>n", "Ctrl+N"},
    {"quorvin_glyphedit%ld_edit_menu.Previous Glyph", XK_v, "Ctrl<Key>p", "Ctrl+P"},
    {"quorvin_glyphedit%ld_edit_menu.Edit PSF Unicode Mappings", XK_M, "Ctrl<Key>f", "Ctrl+F"},
    {"quorvin_glyphedit%ld_operation_menu.Draw", XK_D, "Ctrl<Key>d", "Ctrl+D"},
    {"quorvin_glyphedit%ld_operation_menu.Move", XK_M, "Ctrl<Key>m", "Ctrl+M"},
    {"quorvin_glyphedit%ld_operation_menu.Copy", XK_C, "Ctrl<Key>y", "Ctrl+Y"},
    {"quorvin_glyphedit%ld_operation_menu.Rotate", XK_R, "Ctrl<Key>t", "Ctrl+T"},
    {"quorvin_glyphedit%ld_operation_menu.Shear", XK_S, "Ctrl<Key>e", "Ctrl+E"},
    {"quorvin_glyphedit%ld_operation_menu.Embolden", XK_E, "Ctrl<Key>h", "Ctrl+H"},
    {"quorvin_glyphedit%ld_menu.File", XK_F, nullptr, nullptr},
    {"quorvin_glyphedit%ld_menu.Edit", XK_E, nullptr, nullptr},
    {"quorvin_glyphedit%ld_menu.Operation", XK_O, nullptr, nullptr},
};

TEST_F(GlyphEditorTest, EveryMenuItemHasItsMnemonicAndAccelerator) {
    FontEditor* ed = openFont("menus.bdf", {65});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    for (const MenuItem& m : kMenu) {
        std::string path = Format(m.path, ge->id);
        Widget w = item(ge, path);
        // item() has already reported the missing widget; going on lets the other entries be
        // checked too.
        if (!w) continue;
        KeySym mnemonic = NoSymbol;
        XtVaGetValues(w, XmNmnemonic, &mnemonic, nullptr);
        EXPECT_EQ(mnemonic, m.mnemonic) << path;
        // The menu bar's entries are cascade buttons and not push buttons, so their null
        // accelerator texts are never compared with a string.
        if (XmIsPushButton(w)) {
            char* accelerator = nullptr;
            XtVaGetValues(w, XmNaccelerator, &accelerator, nullptr);
            EXPECT_STREQ(accelerator, m.accelerator) << path;
            XtFree(accelerator);
            EXPECT_EQ(compoundText(w, XmNacceleratorText), m.text) << path;
        }
    }
}

}  // namespace

TEST_F(GlyphEditorTest, FontInfoTellsOpenEditorsANewSpacingAndWidth) {
    FontEditor* ed = openFont("spacing.bdf", {65, 66});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    EXPECT_FALSE(XtIsSensitive(ge->dwidth_field)) << "a character-cell font";
    ShowFontInfo(ed->id);
    // The dialog's widgets carry the font editor's id in their names and sit below its shell, so
    // the lookup finds this font's dialog among those of other editors.
    auto fontInfo = [&](const char* name) {
        Widget w = XtNameToWidget(ed->shell, ("*" + Format(name, long(ed->id))).c_str());
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    // Only the dialog changes at this point; the open glyph editor learns of the new spacing
    // through ApplyFontInfo().
    XmToggleButtonSetState(fontInfo("quorvin_fontinfo%ld_spacing_rowcol.Proportional"), True, True);
    ASSERT_TRUE(ApplyFontInfo(ed->id));
    EXPECT_TRUE(XtIsSensitive(ge->dwidth_field)) << "a proportional font's glyph has its width";

    XmToggleButtonSetState(fontInfo("quorvin_fontinfo%ld_spacing_rowcol.Monowidth"), True, True);
    XmTextFieldSetString(fontInfo("quorvin_fontinfo%ld_metrics_dwidth"), STR("6"));
    ASSERT_TRUE(ApplyFontInfo(ed->id));
    // Monowidth takes the width field away again, and the open glyph goes from an advance of 8 to
    // the common 6, both in its grid and in the field.
    EXPECT_FALSE(XtIsSensitive(ge->dwidth_field));
    EXPECT_EQ(XvorlGlyphEditGetGrid(ge->editor)->dwidth, 6) << "the glyph takes the new width";
    EXPECT_EQ(text(ge->dwidth_field), "6");
}

TEST_F(GlyphEditorTest, AFontReplacedUnderAModifiedGlyphEditorAsksAndCancelKeepsBoth) {
    FontEditor* ed = openFont("replaced.bdf", {65, 66});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    // A reused window keeps the operation an earlier test chose.
    XvorlGlyphEditToolboxSetOperation(ge->toolbox, XVORL_TOOLBOX_DRAW, True);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    drawPixel(ge, g->glyph_x + 3, g->glyph_y + 3);
    BdfFont* old_font = XvorlFontGridFont(ed->font_grid);
    // Called for the file it writes; the font editor it opens is not used. Code 67 is in this font
    // but not in the first, so it tells the two apart later.
    openFont("replacement.bdf", {65, 67});
    const std::string path = session->home() + "/replacement.bdf";
    // Reads the file anew for each call, because InstallFont() is handed a raw pointer and one
    // font object must not be passed to it twice.
    auto load = [&] { return loadBdfFile(path).release(); };

    // Cancel: the glyph editor keeps its glyph, the font editor its font.
    QuestionAnswerer answerer;
    std::string question;
    answerLater(&answerer, 2, &question);
    // Cancel makes InstallFont() return false, and everything must be as before: the same font
    // object in the grid, the same title, and the glyph editor still on 65 with its drawn pixel.
    EXPECT_FALSE(InstallFont(ed->id, path, load()));
    session->pump();
    EXPECT_EQ(question, "The glyph has been modified.\nDo you want to update?");
    EXPECT_EQ(XvorlFontGridFont(ed->font_grid), old_font);
    ASSERT_EQ(editorOn(ed, 65), ge);
    EXPECT_TRUE(XtIsSensitive(ge->update));
    EXPECT_EQ(gridPixel(ge, g->glyph_x + 3, g->glyph_y + 3), 1);
    EXPECT_EQ(shellTitle(ed->shell), "quorvin - replaced.bdf");

    // No: the glyph editor closes unwritten and the new font comes in whole.
    answerLater(&answerer, 1, nullptr);
    EXPECT_TRUE(InstallFont(ed->id, path, load()));
    session->pump();
    EXPECT_EQ(editorOn(ed, 65), nullptr);
    EXPECT_FALSE(poppedUp(ge->shell));
    // Both fonts have a glyph 65, so a late update would land in the new font without any error;
    // this pixel and the unmodified state show that none did.
    EXPECT_EQ(fontPixel(ed, 65, 3, 3), 0) << "the old glyph is not written into the new font";
    EXPECT_NE(glyphAt(ed, 67), nullptr);
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
}

TEST_F(GlyphEditorTest, UpdateWritesIntoNoFontButTheOneItsGlyphCameFrom) {
    FontEditor* ed = openFont("own.bdf", {65, 66});
    GlyphEditor* ge = open(ed, 65);
    ASSERT_NE(ge, nullptr);
    // A reused window keeps the operation an earlier test chose.
    XvorlGlyphEditToolboxSetOperation(ge->toolbox, XVORL_TOOLBOX_DRAW, True);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    drawPixel(ge, g->glyph_x + 3, g->glyph_y + 3);
    // A font put into the grid behind the editors' back (no replacement
    // path does so): the glyph editor's Update refuses it.
    BdfFont* other = loadBdfFile(session->home() + "/own.bdf").release();
    ASSERT_NE(other, nullptr);
    // Setting the resource directly goes around InstallFont(), so the modified glyph editor is
    // neither asked nor closed and still holds a glyph of the earlier font.
    XtVaSetValues(ed->font_grid, XvorlNbdfFont, other, nullptr);
    session->pump();
    UpdateGlyph(ge);
    session->pump();
    EXPECT_EQ(fontPixel(ed, 65, 3, 3), 0);
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
    EXPECT_TRUE(XtIsSensitive(ge->update)) << "the changes stay";
    Widget error = XtNameToWidget(session->toplevel(), "*pramel_error_dialog");
    ASSERT_NE(error, nullptr);
    EXPECT_NE(compoundText(error, XmNmessageString).find("cannot be written into another font"),
              std::string::npos);
    // The session is shared, so the dialog is taken down here and doesn't stay up during later
    // tests.
    XtUnmanageChild(error);
}
