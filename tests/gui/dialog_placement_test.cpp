// Where windows come up, in the test process on Xvfb: an error raised by a
// dialog over that dialog, new glyph editors beside their font editor; and
// the file dialogs' small faults: an export onto a directory, the X bitmap
// dialog's directory and list, the Colors button of a gray configuration.
#include "gui_app_inprocess.h"
#include "gui_app_support.h"

#include <X11/Xutil.h>
#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <sys/stat.h>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "dialogs/setup.h"
#include "fonted/export.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "formats/bdf_text.h"
#include "formats/hex.h"
#include "formats/otf.h"
#include "glyphed/glyph_editor.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

using namespace qa;

namespace {

// A rectangle in root window pixels that owns its left and top edges but not x + width or y +
// height. The position checks of the tests rest on this half-open reading.
struct Box {
    int x, y, width, height;
    bool overlaps(const Box& o) const {
        // Strict comparisons let boxes touch: with x 0 and width 100, a neighbour starting at x
        // 100 does not overlap, one at x 99 does if the rows meet too.
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// XGetGeometry gives a position relative to the parent, which may be a window manager's frame, so
// its x and y are dropped. Translating the window's own 0,0 to the root makes boxes of different
// windows comparable. Width and height leave out the border.
Box rootBox(Display* dpy, Window w) {
    Window root, child;
    int x, y, rx, ry;
    unsigned width, height, border, depth;
    XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(dpy, w, root, 0, 0, &rx, &ry, &child);
    return {rx, ry, int(width), int(height)};
}

// A failed ASSERT returns from this helper only: the test is marked failed, but its caller still
// runs on.
void writeText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A character-cell font of 8x8 glyphs at 65..70.
std::string cellFont() {
    // CHARS 6 has to match the loop from 65 to 70 below, and the ascent of 8 with a descent of 0
    // matches the 8 rows of each bitmap.
    std::string text =
        "STARTFONT 2.1\nFONT -test-place-medium-r-normal--8-80-75-75-C-80-iso10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 3\nSPACING \"C\"\n"
        "FONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 6\n";
    for (int c = 65; c <= 70; ++c) {
        // SWIDTH follows from the header: 8 pixels * 72000 / (8 points * 75 dpi) = 960.
        text += "STARTCHAR g" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
                "\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n";
        // Each row is one byte for 8 pixels: even rows are full (FF), odd rows set only the two
        // outer pixels (81).
        for (int y = 0; y < 8; ++y) text += y % 2 ? "81\n" : "FF\n";
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

// The tests drive the widgets of the test process itself and find dialogs by name below the
// application's toplevel. What one test leaves managed there can be found by the next, so windows
// are taken down at the end of a test or in TearDown.
class PlacementTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }

    void TearDown() override {
        // GoogleTest calls TearDown after a skipped SetUp as well, and then there is no session to
        // clean up.
        if (!session) return;
        session->closeGlyphEditors();
        dismissError();
        session->pump();
    }

    FontEditor* openFont(const std::string& path) {
        writeText(path, cellFont());
        return session->openFontFile(path);
    }

    GlyphEditor* openGlyph(FontEditor* ed, long code) { return session->openGlyphEditor(ed, code); }

    // A real click (XTEST) in the middle of `w`: what the program learns
    // of where the user is comes from such events.
    void clickMiddle(Widget w) {
        // Pending events go first, so that the window is mapped and laid out before its middle is
        // computed from the widget's size.
        session->pump();
        click(XtWindow(w), w->core.width / 2, w->core.height / 2);
        // The click comes back through the X server, and its callbacks can bring up windows that
        // cause more events, so a single pump could stop too early.
        for (int i = 0; i < 20; ++i) session->pump();
    }

    // Looked up by name at each call, since the dialog may not have been created yet; the result
    // is null then.
    static Widget errorDialog() {
        return XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
    }

    // Returns the message of the error that is up, or an empty string if there is none, so a test
    // can check the text and clear the dialog in one step. The dialog is only unmanaged, not
    // destroyed, and widget pointers to it stay usable.
    static std::string dismissError() {
        Widget e = errorDialog();
        if (!e || !XtIsManaged(e)) return "";
        std::string out = compoundText(e, XmNmessageString);
        XtUnmanageChild(e);
        return out;
    }

    AppSession* session = nullptr;
};

TEST_F(PlacementTest, AnErrorOfADialogComesUpOverThatDialogAndOneOfNoWindowOverTheEditor) {
    FontEditor* ed = openFont(session->home() + "/err.bdf");
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    Widget item = XtNameToWidget(
        ge->shell, Format("*quorvin_glyphedit%ld_edit_menu.Resize BBX", long(ge->id)).c_str());
    ASSERT_NE(item, nullptr);
    XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
    // Runs the menu item's callbacks directly with a null event. That is enough to open the
    // dialog; only the click on Apply below has to be a real one.
    XtCallCallbacks(item, XmNactivateCallback, &cb);
    session->pump();
    ResizeBBXDialog& d = ge->resize;
    ASSERT_TRUE(d.shell && XtIsRealized(d.shell));
    Display* dpy = session->dpy();
    // Apart from the editors, so that "over" can only mean one window.
    XMoveWindow(dpy, XtWindow(d.shell), 700, 600);
    session->pump();
    // Text that is no number makes Apply fail, and the error is expected to name the LBearing
    // field.
    XmTextFieldSetString(d.lbearing, STR("abc"));
    clickMiddle(d.apply);

    Widget error = errorDialog();
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(XtIsManaged(error));
    session->pump();
    const Box over = rootBox(dpy, XtWindow(d.shell));
    // The message box is a child of its dialog shell, so the shell's window is the one that is
    // placed and that carries the transient hint.
    const Box box = rootBox(dpy, XtWindow(XtParent(error)));
    // Only the centre of the error has to lie within the dialog, as the error may be larger than
    // the dialog it covers.
    EXPECT_TRUE(over.contains(box.x + box.width / 2, box.y + box.height / 2))
        << "error at " << box.x << "," << box.y << ", dialog at " << over.x << "," << over.y;
    Window transient_for = None;
    EXPECT_TRUE(XGetTransientForHint(dpy, XtWindow(XtParent(error)), &transient_for));
    EXPECT_EQ(transient_for, XtWindow(d.shell));
    // This also takes the first error down, so the next one is shown and placed anew.
    EXPECT_NE(dismissError().find("LBearing"), std::string::npos);

    // Raised by no event of a window (a timer, a direct call): over the
    // editor it concerns.
    XMoveWindow(dpy, XtWindow(ed->shell), 10, 10);
    session->pump();
    SetDialogEditor(ed->id);
    ShowErrorDialog("Not raised by a window.");
    session->pump();
    const Box editor = rootBox(dpy, XtWindow(ed->shell));
    // Reuses the widget found for the first error: both messages are shown in the same dialog.
    const Box second = rootBox(dpy, XtWindow(XtParent(error)));
    EXPECT_TRUE(editor.contains(second.x + second.width / 2, second.y + second.height / 2));
}

TEST_F(PlacementTest, GlyphEditorsOpenBesideTheirFontEditorAndApartFromEachOther) {
    FontEditor* ed = openFont(session->home() + "/beside.bdf");
    Display* dpy = session->dpy();
    // In the top left corner the font editor leaves the most room to its right and below for the
    // glyph editors.
    XMoveWindow(dpy, XtWindow(ed->shell), 0, 0);
    session->pump();
    const Box font_editor = rootBox(dpy, XtWindow(ed->shell));
    GlyphEditor* first = openGlyph(ed, 65);
    GlyphEditor* second = openGlyph(ed, 66);
    ASSERT_TRUE(first && second);
    const Box a = rootBox(dpy, XtWindow(first->shell));
    const Box b = rootBox(dpy, XtWindow(second->shell));
    Screen* screen = DefaultScreenOfDisplay(dpy);
    for (const Box& g : {a, b}) {
        EXPECT_FALSE(g.overlaps(font_editor))
            << "glyph editor at " << g.x << "," << g.y << " " << g.width << "x" << g.height
            << ", font editor " << font_editor.width << "x" << font_editor.height;
        EXPECT_GE(g.x, 0);
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.x + g.width, WidthOfScreen(screen));
        EXPECT_LE(g.y + g.height, HeightOfScreen(screen));
    }
    // A difference in one coordinate is enough; the two glyph editors may still overlap each
    // other.
    EXPECT_TRUE(a.x != b.x || a.y != b.y) << "the second one is cascaded";
}

TEST_F(PlacementTest, AnExportOntoADirectoryIsRefusedBeforeAnyQuestion) {
    FontEditor* ed = openFont(session->home() + "/dir.bdf");
    const std::string directory = session->home() + "/a-directory.hex";
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    ShowExportDialog(ed->id, &BDF_FORMAT_HEX);
    session->pump();
    Widget box = XtNameToWidget(appState.toplevel, "*quorvin_export_file_box");
    ASSERT_NE(box, nullptr);
    QuestionAnswerer answerer;
    std::string asked;
    // Cancels any question that comes up and keeps its text. If none is asked, the string stays
    // empty, which is what shows that the refusal came first.
    answerer.answerWith([&](Widget q) {
        asked = compoundText(q, XmNmessageString);
        XmAnyCallbackStruct cb = {XmCR_CANCEL, nullptr};
        XtCallCallbacks(q, XmNcancelCallback, &cb);
    });
    XmString value = XmStringCreateLocalized(STR(directory.c_str()));
    XmFileSelectionBoxCallbackStruct cb = {};
    cb.reason = XmCR_OK;
    cb.value = value;
    // Stands for pressing OK with the directory's path as the chosen file. The callbacks read the
    // string from the struct, so it is freed only after they return.
    XtCallCallbacks(box, XmNokCallback, &cb);
    XmStringFree(value);
    session->pump();
    EXPECT_EQ(asked, "");
    EXPECT_EQ(dismissError(), "Unable to export to '" + directory + "'.\nIt is a directory.");
    struct stat st;
    EXPECT_EQ(stat(directory.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    XtUnmanageChild(box);
}

// The names the X bitmap dialog lists now.
std::vector<std::string> listedFiles(Widget box) {
    std::vector<std::string> out;
    XmStringTable items = nullptr;
    int count = 0;
    // Motif hands out the list's own items here, not a copy, so they must not be freed, unlike the
    // XmNdirectory string read in the test below.
    XtVaGetValues(box, XmNfileListItems, &items, XmNfileListItemCount, &count, nullptr);
    for (int i = 0; i < count; ++i) out.push_back(DialogValueText(items[i]));
    return out;
}

TEST_F(PlacementTest, TheXbmDialogStartsInTheFontsDirectoryAndListsItAtEachOpening) {
    const std::string folder = session->home() + "/xbmdir";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    writeText(folder + "/old.xbm",
              "#define old_width 1\n#define old_height 1\n"
              "static char old_bits[] = { 0x01 };\n");
    FontEditor* ed = openFont(folder + "/font.bdf");
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    // An ASSERT in the lambda leaves only the lambda, which is why the box is checked for null
    // after the first call.
    auto openDialog = [&] {
        Widget item = XtNameToWidget(
            ge->shell, Format("*quorvin_glyphedit%ld_file_menu.Export XBM", long(ge->id)).c_str());
        ASSERT_NE(item, nullptr);
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
        XtCallCallbacks(item, XmNactivateCallback, &cb);
        session->pump();
    };
    openDialog();
    Widget box = XtNameToWidget(appState.toplevel,
                                Format("*quorvin_glyphedit%ld_xbm_sel_box", long(ge->id)).c_str());
    ASSERT_NE(box, nullptr);
    XmString dir = nullptr;
    XtVaGetValues(box, XmNdirectory, &dir, nullptr);
    std::string directory = DialogValueText(dir);
    XmStringFree(dir);
    // Compares only the leading part, because Motif's directory may end in a slash.
    EXPECT_EQ(directory.substr(0, folder.size()), folder);
    // The exact list also shows that font.bdf, in the same folder, is filtered out.
    EXPECT_EQ(listedFiles(box), std::vector<std::string>{folder + "/old.xbm"});

    // A name typed after a file was chosen: a file of the directory, not
    // the old path with the name added.
    Widget selection = XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT);
    XmTextFieldSetString(selection, STR((folder + "/old.xbm").c_str()));
    // Closing only unmanages the box, so the text set above could survive to the next opening, and
    // the box and selection pointers remain valid there.
    XtUnmanageChild(box);
    writeText(folder + "/new.xbm",
              "#define new_width 1\n#define new_height 1\n"
              "static char new_bits[] = { 0x01 };\n");
    openDialog();
    EXPECT_EQ(listedFiles(box),
              (std::vector<std::string>{folder + "/new.xbm", folder + "/old.xbm"}));
    char* typed = XmTextFieldGetString(selection);
    const std::string start = typed ? typed : "";
    XtFree(typed);
    // The text may hold the folder but no file name: neither the path set before closing nor the
    // new file.
    EXPECT_EQ(start.find(".xbm"), std::string::npos) << start;
    EXPECT_EQ(start.substr(0, folder.size()), folder) << start;
    XtUnmanageChild(box);
}

TEST_F(PlacementTest, TheOpenTypeImportListsBitmapOnlyFontsToo) {
    const std::string folder = session->home() + "/otfdir";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // Empty files will do, as the dialog lists them by name; e.bdf must be left out, as must
    // font.bdf, written next.
    for (const char* name : {"a.otf", "b.ttf", "c.ttc", "d.otb", "e.bdf"})
        writeText(folder + "/" + name, "");
    FontEditor* ed = openFont(folder + "/font.bdf");
    ShowImportDialog(ed->id, &BDF_FORMAT_OTF);
    session->pump();
    Widget box = XtNameToWidget(appState.toplevel, "*quorvin_open_file_sel_box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(listedFiles(box), (std::vector<std::string>{folder + "/a.otf", folder + "/b.ttf",
                                                          folder + "/c.ttc", folder + "/d.otb"}));
    XtUnmanageChild(box);
}

TEST_F(PlacementTest, ColorsIsSensitiveAtStartWhenTheConfigurationAsksForGrayFonts) {
    // A precondition on the whole process: if an earlier test had allocated the gray pixels, the
    // button could be sensitive for that reason and the check below would prove nothing.
    ASSERT_EQ(appSettings.pixels[0], QUORVIN_NO_PIXEL) << "no gray font was shown before";
    appSettings.font_options.bits_per_pixel = 4;
    OpenSetupDialog(0);
    session->pump();
    Widget colors = XtNameToWidget(SetupDialogShell(), "*Colors");
    ASSERT_NE(colors, nullptr);
    EXPECT_TRUE(XtIsSensitive(colors));
    CloseSetupDialog();
    session->pump();
}

}  // namespace
