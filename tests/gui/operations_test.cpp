// The glyph operation dialogs in the test process on Xvfb: translate,
// rotate, shear and embolden opened from a font editor's Operations menu on
// a selection and on all glyphs, rotate and shear from a glyph editor's menu
// and toolbox on its glyph, checked by the glyphs afterwards and the saved
// file; the dialogs' widgets and titles, fields kept between openings, the
// range toggles, numbers refused with a message, Cancel, and openings for
// editors that are gone.
#include "gui_app_inprocess.h"

#include <X11/Xatom.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "GlyphEditToolbox/GlyphEditToolbox.h"
#include "GlyphEditToolbox/GlyphEditToolboxP.h"
#include "bdf.h"
#include "dialogs/operations.h"
#include "edit/transform.h"
#include "fonted/save.h"
#include "glyph/glyph_grid.h"
#include "glyphed/glyph_editor.h"
#include "load_bdf.h"
#include "ui/messages.h"
#include "ui/motif.h"

using namespace qa;

namespace {

// Three 8x8 glyphs that no turn or flip maps onto themselves: an L at 65
// and 67, an F at 66.  Proportional, so that the transforms are the
// library's alone (a character-cell font also keeps its cell).
const char kFont[] =
    "STARTFONT 2.1\nFONT -test-ops-medium-r-normal--8-80-75-75-p-80-iso10646-1\n"
    "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
    "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 3\n"
    "STARTCHAR L\nENCODING 65\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
    "80\n80\n80\n80\n80\n80\n80\nFF\nENDCHAR\n"
    "STARTCHAR F\nENCODING 66\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
    "FE\n80\n80\nF8\n80\n80\n80\n80\nENDCHAR\n"
    "STARTCHAR L2\nENCODING 67\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
    "80\n80\n80\n80\n80\n80\n80\nFF\nENDCHAR\n"
    "ENDFONT\n";

// A copy of a glyph's box and bitmap, so that it keeps its values while the font it came from is
// transformed. The encoding is not held: the L at 65 and the L at 67 compare equal, and which
// glyph is meant comes from its place in a list.
struct Glyph {
    BdfBBX bbx;
    std::vector<uint8_t> bitmap;
    // Position counts as well as shape: a glyph moved from x offset 0 to 12 differs although its
    // bitmap is the same. Sizes are compared before the bytes, since one run of bytes can stand
    // for boxes of different shape.
    bool operator==(const Glyph& o) const {
        return bbx.width == o.bbx.width && bbx.height == o.bbx.height &&
               bbx.x_offset == o.bbx.x_offset && bbx.y_offset == o.bbx.y_offset &&
               bitmap == o.bitmap;
    }
};

// Returns a copy, not a reference into the font. A code the font lacks marks the test failed
// without stopping it, and the empty Glyph returned lets the caller's comparison go on.
Glyph glyphOf(const BdfFont* font, long code) {
    for (const BdfGlyph& g : font->glyphs)
        if (g.encoding == code) return Glyph{g.bbx, g.bitmap};
    ADD_FAILURE() << "no glyph " << code;
    return Glyph{};
}

// The order is fixed whatever the font's own order: index 0 is code 65, 1 is 66 and 2 is 67. Tests
// that write want[1] or sheared[2] depend on it.
std::vector<Glyph> glyphsOf(const BdfFont* font) {
    return {glyphOf(font, 65), glyphOf(font, 66), glyphOf(font, 67)};
}

// The inked pixels of the glyphs, as (code, x, y) from the origin, y up:
// what a saved file keeps of them (a character-cell font is written with
// every glyph in the font's box).
std::vector<std::array<long, 3>> inkOf(const BdfFont* font) {
    std::vector<std::array<long, 3>> ink;
    for (const BdfGlyph& g : font->glyphs) {
        uint32_t row_bytes = bdfRowBytes(g.bbx.width, font->bpp);
        // Bitmap rows run from the top down, so y is turned over before the offset is added. In an
        // 8-row box at y offset 0, row 0 becomes y 7 and row 7 becomes y 0; with x offset 12,
        // column 0 becomes x 12.
        for (uint32_t y = 0; y < g.bbx.height; ++y)
            for (uint32_t x = 0; x < g.bbx.width; ++x)
                if (bdfGetPixel(g.bitmap.data(), row_bytes, font->bpp, x, y))
                    ink.push_back({g.encoding, long(x) + g.bbx.x_offset,
                                   long(g.bbx.height) - 1 - long(y) + g.bbx.y_offset});
    }
    // Sorting makes two lists equal whenever the same pixels are inked, whatever the order of the
    // glyphs or the size of the boxes around them.
    std::sort(ink.begin(), ink.end());
    return ink;
}

// The fixture font with `transform` applied by the library to the codes
// [start, end]: what a dialog's operation must leave.
template <typename F>
std::vector<Glyph> expected(long start, long end, F transform) {
    // Each call loads the fixture afresh, so one expectation never builds on another; a test that
    // applies several operations has to repeat the earlier ones inside `transform`. With a
    // function that does nothing, the result is the untouched fixture.
    BdfFontPtr font = loadBdfText(kFont);
    EXPECT_TRUE(font);
    transform(font.get(), start, end);
    return glyphsOf(font.get());
}

// Drives the application's widgets in this process and compares its fonts with what the library
// gives for the same transform. The dialogs are made once and shared by the tests of a process, so
// the text in their fields and the state of their toggles pass from one test to the next unless a
// test sets them.
class OperationsTest : public testing::Test {
protected:
    void SetUp() override {
        // The session is null without an X server. The skip ends SetUp here, so nothing below may
        // be needed by TearDown.
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
        // Put back for each test, because the rotate test leaves it at 0 after its last round.
        appSettings.progress_bar = 1;
    }

    void TearDown() override {
        // googletest calls TearDown after a skipped SetUp too, so a null session has to be let
        // through.
        if (!session) return;
        session->closeGlyphEditors();
        // Shells are popped down, not destroyed, and one that no test has opened yet is simply not
        // found. Without this a dialog left up would make a later check that an operation opened
        // it pass for nothing.
        for (const char* shell :
             {"quorvin_translate_shell", "quorvin_otherops_shell", "quorvin_emboldops_shell"})
            if (Widget w = dialogShell(shell)) XtPopdown(w);
        // Called for its side effect: it takes down an error left on screen, which the next test
        // would otherwise read as its own.
        errorText();
        session->pump();
    }

    // The test font, or with `cell` the same as a character-cell font.
    FontEditor* openFont(const std::string& name, bool cell = false) {
        std::string path = session->home() + "/" + name;
        std::string text = kFont;
        // Only the spacing field of the font name changes, from p to c, and both strings are 6
        // characters long. The bitmaps and metrics stay the same, so results from either font can
        // be held against kFont.
        if (cell) text.replace(text.find("-p-80-"), 6, "-c-80-");
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        // The editor is made from a file on disk, so the text must be written and closed first.
        // The number returned is negative on failure; otherwise it is what ShowFontEditor and
        // EditorAt take.
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // A name without a star matches direct children only, popups included. Null means that the
    // dialog has not been made yet, which tests use as an answer; a dialog that was made and
    // popped down is still found.
    static Widget dialogShell(const char* name) { return XtNameToWidget(appState.toplevel, name); }

    // `path` is relative to the shell, and a leading star lets it match at any depth. A dialog not
    // made gives null instead of a lookup on a null shell, so that the caller's own check reports
    // it.
    static Widget dialogChild(const char* shell, const char* path) {
        Widget s = dialogShell(shell);
        if (!s) return nullptr;
        return XtNameToWidget(s, path);
    }

    // Calls the activate callbacks directly, without an X event. Xt does not look at sensitivity
    // here, so a greyed button would still act: tests that care check XtIsSensitive themselves.
    // What the callback leaves in the event queue waits for the caller's pump. The ASSERT leaves
    // only this helper, not the test.
    static void press(Widget w) {
        ASSERT_NE(w, nullptr);
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    // Runs an item of the font editor's Operations menu.
    void operation(FontEditor* ed, const char* label) {
        // The menu's name carries the editor's id, so with several editors open the item found
        // belongs to `ed`. The sensitivity check is needed because press would run a greyed item
        // as well.
        Widget w = XtNameToWidget(
            ed->shell, Format("*quorvin_editor_%ld_ops_menu.%s", long(ed->id), label).c_str());
        ASSERT_NE(w, nullptr) << label;
        ASSERT_TRUE(XtIsSensitive(w)) << label;
        press(w);
        session->pump();
    }

    // Selects codes [start, end] in the grid, as the arrow keys with Shift do.
    void select(FontEditor* ed, long start, long end) {
        // The cursor goes to `start` and is then extended one code at a time: 65 to 67 takes two
        // steps, and 66 to 66 takes none and leaves the one code selected.
        XvorlFontGridGotoCode(ed->font_grid, start);
        for (long c = start; c < end; ++c) {
            String params[] = {STR("right")};
            XtCallActionProc(ed->font_grid, "extend-cursor", nullptr, params, 1);
        }
        session->pump();
        XvorlFontGridCallbackStruct s;
        XvorlFontGridGetSelectionInfo(ed->font_grid, &s);
        // The grid may report the ends in either order, so the smaller and the larger are
        // compared. A selection that came out wrong stops here and not in some later glyph
        // comparison.
        ASSERT_EQ(std::min(s.start, s.end), start);
        ASSERT_EQ(std::max(s.start, s.end), end);
    }

    static void type(Widget field, const char* text) {
        ASSERT_NE(field, nullptr);
        // Replaces the whole text and does not add to it, which matters because the fields still
        // hold what was typed at the last opening.
        XmTextFieldSetString(field, STR(text));
    }

    static std::string text(Widget field) {
        // Motif hands out an allocated copy that the caller must release with XtFree, so the text
        // is moved into a string first.
        char* s = XmTextFieldGetString(field);
        std::string out = s ? s : "";
        XtFree(s);
        return out;
    }

    static void chooseAll(const char* rowcol, bool all) {
        Widget w = XtNameToWidget(
            appState.toplevel,
            Format("*%s.%s", rowcol, all ? "All Glyphs" : "Selected Glyphs").c_str());
        ASSERT_NE(w, nullptr);
        // The first True sets the button and the second asks for its value-changed callbacks.
        // Without the second the button would look chosen, but the code listening to it would not
        // be told.
        XmToggleButtonSetState(w, True, True);
    }

    // The shown error's text (then taken down), or "" when none is up.
    static std::string errorText() {
        // The dialog can exist without being shown, so being managed is what counts as up. Reading
        // takes it down: a second call returns "" until another error appears, which lets loops
        // over refused values check one message per round.
        Widget e = XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
        if (!e || !XtIsManaged(e)) return "";
        std::string out = compoundText(e, XmNmessageString);
        XtUnmanageChild(e);
        return out;
    }

    GlyphEditor* openGlyphEditor(FontEditor* ed, long code) {
        return session->openGlyphEditor(ed, code);
    }

    // Copies just the bytes of the image, row bytes times height, and leaves out anything the
    // grid's bitmap holds after them. The copy stays comparable after the editor has changed its
    // grid.
    static std::vector<uint8_t> image(GlyphEditor* ge) {
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
        return std::vector<uint8_t>(g->bitmap.begin(),
                                    g->bitmap.begin() + bdfGridRowBytes(g) * g->grid_height);
    }

    // The image of `code`'s glyph grid with `transform` applied by the
    // library.
    template <typename F>
    static std::vector<uint8_t> expectedImage(long code, F transform) {
        // The grid comes from the proportional fixture even when the test's editor has the
        // character-cell font. `resized` is there because the grid transforms want somewhere to
        // report it; the answer is not used.
        BdfFontPtr font = loadBdfText(kFont);
        BdfGlyphGridPtr grid = bdfMakeGlyphGrid(font.get(), code, false).take();
        bool resized = false;
        transform(grid.get(), &resized);
        return std::vector<uint8_t>(
            grid->bitmap.begin(),
            grid->bitmap.begin() + bdfGridRowBytes(grid.get()) * grid->grid_height);
    }

    // The toolbox's button pressed, as the glyph editor hears it.
    void pressToolbox(GlyphEditor* ge, int button) {
        // Skips the toolbox widget's own event handling and calls its callbacks with the armed
        // reason, so it exercises the glyph editor's side alone. clickToolbox goes through the
        // widget as well.
        XvorlGlyphEditToolboxCallbackStruct cb = {};
        cb.reason = XVORL_TOOLBOX_ARMED;
        cb.button = button;
        XtCallCallbacks(ge->toolbox, XmNactivateCallback, &cb);
        session->pump();
    }

    // A click of button 1 on toolbox button `button` (1..17), as the server
    // would send it.
    void clickToolbox(GlyphEditor* ge, int button) {
        // The button's place is read from the widget's private record, so the click follows the
        // layout if it changes. Button numbers start at 1 and the array at 0, hence the minus 1.
        auto tw = reinterpret_cast<XvorlGlyphEditToolboxWidget>(ge->toolbox);
        const XvorlToolboxButton& b = tw->toolbox.buttons[button - 1];
        // The helper is for buttons that act when clicked, not for the radio ones that choose a
        // tool.
        ASSERT_FALSE(b.radio);
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e = {};
            e.xbutton.type = type;
            e.xbutton.display = session->dpy();
            e.xbutton.window = XtWindow(ge->toolbox);
            e.xbutton.root = DefaultRootWindow(session->dpy());
            // Xt remembers the time of the last button event it dispatched. Because each event is
            // pumped before the next one is built, the release is stamped 10 ms after the press, a
            // quick click.
            e.xbutton.time = XtLastTimestampProcessed(session->dpy()) + 10;
            // Half a square in from the button's corner on both axes is its middle, clear of the
            // borders.
            e.xbutton.x = b.position.x + TOOLBOX_SQUARE_SIZE / 2;
            e.xbutton.y = b.position.y + TOOLBOX_SQUARE_SIZE / 2;
            e.xbutton.button = Button1;
            // In X the state tells what was held just before the event: nothing for the press,
            // button 1 for the release.
            e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            e.xbutton.same_screen = True;
            XSendEvent(session->dpy(), XtWindow(ge->toolbox), True,
                       type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
            // Pumped inside the loop, so that the press has come back from the server and been
            // handled before the release is made.
            session->pump();
        }
    }

    // Stays null when SetUp skips, which TearDown relies on.
    AppSession* session = nullptr;
};

TEST_F(OperationsTest, EachDialogIsMadeOnceWithItsWidgetsTitlesAndLabels) {
    FontEditor* ed = openFont("widgets.bdf");
    // This holds only while nothing earlier in the process has opened the Embolden dialog, since a
    // shell once made stays. The check at the end that Selected Glyphs is set has the same need:
    // TearDown does not put the toggles back.
    EXPECT_EQ(dialogShell("quorvin_emboldops_shell"), nullptr) << "made on first use only";
    operation(ed, "Embolden Glyphs");
    Widget embolden = dialogShell("quorvin_emboldops_shell");
    ASSERT_NE(embolden, nullptr);
    EXPECT_EQ(dialogShell("quorvin_otherops_shell"), nullptr);
    EXPECT_TRUE(poppedUp(embolden));
    EXPECT_EQ(shellTitle(embolden), "quorvin - Embolden Glyphs");
    // The path is spelled out from the shell down without a star, so it also checks which widget
    // is the parent of which.
    EXPECT_EQ(compoundText(dialogChild("quorvin_emboldops_shell",
                                       "quorvin_emboldops_form.quorvin_emboldops_frame."
                                       "Embolden Glyphs")),
              "Embolden Glyphs");
    EXPECT_NE(dialogChild("quorvin_emboldops_shell", "*quorvin_emboldops_rowcol.All Glyphs"),
              nullptr);
    EXPECT_NE(dialogChild("quorvin_emboldops_shell", "*quorvin_emboldops_button_form.Embolden"),
              nullptr);

    operation(ed, "Rotate Glyphs");
    Widget angle = dialogShell("quorvin_otherops_shell");
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(shellTitle(angle), "quorvin - Rotate Glyphs");
    Widget frame_title = dialogChild("quorvin_otherops_shell",
                                     "*quorvin_otherops_frame.Rotate Glyphs");
    ASSERT_NE(frame_title, nullptr);
    EXPECT_EQ(compoundText(frame_title), "Rotate Glyphs");
    // The button's widget name is Rotate for both operations and only its label changes. That is
    // why the pointer can be kept across the reopening below, and why other tests press "Rotate"
    // to shear.
    Widget action = dialogChild("quorvin_otherops_shell", "*quorvin_otherops_button_form.Rotate");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(compoundText(action), "Rotate");
    EXPECT_NE(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_field_form.Degrees:"),
              nullptr);

    // Shear shows the same dialog, retitled, with the angle typed for Rotate.
    type(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle"), "30");
    operation(ed, "Shear Glyphs");
    EXPECT_EQ(dialogShell("quorvin_otherops_shell"), angle);
    EXPECT_EQ(shellTitle(angle), "quorvin - Shear Glyphs");
    EXPECT_EQ(compoundText(frame_title), "Shear Glyphs");
    EXPECT_EQ(compoundText(action), "Shear");
    EXPECT_EQ(text(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle")), "30");
    operation(ed, "Rotate Glyphs");
    EXPECT_EQ(compoundText(action), "Rotate");

    // Opened twice in a row and then another dialog again, so that a second making of either would
    // show in the count below.
    operation(ed, "Translate Glyphs");
    operation(ed, "Translate Glyphs");
    operation(ed, "Embolden Glyphs");
    Widget translate = dialogShell("quorvin_translate_shell");
    ASSERT_NE(translate, nullptr);
    EXPECT_EQ(shellTitle(translate), "quorvin - Translate Glyphs");
    EXPECT_EQ(dialogShell("quorvin_emboldops_shell"), embolden);
    // One shell of each name among the top-level's popups.
    int shells[3] = {0, 0, 0};
    // A lookup by name returns a single match and would hide a duplicate, so the popups themselves
    // are counted. Each comparison adds 0 or 1.
    for (Cardinal i = 0; i < appState.toplevel->core.num_popups; ++i) {
        std::string name = XtName(appState.toplevel->core.popup_list[i]);
        shells[0] += name == "quorvin_translate_shell";
        shells[1] += name == "quorvin_otherops_shell";
        shells[2] += name == "quorvin_emboldops_shell";
    }
    EXPECT_EQ(shells[0], 1);
    EXPECT_EQ(shells[1], 1);
    EXPECT_EQ(shells[2], 1);

    // The two rows of the translate dialog line up.
    Widget dx = dialogChild("quorvin_translate_shell", "*quorvin_trans_field_form.DX:");
    Widget dy = dialogChild("quorvin_translate_shell", "*quorvin_trans_field_form.DY:");
    Widget horiz = dialogChild("quorvin_translate_shell", "*quorvin_trans_horiz");
    Widget vert = dialogChild("quorvin_translate_shell", "*quorvin_trans_vert");
    ASSERT_TRUE(dx && dy && horiz && vert);
    Dimension dxw = 0, dxh = 0, dyw = 0, dyh = 0, fh = 0;
    Position hx = 0, vx = 0;
    XtVaGetValues(dx, XmNwidth, &dxw, XmNheight, &dxh, nullptr);
    XtVaGetValues(dy, XmNwidth, &dyw, XmNheight, &dyh, nullptr);
    XtVaGetValues(horiz, XmNheight, &fh, XmNx, &hx, nullptr);
    XtVaGetValues(vert, XmNx, &vx, nullptr);
    // Equal label widths make the fields begin at the same x, and labels as high as the field keep
    // the text level with what is typed.
    EXPECT_EQ(dxw, dyw);
    EXPECT_EQ(dxh, fh);
    EXPECT_EQ(dyh, fh);
    EXPECT_EQ(hx, vx) << "the two fields start at one column";
    Widget selected = dialogChild("quorvin_translate_shell",
                                  "*quorvin_trans_rowcol.Selected Glyphs");
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(XmToggleButtonGetState(selected)) << "Selected Glyphs is set at first";
}

TEST_F(OperationsTest, TranslateMovesTheSelectionThenAllGlyphsAndTheFileKeepsIt) {
    FontEditor* ed = openFont("translate.bdf");
    select(ed, 65, 66);
    operation(ed, "Translate Glyphs");
    type(dialogChild("quorvin_translate_shell", "*quorvin_trans_horiz"), "12");
    // An empty field counts as 0: the y offset of 66 is still 0 after the operation.
    type(dialogChild("quorvin_translate_shell", "*quorvin_trans_vert"), "");
    chooseAll("quorvin_trans_rowcol", false);
    press(dialogChild("quorvin_translate_shell", "*quorvin_trans_button_form.Translate"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    // An operation that was applied takes its dialog down; one that was refused leaves it up.
    EXPECT_FALSE(poppedUp(dialogShell("quorvin_translate_shell")));
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    auto by12 = [](BdfFont* f, long s, long e) {
        bdfTranslateGlyphs(f, 12, 0, s, e, nullptr, nullptr, false);
    };
    std::vector<Glyph> want = expected(65, 66, by12);
    // The offsets are checked as plain numbers besides the comparison with the library, so that a
    // fault shared by both sides would still show.
    EXPECT_EQ(glyphOf(font, 65).bbx.x_offset, 12);
    EXPECT_EQ(glyphOf(font, 66).bbx.x_offset, 12);
    EXPECT_EQ(glyphOf(font, 66).bbx.y_offset, 0);
    EXPECT_EQ(glyphOf(font, 67).bbx.x_offset, 0) << "outside the selection";
    EXPECT_TRUE(glyphsOf(font) == want);
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));

    // The fields kept what was typed; hexadecimal, all glyphs.
    operation(ed, "Translate Glyphs");
    EXPECT_EQ(text(dialogChild("quorvin_translate_shell", "*quorvin_trans_horiz")), "12");
    // Hexadecimal 0x10 is 16, and it adds to the first move: 65 goes from 12 to 28, while 67,
    // which was left out before, goes from 0 to 16.
    type(dialogChild("quorvin_translate_shell", "*quorvin_trans_horiz"), "0x10");
    type(dialogChild("quorvin_translate_shell", "*quorvin_trans_vert"), "-2");
    chooseAll("quorvin_trans_rowcol", true);
    press(dialogChild("quorvin_translate_shell", "*quorvin_trans_button_form.Translate"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(glyphOf(font, 65).bbx.x_offset, 28);
    EXPECT_EQ(glyphOf(font, 67).bbx.x_offset, 16);
    EXPECT_EQ(glyphOf(font, 67).bbx.y_offset, -2);

    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(inkOf(saved.get()), inkOf(font));
    // Without this the check above would also pass if neither the font nor the file had changed.
    EXPECT_NE(inkOf(saved.get()), inkOf(loadBdfText(kFont).get()));
}

TEST_F(OperationsTest, RotateByMinus90TurnsTheSelectedGlyphAs270Does) {
    // Run with the progress bar on and off, each round with its own file and editor, since the
    // first round's glyph is already turned.
    for (int progress : {1, 0}) {
        appSettings.progress_bar = progress;
        FontEditor* ed = openFont(Format("rotate%d.bdf", progress));
        select(ed, 66, 66);
        operation(ed, "Rotate Glyphs");
        // A turn of -90 degrees is one of 360 - 90 = 270, which is what the library is asked for
        // below.
        type(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle"), "-90");
        chooseAll("quorvin_otherops_rowcol", false);
        press(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_button_form.Rotate"));
        session->pump();
        EXPECT_EQ(errorText(), "");
        // The editor must not be left marked busy once the operation is over, with or without the
        // progress bar.
        EXPECT_EQ(ed->busy, 0);
        BdfFont* font = XvorlFontGridFont(ed->font_grid);
        std::vector<Glyph> want = expected(66, 66, [](BdfFont* f, long s, long e) {
            bdfRotateGlyphs(f, 270, s, e, nullptr, nullptr, false);
        });
        std::vector<Glyph> by90 = expected(66, 66, [](BdfFont* f, long s, long e) {
            bdfRotateGlyphs(f, 90, s, e, nullptr, nullptr, false);
        });
        std::vector<Glyph> before = expected(0, 0, [](BdfFont*, long, long) {});
        EXPECT_TRUE(glyphsOf(font) == want) << "progress " << progress;
        // Index 1 is code 66. If both turns gave the same glyph, a dialog that dropped the minus
        // sign would pass.
        EXPECT_FALSE(want[1] == by90[1]) << "the fixture tells the two turns apart";
        EXPECT_FALSE(glyphOf(font, 66) == before[1]);
        EXPECT_TRUE(glyphOf(font, 65) == before[0]) << "outside the selection";
        BdfFontPtr saved = session->saveAndRead(ed);
        ASSERT_TRUE(saved);
        EXPECT_EQ(inkOf(saved.get()), inkOf(font));
    }
}

TEST_F(OperationsTest, ShearAndEmboldenOfAllGlyphsMatchTheLibrarysTransforms) {
    FontEditor* ed = openFont("shear.bdf");
    // One glyph is selected and then All Glyphs is chosen, so a shear that followed the selection
    // would leave 66 and 67 as they were and fail the comparison.
    select(ed, 65, 65);
    operation(ed, "Shear Glyphs");
    type(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle"), "20");
    chooseAll("quorvin_otherops_rowcol", true);
    press(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_button_form.Rotate"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    auto shear = [](BdfFont* f, long s, long e) {
        bdfShearGlyphs(f, 20, s, e, nullptr, nullptr, false);
    };
    // "All" covers every code of the pages the font has glyphs on.
    std::vector<Glyph> sheared = expected(0, 65535, shear);
    EXPECT_TRUE(glyphsOf(font) == sheared);
    // Code 67 lies outside the selection and must still have changed.
    EXPECT_FALSE(sheared[2] == expected(0, 0, [](BdfFont*, long, long) {})[2]);

    operation(ed, "Embolden Glyphs");
    chooseAll("quorvin_emboldops_rowcol", false);
    // Selected after the dialog was opened, when the selection was still 65 alone. The expected
    // glyphs are those of 66 and 67, so the range has to be read when the button is pressed, not
    // when the dialog opens.
    select(ed, 66, 67);
    press(dialogChild("quorvin_emboldops_shell", "*quorvin_emboldops_button_form.Embolden"));
    session->pump();
    // The fixture starts fresh, so the shear is repeated first, over the whole range, and the
    // emboldening then takes the fixed codes 66 to 67. The order matters, as the second step works
    // on the sheared bitmaps.
    std::vector<Glyph> want = expected(0, 65535, [&](BdfFont* f, long s, long e) {
        shear(f, s, e);
        bdfEmboldenGlyphs(f, 66, 67, nullptr, nullptr, false, nullptr);
    });
    EXPECT_TRUE(glyphsOf(font) == want);
    EXPECT_FALSE(want[2] == sheared[2]) << "embolden changed the selected glyphs";
    EXPECT_TRUE(glyphOf(font, 65) == sheared[0]) << "outside the selection";

    operation(ed, "Embolden Glyphs");
    chooseAll("quorvin_emboldops_rowcol", true);
    press(dialogChild("quorvin_emboldops_shell", "*quorvin_emboldops_button_form.Embolden"));
    session->pump();
    // All three steps in the order the test made them: 66 and 67 end up emboldened twice and 65
    // once, although the selection is still 66 to 67.
    want = expected(0, 65535, [&](BdfFont* f, long s, long e) {
        shear(f, s, e);
        bdfEmboldenGlyphs(f, 66, 67, nullptr, nullptr, false, nullptr);
        bdfEmboldenGlyphs(f, s, e, nullptr, nullptr, false, nullptr);
    });
    EXPECT_TRUE(glyphsOf(font) == want);
    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(inkOf(saved.get()), inkOf(font));
}

TEST_F(OperationsTest, ValuesThatCannotBeAppliedAreReportedAndTheDialogStaysUp) {
    // One refused entry. The names are those of widgets, and the second field is null for the
    // angle dialog, which has only one.
    struct Case {
        const char* menu;
        const char* shell;
        const char* button;
        const char* first_field;
        const char* first;
        const char* second_field;
        const char* second;
        const char* message;
    };
    const char* T = "quorvin_translate_shell";
    const char* A = "quorvin_otherops_shell";
    // The limits are those of a signed 16-bit number: -32769 lies one below, and 0x8000, which is
    // 32768, one above. Messages about a bad number or range quote the text as typed, whereas an
    // empty field is treated as 0 and then refused for being 0. "12abc" shows that a number
    // followed by other text does not pass.
    const Case cases[] = {
        {"Translate Glyphs", T, "Translate", "quorvin_trans_horiz", "abc", "quorvin_trans_vert",
         "1", "DX: abc is not a number."},
        {"Translate Glyphs", T, "Translate", "quorvin_trans_horiz", "12abc", "quorvin_trans_vert",
         "1", "DX: 12abc is not a number."},
        {"Translate Glyphs", T, "Translate", "quorvin_trans_horiz", "1", "quorvin_trans_vert",
         "40000", "DY: 40000 is out of range: it must be between -32768 and 32767."},
        {"Translate Glyphs", T, "Translate", "quorvin_trans_horiz", "-32769", "quorvin_trans_vert",
         "0", "DX: -32769 is out of range: it must be between -32768 and 32767."},
        {"Translate Glyphs", T, "Translate", "quorvin_trans_horiz", "0x8000", "quorvin_trans_vert",
         "0", "DX: 0x8000 is out of range: it must be between -32768 and 32767."},
        {"Translate Glyphs", T, "Translate", "quorvin_trans_horiz", "0", "quorvin_trans_vert", "",
         "DX and DY are both 0: a translation needs an offset."},
        {"Rotate Glyphs", A, "Rotate", "quorvin_otherops_angle", "65536", nullptr, nullptr,
         "Degrees: 65536 is out of range: it must be between -32768 and 32767."},
        {"Rotate Glyphs", A, "Rotate", "quorvin_otherops_angle", "1e3", nullptr, nullptr,
         "Degrees: 1e3 is not a number."},
        {"Shear Glyphs", A, "Rotate", "quorvin_otherops_angle", "50", nullptr, nullptr,
         "Degrees: 50 cannot shear: the angle must be between -45 and 45, and not 0."},
        {"Shear Glyphs", A, "Rotate", "quorvin_otherops_angle", "-46", nullptr, nullptr,
         "Degrees: -46 cannot shear: the angle must be between -45 and 45, and not 0."},
        {"Shear Glyphs", A, "Rotate", "quorvin_otherops_angle", "", nullptr, nullptr,
         "Degrees: 0 cannot shear: the angle must be between -45 and 45, and not 0."},
    };
    FontEditor* ed = openFont("refused.bdf");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    // Taken once for all the cases: none of them may change the font, so a change slipping through
    // one case also fails those after it.
    const std::vector<Glyph> before = glyphsOf(font);
    for (const Case& c : cases) {
        select(ed, 65, 67);
        operation(ed, c.menu);
        Widget first = dialogChild(c.shell, (std::string("*") + c.first_field).c_str());
        type(first, c.first);
        // Both fields are set in each translate case, because a value kept from the case before
        // could change which message comes first.
        if (c.second_field)
            type(dialogChild(c.shell, (std::string("*") + c.second_field).c_str()), c.second);
        press(XtNameToWidget(dialogShell(c.shell), (std::string("*") + c.button).c_str()));
        session->pump();
        // Reading the message also takes it down, so the next case cannot be passed by an old one.
        EXPECT_EQ(errorText(), c.message) << c.menu << " " << c.first;
        EXPECT_TRUE(poppedUp(dialogShell(c.shell))) << "kept up for the fix: " << c.first;
        EXPECT_EQ(text(first), c.first) << "the value stays to be corrected";
        EXPECT_TRUE(glyphsOf(font) == before) << c.menu << " " << c.first;
        EXPECT_FALSE(XvorlFontGridModified(ed->font_grid)) << c.menu << " " << c.first;
    }
    // Corrected, the same dialog applies.
    type(dialogChild(A, "*quorvin_otherops_angle"), "-45");
    press(dialogChild(A, "*quorvin_otherops_button_form.Rotate"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(poppedUp(dialogShell(A)));
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
}

TEST_F(OperationsTest, CancelForgetsTheEditorAndTheWindowManagersCloseDoesNot) {
    FontEditor* ed = openFont("cancel.bdf");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    const std::vector<Glyph> before = glyphsOf(font);
    select(ed, 65, 67);
    operation(ed, "Translate Glyphs");
    // Only DX is typed; DY keeps what it held. The check after the apply further down therefore
    // looks at the x offset alone.
    type(dialogChild("quorvin_translate_shell", "*quorvin_trans_horiz"), "3");
    press(dialogChild("quorvin_translate_shell", "*quorvin_trans_button_form.Cancel"));
    session->pump();
    Widget shell = dialogShell("quorvin_translate_shell");
    EXPECT_FALSE(poppedUp(shell));
    // The action button after Cancel: nothing is applied, the dialog goes.
    XtPopup(shell, XtGrabNone);
    session->pump();
    press(dialogChild("quorvin_translate_shell", "*quorvin_trans_button_form.Translate"));
    session->pump();
    EXPECT_FALSE(poppedUp(shell));
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(glyphsOf(font) == before);
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));

    // Closed by the window manager: hidden, still for this editor.
    operation(ed, "Translate Glyphs");
    Display* dpy = session->dpy();
    // The server is asked whether the window is on the screen, which does not depend on what Xt
    // has recorded for the shell.
    XWindowAttributes a;
    XGetWindowAttributes(dpy, XtWindow(shell), &a);
    EXPECT_EQ(a.map_state, IsViewable);
    // The message a window manager sends for its close button under the ICCCM: type WM_PROTOCOLS,
    // 32-bit data, the WM_DELETE_WINDOW atom first and a time second. With an empty event mask it
    // goes to the client that created the window.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = XtWindow(shell);
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, XtWindow(shell), False, NoEventMask, &e);
    session->pump();
    XGetWindowAttributes(dpy, XtWindow(shell), &a);
    EXPECT_NE(a.map_state, IsViewable);
    // The hidden dialog is pressed without being opened again. Codes 65 to 67 are still selected
    // and DX still holds 3, so 65 moves from 0 to 3.
    press(dialogChild("quorvin_translate_shell", "*quorvin_trans_button_form.Translate"));
    session->pump();
    EXPECT_EQ(glyphOf(font, 65).bbx.x_offset, 3) << "the apply function was kept";
    // Opened again, it is shown again.
    operation(ed, "Translate Glyphs");
    XGetWindowAttributes(dpy, XtWindow(shell), &a);
    EXPECT_EQ(a.map_state, IsViewable);
}

TEST_F(OperationsTest, AClosedFontEditorIsNotChanged) {
    FontEditor* ed = openFont("closed.bdf");
    select(ed, 65, 67);
    operation(ed, "Embolden Glyphs");
    const std::vector<Glyph> before = glyphsOf(XvorlFontGridFont(ed->font_grid));
    // The dialog was opened while the editor was up and is pressed after it has gone. Popping the
    // shell down keeps its widgets, so the grid and its font can still be read for the comparison.
    XtPopdown(ed->shell);  // as its Close does
    session->pump();
    press(dialogChild("quorvin_emboldops_shell", "*quorvin_emboldops_button_form.Embolden"));
    session->pump();
    EXPECT_TRUE(glyphsOf(XvorlFontGridFont(ed->font_grid)) == before);
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
}

TEST_F(OperationsTest, AGlyphEditorRotatesAndShearsItsGlyphWithoutTheRangeChoice) {
    // A character-cell font, because the question that Update asks near the end comes up only when
    // a glyph leaves the cell.
    FontEditor* ed = openFont("glyph.bdf", true);
    GlyphEditor* ge = openGlyphEditor(ed, 66);
    ASSERT_NE(ge, nullptr);
    Widget rotate = XtNameToWidget(
        ge->shell, Format("*quorvin_glyphedit%ld_operation_menu.Rotate", ge->id).c_str());
    ASSERT_NE(rotate, nullptr);
    ASSERT_TRUE(XtIsSensitive(rotate));
    press(rotate);
    session->pump();
    Widget shell = dialogShell("quorvin_otherops_shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(poppedUp(shell));
    EXPECT_EQ(shellTitle(shell), "quorvin - Rotate Glyphs");
    Widget selected = dialogChild("quorvin_otherops_shell",
                                  "*quorvin_otherops_rowcol.Selected Glyphs");
    Widget all = dialogChild("quorvin_otherops_shell", "*quorvin_otherops_rowcol.All Glyphs");
    // The glyph editor works on its one glyph, so a choice of range has no meaning and both
    // buttons are greyed. The dialog is shared with the font editors, which must make them
    // sensitive again.
    EXPECT_FALSE(XtIsSensitive(selected));
    EXPECT_FALSE(XtIsSensitive(all));
    type(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle"), "90");
    press(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_button_form.Rotate"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(image(ge),
              expectedImage(66, [](BdfGlyphGrid* g, bool* r) { (void)bdfGridRotate(g, 90, r); }));
    // Shows that the turn changes this glyph at all; otherwise the comparison above would prove
    // nothing.
    EXPECT_NE(image(ge), expectedImage(66, [](BdfGlyphGrid*, bool*) {}));
    EXPECT_TRUE(XtIsSensitive(ge->update)) << "the glyph waits to be updated";
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid)) << "the font changes on Update only";

    // The toolbox's Shear opens the same dialog for shearing, greyed range.
    pressToolbox(ge, XVORL_TOOLBOX_SHEAR);
    EXPECT_TRUE(poppedUp(shell));
    EXPECT_EQ(shellTitle(shell), "quorvin - Shear Glyphs");
    // The angle kept from Rotate is shown although 90 is too steep to shear, so a new one has to
    // be typed before the button is pressed.
    EXPECT_EQ(text(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle")), "90");
    type(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle"), "-30");
    press(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_button_form.Rotate"));
    session->pump();
    // The shear works on the grid as the turn left it, so the expected image takes both steps in
    // the same order.
    EXPECT_EQ(image(ge), expectedImage(66, [](BdfGlyphGrid* g, bool* r) {
                  (void)bdfGridRotate(g, 90, r);
                  (void)bdfGridShear(g, -30, r);
              }));
    // The turned glyph leaves the font's character cell: Update asks, and
    // Cut keeps the cell.
    QuestionAnswerer answerer;
    std::string question;
    answerer.answerWith([&](Widget q) {
        question = compoundText(q, XmNmessageString);
        pressQuestionButton(q, 0);
    });
    UpdateGlyph(ge);
    session->pump();
    EXPECT_NE(question.find("character cell"), std::string::npos) << question;
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    EXPECT_EQ(inkOf(saved.get()), inkOf(XvorlFontGridFont(ed->font_grid)));
    EXPECT_NE(inkOf(saved.get()), inkOf(loadBdfText(kFont).get()));

    // The toolbox's Rotate; then the font editor opens it with the range.
    pressToolbox(ge, XVORL_TOOLBOX_ROTATE);
    EXPECT_EQ(shellTitle(shell), "quorvin - Rotate Glyphs");
    EXPECT_FALSE(XtIsSensitive(all));
    // The same shell, opened from the font editor while it still stands for the glyph editor, must
    // switch over and offer the range again.
    operation(ed, "Rotate Glyphs");
    EXPECT_TRUE(XtIsSensitive(selected));
    EXPECT_TRUE(XtIsSensitive(all));
}

// A glyph as wide as the widest edit grid, 100 rows tall, inked in two
// corners: any turn off the axes or shear needs a wider grid.
std::string widestGlyphFont() {
    // One bit a pixel and two hex digits a byte: 4096 pixels make 512 bytes, or 1024 digits a row.
    // The 4096 written out in the font text has to agree with BDF_GRID_MAX_SIDE.
    const std::string blank(size_t(BDF_GRID_MAX_SIDE / 8) * 2, '0');
    std::string text =
        "STARTFONT 2.1\nFONT -test-wide-medium-r-normal--100-1000-75-75-p-40960-"
        "iso10646-1\nSIZE 100 75 75\nFONTBOUNDINGBOX 4096 100 0 0\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 100\nFONT_DESCENT 0\nENDPROPERTIES\n"
        "CHARS 1\nSTARTCHAR wide\nENCODING 65\nSWIDTH 29491 0\nDWIDTH 4096 0\n"
        "BBX 4096 100 0 0\nBITMAP\n";
    for (int y = 0; y < 100; ++y) {
        std::string row = blank;
        // 80 in the first byte inks the leftmost pixel of the top row, and 01 in the last byte the
        // rightmost pixel of the bottom row. The ink then reaches across the full 4096 by 100, so
        // no blank margin can be dropped to make a turn fit.
        if (y == 0) row.replace(0, 2, "80");
        if (y == 99) row.replace(row.size() - 2, 2, "01");
        text += row + "\n";
    }
    return text + "ENDCHAR\nENDFONT\n";
}

TEST_F(OperationsTest, AGlyphEditorSaysWhyATurnNeedingTooLargeAGridChangesNothing) {
    // Written here and not through openFont, which writes the 8x8 fixture.
    const std::string path = session->home() + "/widest.bdf";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(widestGlyphFont().c_str(), f);
    std::fclose(f);
    const long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
    ASSERT_GE(n, 0);
    ShowFontEditor(n);
    session->pump();
    GlyphEditor* ge = openGlyphEditor(EditorAt(n), 65);
    ASSERT_NE(ge, nullptr);
    const std::vector<uint8_t> before = image(ge);
    const int side = XvorlGlyphEditGetGrid(ge->editor)->grid_width;
    const std::string why = "the glyph needs an edit grid larger than 4096 x 4096 pixels.";
    // Small angles are enough. Turned by 1 degree the glyph needs about 4096 x cos 1 + 100 x sin 1
    // = 4097 columns, and -179 is the same tilt after a half turn. A shear of 10 degrees adds
    // about 100 x tan 10 = 18 columns, one of -45 about 100.
    const struct {
        int button;
        const char* angle;
        std::string message;
    } cases[] = {
        {XVORL_TOOLBOX_ROTATE, "1", "The glyph cannot be rotated: " + why},
        {XVORL_TOOLBOX_ROTATE, "-179", "The glyph cannot be rotated: " + why},
        {XVORL_TOOLBOX_SHEAR, "10", "The glyph cannot be sheared: " + why},
        {XVORL_TOOLBOX_SHEAR, "-45", "The glyph cannot be sheared: " + why},
    };
    for (const auto& c : cases) {
        pressToolbox(ge, c.button);
        type(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle"), c.angle);
        press(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_button_form.Rotate"));
        session->pump();
        EXPECT_EQ(errorText(), c.message);
        // The width is checked besides the bytes: a grid that had grown before the refusal would
        // be a change too.
        EXPECT_EQ(XvorlGlyphEditGetGrid(ge->editor)->grid_width, side) << c.message;
        EXPECT_TRUE(image(ge) == before) << c.message;
        EXPECT_FALSE(XtIsSensitive(ge->update)) << "nothing waits to be updated";
    }
    // A quarter turn fits: it turns without a message.
    pressToolbox(ge, XVORL_TOOLBOX_ROTATE_RIGHT);
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(image(ge) == before);
}

TEST_F(OperationsTest, ClicksOnTheToolboxsAngleButtonsOpenTheDialogAndTurnsAct) {
    FontEditor* ed = openFont("clicks.bdf");
    GlyphEditor* ge = openGlyphEditor(ed, 66);
    ASSERT_NE(ge, nullptr);
    clickToolbox(ge, XVORL_TOOLBOX_SHEAR);
    Widget shell = dialogShell("quorvin_otherops_shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(poppedUp(shell));
    EXPECT_EQ(shellTitle(shell), "quorvin - Shear Glyphs");
    // Taken down first, so that the check after the next click shows that this click opened it.
    XtPopdown(shell);
    clickToolbox(ge, XVORL_TOOLBOX_ROTATE);
    EXPECT_TRUE(poppedUp(shell));
    EXPECT_EQ(shellTitle(shell), "quorvin - Rotate Glyphs");
    // A quick click on a turn of a quarter acts once.
    clickToolbox(ge, XVORL_TOOLBOX_ROTATE_RIGHT);
    EXPECT_EQ(image(ge),
              expectedImage(66, [](BdfGlyphGrid* g, bool* r) { (void)bdfGridRotate(g, 90, r); }));
}

TEST_F(OperationsTest, AnAngleForAGlyphEditorClosedOrReusedMeanwhileChangesNothing) {
    FontEditor* ed = openFont("reuse.bdf");
    GlyphEditor* ge = openGlyphEditor(ed, 65);
    ASSERT_NE(ge, nullptr);
    // The id is kept for closing. The record itself is still read through `ge` after the editor is
    // closed.
    GlyphEditorId id = ge->id;
    pressToolbox(ge, XVORL_TOOLBOX_ROTATE);
    type(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_angle"), "90");
    CloseGlyphEditor(id);
    session->pump();
    // The angle is valid and the dialog still open, so the closed editor is the only reason for
    // nothing to happen.
    press(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_button_form.Rotate"));
    session->pump();
    EXPECT_EQ(image(ge), expectedImage(65, [](BdfGlyphGrid*, bool*) {}));

    // Opened for the editor, which is then closed and reused for 66.
    ge = openGlyphEditor(ed, 65);
    ASSERT_NE(ge, nullptr);
    pressToolbox(ge, XVORL_TOOLBOX_ROTATE);
    // No angle is typed in this half: the field still holds 90 from the first, so a dialog still
    // tied to the record would turn the new glyph.
    CloseGlyphEditor(ge->id);
    GlyphEditor* reused = openGlyphEditor(ed, 66);
    ASSERT_NE(reused, nullptr);
    // Since the id is the same for both uses, comparing ids cannot tell the closed editor from the
    // one now showing 66. The dialog has to have let go of it by some other sign.
    EXPECT_EQ(reused->id, ge->id) << "the record is reused";
    press(dialogChild("quorvin_otherops_shell", "*quorvin_otherops_button_form.Rotate"));
    session->pump();
    EXPECT_EQ(image(reused), expectedImage(66, [](BdfGlyphGrid*, bool*) {}));
    EXPECT_FALSE(XtIsSensitive(reused->update));
}

}  // namespace

TEST_F(OperationsTest, AnOperationIsOneStepThatUndoTakesBackToTheSavedFont) {
    FontEditor* ed = openFont("undo.bdf");
    // Fetched once and read after Undo and Redo as well, so the test depends on both working on
    // this same font object.
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    const std::vector<Glyph> original = glyphsOf(font);
    // Two glyphs are selected but All Glyphs is applied, so Undo has to bring back 67 as well, not
    // just the selection.
    select(ed, 65, 66);
    operation(ed, "Embolden Glyphs");
    chooseAll("quorvin_emboldops_rowcol", true);
    press(dialogChild("quorvin_emboldops_shell", "*quorvin_emboldops_button_form.Embolden"));
    session->pump();
    ASSERT_EQ(errorText(), "");
    const std::vector<Glyph> emboldened = glyphsOf(font);
    // If emboldening changed nothing, the comparisons after Undo and Redo would hold without
    // either doing anything.
    ASSERT_FALSE(emboldened == original);
    ASSERT_NE(shellTitle(ed->shell).find("[modified]"), std::string::npos);

    // Runs an item of this editor's Edit menu, found by the editor's id. A missing item ends only
    // the lambda, and the checks after the call then fail.
    auto edit = [&](const char* label) {
        Widget w = XtNameToWidget(
            ed->shell, Format("*quorvin_editor_%ld_edit_menu.%s", long(ed->id), label).c_str());
        ASSERT_NE(w, nullptr) << label;
        press(w);
        session->pump();
    };
    edit("Undo");
    EXPECT_TRUE(glyphsOf(font) == original) << "every glyph back in one step";
    // Being back at the state of the file clears the modified mark, in the grid and in the window
    // title alike, instead of counting Undo as one more change.
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
    EXPECT_EQ(shellTitle(ed->shell).find("[modified]"), std::string::npos);
    // Redo must give the very glyphs the operation left, and the font differs from the file again.
    edit("Redo");
    EXPECT_TRUE(glyphsOf(font) == emboldened);
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
}
