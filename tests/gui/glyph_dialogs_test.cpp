// The glyph editor's own dialogs in the test process on Xvfb: Resize BBX
// (its fields, the character-cell case, the checked numbers), the PSF
// Unicode mapping list and its edit dialog on one of Debian's console
// fonts, X bitmap export and import with the overwrite question and failed
// writes, and the dialogs of a closed or reused editor.
//
// With QUORVIN_SHOT_DIR set, each dialog is also written there as a PNG.
#include "gui_app_inprocess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "GlyphEditToolbox/GlyphEditToolbox.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/save.h"
#include "formats/console.h"
#include "formats/psf.h"
#include "glyphed/glyph_editor.h"
#include "ui/motif.h"
#include "ui/snapshot.h"

using namespace qa;

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison with expected contents fails
// visibly instead of matching an empty string. Binary mode keeps every byte, which
// importConsoleFont needs to copy a gzip file.
std::string readFile(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Any existing file is truncated, and the length comes from the string, so embedded NUL bytes
// survive. The ASSERT leaves only this helper; the calling test carries on after a failed open.
void writeText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The shared X bitmap dialog: named after the editor that opened it first,
// for the mode of that opening.
Widget xbmBox() {
    // The widget name holds the id of whichever editor opened the dialog first, which need not be
    // the editor under test, so every id is tried with both the import and the export name.
    for (size_t id = 0; id < glyphEditors.size(); ++id)
        for (const char* fmt :
             {"*quorvin_glyphedit%ld_insert_xbm_sel_box", "*quorvin_glyphedit%ld_xbm_sel_box"})
            if (Widget w = XtNameToWidget(appState.toplevel, Format(fmt, long(id)).c_str()))
                return w;
    // Null means that no editor has opened the dialog yet. The box stays in the widget tree once
    // made, so a result here does not mean it is on screen; callers check XtIsManaged for that.
    return nullptr;
}

class GlyphDialogsTest : public testing::Test {
protected:
    // A skip here keeps the test body from running, but gtest still calls TearDown, which is why
    // that one checks the session again.
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }

    // Editors are closed before the error dialog is dismissed, so a message raised by the closing
    // is taken down too and cannot be read by the next test's dismissError.
    void TearDown() override {
        if (!session) return;
        session->closeGlyphEditors();
        dismissError();
        session->pump();
    }

    FontEditor* openFontText(const std::string& name, const std::string& text) {
        std::string path = session->home() + "/" + name;
        writeText(path, text);
        return session->openFontFile(path);
    }

    // A font of 8x8 glyphs at `codes` with the given box and spacing.
    FontEditor* openFont(const std::string& name, const std::string& box, const char* spacing,
                         int ascent, int descent, const std::vector<int>& codes) {
        // The spacing letter goes into both the XLFD name and the SPACING property so the two
        // agree. "P" makes a proportional font and "C" a character-cell one, which decides what
        // the dialogs allow.
        std::string text = "STARTFONT 2.1\nFONT -test-dlg-medium-r-normal--15-150-75-75-" +
                           std::string(spacing) +
                           "-80-iso10646-1\nSIZE 15 75 75\nFONTBOUNDINGBOX " + box +
                           "\nSTARTPROPERTIES 3\nSPACING \"" + spacing + "\"\nFONT_ASCENT " +
                           std::to_string(ascent) + "\nFONT_DESCENT " + std::to_string(descent) +
                           "\nENDPROPERTIES\nCHARS " + std::to_string(codes.size()) + "\n";
        // Every glyph fills the box (the reader takes the font's box from
        // the glyphs), with an "A" in its first rows.
        static const char* const rows[] = {"18", "24", "42", "7E", "42", "42", "42"};
        // The height is the second number of the box: for "8 15 -1 -3" the substring is " 15 -1
        // -3" and stoi skips the blank and stops after 15.
        int height = std::stoi(box.substr(box.find(' ') + 1));
        for (int c : codes) {
            text += "STARTCHAR g" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
                    "\nSWIDTH 540 0\nDWIDTH 8 0\nBBX " + box + "\nBITMAP\n";
            // Each row is a single byte, so the box may be at most 8 pixels wide. A height of 15
            // gives the seven rows of the "A" and eight blank ones.
            for (int y = 0; y < height; ++y) text += std::string(y < 7 ? rows[y] : "00") + "\n";
            text += "ENDCHAR\n";
        }
        text += "ENDFONT\n";
        return openFontText(name, text);
    }

    GlyphEditor* openGlyph(FontEditor* ed, long code) { return session->openGlyphEditor(ed, code); }

    static Widget child(Widget parent, const std::string& path) {
        // The leading "*" is a loose binding, so the path may start at any depth below the parent.
        // A missing widget is recorded as a failure and still returned as null, so callers that go
        // on to use it must cope with that.
        Widget w = XtNameToWidget(parent, ("*" + path).c_str());
        EXPECT_NE(w, nullptr) << path;
        return w;
    }

    // The format takes the editor's id as its one argument. Calling this without using the result
    // is a check in itself, since child records a failure when the widget does not exist.
    static Widget named(GlyphEditor* ge, const char* fmt) {
        return child(ge->shell, Format(fmt, ge->id));
    }

    // Calls the callbacks directly instead of sending a click. Xt does not look at sensitivity or
    // visibility here, so a test can fire a greyed or popped-down button; sensitivity has to be
    // checked separately.
    static void activate(Widget w) {
        ASSERT_NE(w, nullptr);
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    // The item is named by its widget name as a direct child of the menu, for example
    // "quorvin_glyphedit0_edit_menu.Resize BBX" for editor 0. The pump lets the resulting pop-ups
    // and redraws happen before the test looks.
    void menu(GlyphEditor* ge, const char* menu_name, const char* item) {
        activate(child(ge->shell, Format("quorvin_glyphedit%ld_%s.%s", ge->id, menu_name, item)));
        session->pump();
    }

    // Motif returns an allocated copy that the caller must release with XtFree, hence the copy
    // into a std::string first.
    static std::string text(Widget field) {
        char* t = XmTextFieldGetString(field);
        std::string s = t ? t : "";
        XtFree(t);
        return s;
    }

    // Setting the string also runs the field's value-changed callbacks, as typing would. The
    // dialogs rely on those to make their Apply buttons sensitive.
    static void type(Widget field, const std::string& s) {
        XmTextFieldSetString(field, STR(s.c_str()));
    }

    static Widget errorDialog() {
        return XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
    }

    // The error shown (and closes it); "" when none is up.
    static std::string dismissError() {
        // The dialog widget remains after it has been closed, so finding it is not enough; only a
        // managed one is showing. Null is normal before the first error.
        Widget e = errorDialog();
        if (!e || !XtIsManaged(e)) return "";
        std::string out = compoundText(e, XmNmessageString);
        // Unmanaging the message box also pops down its dialog shell, so the next call returns ""
        // unless a new error has come up.
        XtUnmanageChild(e);
        return out;
    }

    // Answers the next question (true: Yes) once it is up; `asked` gets
    // its text.
    void answerLater(QuestionAnswerer* answerer, bool yes, std::string* asked) {
        // This must be called before the action that raises the question, because the question is
        // asked and answered inside that action. The string behind `asked` is captured by pointer
        // and has to outlive the answer.
        answerer->answerWith([yes, asked](Widget q) {
            if (asked) *asked = compoundText(q, XmNmessageString);
            XmAnyCallbackStruct cb = {XmCR_OK, nullptr};
            if (yes)
                XtCallCallbacks(q, XmNokCallback, &cb);
            else
                XtCallCallbacks(XtNameToWidget(q, "quorvin_question_no"), XmNactivateCallback, &cb);
        });
    }

    void shot(Widget shell, const char* name) {
        const char* dir = std::getenv("QUORVIN_SHOT_DIR");
        // Without the directory variable, or with a shell that has no window yet, there is nothing
        // to write and the test goes on unaffected.
        if (!dir || !shell || !XtIsRealized(shell)) return;
        // Several rounds of event handling let the window be mapped, laid out and painted before
        // its contents are read back.
        for (int i = 0; i < 5; ++i) session->pump();
        std::string error;
        EXPECT_TRUE(WriteWindowPng(session->dpy(), XtWindow(shell),
                                   std::string(dir) + "/gdlg-" + name + ".png", &error))
            << error;
    }

    // Reads the box held by the glyph editor widget, not the one in the font grid. After a resize
    // the two differ until Update copies the editor's state into the font.
    static BdfBBX fontBox(GlyphEditor* ge) {
        BdfMetrics m;
        XvorlGlyphEditGetMetrics(ge->editor, &m, True);
        return m.bbx;
    }

    // The result points into the font's own glyph list, so tests look the glyph up again after an
    // Update instead of keeping an old pointer. Null means that no glyph has this encoding.
    static const BdfGlyph* glyphAt(const BdfFont* font, long code) {
        for (const BdfGlyph& g : font->glyphs)
            if (g.encoding == code) return &g;
        return nullptr;
    }

    AppSession* session = nullptr;
};

// ---------------------------------------------------------------------------
// Resize BBX

TEST_F(GlyphDialogsTest, ResizeBBXShowsTheBearingsAndApplyReachesTheSavedFont) {
    // The box is 8 wide from x offset -1 and 15 high from y offset -3. The dialog therefore should
    // show a left bearing of 1, a right bearing of 8 - 1 = 7, an ascent of 15 - 3 = 12 and a
    // descent of 3.
    FontEditor* ed = openFont("resize.bdf", "8 15 -1 -3", "P", 12, 3, {65, 66});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    menu(ge, "edit_menu", "Resize BBX");
    // A reference into the editor, so the checks further down see the same dialog change state as
    // it is applied, closed and opened again.
    ResizeBBXDialog& d = ge->resize;
    ASSERT_NE(d.shell, nullptr);
    EXPECT_STREQ(XtName(d.shell), Format("quorvin_glyphedit%ld_resize", ge->id).c_str());
    EXPECT_TRUE(poppedUp(d.shell));
    EXPECT_EQ(shellTitle(d.shell), "quorvin - Glyph Edit Resize BBX");
    EXPECT_EQ(d.lbearing, named(ge, "quorvin_glyphedit%ld_resize_lbearing"));
    EXPECT_EQ(d.descent, named(ge, "quorvin_glyphedit%ld_resize_descent"));
    // These three calls only check that the frame, the form and the Cancel button exist under the
    // expected names.
    named(ge, "quorvin_glyphedit%ld_resize_width_frame");
    named(ge, "quorvin_glyphedit%ld_resize_height_form");
    named(ge, "quorvin_glyphedit%ld_resize_button_form.Cancel");
    EXPECT_EQ(text(d.lbearing), "1");
    EXPECT_EQ(text(d.rbearing), "7");
    EXPECT_EQ(text(d.ascent), "12");
    EXPECT_EQ(text(d.descent), "3");
    EXPECT_TRUE(XtIsSensitive(d.lbearing)) << "a proportional font";
    EXPECT_FALSE(XtIsSensitive(d.apply)) << "nothing typed yet";
    // The labels carry the shared pictures.
    Pixmap picture = 0;
    XtVaGetValues(child(d.shell, "LBearing"), XmNlabelPixmap, &picture, nullptr);
    EXPECT_EQ(picture, ResizePictureOf(ResizePicture::LBearing));
    // Both sides of the comparison above could be the "no pixmap" value, so that case is ruled out
    // separately.
    EXPECT_NE(picture, Pixmap(XmUNSPECIFIED_PIXMAP));
    shot(d.shell, "resize-bbx");
    // The pictures are drawn in the font grid's colours: dashed axes in
    // columns 11-12 and rows 19-20, the arrow of the measure solid.
    Pixel foreground = 0, background = 0;
    XtVaGetValues(ed->font_grid, XmNforeground, &foreground, XmNbackground, &background, nullptr);
    // Turns a 32x32 picture into one string, row after row, with '?' for any pixel that is neither
    // of the two grid colours. If the image cannot be fetched the result is empty.
    auto pixels = [&](ResizePicture which) {
        XImage* image = XGetImage(session->dpy(), ResizePictureOf(which), 0, 0, 32, 32, AllPlanes,
                                  ZPixmap);
        std::string out;
        for (int y = 0; y < 32 && image; ++y)
            for (int x = 0; x < 32; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                out += p == foreground ? '#' : p == background ? '.' : '?';
            }
        if (image) XDestroyImage(image);
        return out;
    };
    // Rows follow each other without separators, so pixel (5, 19) is at index 19 * 32 + 5 = 613.
    // There is no bounds check.
    auto at = [](const std::string& picture, int x, int y) { return picture[size_t(y * 32 + x)]; };
    const std::string lbearing = pixels(ResizePicture::LBearing);
    const std::string rbearing = pixels(ResizePicture::RBearing);
    const std::string ascent = pixels(ResizePicture::Ascent);
    // This has to be an ASSERT: the lookups below index the string directly and would run past the
    // end of an empty one.
    ASSERT_EQ(lbearing.size(), 32u * 32u);
    EXPECT_EQ(lbearing.find('?'), std::string::npos) << "two colours only";
    EXPECT_EQ(at(lbearing, 11, 0), '#');
    EXPECT_EQ(at(lbearing, 12, 2), '.') << "the vertical axis is dashed";
    EXPECT_EQ(at(lbearing, 5, 19), '#') << "the arrow left of the axis";
    EXPECT_EQ(at(lbearing, 22, 19), '.') << "the base line right of the axis is dashed";
    EXPECT_EQ(at(rbearing, 22, 19), '#') << "the arrow right of the axis";
    EXPECT_EQ(at(rbearing, 6, 19), '.');
    EXPECT_EQ(at(ascent, 23, 10), '#') << "the arrow above the base line";
    EXPECT_EQ(at(ascent, 23, 26), '.');
    EXPECT_NE(pixels(ResizePicture::Descent), ascent);

    // Changing one field is enough to enable Apply. With bearings 2 and 8 the box becomes 2 + 8 =
    // 10 wide at x offset -2, while ascent and descent stay as they were.
    type(d.lbearing, "2");
    EXPECT_TRUE(XtIsSensitive(d.apply));
    type(d.rbearing, "8");
    activate(d.apply);
    session->pump();
    EXPECT_EQ(dismissError(), "");
    EXPECT_FALSE(poppedUp(d.shell));
    EXPECT_FALSE(d.shown);
    BdfBBX box = fontBox(ge);
    EXPECT_EQ(box.width, 10);
    EXPECT_EQ(box.x_offset, -2);
    EXPECT_EQ(box.ascent, 12);
    EXPECT_EQ(box.descent, 3);
    EXPECT_TRUE(XtIsSensitive(ge->update)) << "the new box waits for Update";
    EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->bbx.width, 8) << "not in the font before Update";

    menu(ge, "file_menu", "Update");
    // The font is fetched from the grid again after Update, so that the checks read what the grid
    // holds now.
    const BdfFont* font = XvorlFontGridFont(ed->font_grid);
    EXPECT_EQ(font->bbx.width, 10);
    EXPECT_EQ(font->bbx.x_offset, -2);
    // The file says so (a reader takes the box from the glyphs' ink).
    BdfFontPtr saved = session->saveAndRead(ed);
    // The raw text is searched for the box: width 10, height 12 + 3 = 15, x offset -2 and y offset
    // -3, the last two being the negated left bearing and descent.
    ASSERT_TRUE(saved);
    EXPECT_NE(readFile(EditorPath(ed)).find("FONTBOUNDINGBOX 10 15 -2 -3"), std::string::npos);

    // Opened again, it shows the box of now.
    menu(ge, "edit_menu", "Resize BBX");
    // The shell is reused between openings, so the fields must be filled from the editor each time
    // and not merely keep their first values.
    EXPECT_EQ(text(d.lbearing), "2");
    EXPECT_EQ(text(d.rbearing), "8");
    activate(child(d.shell, Format("quorvin_glyphedit%ld_resize_button_form.Cancel", ge->id)));
    EXPECT_FALSE(poppedUp(d.shell));
}

TEST_F(GlyphDialogsTest, ResizeBBXLeavesTheLeftBearingAloneInACharacterCellFont) {
    // The x offset is 0 here, so the expected left bearing is 0 and the right bearing is the whole
    // width of 8. Only the left bearing field is locked; the other measures of a cell may still
    // change.
    FontEditor* ed = openFont("cell.bdf", "8 15 0 -3", "C", 12, 3, {65});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    menu(ge, "edit_menu", "Resize BBX");
    EXPECT_FALSE(XtIsSensitive(ge->resize.lbearing));
    EXPECT_TRUE(XtIsSensitive(ge->resize.rbearing));
    EXPECT_TRUE(XtIsSensitive(ge->resize.ascent));
    EXPECT_EQ(text(ge->resize.lbearing), "0");
    EXPECT_EQ(text(ge->resize.rbearing), "8");
}

// Numbers that are not numbers, do not fit 16 bits, or give a box the
// editor cannot hold are named in the error dialog; nothing is applied and
// the dialog stays up with what was typed.
TEST_F(GlyphDialogsTest, ResizeBBXRefusesBadNumbersWithAMessage) {
    FontEditor* ed = openFont("badnum.bdf", "8 15 -1 -3", "P", 12, 3, {65});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    // Set inside the loop and used again after it for the accepted numbers, so the table below
    // must not be empty.
    ResizeBBXDialog* d = nullptr;
    struct Case {
        const char* lbearing;
        const char* rbearing;
        const char* ascent;
        const char* descent;
        const char* expected;
    };
    // The width is the sum of the bearings and the height the sum of ascent and descent: 1 - 5 =
    // -4, 1 - 1 = 0, -20 + 3 = -17, and 5000 + 3 is above 4096. -32768 is a 16-bit value but its
    // negation is not. The last case is only 20000 - 19990 = 10 wide, so it passes the size checks
    // and is turned down by the editor because of its far-off bearings.
    const Case cases[] = {
        {"abc", "7", "12", "3", "LBearing \"abc\" is not a number."},
        {"1", "7x", "12", "3", "RBearing \"7x\" is not a number."},
        {"1", "7", "", "3", "Ascent \"\" is not a number."},
        {"1", "7", "1 2", "3", "Ascent \"1 2\" is not a number."},
        {"1", "7", "12", "+", "Descent \"+\" is not a number."},
        {"1", "7", "40000", "3", "Ascent 40000 is out of range"},
        {"1", "7", "12", "-32768", "Descent -32768 is out of range"},
        {"1", "99999999999999999999", "12", "3", "out of range"},
        {"1", "65537", "12", "3", "RBearing 65537 is out of range"},  // would wrap to 1
        {"1", "-5", "12", "3", "The box would be -4 pixels wide"},
        {"1", "-1", "12", "3", "The box would be 0 pixels wide"},
        {"1", "7", "-20", "3", "The box would be -17 pixels high"},
        {"1", "7", "5000", "3", "at most 4096"},
        {"20000", "-19990", "12", "3", "The glyph editor cannot hold this box"},
    };
    // One snapshot serves all cases, since none of them may change the box.
    const BdfBBX before = fontBox(ge);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lbearing) + " " + c.rbearing + " " + c.ascent + " " + c.descent);
        // From the second case on the dialog is still up from the refusal before. All four fields
        // are typed anew, so no case depends on what the previous one left behind.
        menu(ge, "edit_menu", "Resize BBX");
        d = &ge->resize;
        type(d->lbearing, c.lbearing);
        type(d->rbearing, c.rbearing);
        type(d->ascent, c.ascent);
        type(d->descent, c.descent);
        activate(d->apply);
        session->pump();
        // The reference points into the table, so comparing addresses picks out the first case;
        // one picture of the error dialog is enough.
        if (&c == &cases[0] && errorDialog()) shot(XtParent(errorDialog()), "resize-error");
        std::string error = dismissError();
        // A substring match, because some messages go on after the expected part. dismissError has
        // also closed the dialog, so an error seen in the next round is a new one.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_TRUE(poppedUp(d->shell)) << "the dialog stays up";
        EXPECT_EQ(text(d->rbearing), c.rbearing) << "the text as typed";
        EXPECT_TRUE(fontBox(ge) == before) << "nothing applied";
    }
    // Spaces around a number and a plus sign are fine.
    type(d->lbearing, " 1");
    type(d->rbearing, "+9 ");
    type(d->ascent, "12");
    type(d->descent, "3");
    activate(d->apply);
    EXPECT_EQ(dismissError(), "");
    EXPECT_FALSE(poppedUp(d->shell));
    EXPECT_EQ(fontBox(ge).width, 10);
}

// ---------------------------------------------------------------------------
// PSF Unicode mappings

// One of Debian's console fonts (console-setup-linux), with a Unicode table.
constexpr const char* kConsoleFont = "/usr/share/consolefonts/Lat15-Fixed16.psf.gz";

class PsfMappingsTest : public GlyphDialogsTest {
protected:
    // Editor on a PSF font from Debian's console fonts, imported.
    FontEditor* importConsoleFont() {
        // The font is copied into the session's home and imported from there, so the test works on
        // its own file and not on the system's.
        const std::string source = kConsoleFont;
        const std::string copy = session->home() + "/lat15.psf.gz";
        writeText(copy, readFile(source));
        long n = CreateFontEditor(session->toplevel(), nullptr, true);
        FontEditor* ed = EditorAt(n);
        if (!ed) return nullptr;
        ShowFontEditor(n);
        // ImportChosenFile takes only the editor id and the path, so the format has to be set on
        // the editor beforehand.
        ed->import_format = &BDF_FORMAT_PSF;
        if (!ImportChosenFile(n, copy)) {
            // dismissError both puts the reason into the test log and closes the dialog.
            ADD_FAILURE() << "the import failed: " << dismissError();
            return nullptr;
        }
        session->pump();
        // The editor is looked up again by its id after the import instead of returning the
        // earlier pointer.
        return EditorAt(n);
    }

    static std::vector<std::string> entries(Widget list) {
        // The item table belongs to the list widget and must not be freed or kept. Only the text
        // that XmStringUnparse allocates for each entry is released.
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            char* t = static_cast<char*>(XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT,
                                                         XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
            out.push_back(t ? t : "");
            XtFree(t);
        }
        return out;
    }

    // Returns a copy, so a test can hold the mappings from before an edit and compare them after
    // the editor's own vector has changed.
    static std::vector<uint8_t> gridMappings(GlyphEditor* ge) {
        return *XvorlGlyphEditPSFMappings(ge->editor);
    }

    // Selects entry `pos` as a click does: the list's browse selection
    // callbacks run.
    void select(Widget list, int pos) {
        // List positions count from 1, so position 1 is index 0 of the vector from entries. True
        // asks the list to run its callbacks, which is what enables the Edit and Delete buttons.
        XmListSelectPos(list, pos, True);
        session->pump();
    }
};

TEST_F(PsfMappingsTest, TheListEditsTheMappingsAndApplyThenUpdateReachesTheSavedFont) {
    if (access(kConsoleFont, R_OK) != 0) GTEST_SKIP() << "no console font";
    FontEditor* ed = importConsoleFont();
    ASSERT_NE(ed, nullptr);
    const BdfFont* font = XvorlFontGridFont(ed->font_grid);
    // The mapping list is refused for proportional fonts, so the rest of the test makes sense only
    // if the import gave another spacing.
    ASSERT_NE(font->spacing, BDF_SPACING_PROPORTIONAL);
    const BdfGlyph* a = glyphAt(font, 65);
    ASSERT_NE(a, nullptr);
    // Taken as strings, the same form as the list entries, so later edits can be repeated on a
    // plain vector and compared. At least one entry is required because the test edits the first.
    const std::vector<std::string> original = bdfPsfMappingsToStrings(a->unicode);
    ASSERT_FALSE(original.empty());
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);

    // The Edit menu offers the list for a font that is not proportional.
    Widget edit_menu = named(ge, "quorvin_glyphedit%ld_edit_menu");
    // The menu is never really posted, so its map and unmap callbacks are run by hand. The map
    // callback sets the item's sensitivity for the current font.
    XtCallCallbacks(edit_menu, XmNmapCallback, nullptr);
    EXPECT_TRUE(XtIsSensitive(ge->psf_mappings));
    XtCallCallbacks(edit_menu, XmNunmapCallback, nullptr);

    menu(ge, "edit_menu", "Edit PSF Unicode Mappings");
    PsfMappingDialogs& d = ge->psf;
    ASSERT_NE(d.list_shell, nullptr);
    EXPECT_STREQ(XtName(d.list_shell),
                 Format("quorvin_glyphedit%ld_psf_map_list_shell", ge->id).c_str());
    EXPECT_TRUE(poppedUp(d.list_shell));
    // The titles give the encoding in hexadecimal, so glyph 65 is shown as 0041.
    EXPECT_EQ(shellTitle(d.list_shell), "0041: Edit PSF Unicode Mappings");
    EXPECT_EQ(compoundText(d.list_title), "0041: Unicode Mappings");
    EXPECT_EQ(d.list, named(ge, "quorvin_glyphedit%ld_psf_map_list"));
    EXPECT_EQ(entries(d.list), original);
    // Edit and Delete need a selected entry and Apply needs a change; only New can be used on a
    // freshly loaded list.
    EXPECT_FALSE(XtIsSensitive(d.edit_button));
    EXPECT_FALSE(XtIsSensitive(d.delete_button));
    EXPECT_FALSE(XtIsSensitive(d.apply));
    EXPECT_TRUE(XtIsSensitive(d.new_button));
    shot(d.list_shell, "psf-map-list");

    // New: an entry added at the end, unselected.
    activate(d.new_button);
    ASSERT_NE(d.edit_shell, nullptr);
    EXPECT_STREQ(XtName(d.edit_shell), Format("quorvin_glyphedit%ld_psf_map_edit", ge->id).c_str());
    EXPECT_TRUE(poppedUp(d.edit_shell));
    EXPECT_EQ(shellTitle(d.edit_shell), "Add PSF Unicode Mapping");
    EXPECT_EQ(text(d.edit_text), "");
    EXPECT_FALSE(XtIsSensitive(d.edit_apply));
    type(d.edit_text, "U+00E9");
    EXPECT_TRUE(XtIsSensitive(d.edit_apply));
    shot(d.edit_shell, "psf-map-add");
    activate(d.edit_apply);
    // `expected` follows each step done in the dialog and is later encoded to check the grid, the
    // font and the saved file.
    std::vector<std::string> expected = original;
    expected.push_back("U+00E9");
    EXPECT_EQ(entries(d.list), expected);
    // Positions count from 1, so the size of the vector is the position of the entry just added.
    EXPECT_FALSE(XmListPosSelected(d.list, int(expected.size())));
    EXPECT_TRUE(poppedUp(d.edit_shell)) << "the edit dialog stays up";
    EXPECT_FALSE(XtIsSensitive(d.edit_apply));
    EXPECT_TRUE(XtIsSensitive(d.apply));

    // Edit: the selected entry's text, replaced in place and still selected.
    select(d.list, 1);
    EXPECT_TRUE(XtIsSensitive(d.edit_button));
    EXPECT_TRUE(XtIsSensitive(d.delete_button));
    activate(d.edit_button);
    EXPECT_EQ(shellTitle(d.edit_shell), "Edit PSF Unicode Mapping");
    EXPECT_EQ(text(d.edit_text), original[0]);
    shot(d.edit_shell, "psf-map-edit");
    // One entry may hold a sequence of code points, here a letter and a combining accent; it stays
    // a single list entry.
    type(d.edit_text, "U+0041 U+0301");
    activate(d.edit_apply);
    expected[0] = "U+0041 U+0301";
    EXPECT_EQ(entries(d.list), expected);
    EXPECT_TRUE(XmListPosSelected(d.list, 1));

    // Delete: the entry goes.
    if (original.size() > 1) {
        select(d.list, 2);
        activate(d.delete_button);
        // List position 2 is index 1 of the vector.
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(entries(d.list), expected);
    }
    // Deleting sets the flag even before Apply. With one original entry the deletion was skipped,
    // so nothing is required of the flag here.
    EXPECT_TRUE(ge->mappings_edited || original.size() == 1);

    // Apply: into the grid, the window's Update made sensitive, dialogs down.
    EXPECT_FALSE(XtIsSensitive(ge->update));
    activate(d.apply);
    EXPECT_FALSE(poppedUp(d.list_shell));
    EXPECT_FALSE(poppedUp(d.edit_shell));
    EXPECT_TRUE(ge->mappings_edited);
    EXPECT_TRUE(XtIsSensitive(ge->update));
    // The expected strings are encoded into the byte form that the grid and the glyph's `unicode`
    // field use, so all three stages can be compared with the same vector.
    std::vector<uint8_t> wanted;
    bdfPsfStringsToMappings(expected, &wanted);
    EXPECT_EQ(gridMappings(ge), wanted);
    EXPECT_NE(glyphAt(XvorlFontGridFont(ed->font_grid), 65)->unicode, wanted)
        << "the font has them only after Update";

    menu(ge, "file_menu", "Update");
    EXPECT_FALSE(ge->mappings_edited);
    EXPECT_FALSE(XtIsSensitive(ge->update));
    EXPECT_EQ(glyphAt(XvorlFontGridFont(ed->font_grid), 65)->unicode, wanted);
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
    // Two views of the saved file: read back, the glyph must have the same mapping bytes, and the
    // raw text must contain the added entry.
    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    ASSERT_NE(glyphAt(saved.get(), 65), nullptr);
    EXPECT_EQ(glyphAt(saved.get(), 65)->unicode, wanted);
    EXPECT_NE(readFile(EditorPath(ed)).find("U+00E9"), std::string::npos);
}

TEST_F(PsfMappingsTest, DeleteThenCancelLeavesTheMappingsAsTheyWere) {
    if (access(kConsoleFont, R_OK) != 0) GTEST_SKIP() << "no console font";
    FontEditor* ed = importConsoleFont();
    ASSERT_NE(ed, nullptr);
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    // A copy of the grid's mappings, which the list must not touch until Apply.
    const std::vector<uint8_t> before = gridMappings(ge);
    menu(ge, "edit_menu", "Edit PSF Unicode Mappings");
    PsfMappingDialogs& d = ge->psf;
    const size_t count = entries(d.list).size();
    ASSERT_GT(count, 0u);
    select(d.list, 1);
    activate(d.delete_button);
    EXPECT_EQ(entries(d.list).size(), count - 1);
    EXPECT_TRUE(XtIsSensitive(d.apply));
    // The flag is already set by the deletion in the list, although the grid still has the old
    // mappings. That is why the Update after Cancel is worth checking.
    EXPECT_TRUE(ge->mappings_edited);
    activate(child(d.list_shell, Format("quorvin_glyphedit%ld_psf_map_list_form2.Cancel", ge->id)));
    EXPECT_FALSE(poppedUp(d.list_shell));
    EXPECT_FALSE(d.list_shown);
    EXPECT_EQ(gridMappings(ge), before);
    // An Update now writes the unchanged mappings.
    UpdateGlyph(ge);
    EXPECT_EQ(glyphAt(XvorlFontGridFont(ed->font_grid), 65)->unicode, before);
    // The next opening reloads the list from the grid.
    menu(ge, "edit_menu", "Edit PSF Unicode Mappings");
    EXPECT_EQ(entries(d.list).size(), count);
}

TEST_F(PsfMappingsTest, AListOfAnotherGlyphAppliesNothing) {
    if (access(kConsoleFont, R_OK) != 0) GTEST_SKIP() << "no console font";
    FontEditor* ed = importConsoleFont();
    ASSERT_NE(ed, nullptr);
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    menu(ge, "edit_menu", "Edit PSF Unicode Mappings");
    PsfMappingDialogs& d = ge->psf;
    // The list was loaded for glyph 65 and stays up while the editor moves to 66. Applying it now
    // would give 66 the mappings of 65.
    ASSERT_TRUE(StepGlyph(ge, 1));
    ASSERT_EQ(XvorlGlyphEditEncoding(ge->editor), 66);
    // Taken after the step, so this is what glyph 66 has to keep.
    const std::vector<uint8_t> b_mappings = gridMappings(ge);
    EXPECT_TRUE(poppedUp(d.list_shell)) << "moving on does not reload the list";
    activate(d.apply);
    EXPECT_NE(dismissError().find("another glyph"), std::string::npos);
    EXPECT_EQ(gridMappings(ge), b_mappings);
    EXPECT_FALSE(XtIsSensitive(ge->update));
}

TEST_F(GlyphDialogsTest, AProportionalFontHasNoMappingList) {
    FontEditor* ed = openFont("prop.bdf", "8 15 -1 -3", "P", 12, 3, {65});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    Widget edit_menu = named(ge, "quorvin_glyphedit%ld_edit_menu");
    // Mapping the menu greys the item for a proportional font, and unmapping makes it sensitive
    // again, because a key press on an insensitive item would never reach the handler.
    XtCallCallbacks(edit_menu, XmNmapCallback, nullptr);
    EXPECT_FALSE(XtIsSensitive(ge->psf_mappings));
    XtCallCallbacks(edit_menu, XmNunmapCallback, nullptr);
    EXPECT_TRUE(XtIsSensitive(ge->psf_mappings)) << "its accelerator reaches the handler";
    // The accelerator's handler refuses as well.
    menu(ge, "edit_menu", "Edit PSF Unicode Mappings");
    // Either outcome is a refusal: the shell was never created, or it exists but is not up.
    EXPECT_TRUE(!ge->psf.list_shell || !poppedUp(ge->psf.list_shell));
}

TEST_F(GlyphDialogsTest, AGlyphWithoutMappingsOpensAnEmptyList) {
    FontEditor* ed = openFont("nomap.bdf", "8 15 0 -3", "C", 12, 3, {65});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    menu(ge, "edit_menu", "Edit PSF Unicode Mappings");
    ASSERT_NE(ge->psf.list, nullptr);
    // Starts at -1 so that a count which was never filled in cannot pass for an empty list.
    int count = -1;
    XtVaGetValues(ge->psf.list, XmNitemCount, &count, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(poppedUp(ge->psf.list_shell));
}

// ---------------------------------------------------------------------------
// X bitmaps

class XbmTest : public GlyphDialogsTest {
protected:
    static Widget box() {
        Widget w = xbmBox();
        EXPECT_NE(w, nullptr);
        return w;
    }

    void ok(const std::string& path) {
        // The callback struct only borrows the string, so it is freed after the callbacks have
        // returned. The other fields stay zero; the chosen path is passed in `value` alone.
        XmString value = XmStringCreateLocalized(STR(path.c_str()));
        XmFileSelectionBoxCallbackStruct cb = {};
        cb.reason = XmCR_OK;
        cb.value = value;
        XtCallCallbacks(box(), XmNokCallback, &cb);
        XmStringFree(value);
        session->pump();
    }

    static bool boxUp() { return XtIsManaged(box()); }

    // The pixels of glyph `code` of the font, row by row as '#' and '.'.
    static std::string glyphPixels(const BdfGlyph* g) {
        // Each row ends in a newline, so pictures of different widths never compare equal by
        // accident and `ink` can split them again.
        std::string out;
        for (int y = 0; y < g->bbx.height; ++y) {
            for (int x = 0; x < g->bbx.width; ++x)
                out += bdfGetPixel(g->bitmap.data(), bdfRowBytes(g->bbx.width, 1), 1, x, y) ? '#'
                                                                                            : '.';
            out += '\n';
        }
        return out;
    }

    // The same picture cut to its ink (the export writes the glyph's ink
    // box).
    static std::string ink(const std::string& picture) {
        std::vector<std::string> rows;
        for (size_t start = 0, end; (end = picture.find('\n', start)) != std::string::npos;
             start = end + 1)
            rows.push_back(picture.substr(start, end - start));
        // The limits start inverted, with top past the end and bottom at 0. A picture without a
        // single '#' leaves them so, the copying loop does not run, and the result is empty.
        size_t top = rows.size(), bottom = 0, left = std::string::npos, right = 0;
        for (size_t y = 0; y < rows.size(); ++y) {
            size_t first = rows[y].find('#');
            if (first == std::string::npos) continue;
            top = std::min(top, y);
            bottom = y + 1;
            left = std::min(left, first);
            // Right and bottom are one past the last inked pixel. For the "A" the outermost
            // columns are 1 and 6, so left is 1, right is 7 and each row is cut to 6 pixels.
            right = std::max(right, rows[y].rfind('#') + 1);
        }
        std::string out;
        for (size_t y = top; y < bottom; ++y) out += rows[y].substr(left, right - left) + "\n";
        return out;
    }

    // An X bitmap file read with Xlib's own reader, in the same form.
    static std::string xbmPixels(const std::string& path) {
        unsigned width = 0, height = 0;
        unsigned char* data = nullptr;
        int hx, hy;
        if (XReadBitmapFileData(path.c_str(), &width, &height, &data, &hx, &hy) != BitmapSuccess)
            return "<unreadable>";
        std::string out;
        // Rows are padded to whole bytes and the lowest bit is the leftmost pixel, the reverse of
        // a BDF row. The top row of the cut "A", "..##..", is therefore the byte 0x0C.
        const unsigned row = (width + 7) / 8;
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x)
                out += (data[y * row + x / 8] >> (x % 8)) & 1 ? '#' : '.';
            out += '\n';
        }
        XFree(data);
        return out;
    }

    // The floating selection's pixels in the same form.
    static std::string selectionPixels(GlyphEditor* ge) {
        // The selection uses the grid's bits per pixel, unlike glyphPixels, which reads one bit
        // per pixel; any value other than 0 counts as ink.
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
        const BdfBitmap& s = g->selection;
        std::string out;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x)
                out += bdfGetPixel(s.bitmap.data(), bdfRowBytes(s.width, g->bpp), g->bpp, x, y)
                           ? '#'
                           : '.';
            out += '\n';
        }
        return out;
    }
};

TEST_F(XbmTest, ExportThenImportGivesTheGlyphBack) {
    FontEditor* ed = openFont("xbm.bdf", "8 8 0 0", "C", 8, 0, {65, 66});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    const std::string path = session->home() + "/glyph_a.xbm";
    // With the file gone, no overwrite question comes up; none is prepared for in this test.
    unlink(path.c_str());
    menu(ge, "file_menu", "Export XBM");
    EXPECT_TRUE(boxUp());
    EXPECT_EQ(shellTitle(XtParent(box())), "quorvin: Export X Bitmap");
    // The toolkit hands out a copy of this string, so it is freed once compared.
    XmString pattern = nullptr;
    XtVaGetValues(box(), XmNpattern, &pattern, nullptr);
    EXPECT_EQ(DialogValueText(pattern), "*.[Xx][Bb][Mm]");
    XmStringFree(pattern);
    shot(XtParent(box()), "xbm-export");
    ok(path);
    EXPECT_EQ(dismissError(), "");
    EXPECT_FALSE(boxUp()) << "down after a successful export";
    const std::string glyph = ink(glyphPixels(glyphAt(XvorlFontGridFont(ed->font_grid), 65)));
    // Seven rows of 6 pixels plus a newline each make 49 characters. The blank eighth row of the
    // 8x8 box is cut away.
    ASSERT_EQ(glyph.size(), 7u * 7u) << "an A of 6 by 7";
    EXPECT_EQ(xbmPixels(path), glyph) << readFile(path);

    // Imported into an empty glyph: a floating selection in Move mode.
    GlyphEditor* other = openGlyph(ed, 66);
    ASSERT_NE(other, nullptr);
    // Cutting everything empties glyph 66, so whatever it shows later can only come from the
    // import.
    XvorlGlyphEditSelectAll(other->editor);
    XvorlGlyphEditCutSelection(other->editor);
    // Draw mode is set on purpose, so that finding Move afterwards proves the import switched it.
    XvorlGlyphEditToolboxSetOperation(other->toolbox, XVORL_TOOLBOX_DRAW, True);
    session->pump();
    menu(other, "file_menu", "Import XBM");
    EXPECT_EQ(shellTitle(XtParent(box())), "quorvin: Import X Bitmap");
    ok(path);
    EXPECT_EQ(dismissError(), "");
    EXPECT_FALSE(boxUp());
    EXPECT_TRUE(XvorlGlyphEditHasSelection(other->editor));
    EXPECT_EQ(XvorlGlyphEditToolboxGetOperation(other->toolbox), XVORL_TOOLBOX_MOVE);
    EXPECT_EQ(selectionPixels(other), glyph);
    EXPECT_TRUE(XtIsSensitive(other->update));
    // Update also has to put the floating selection into the glyph. The comparison is made on the
    // ink alone, so it does not depend on where in the box the picture was placed.
    UpdateGlyph(other);
    const BdfGlyph* b = glyphAt(XvorlFontGridFont(ed->font_grid), 66);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ink(glyphPixels(b)), glyph);
}

TEST_F(XbmTest, ExportOntoAFileAsksAndEachAnswerDoesItsPart) {
    FontEditor* ed = openFont("over.bdf", "8 8 0 0", "C", 8, 0, {65});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    const std::string path = session->home() + "/old.xbm";
    writeText(path, "old contents\n");
    menu(ge, "file_menu", "Export XBM");
    // Serves both rounds; each answerLater arms it for one question and has to come before the ok
    // that raises it.
    QuestionAnswerer step;
    std::string asked;
    answerLater(&step, false, &asked);
    ok(path);
    EXPECT_EQ(asked, "File 'old.xbm' already exists.  Overwrite?");
    EXPECT_TRUE(boxUp()) << "No keeps the dialog up";
    EXPECT_EQ(readFile(path), "old contents\n");
    // Cleared so that the second check cannot pass on the text left from the first question.
    asked.clear();
    answerLater(&step, true, &asked);
    ok(path);
    EXPECT_EQ(asked, "File 'old.xbm' already exists.  Overwrite?");
    EXPECT_FALSE(boxUp());
    EXPECT_EQ(xbmPixels(path), ink(glyphPixels(glyphAt(XvorlFontGridFont(ed->font_grid), 65))));
}

TEST_F(XbmTest, AFailedExportSaysSoAndKeepsTheOldFile) {
    FontEditor* ed = openFont("fail.bdf", "8 8 0 0", "C", 8, 0, {65});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    const std::string dir = session->home() + "/xbmfail";
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/kept.xbm";
    writeText(path, "old contents\n");
    QuestionAnswerer step;

    // The write itself fails: a file size limit stops it part way.
    menu(ge, "file_menu", "Export XBM");
    // The target exists, so the question has to be answered Yes for the export to get as far as
    // writing.
    answerLater(&step, true, nullptr);
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process. With
    // the signal ignored, the write fails with an error that the export can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered, so the process may raise it again without privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ok(path);
    // The limit holds for the whole process, so it is put back right after the export, before
    // anything else here needs to write a file.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    std::string error = dismissError();
    // rfind with position 0 tests for a prefix; the reason after the newline comes from the
    // failure itself and is left open.
    EXPECT_EQ(error.rfind("Problem exporting XBM 'kept.xbm'.\n", 0), 0u) << error;
    EXPECT_TRUE(boxUp()) << "the dialog stays for another try";
    // The old contents have to survive a write that stops half way, so the export must not
    // truncate the target before the new data is complete.
    EXPECT_EQ(readFile(path), "old contents\n");

    // A directory that does not exist.
    ok(dir + "/missing/new.xbm");
    error = dismissError();
    EXPECT_EQ(error.rfind("Problem exporting XBM 'new.xbm'.", 0), 0u) << error;
    EXPECT_TRUE(boxUp());

    // No file name at all.
    ok(dir + "/");
    EXPECT_NE(dismissError().find("No file is chosen"), std::string::npos);
    EXPECT_TRUE(boxUp());

    // Write protection holds for the user (root passes it).
    if (geteuid() != 0) {
        // Here the directory is writable and only the file is read-only. Replacing the file by a
        // rename would be allowed by the system, so the refusal has to come from looking at the
        // file's own mode.
        chmod(path.c_str(), 0444);
        answerLater(&step, true, nullptr);
        ok(path);
        error = dismissError();
        EXPECT_EQ(error.rfind("Problem exporting XBM 'kept.xbm'.\n", 0), 0u) << error;
        EXPECT_EQ(readFile(path), "old contents\n");
        // Now the other way round: the file may be written but nothing can be created in its
        // directory. This too has to end in a message with the old contents kept.
        chmod(path.c_str(), 0644);
        chmod(dir.c_str(), 0555);
        answerLater(&step, true, nullptr);
        ok(path);
        error = dismissError();
        EXPECT_EQ(error.rfind("Problem exporting XBM 'kept.xbm'.\n", 0), 0u) << error;
        EXPECT_EQ(readFile(path), "old contents\n");
        // Write permission is given back so that later steps and any clean-up can work in the
        // directory.
        chmod(dir.c_str(), 0755);
    }
    // And the import of something that is no X bitmap.
    menu(ge, "file_menu", "Import XBM");
    ok(path);
    error = dismissError();
    EXPECT_EQ(error, "Problem importing XBM 'kept.xbm'.\nnot a valid X bitmap file.");
    EXPECT_TRUE(boxUp());
    ok(dir + "/none.xbm");
    EXPECT_EQ(dismissError(), "Problem importing XBM 'none.xbm'.\ncannot open the file.");
    EXPECT_FALSE(XtIsSensitive(ge->update)) << "nothing imported";
    shot(XtParent(box()), "xbm-import");
}

// ---------------------------------------------------------------------------
// Close and reuse

TEST_F(GlyphDialogsTest, CloseTakesTheDialogsDownAndTheyNeverActOnTheNextGlyph) {
    FontEditor* ed = openFont("close.bdf", "8 15 0 -3", "C", 12, 3, {65, 66});
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    // Kept from before the close, as the editor is closed by its id.
    const GlyphEditorId id = ge->id;
    menu(ge, "edit_menu", "Resize BBX");
    menu(ge, "edit_menu", "Edit PSF Unicode Mappings");
    activate(ge->psf.new_button);
    menu(ge, "file_menu", "Import XBM");
    ASSERT_TRUE(poppedUp(ge->resize.shell));
    ASSERT_TRUE(poppedUp(ge->psf.list_shell));
    ASSERT_TRUE(poppedUp(ge->psf.edit_shell));
    // Fetched while the dialog is up and used again at the end, after the editor that opened it
    // has been closed.
    Widget xbm = xbmBox();
    ASSERT_NE(xbm, nullptr);
    ASSERT_TRUE(XtIsManaged(xbm));

    ASSERT_TRUE(CloseGlyphEditor(id));
    // The editor object is still there after closing: it is kept and handed out for the next
    // glyph, which the ASSERT on `again` confirms.
    EXPECT_FALSE(poppedUp(ge->resize.shell));
    EXPECT_FALSE(ge->resize.shown);
    EXPECT_FALSE(poppedUp(ge->psf.list_shell));
    EXPECT_FALSE(poppedUp(ge->psf.edit_shell));
    EXPECT_FALSE(XtIsManaged(xbm));

    // Reused for glyph 66: the dialogs of before change nothing there.
    GlyphEditor* again = openGlyph(ed, 66);
    ASSERT_EQ(again, ge);
    const BdfBBX box = fontBox(ge);
    // A copy, since the pointer leads to the editor's live vector.
    const std::vector<uint8_t> mappings = *XvorlGlyphEditPSFMappings(ge->editor);
    // The callbacks are run although the dialogs are down, as a late event could do. If they
    // acted, the box would become 0 + 12 = 12 wide and U+0042 would join the mappings of glyph 66.
    type(ge->resize.rbearing, "12");
    activate(ge->resize.apply);
    type(ge->psf.edit_text, "U+0042");
    activate(ge->psf.edit_apply);
    activate(ge->psf.apply);
    EXPECT_TRUE(fontBox(ge) == box);
    EXPECT_EQ(*XvorlGlyphEditPSFMappings(ge->editor), mappings);
    EXPECT_FALSE(XtIsSensitive(ge->update));
    EXPECT_FALSE(ge->mappings_edited);
    // The file dialog's OK meant for the closed editor imports nothing.
    const std::string path = session->home() + "/reuse.xbm";
    // A valid 2x2 bitmap with all four pixels set, so that an import which did go ahead would show
    // up as a selection and not end in a format error.
    writeText(path,
              "#define r_width 2\n#define r_height 2\nstatic char r_bits[] = {0x03, 0x03};\n");
    XmString value = XmStringCreateLocalized(STR(path.c_str()));
    XmFileSelectionBoxCallbackStruct cb = {};
    cb.reason = XmCR_OK;
    cb.value = value;
    XtCallCallbacks(xbm, XmNokCallback, &cb);
    XmStringFree(value);
    session->pump();
    EXPECT_FALSE(XvorlGlyphEditHasSelection(ge->editor));
    EXPECT_FALSE(XtIsSensitive(ge->update));
    // The late OK is ignored quietly, without a message to the user.
    EXPECT_EQ(dismissError(), "");
}

}  // namespace
