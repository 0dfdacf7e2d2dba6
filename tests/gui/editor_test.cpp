// Font editor windows in the test process on Xvfb: the complete menu table
// (names, mnemonics, accelerators, what is insensitive), the title and Save
// in step with the font, the glyph information, the paging controls, the
// View and Edit menus, glyph naming, the font name field, the Editors menu,
// the messages window, stretching, nested questions and the busy guard.
#include "gui_app_inprocess.h"

#include "core/paths.h"
#include "fonted/exit.h"
#include "fonted/export.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "fonted/save.h"
#include "formats/bdf_text.h"
#include "formats/c_header.h"
#include "formats/console.h"
#include "formats/hex.h"
#include "ui/messages.h"
#include "ui/progress.h"

#include <X11/keysym.h>
#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "FontGrid/FontGrid.h"

using namespace qa;

namespace {

// Tests open the sample where it lies, so a test that saves must work on a copy in the home
// folder, as the save question test does.
std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }

// The fixture undoes nothing: it has no TearDown, so editors that a test opens stay in the global
// `editors` list, and a test that changes `appSettings` has to put the value back itself. Tests
// that count editors therefore compare with the list instead of assuming a number.
class EditorTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the helpers below can use
        // `session` without a null check.
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }

    // A new editor on `path` (start-up style: no progress dialog).
    FontEditor* open(const std::string& path) {
        // The number returned is the editor's id, and EditorAt turns it into the record. The check
        // on it is an EXPECT because a fatal ASSERT is only allowed in functions that return void.
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        FontEditor* ed = EditorAt(n);
        ShowFontEditor(n);
        session->pump();
        return ed;
    }

    // A file of the same name is overwritten. Tests rely on that when they read back a small font,
    // change its text and write it again under the same name.
    std::string writeFont(const std::string& name, const std::string& text) {
        std::string path = session->home() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        return path;
    }

    // A small font with glyphs at the given codes.
    std::string smallFont(const std::string& name, const std::vector<int>& codes) {
        // The header has to agree with the glyphs, because a font the reader corrects opens as
        // modified and the title checks would fail. CHARS is the number of codes, the 80 in the
        // name is the average width in tenths of a pixel, and SWIDTH is 8 * 72000 / (8 points * 75
        // dpi) = 960.
        std::string text =
            "STARTFONT 2.1\nFONT -test-small-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
            "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
            "FONT_DESCENT 0\nENDPROPERTIES\nCHARS " +
            std::to_string(codes.size()) + "\n";
        // Each glyph is the outline of an 8 x 8 box standing on the baseline: a full row FF, six
        // rows 81 with only the two edge pixels set, and FF again. The export tests count on
        // exactly these eight bytes.
        for (int c : codes)
            text += "STARTCHAR g" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
                    "\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
                    "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\n";
        text += "ENDFONT\n";
        return writeFont(name, text);
    }

    // The text of the error dialog shown now, which is then taken down; ""
    // when none is shown.
    std::string dismissError() {
        // The dialog is kept and used again, so its existence proves nothing; only a managed one
        // is showing. Taking it down lets the next call tell a new error from an old one.
        Widget error = XtNameToWidget(session->toplevel(), "*pramel_error_dialog");
        if (!error || !XtIsManaged(error)) return "";
        std::string text = compoundText(error, XmNmessageString);
        XtUnmanageChild(error);
        return text;
    }

    // Exports the font `text` (written as `name`.bdf) to `name` + `extension`
    // in the home folder: refused, saying "Unable to export to 'PATH'." and
    // `reason`, with no file written.
    void expectExportRefused(const std::string& name, const std::string& text,
                             const BdfFormat& format, const std::string& extension,
                             const std::string& reason) {
        // The text passes through a file and the normal open path, so the export sees the font as
        // the reader leaves it. The extension is added to `name` without a dot of its own, so
        // callers pass ".hex", not "hex".
        FontEditor* ed = open(writeFont(name + ".bdf", text));
        const std::string path = session->home() + "/" + name + extension;
        EXPECT_FALSE(ExportEditorFont(ed->id, &format, path));
        // An export that fails silently is caught here too, since dismissError then returns "",
        // which never equals the two-line message.
        EXPECT_EQ(dismissError(), "Unable to export to '" + path + "'.\n" + reason);
        // Opening for reading fails only when there is nothing to open, so even an empty file left
        // behind would fail this check. The name must not have been exported successfully before
        // in the same home folder.
        EXPECT_FALSE(std::ifstream(path).good());
    }

    // The leading "*" lets the search start at any depth below the shell, while a dot inside
    // `path` still demands a direct child. A missing widget records a failure but does not stop
    // the test, so a caller that goes on must handle null.
    Widget item(FontEditor* ed, const std::string& path) {
        Widget w = XtNameToWidget(ed->shell, ("*" + path).c_str());
        EXPECT_NE(w, nullptr) << path;
        return w;
    }

    // XtCallCallbacks runs the callback list directly and does not look at sensitivity, so this
    // reaches handlers even of a greyed item; the busy test depends on it. Handlers get a null
    // event unless the caller passes one.
    static void activate(Widget w, XEvent* event = nullptr) {
        XmAnyCallbackStruct cb = {XmCR_ACTIVATE, event};
        XtCallCallbacks(w, XmNactivateCallback, &cb);
    }

    static std::string title(FontEditor* ed) { return shellTitle(ed->shell); }

    AppSession* session = nullptr;
};

// One expected row of the menu bar. A null accelerator or text means that the item has none.
// `sensitive` is compared with XtIsSensitive, which is true only if the widget and its ancestors
// are all sensitive.
struct MenuItem {
    const char* path;  // below the editor's shell
    KeySym mnemonic;
    const char* accelerator;
    const char* text;
    bool sensitive;
};

// The whole menu bar of an editor other than 0 with an unmodified font
// without messages; "%ld" is the editor number.
const MenuItem kMenu[] = {
    {"quorvin_editor_%ld_menubar.File", XK_F, nullptr, nullptr, true},
    {"quorvin_editor_%ld_file_menu.New", XK_N, "Ctrl<Key>n", "Ctrl+N", true},
    {"quorvin_editor_%ld_file_menu.Open", XK_O, "Ctrl<Key>o", "Ctrl+O", true},
    {"quorvin_editor_%ld_file_menu.Save", XK_S, "Ctrl<Key>s", "Ctrl+S", false},
    {"quorvin_editor_%ld_file_menu.Save As", XK_A, "Ctrl<Key>w", "Ctrl+W", true},
    {"quorvin_editor_%ld_file_menu.Import", XK_I, nullptr, nullptr, true},
    {"quorvin_editor_%ld_import_menu.PK/GF Font", XK_P, "Ctrl<Key>k", "Ctrl+K", true},
    {"quorvin_editor_%ld_import_menu.Console Font", XK_C, "Ctrl<Key>l", "Ctrl+L", true},
    {"quorvin_editor_%ld_import_menu.Windows Font", XK_W, "Ctrl<Key>b", "Ctrl+B", true},
    {"quorvin_editor_%ld_import_menu.TrueType Font", XK_T, "Ctrl<Key>y", "Ctrl+Y", true},
    {"quorvin_editor_%ld_import_menu.Server Font", XK_S, "Ctrl<Key>g", "Ctrl+G", true},
    {"quorvin_editor_%ld_file_menu.Export", XK_x, nullptr, nullptr, true},
    {"quorvin_editor_%ld_export_menu.PSF", XK_P, "Ctrl<Key>f", "Ctrl+F", true},
    {"quorvin_editor_%ld_export_menu.HEX", XK_G, nullptr, nullptr, true},
    {"quorvin_editor_%ld_file_menu.Close", XK_C, "Ctrl<Key>F4", "Ctrl+F4", true},
    {"quorvin_editor_%ld_menubar.Edit", XK_E, nullptr, nullptr, true},
    {"quorvin_editor_%ld_edit_menu.Undo", XK_d, "Alt<Key>BackSpace", "Alt+BackSpace", true},
    {"quorvin_editor_%ld_edit_menu.Redo", XK_e, "Shift Alt<Key>BackSpace", "Shift+Alt+BackSpace",
     true},
    {"quorvin_editor_%ld_edit_menu.Copy", XK_C, "Ctrl<Key>c", "Ctrl+C", true},
    {"quorvin_editor_%ld_edit_menu.Cut", XK_u, "Ctrl<Key>x", "Ctrl+X", true},
    {"quorvin_editor_%ld_edit_menu.Paste", XK_P, "Ctrl<Key>v", "Ctrl+V", true},
    {"quorvin_editor_%ld_edit_menu.Overlay", XK_O, "Ctrl Shift<Key>V", "Ctrl+Shift+V", true},
    {"quorvin_editor_%ld_edit_menu.Insert", XK_I, "Ctrl Meta<Key>v", "Ctrl+Meta+V", true},
    {"quorvin_editor_%ld_edit_menu.Properties", XK_r, "Ctrl<Key>p", "Ctrl+P", true},
    {"quorvin_editor_%ld_edit_menu.Comments", XK_m, "Ctrl<Key>m", "Ctrl+M", true},
    {"quorvin_editor_%ld_edit_menu.Font Info", XK_F, "Ctrl<Key>i", "Ctrl+I", true},
    {"quorvin_editor_%ld_edit_menu.Font Name", XK_N, nullptr, nullptr, true},
    {"quorvin_editor_%ld_font_name_menu.Make XLFD Name", XK_X, nullptr, nullptr, true},
    {"quorvin_editor_%ld_font_name_menu.Update Name From Properties", XK_N, nullptr, nullptr, true},
    {"quorvin_editor_%ld_font_name_menu.Update Properties From Name", XK_P, nullptr, nullptr, true},
    {"quorvin_editor_%ld_font_name_menu.Update Average Width", XK_A, nullptr, nullptr, true},
    {"quorvin_editor_%ld_edit_menu.Name Glyphs", XK_a, nullptr, nullptr, true},
    {"quorvin_editor_%ld_gname_menu.Unicode Names", XK_U, nullptr, nullptr, false},
    {"quorvin_editor_%ld_gname_menu.Adobe Names", XK_A, nullptr, nullptr, false},
    {"quorvin_editor_%ld_gname_menu.Unicode Values", XK_V, nullptr, nullptr, true},
    {"quorvin_editor_%ld_gname_prefix_menu.uniXXXX", XK_u, nullptr, nullptr, true},
    {"quorvin_editor_%ld_gname_prefix_menu.0xUUUU", XK_x, nullptr, nullptr, true},
    {"quorvin_editor_%ld_gname_prefix_menu.U+XXXX", XK_plus, nullptr, nullptr, true},
    {"quorvin_editor_%ld_gname_prefix_menu.\\uXXXX", XK_backslash, nullptr, nullptr, true},
    {"quorvin_editor_%ld_edit_menu.Test Glyphs", XK_T, "Ctrl<Key>z", "Ctrl+Z", true},
    {"quorvin_editor_%ld_edit_menu.Setup", XK_S, "Ctrl<Key>t", "Ctrl+T", true},
    {"quorvin_editor_%ld_menubar.View", XK_V, nullptr, nullptr, true},
    {"quorvin_editor_%ld_view_menu.Unencoded", XK_d, "Ctrl<Key>e", "Ctrl+E", true},
    {"quorvin_editor_%ld_view_menu.Code Base", XK_C, nullptr, nullptr, true},
    {"quorvin_editor_%ld_view_menu.Other Page", XK_O, "Ctrl Shift<Key>s", "Ctrl+Shift+S", true},
    {"quorvin_editor_%ld_view_menu.quorvin_editor_%ld_view_button", XK_w, "Ctrl<Key>q", "Ctrl+Q",
     true},
    {"quorvin_editor_%ld_view_menu.Messages", XK_M, "Ctrl<Key>a", "Ctrl+A", false},
    {"quorvin_editor_%ld_menubar.Operations", XK_O, nullptr, nullptr, true},
    {"quorvin_editor_%ld_ops_menu.Translate Glyphs", XK_T, "Ctrl<Key>d", "Ctrl+D", true},
    {"quorvin_editor_%ld_ops_menu.Rotate Glyphs", XK_R, "Ctrl<Key>r", "Ctrl+R", true},
    {"quorvin_editor_%ld_ops_menu.Shear Glyphs", XK_h, "Ctrl<Key>j", "Ctrl+J", true},
    {"quorvin_editor_%ld_ops_menu.Embolden Glyphs", XK_E, "Ctrl Shift<Key>b", "Ctrl+Shift+B", true},
    {"quorvin_editor_%ld_menubar.Editors", XK_d, nullptr, nullptr, true},
    {"quorvin_editor_%ld_editor_menu.New", XK_N, nullptr, "Ctrl+N", true},
    {"quorvin_editor_%ld_menubar.Help", XK_H, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.About", XK_A, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.The Program", XK_P, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.Font Grid", XK_F, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.Glyph Editor", XK_G, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.Configuration File", XK_C, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.Setup Dialog", XK_S, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.Windows Font Notes", XK_W, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.OpenType Font Notes", XK_T, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.PSF Font Notes", XK_P, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.HEX Font Notes", XK_H, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.Color Notes", XK_o, nullptr, nullptr, true},
    {"quorvin_editor_%ld_help_menu.Tips", XK_i, nullptr, nullptr, true},
};

// The number is passed twice because one path names the editor in both the menu and the button:
// for 3 it becomes quorvin_editor_3_view_menu.quorvin_editor_3_view_button. Formats with a single
// %ld ignore the extra argument, as the C standard allows.
std::string withNumber(const char* format, long n) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, n, n);
    return buf;
}

// Walks the table once for a freshly opened, unmodified editor. The state of the session matters
// only through that editor, so Save and Messages are expected to be insensitive here.
TEST_F(EditorTest, EveryMenuItemHasItsMnemonicAcceleratorAndSensitivity) {
    FontEditor* ed = open(sampleFont());
    long n = ed->id;
    // The table describes Close, which editor 0 does not have, so the test stops if the new editor
    // turned out to be the first one.
    ASSERT_GT(n, 0);
    for (const MenuItem& m : kMenu) {
        std::string path = withNumber(m.path, n);
        Widget w = item(ed, path);
        // The failure is already recorded by item(), and going on reports every other wrong row in
        // the same run.
        if (!w) continue;
        KeySym mnemonic = NoSymbol;
        XtVaGetValues(w, XmNmnemonic, &mnemonic, nullptr);
        EXPECT_EQ(mnemonic, m.mnemonic) << path;
        // Only push buttons are compared for accelerators. EXPECT_STREQ takes two null pointers as
        // equal but null and "" as different, so an item without an accelerator must really have
        // none.
        if (XmIsPushButton(w)) {
            char* accelerator = nullptr;
            XtVaGetValues(w, XmNaccelerator, &accelerator, nullptr);
            EXPECT_STREQ(accelerator, m.accelerator) << path;
            XtFree(accelerator);  // Motif hands out a copy
            EXPECT_EQ(compoundText(w, XmNacceleratorText), m.text ? m.text : "") << path;
        }
        EXPECT_EQ(XtIsSensitive(w), m.sensitive) << path;
    }
    // Editor 0 has Exit where the others have Close; Help sits at the right.
    FontEditor* primary = EditorAt(0);
    Widget exit_item = item(primary, "quorvin_editor_0_file_menu.Exit");
    KeySym mnemonic = NoSymbol;
    // If Exit is missing, the mnemonic stays NoSymbol and the next check fails instead of the test
    // reading a null widget.
    if (exit_item) XtVaGetValues(exit_item, XmNmnemonic, &mnemonic, nullptr);
    EXPECT_EQ(mnemonic, XK_E);
    Widget help_widget = nullptr;
    XtVaGetValues(item(ed, withNumber("quorvin_editor_%ld_menubar", n)), XmNmenuHelpWidget,
                  &help_widget, nullptr);
    EXPECT_EQ(help_widget, item(ed, withNumber("quorvin_editor_%ld_menubar.Help", n)));
    // Activating a glyph cell opens a glyph editor on it.
    EXPECT_TRUE(XtHasCallbacks(ed->font_grid, XmNactivateCallback) == XtCallbackHasSome);
}

// Follows one font through unmodified, modified and unmodified again, and checks the title and the
// Save item at each stage, because both hang on the same state.
TEST_F(EditorTest, TheTitleAndSaveFollowTheModifiedState) {
    FontEditor* ed = open(sampleFont());
    EXPECT_EQ(title(ed), "quorvin - fixed-8x13.bdf");
    EXPECT_FALSE(XtIsSensitive(ed->save_item));
    XvorlFontGridCutSelection(ed->font_grid);
    session->pump();
    EXPECT_EQ(title(ed), "quorvin - fixed-8x13.bdf [modified]");
    EXPECT_TRUE(XtIsSensitive(ed->save_item));
    // There is no pump after this call, so the title and Save must already be right when it
    // returns. The cut above is given a pump first.
    XvorlFontGridSetModified(ed->font_grid, False);
    EXPECT_EQ(title(ed), "quorvin - fixed-8x13.bdf");
    EXPECT_FALSE(XtIsSensitive(ed->save_item));

    // A null path makes an editor without a file. Its label is built from its own number, so two
    // unnamed editors can be told apart.
    long n = CreateFontEditor(session->toplevel(), nullptr, false);
    EXPECT_EQ(title(EditorAt(n)), "quorvin - (unnamed" + std::to_string(n) + ")");
}

// Reads the label through the real widget: first for one glyph, then for a selection, then after
// each change of the code base. The pure formatting functions have a test of their own below.
TEST_F(EditorTest, TheGlyphInformationFollowsTheSelectionInEveryCodeBase) {
    FontEditor* ed = open(sampleFont());
    XvorlFontGridGotoCode(ed->font_grid, 0x41);
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    const BdfGlyph* a = bdfFindGlyph(font, 0x41, false);
    // The expected text is built from this glyph's own fields, so it has to be the glyph at 0x41
    // itself, or the comparison would test nothing useful.
    ASSERT_EQ(a->encoding, 0x41);
    char expected[256];
    // The pair in brackets is the high and low byte of the code, so 0x41 gives (00,41). The right
    // edge is the width plus the x offset, and the left edge is the x offset alone.
    std::snprintf(expected, sizeof expected,
                  "\"%s\" 0041 (00,41)\nascent %d descent %d right %d left %d", a->name.c_str(),
                  a->bbx.ascent, a->bbx.descent, a->bbx.width + a->bbx.x_offset, a->bbx.x_offset);
    EXPECT_EQ(compoundText(ed->glyph_info), expected);

    // Backwards from 0x45 to 0x41.
    XvorlFontGridGotoCode(ed->font_grid, 0x45);
    // The action procedure is called with a made-up key event in which only the type is set. Four
    // steps to the left take the end of the selection from 0x45 to 0x41.
    XEvent key = {};
    key.type = KeyPress;
    String left[] = {const_cast<char*>("left")};
    for (int i = 0; i < 4; ++i) XtCallActionProc(ed->font_grid, "extend-cursor", &key, left, 1);
    EXPECT_EQ(compoundText(ed->glyph_info), "Selection\n0041 (00,41) - 0045 (00,45)");
    // The last argument asks the toggle to notify, which runs its callbacks; without it only the
    // button would change and the grid would keep its code base.
    XmToggleButtonSetState(ed->octal, True, True);
    // Changing the base rewrites the range in the direction it was made, start first, and without
    // the heading, while extending it showed the lower code first. In octal 0x45 is 105 and 0x41
    // is 101.
    EXPECT_EQ(compoundText(ed->glyph_info), "105 (0,105) - 101 (0,101)");
    EXPECT_EQ(XvorlFontGridCodeBase(ed->font_grid), 8);
    XmToggleButtonSetState(ed->decimal, True, True);
    EXPECT_EQ(compoundText(ed->glyph_info), "69 (0,69) - 65 (0,65)");
    XmToggleButtonSetState(ed->hexadecimal, True, True);
    EXPECT_EQ(compoundText(ed->glyph_info), "0045 (00,45) - 0041 (00,41)");

    // An empty cell.
    XvorlFontGridGotoCode(ed->font_grid, 0x2000);
    // A cell without a glyph gets a name made from its decimal code, 0x2000 being 8192, and zero
    // metrics.
    EXPECT_EQ(compoundText(ed->glyph_info),
              "\"char8192\" 2000 (20,00)\nascent 0 descent 0 right 0 left 0");
}

// Checks the formatting functions on a hand-made glyph, with no grid involved. The code 0x141 is
// 321, or 256 + 65, so its bytes read (01,41) in hexadecimal, (1,65) in decimal and (1,101) in
// octal. The right edge is 7 - 1 = 6.
TEST_F(EditorTest, GlyphInformationFormats) {
    BdfGlyph g;
    g.name = "A";
    g.encoding = 0x141;
    g.bbx.width = 7;
    g.bbx.x_offset = -1;
    g.bbx.ascent = 9;
    g.bbx.descent = 2;
    EXPECT_EQ(GlyphInfoText(16, 0x141, &g),
              "\"A\" 0141 (01,41)\nascent 9 descent 2 right 6 left -1");
    EXPECT_EQ(GlyphInfoText(10, 0x141, &g), "\"A\" 321 (1,65)\nascent 9 descent 2 right 6 left -1");
    EXPECT_EQ(GlyphInfoText(8, 0x141, &g), "\"A\" 501 (1,101)\nascent 9 descent 2 right 6 left -1");
    g.name.clear();
    // An empty name falls back to "char" and the decimal code, whatever the base in use. The 15
    // characters compared run up to the space after 0141.
    EXPECT_EQ(GlyphInfoText(16, 0x141, &g).substr(0, 15), "\"char321\" 0141 ");
    // With the last argument true, the text has a heading and the lower code comes first, even
    // though the higher one was passed first. With false, as in the next check, the codes stay in
    // the order given, and 300 splits into 256 + 44.
    EXPECT_EQ(SelectionInfoText(16, 0x1234, 0x12, true), "Selection\n0012 (00,12) - 1234 (12,34)");
    EXPECT_EQ(SelectionInfoText(10, 300, 2, false), "300 (1,44) - 2 (0,2)");
    // An unencoded glyph that keeps a code past U+FFFF shows it after its index.
    g.name = "linearb";
    g.encoding = 3;
    // The wide code is written as U+ and hexadecimal in both bases tried, while the index before
    // it follows the base.
    g.wide_code = 0x10300;
    EXPECT_EQ(GlyphInfoText(16, 3, &g),
              "\"linearb\" 0003 (00,03) U+10300\nascent 9 descent 2 right 6 left -1");
    EXPECT_EQ(GlyphInfoText(10, 3, &g),
              "\"linearb\" 3 (0,3) U+10300\nascent 9 descent 2 right 6 left -1");
    // One read as ENCODING -1 65 shows its alternate code in the code base.
    g.name = "A";
    // The wide code is set back to -1, which stands for none, so that the alternate code is the
    // only extra part of the text. 65 then reads 0041, 65 or 101 by base.
    g.wide_code = -1;
    g.alternate_code = 65;
    EXPECT_EQ(GlyphInfoText(16, 3, &g),
              "\"A\" 0003 (00,03) alternate 0041\nascent 9 descent 2 right 6 left -1");
    EXPECT_EQ(GlyphInfoText(10, 3, &g),
              "\"A\" 3 (0,3) alternate 65\nascent 9 descent 2 right 6 left -1");
    EXPECT_EQ(GlyphInfoText(8, 3, &g),
              "\"A\" 3 (0,3) alternate 101\nascent 9 descent 2 right 6 left -1");
}

// With 128 cells to a page, code 0 lies on page 0, 640 on page 5 (640 / 128) and 2000 on page 15
// (2000 / 128 is 15.6). The pages between them are blank, which is what lets the test tell
// skipping from stepping.
TEST_F(EditorTest, PagingButtonsFieldsAndOtherPage) {
    FontEditor* ed = open(smallFont("paged.bdf", {0, 640, 2000}));
    ASSERT_EQ(title(ed), "quorvin - paged.bdf") << "read with corrections";
    // Asks the grid itself for its page, so the checks do not depend on the page field, which is
    // compared separately.
    auto page = [&] {
        XvorlFontGridPageInfo info;
        XvorlFontGridGetPageInfo(ed->font_grid, &info);
        return info.current_page;
    };
    // XmTextFieldGetString hands out an allocated copy, which has to be copied and then released
    // with XtFree.
    auto field = [&] {
        char* t = XmTextFieldGetString(ed->page_field);
        std::string s = t;
        XtFree(t);
        return s;
    };
    EXPECT_EQ(page(), 0);
    // On the first page there is nothing to go back to, so both backward buttons are off; the last
    // page turns off the forward one in the same way.
    EXPECT_FALSE(XtIsSensitive(ed->previous_page));
    EXPECT_FALSE(XtIsSensitive(ed->first_page));
    EXPECT_TRUE(XtIsSensitive(ed->next_page));

    // Other Page right after creation only remembers the page.
    activate(ed->other_page);
    EXPECT_EQ(page(), 0);
    activate(ed->next_page);  // skips the blank pages
    // Pages 1 to 4 hold no glyphs, so one press goes from 0 to 5.
    EXPECT_EQ(page(), 5);
    EXPECT_EQ(field(), "5");
    EXPECT_TRUE(XtIsSensitive(ed->previous_page));
    activate(ed->last_page);
    EXPECT_EQ(page(), 15);
    EXPECT_FALSE(XtIsSensitive(ed->next_page));
    activate(ed->other_page);  // back to the page before the jump
    EXPECT_EQ(page(), 5);
    // Each use swaps the current and the remembered page: going from 15 back to 5 remembers 15, so
    // a second use returns there.
    activate(ed->other_page);
    EXPECT_EQ(page(), 15);

    activate(ed->first_page);
    EXPECT_EQ(page(), 0);
    // Shift on the mouse press: the very next page, and no skipping from now on.
    XEvent release = {};
    // The state field of a button event holds the modifier keys, and the handler gets the event
    // through the callback structure. This is the only way the test can pass it a Shift.
    release.type = ButtonRelease;
    release.xbutton.state = ShiftMask;
    activate(ed->next_page, &release);
    EXPECT_EQ(page(), 1);
    // Starts as True so that a query that writes nothing fails the check.
    Boolean skip = True;
    XtVaGetValues(ed->font_grid, XvorlNskipBlankPages, &skip, nullptr);
    EXPECT_FALSE(skip);
    // This press carries no event and so no Shift. It still goes from page 1 to 2, where skipping
    // would have gone to 5, so the earlier Shift has a lasting effect.
    activate(ed->next_page);
    EXPECT_EQ(page(), 2);

    // Setting the text does not move the grid by itself; the activate callback, which Enter would
    // run, reads the field.
    XmTextFieldSetString(ed->page_field, const_cast<char*>("12"));
    activate(ed->page_field);
    EXPECT_EQ(page(), 12);
    // Text that is not a number counts as page 0. The grid stands on page 12 before, so a field
    // that was simply ignored would show up as 12.
    XmTextFieldSetString(ed->page_field, const_cast<char*>("junk"));
    activate(ed->page_field);
    EXPECT_EQ(page(), 0);
    // Read as hexadecimal, 281 is 641, which falls on page 5. Read as decimal it would fall on
    // page 2, so the check also proves the base.
    XmTextFieldSetString(ed->code_field, const_cast<char*>("281"));  // hexadecimal
    activate(ed->code_field);
    EXPECT_EQ(page(), 5);
}

// The label of each item names the view that activating it will bring, not the one in use: while
// the encoded glyphs show, it reads "Unencoded".
TEST_F(EditorTest, TheViewMenuSwitchesEncodingAndDirection) {
    FontEditor* ed = open(sampleFont());
    auto unencoded = [&] {
        XvorlFontGridPageInfo info;
        XvorlFontGridGetPageInfo(ed->font_grid, &info);
        return bool(info.unencoded);
    };
    EXPECT_EQ(compoundText(ed->view_encoding), "Unencoded");
    activate(ed->view_encoding);
    EXPECT_TRUE(unencoded());
    EXPECT_EQ(compoundText(ed->view_encoding), "Encoded");
    activate(ed->view_encoding);
    EXPECT_FALSE(unencoded());
    EXPECT_EQ(compoundText(ed->view_encoding), "Unencoded");

    // XmNorientation is an unsigned char resource, and XtVaGetValues writes exactly that size, so
    // the variable must have the same type.
    unsigned char orientation = 0;
    EXPECT_EQ(compoundText(ed->view_direction), "Vertical View");
    activate(ed->view_direction);
    XtVaGetValues(ed->font_grid, XmNorientation, &orientation, nullptr);
    EXPECT_EQ(orientation, XmVERTICAL);
    EXPECT_EQ(compoundText(ed->view_direction), "Horizontal View");
    activate(ed->view_direction);
    XtVaGetValues(ed->font_grid, XmNorientation, &orientation, nullptr);
    EXPECT_EQ(orientation, XmHORIZONTAL);
    EXPECT_EQ(compoundText(ed->view_direction), "Vertical View");
}

// Sensitivity is worked out when the menu is mapped, not when the font changes, so each part of
// this test changes something, runs the map callback and then looks. Unmapping turns items on
// again, since an accelerator does not work on an insensitive item.
TEST_F(EditorTest, EditMenuSensitivityWhenMappedAndAfterwards) {
    FontEditor* ed = open(sampleFont());
    Widget edit = XtNameToWidget(ed->shell,
                                 withNumber("*quorvin_editor_%ld_edit_menu", ed->id).c_str());
    ASSERT_NE(edit, nullptr);
    // The file does not exist, and Unicode Names is still expected to be sensitive: having a name
    // set is enough for the menu, and a missing file is reported when the item is used. Adobe
    // Names, with no file set, must be off.
    appSettings.unicode_name_file = "/nonexistent/UnicodeData.txt";
    appSettings.adobe_name_file.clear();

    XvorlFontGridGotoCode(ed->font_grid, 0x41);
    XtCallCallbacks(edit, XmNmapCallback, nullptr);
    // The clipboard may hold glyphs from an earlier test, so Paste is compared with its state
    // rather than with a fixed answer.
    bool clipboard = !XvorlFontGridClipboardEmpty(ed->font_grid);
    EXPECT_EQ(XtIsSensitive(ed->paste), clipboard);
    EXPECT_TRUE(XtIsSensitive(ed->cut));
    EXPECT_TRUE(XtIsSensitive(ed->copy));
    EXPECT_TRUE(XtIsSensitive(ed->name_glyphs));
    EXPECT_TRUE(XtIsSensitive(ed->unicode_names));
    EXPECT_FALSE(XtIsSensitive(ed->adobe_names));
    EXPECT_TRUE(XtIsSensitive(ed->test_glyphs));
    EXPECT_FALSE(XtIsSensitive(ed->make_xlfd)) << "the sample has an XLFD name";
    EXPECT_TRUE(XtIsSensitive(ed->update_name));
    EXPECT_TRUE(XtIsSensitive(ed->update_average_width));

    // The copy fills the clipboard, after which Paste, Overlay and Insert must all be on. The map
    // callback has to run again, as the earlier results are not refreshed by the copy.
    XvorlFontGridCopySelection(ed->font_grid);
    session->pump();
    XtCallCallbacks(edit, XmNmapCallback, nullptr);
    EXPECT_TRUE(XtIsSensitive(ed->paste));
    EXPECT_TRUE(XtIsSensitive(ed->overlay));
    EXPECT_TRUE(XtIsSensitive(ed->insert));

    // The unencoded view of the sample is empty.
    activate(ed->view_encoding);
    XtCallCallbacks(edit, XmNmapCallback, nullptr);
    EXPECT_FALSE(XtIsSensitive(ed->name_glyphs));
    EXPECT_FALSE(XtIsSensitive(ed->test_glyphs));
    EXPECT_FALSE(XtIsSensitive(ed->cut));
    XtCallCallbacks(edit, XmNunmapCallback, nullptr);
    // Ctrl+Z reaches Test Glyphs again once the menu is down.
    for (Widget w :
         {ed->cut, ed->copy, ed->paste, ed->overlay, ed->insert, ed->make_xlfd, ed->test_glyphs})
        EXPECT_TRUE(XtIsSensitive(w));
    activate(ed->view_encoding);

    // A plain name: Make XLFD Name instead of the updates.
    XvorlFontGridSetFontName(ed->font_grid, "plain");
    XtCallCallbacks(edit, XmNmapCallback, nullptr);
    EXPECT_TRUE(XtIsSensitive(ed->make_xlfd));
    EXPECT_FALSE(XtIsSensitive(ed->update_name));
    EXPECT_FALSE(XtIsSensitive(ed->update_properties));
    // The settings are global to the process, so the made-up path must not stay behind for later
    // tests.
    appSettings.unicode_name_file.clear();
}

// Runs the same naming with and without the progress dialog, each time on a newly opened editor,
// because the first round leaves its font renamed and modified.
TEST_F(EditorTest, GlyphsAreNamedByCodeAndFromANameFileWithAndWithoutTheProgressDialog) {
    for (int progress : {1, 0}) {
        appSettings.progress_bar = progress;
        FontEditor* ed = open(sampleFont());
        BdfFont* font = XvorlFontGridFont(ed->font_grid);
        activate(item(ed, withNumber("quorvin_editor_%ld_gname_prefix_menu.uniXXXX", ed->id)));
        // The glyph is looked up anew for each check, so no pointer has to stay valid while the
        // font is being renamed.
        EXPECT_EQ(bdfFindGlyph(font, 0x41, false)->name, "uni0041");
        EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
        EXPECT_NE(title(ed).find("[modified]"), std::string::npos);
        EXPECT_TRUE(XtIsSensitive(ed->font_grid)) << "left insensitive";
        activate(item(ed, withNumber("quorvin_editor_%ld_gname_prefix_menu.\\uXXXX", ed->id)));
        EXPECT_EQ(bdfFindGlyph(font, 0x41, false)->name, "\\u0041");
        activate(item(ed, withNumber("quorvin_editor_%ld_gname_prefix_menu.U+XXXX", ed->id)));
        EXPECT_EQ(bdfFindGlyph(font, 0x41, false)->name, "U+0041");

        std::string names = session->home() + "/names.txt";
        std::FILE* f = std::fopen(names.c_str(), "w");
        // The file has a hexadecimal code and a name on each line, separated by a semicolon. It
        // leaves out 0x42 on purpose.
        std::fputs("0040;COMMERCIAL AT\n0041;LATIN CAPITAL LETTER A\n", f);
        std::fclose(f);
        appSettings.unicode_name_file = names;
        // Naming by code has already marked the font modified. Clearing the mark makes the later
        // check prove that naming from a file sets it too.
        XvorlFontGridSetModified(ed->font_grid, False);
        activate(ed->unicode_names);
        EXPECT_EQ(bdfFindGlyph(font, 0x41, false)->name, "LATIN CAPITAL LETTER A");
        // A glyph that the name file does not mention keeps the name it had, here the one from the
        // U+XXXX step.
        EXPECT_EQ(bdfFindGlyph(font, 0x42, false)->name, "U+0042");
        EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
    }
    appSettings.progress_bar = 1;
    appSettings.unicode_name_file.clear();
}

// HEX holds 16 rows, 14 above the baseline and 2 below: a font of another
// height goes on that baseline, one whose glyphs reach beyond is refused
// with the limits, and no file is written.
TEST_F(EditorTest, HexExportOfAFontThatDoesNotFitSaysWhy) {
    // The 8-row glyph ends on the baseline, below row 13, so it starts at 14 - 8 = row 6. At 8
    // pixels a row takes two digits, which gives 12 zeros, 16 digits of glyph and 4 zeros: the 32
    // digits of a 16-row cell.
    FontEditor* ed = open(smallFont("short.bdf", {0x41}));
    const std::string hex = session->home() + "/short.hex";
    ASSERT_TRUE(ExportEditorFont(ed->id, &BDF_FORMAT_HEX, hex));
    std::ifstream in(hex);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // Rows 6 to 13 hold the glyph, which sits on the baseline.
    std::string rows = std::string(2 * 6, '0') + "FF";
    for (int i = 0; i < 6; ++i) rows += "81";
    EXPECT_EQ(line, "0041:" + rows + "FF" + std::string(2 * 2, '0'));

    // Raising the only glyph by 7 makes it reach 8 + 7 = 15 rows above the baseline, one more than
    // the 14 that fit. The height in the message is also 15, as it is measured from the baseline
    // and not from the glyph's lowest row.
    std::string text = readFile(smallFont("tall.bdf", {0x41}));
    text.replace(text.find("BBX 8 8 0 0"), 11, "BBX 8 8 0 7");
    expectExportRefused("tall", text, BDF_FORMAT_HEX, ".hex",
                        "HEX glyphs are 16 rows high, at most 14 above the baseline and 2 below "
                        "it, but the glyphs of this font (15 rows high) reach 15 rows above and 0 "
                        "below");
}

// A glyph far from the others makes a PSF cell larger than a glyph may
// be: the export is refused with the cell and the limit, and no file is
// written.  A proportional font is refused before the dialog opens.
TEST_F(EditorTest, PsfExportOfATooLargeCellSaysWhy) {
    // rfind changes only the last glyph, so 0x41 stays at the origin and the common cell has to
    // span both. It runs from 0 to 4000 + 8 = 4008 pixels each way, and 4008 / 8 = 501 bytes a row
    // times 4008 rows is 2008008 bytes.
    std::string text = readFile(smallFont("far.bdf", {0x41, 0x42}));
    text.replace(text.rfind("BBX 8 8 0 0"), 11, "BBX 8 8 4000 4000");
    expectExportRefused("far", text, BDF_FORMAT_PSF, ".psfu",
                        "Unable to export as PSF: the glyphs' cell of 4008 x 4008 pixels would "
                        "take 2008008 bytes per PSF glyph, more than the 65535 a glyph may hold.");

    // Changes the spacing field of the font name from c to p. The reader must take the spacing
    // from there, which is asserted before the dialog is tried, so that the refusal is known to be
    // about spacing and not about the cell.
    text.replace(text.find("-c-80-"), 6, "-p-80-");
    FontEditor* proportional = open(writeFont("wide.bdf", text));
    ASSERT_EQ(XvorlFontGridFont(proportional->font_grid)->spacing, BDF_SPACING_PROPORTIONAL);
    // This message has no path in it, unlike the one from a failed export, because the refusal
    // comes before a file could be chosen.
    ShowExportDialog(proportional->id, &BDF_FORMAT_PSF);
    EXPECT_EQ(dismissError(),
              "Unable to export as PSF.\nThe font is proportional; PSF holds character-cell and "
              "monowidth fonts only.");
}

// The C header export is the table's writer: the codes of the font, first
// to last, with the empty glyph of a missing code between them.
TEST_F(EditorTest, CHeaderExportWritesTheFontsCodeRange) {
    // The gap at 0x42 is the point of this font: the table is indexed by code, so the missing
    // glyph still needs an entry.
    FontEditor* ed = open(smallFont("pair.bdf", {0x41, 0x43}));
    const std::string header = session->home() + "/pair.h";
    ASSERT_TRUE(ExportEditorFont(ed->id, &BDF_FORMAT_C_HEADER, header));
    const std::string text = readFile(header);
    EXPECT_NE(text.find("const GFXfont small8px PROGMEM"), std::string::npos) << text;
    // First and last code of the range, both included, so the table has three entries for two
    // glyphs.
    EXPECT_NE(text.find("  0x41, 0x43, "), std::string::npos) << text;
    // The leading 8 is the offset into the bitmap data after the 8 bytes of glyph 0x41. The other
    // fields are zero, as the entry draws nothing and does not advance.
    EXPECT_NE(text.find("{     8,   0,   0,   0,    0,    0 },  // 0x42 'B'"), std::string::npos)
        << text;
}

// A HEX file is imported under the .bdf name beside it, each glyph at its
// own width, and exported again as it was.
TEST_F(EditorTest, HexImportTakesTheBdfNameBesideTheFile) {
    // The editor starts with another font, so the checks below show that the import replaces both
    // its font and its path.
    FontEditor* ed = open(smallFont("any.bdf", {0x41}));
    const std::string hex = session->home() + "/uni.hex";
    // A HEX glyph has 16 rows, so 32 digits make 2 digits or 8 pixels a row, and 64 digits make 4
    // digits or 16 pixels. One line of each kind gives a font with two widths.
    const std::string lines = "0041:" + std::string(32, '8') + "\n4E00:" + std::string(64, 'F') +
                              "\n";
    ASSERT_TRUE(writeFile(hex, lines));
    // The import function takes only the editor and the path, so the format has to be set on the
    // editor first, as the import dialog would have done.
    ed->import_format = &BDF_FORMAT_HEX;
    ASSERT_TRUE(ImportChosenFile(ed->id, hex));
    session->pump();
    EXPECT_EQ(EditorPath(ed), session->home() + "/uni.bdf");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->glyphs.size(), 2u);
    EXPECT_EQ(font->glyphs[0].dwidth, 8);
    EXPECT_EQ(font->glyphs[1].dwidth, 16);
    const std::string again = session->home() + "/again.hex";
    ASSERT_TRUE(ExportEditorFont(ed->id, &BDF_FORMAT_HEX, again));
    // The comparison is byte for byte, so the code order, digit case, widths and line ends must
    // all survive import and export.
    EXPECT_EQ(readFile(again), lines);
}

TEST_F(EditorTest, AMissingNameFileIsReported) {
    FontEditor* ed = open(sampleFont());
    appSettings.adobe_name_file = session->home() + "/no-such-glyphlist.txt";
    activate(ed->adobe_names);
    Widget error = XtNameToWidget(session->toplevel(), "*pramel_error_dialog");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(XtIsManaged(error));
    EXPECT_EQ(compoundText(error, XmNmessageString),
              "Unable to open the glyph name file '" + appSettings.adobe_name_file + "'.");
    // Nothing was named, so the font must not be offered for saving.
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
    XtUnmanageChild(error);
    appSettings.adobe_name_file.clear();
}

TEST_F(EditorTest, ANameFileThatCannotBeReadIsReportedWithItsReason) {
    FontEditor* ed = open(sampleFont());
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    // The name is copied, not referenced, so that it can still be compared if the naming changed
    // the glyph.
    const std::string old_name = bdfFindGlyph(font, 0x41, false)->name;
    // A directory opens for reading, and reading it fails.
    appSettings.unicode_name_file = session->home();
    activate(ed->unicode_names);
    Widget error = XtNameToWidget(session->toplevel(), "*pramel_error_dialog");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(XtIsManaged(error));
    // The reason comes from strerror rather than from a fixed string, so the check holds with
    // whatever wording the C library uses.
    EXPECT_EQ(compoundText(error, XmNmessageString),
              "Unable to name the glyphs from '" + session->home() +
                  "'.\nthe name file cannot be read: " + std::strerror(EISDIR));
    EXPECT_EQ(bdfFindGlyph(font, 0x41, false)->name, old_name);
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
    // Naming turns the grid off while it works, and a failure must take the same way out and turn
    // it on again.
    EXPECT_TRUE(XtIsSensitive(ed->font_grid)) << "left insensitive";
    XtUnmanageChild(error);
    appSettings.unicode_name_file.clear();
}

// Checks both directions: typing in the field renames the font, and a rename from the menu appears
// in the field.
TEST_F(EditorTest, TheFontNameFieldRenamesTheFontAndFollowsRenames) {
    FontEditor* ed = open(sampleFont());
    // Setting the text runs the field's value-changed callbacks, as typing does, so the font is
    // renamed at once and no activate is needed.
    XmTextFieldSetString(ed->font_name_field, const_cast<char*>("typed-name"));
    EXPECT_STREQ(XvorlFontGridFontName(ed->font_grid), "typed-name");
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
    activate(item(ed, withNumber("quorvin_editor_%ld_font_name_menu.Make XLFD Name", ed->id)));
    char* shown = XmTextFieldGetString(ed->font_name_field);
    EXPECT_STREQ(shown, XvorlFontGridFontName(ed->font_grid));
    EXPECT_EQ(std::string(shown).substr(0, 1), "-");
    XtFree(shown);
}

// The list is rebuilt when the menu is about to open, which the test brings about by running the
// cascading callback. It must be run again after New, or the items would still be those of the
// earlier list.
TEST_F(EditorTest, TheEditorsMenuListsEveryEditorAndNewAddsOne) {
    FontEditor* ed = open(sampleFont());
    Widget cascade = item(ed, withNumber("quorvin_editor_%ld_menubar.Editors", ed->id));
    XtCallCallbacks(cascade, XmNcascadingCallback, nullptr);
    ASSERT_EQ(ed->editor_items.size(), editors.size());
    for (size_t i = 0; i < editors.size(); ++i) {
        // Editors left by earlier tests may be modified or not, so the expected label is worked
        // out from the state of each one.
        bool modified = XvorlFontGridModified(editors[i]->font_grid);
        EXPECT_EQ(compoundText(ed->editor_items[i]),
                  EditorLabel(editors[i].get()) + (modified ? " [modified]" : ""));
    }
    // The id is used as a position here, which holds as long as no editor has been removed from
    // the list before this test.
    EXPECT_EQ(compoundText(ed->editor_items[ed->id]), "fixed-8x13.bdf");
    EXPECT_EQ(compoundText(ed->editor_items[0]), "(unnamed0)");
    size_t before = editors.size();
    activate(item(ed, withNumber("quorvin_editor_%ld_editor_menu.New", ed->id)));
    ASSERT_EQ(editors.size(), before + 1);
    XtCallCallbacks(cascade, XmNcascadingCallback, nullptr);
    ASSERT_EQ(ed->editor_items.size(), before + 1);
    EXPECT_EQ(compoundText(ed->editor_items[before]), "(unnamed" + std::to_string(before) + ")");
    EXPECT_TRUE(poppedUp(editors[before]->shell));
}

// Damages a copy of the sample so that the reader has something to correct, then expects the whole
// chain: a modified title, Save and Messages switched on, and the window showing the reader's own
// text.
TEST_F(EditorTest, TheMessagesWindowShowsWhatTheReaderCorrected) {
    std::string text;
    {
        std::FILE* f = std::fopen(sampleFont().c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    // The loop ends because the replacement no longer contains the text searched for. The 12 is
    // the length of "SWIDTH 640 0".
    for (size_t at; (at = text.find("SWIDTH 640 0")) != std::string::npos;)
        text.replace(at, 12, "SWIDTH 0 0");
    FontEditor* ed = open(writeFont("fixme.bdf", text));
    // A correction makes the font in memory differ from its file, so it counts as modified
    // although nobody has edited it.
    EXPECT_EQ(title(ed), "quorvin - fixme.bdf [modified]");
    EXPECT_TRUE(XtIsSensitive(ed->messages));
    EXPECT_TRUE(XtIsSensitive(ed->save_item));
    activate(ed->messages);
    Widget shell = XtNameToWidget(session->toplevel(), "quorvin_acmsgs_shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(poppedUp(shell));
    EXPECT_EQ(shellTitle(shell), "quorvin - Corrections: fixme.bdf");
    Widget messages = XtNameToWidget(shell, "*quorvin_acmsgs_text");
    ASSERT_NE(messages, nullptr);
    char* shown = XmTextGetString(messages);
    // The window must hold the grid's messages unchanged, with nothing added or cut off.
    EXPECT_STREQ(shown, XvorlFontGridFontMessages(ed->font_grid));
    XtFree(shown);
    XtPopdown(shell);
}

TEST_F(EditorTest, ATallerWindowGivesTheGridMoreRows) {
    FontEditor* ed = open(sampleFont());
    // Xt writes these resources as Dimension, a 16-bit type, so variables of another size would be
    // filled wrongly.
    Dimension width = 0, height = 0, grid_height = 0;
    XtVaGetValues(ed->shell, XmNwidth, &width, XmNheight, &height, nullptr);
    XtVaGetValues(ed->font_grid, XmNheight, &grid_height, nullptr);
    XtVaSetValues(ed->shell, XmNheight, Dimension(height + 200), nullptr);
    session->pump();
    Dimension grown = 0;
    XtVaGetValues(ed->font_grid, XmNheight, &grown, nullptr);
    // The grid need not take all of the 200 pixels; 50 are allowed to go elsewhere in the window.
    EXPECT_GE(grown, grid_height + 150);
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(ed->font_grid, &info);
    Dimension frame_width = 0;
    XtVaGetValues(ed->button_frame, XmNwidth, &frame_width, nullptr);
    Dimension grid_width = 0;
    XtVaGetValues(ed->font_grid, XmNwidth, &grid_width, nullptr);
    EXPECT_GE(frame_width, grid_width) << "the paging frame spans the work area";
}

// ---------------------------------------------------------------------------
// Questions and the busy guard

struct Step {
    std::function<void()> run;
};

// An Xt timeout fires once and then removes itself, so a step runs once for each call of later().
void runStep(XtPointer data, XtIntervalId*) {
    auto* step = static_cast<Step*>(data);
    step->run();
}

// A question blocks its caller in an event loop of its own, so an answer has to be scheduled
// before the question is asked. The timer then fires inside that loop.
void later(unsigned long ms, Step* step) { XtAppAddTimeOut(appState.app, ms, runStep, step); }

// Answers the question showing now by running the callbacks of its button. There is a single
// question dialog, so with nested questions this answers the innermost one.
void press(bool ok) {
    Widget q = XtNameToWidget(appState.toplevel, "*pramel_question_dialog");
    ASSERT_NE(q, nullptr);
    XmAnyCallbackStruct cb = {ok ? XmCR_OK : XmCR_CANCEL, nullptr};
    XtCallCallbacks(q, ok ? XmNokCallback : XmNcancelCallback, &cb);
}

// The outer question waits; its timer asks the inner one, whose own timer answers No. Control
// returns to the first step, which reads the dialog and only then schedules Yes for the outer
// question. The opposite answers show up any mix-up between the two.
TEST_F(EditorTest, NestedQuestionsEachGetTheirOwnAnswer) {
    // Starts as True so that the expected False can only come from the answer.
    Boolean inner = True;
    std::string outer_text_after_inner;
    Step ask_inner, answer_inner, answer_outer;
    ask_inner.run = [&] {
        later(20, &answer_inner);
        inner = AskQuestion("inner?", "Yes", "No");
        Widget q = XtNameToWidget(appState.toplevel, "*pramel_question_dialog");
        // Both questions share one dialog, so the outer text must be put back when the inner
        // question ends, or the user would answer the wrong one.
        outer_text_after_inner = compoundText(q, XmNmessageString);
        later(20, &answer_outer);
    };
    answer_inner.run = [] { press(false); };
    answer_outer.run = [] { press(true); };
    later(20, &ask_inner);
    Boolean outer = AskQuestion("outer?", "Save And Exit", "Exit Without Save");
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner);
    EXPECT_EQ(outer_text_after_inner, "outer?");
    Widget q = XtNameToWidget(appState.toplevel, "*pramel_question_dialog");
    EXPECT_FALSE(XtIsManaged(q));
}

TEST_F(EditorTest, AFontSavedWhileTheSaveQuestionWaitsEndsTheWait) {
    // The empty file only provides the path; the sample is then copied over it byte by byte,
    // because this test saves and must not write to the sample itself.
    std::string path = writeFont("waits.bdf", "");
    {
        std::FILE* in = std::fopen(sampleFont().c_str(), "r");
        std::FILE* out = std::fopen(path.c_str(), "w");
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
        std::fclose(in);
        std::fclose(out);
    }
    FontEditor* ed = open(path);
    XvorlFontGridCutSelection(ed->font_grid);
    Step save_then_answer;
    save_then_answer.run = [&] {
        // This runs while AskSaveFont is still waiting, so the font stops being modified
        // underneath the question. The wait must then end with the answer given and not go on
        // because of the old state.
        SaveFont(ed->id);
        press(true);
    };
    later(20, &save_then_answer);
    EXPECT_EQ(AskSaveFont(ed->id), QuestionAnswer::Yes);  // returns: nothing left to save
    EXPECT_FALSE(XvorlFontGridModified(ed->font_grid));
}

// Open on a modified font asks about it first; Cancel (the dialog's
// Cancel button, which Escape and the window manager's close also mean)
// leaves the font as it is and opens nothing over it.
TEST_F(EditorTest, CancellingTheSaveQuestionOfOpenOpensNothing) {
    FontEditor* ed = open(sampleFont());
    XvorlFontGridCutSelection(ed->font_grid);
    ASSERT_TRUE(XvorlFontGridModified(ed->font_grid));
    Step cancel;
    cancel.run = [] { press(false); };
    later(20, &cancel);
    // Blocks until the timer has pressed Cancel, so the checks below see the final state.
    ShowOpenDialog(ed->id);
    Widget dialog = XtNameToWidget(appState.toplevel, "*quorvin_open_file_sel_box");
    // The dialog may never have been created, or may be left over from an earlier test, so both
    // missing and unmanaged count as not shown.
    EXPECT_TRUE(dialog == nullptr || !XtIsManaged(dialog)) << "the open dialog was shown";
    EXPECT_TRUE(XvorlFontGridModified(ed->font_grid));
}

// Tries edits from inside a running operation, where a real one would be handling events for its
// progress dialog. The glyph count proves that they were refused, and the cut at the end proves
// that the refusal is lifted afterwards.
TEST_F(EditorTest, AnEditorBusyWithAnOperationTakesNoEdits) {
    FontEditor* ed = open(sampleFont());
    appSettings.progress_bar = 1;
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    uint32_t glyphs = font->glyphs_used();
    bool grid_sensitive_inside = true;
    RunFontOperation(ed, [&](BdfCallback callback) {
        EXPECT_EQ(callback, UpdateProgressDialog);
        // Sampled inside the operation and checked after it, since the grid is turned on again
        // when the operation returns.
        grid_sensitive_inside = XtIsSensitive(ed->font_grid);
        // Activating directly gets past the greyed state, so it is the handlers themselves that
        // have to refuse.
        activate(ed->cut);
        activate(ed->paste);
        ExitProgram();  // refused while an operation runs
    });
    EXPECT_FALSE(grid_sensitive_inside);
    EXPECT_EQ(font->glyphs_used(), glyphs);
    EXPECT_TRUE(XtIsSensitive(ed->font_grid));
    activate(ed->cut);
    EXPECT_EQ(font->glyphs_used(), glyphs - 1);
}

}  // namespace

namespace {

// The address space the process uses now, in bytes (0 when unknown).
size_t addressSpaceInUse() {
    // The line gives the size in kB after a 7-character label. stoul skips the blanks and stops at
    // the unit, so "VmSize: 2048 kB" gives 2048 * 1024 = 2097152. Where the file does not exist,
    // the result is 0 and the caller's assertion stops the test.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
    return 0;
}

}  // namespace

TEST_F(EditorTest, AnOperationThatRunsOutOfMemoryEndsInAnErrorDialogAndTheProgramGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer aborts instead of failing an allocation";
#endif
    FontEditor* ed = open(smallFont("memory.bdf", {0x41, 0x42}));
    const long n = static_cast<long>(ed->id);
    // 160 MB of comments in a small gzip file: within the reader's limits,
    // beyond the memory this test leaves the process.
    const std::string big = session->home() + "/comments.bdf.gz";
    // Level 1 is the fastest compression and is quite enough for text that repeats the same line.
    gzFile gz = gzopen(big.c_str(), "wb1");
    ASSERT_NE(gz, nullptr);
    gzputs(gz, "STARTFONT 2.1\n");
    // Whole lines are added until the block is at least 1 MiB, so it ends at a line end and can be
    // written 160 times in a row without splitting a comment.
    std::string block;
    while (block.size() < (1u << 20)) block += "COMMENT a comment that takes memory\n";
    for (int i = 0; i < 160; ++i) gzwrite(gz, block.data(), static_cast<unsigned>(block.size()));
    gzclose(gz);

    // The dialog is built before memory is limited, so the reading of the file is what runs short
    // and not the creation of widgets.
    ShowOpenDialog(n);
    session->pump();
    Widget dialog = XtNameToWidget(session->toplevel(), "*quorvin_open_file_sel_box");
    ASSERT_NE(dialog, nullptr);
    XmString value = XmStringCreateLocalized(const_cast<char*>(big.c_str()));
    XmFileSelectionBoxCallbackStruct cb{};
    cb.reason = XmCR_OK;
    cb.value = value;
    cb.length = XmStringLength(value);

    // Measured as late as possible, since everything allocated between this and the limit would
    // eat into the margin.
    const size_t in_use = addressSpaceInUse();
    ASSERT_GT(in_use, 0u);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    // Leaves 64 MiB of room, well below the 160 MiB of comments. Only the soft limit is lowered,
    // because a process may raise that again up to its hard limit.
    tight.rlim_cur = in_use + (size_t(64) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    // A real allocation failure inside the reader: without the guard this
    // ends the test process.
    XtCallCallbacks(dialog, XmNokCallback, &cb);
    // Restored before anything else is done, so that the checks and the later tests have their
    // memory back.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    XmStringFree(value);
    session->pump();

    Widget error = XtNameToWidget(session->toplevel(), "*pramel_error_dialog");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(XtIsManaged(error));
    EXPECT_EQ(compoundText(error, XmNmessageString),
              "Not enough memory to complete the operation.\nIt was stopped.");
    XtUnmanageChild(error);
    // The editor keeps its font and is usable again.
    EXPECT_EQ(ed->busy, 0);
    EXPECT_TRUE(XtIsSensitive(ed->font_grid));
    EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->glyphs_used(), 2u);
    EXPECT_EQ(title(ed), "quorvin - memory.bdf");
    XtUnmanageChild(dialog);
    session->pump();
}

// Callbacks know their editor by its id: once an editor is gone, its
// widgets' callbacks find nothing, and those of the editors after it in
// the list still find their own.
TEST_F(EditorTest, CallbacksFindTheirOwnEditorAfterAnotherIsGone) {
    std::vector<int> codes;
    for (int c = 0; c < 1024; c += 64) codes.push_back(c);  // one glyph on each of 8 pages
    FontEditor* gone = open(smallFont("gone.bdf", codes));
    FontEditor* kept = open(smallFont("kept.bdf", codes));
    // Both ids are copied now, and the button's widget with them, because the record of `gone` is
    // destroyed below and must not be read after that.
    const long gone_id = gone->id, kept_id = kept->id;
    ASSERT_NE(gone_id, kept_id);
    Widget gone_next = gone->next_page;
    XtPopdown(gone->shell);
    // Searches by address, as an editor's id need not be its position in the list.
    auto place = std::find_if(editors.begin(), editors.end(),
                              [&](const auto& e) { return e.get() == gone; });
    ASSERT_NE(place, editors.end());
    // The record goes; its widgets stay, as during a window's destruction.
    editors.erase(place);
    EXPECT_EQ(EditorAt(gone_id), nullptr);
    EXPECT_EQ(EditorAt(kept_id), kept);

    auto page = [](FontEditor* ed) {
        XvorlFontGridPageInfo info;
        XvorlFontGridGetPageInfo(ed->font_grid, &info);
        return info.current_page;
    };
    long before = page(kept);
    // The widget still exists and still has its callback, which looks its editor up by id and must
    // find none. The kept editor now stands where the gone one was, so a lookup by position would
    // move it.
    activate(gone_next);
    session->pump();
    EXPECT_EQ(page(kept), before) << "the gone editor's button moved another editor";
    activate(kept->next_page);
    session->pump();
    EXPECT_GT(page(kept), before) << "the editor's own button did not reach it";

    // The Editors menu lists the editors there are, and an item shows the
    // editor it names.
    Widget cascade = item(kept, withNumber("quorvin_editor_%ld_menubar.Editors", kept_id));
    XtCallCallbacks(cascade, XmNcascadingCallback, nullptr);
    // The item list may be longer than the list of editors, with the surplus items unmanaged, so
    // only managed items are counted.
    size_t managed = 0;
    for (Widget w : kept->editor_items) managed += XtIsManaged(w) ? 1 : 0;
    EXPECT_EQ(managed, editors.size());
    // The kept editor was opened last, so it is at the end of the list. Its position is now one
    // less than before the removal, while its id is unchanged.
    size_t at = editors.size() - 1;
    ASSERT_EQ(editors[at].get(), kept);
    EXPECT_EQ(compoundText(kept->editor_items[at]), "kept.bdf");
    // The item of the editor whose menu is open is the one that is marked.
    EXPECT_TRUE(XmToggleButtonGetState(kept->editor_items[at]));
}

// A shared dialog serves the editor it was shown for: the open dialog of
// one editor opens into that editor even after another editor has shown
// the save dialog, and that one's Filter proposes its own name.
TEST_F(EditorTest, EachSharedDialogServesTheEditorItWasShownFor) {
    // Three fonts with different names and glyph counts, 1, 1 and 3, so the titles and counts at
    // the end show which editor received the file.
    FontEditor* opener = open(smallFont("opener.bdf", {0x41}));
    FontEditor* saver = open(smallFont("saver.bdf", {0x42}));
    const std::string other = smallFont("other.bdf", {0x41, 0x42, 0x43});
    ShowOpenDialog(opener->id);
    // Shown second on purpose: a single record of the current editor for all dialogs would now
    // point at `saver`, and the open dialog would load into the wrong editor.
    ShowSaveDialog(saver->id);
    session->pump();
    Widget open_box = XtNameToWidget(session->toplevel(), "*quorvin_open_file_sel_box");
    Widget save_box = XtNameToWidget(session->toplevel(), "*quorvin_save_file_sel_box");
    ASSERT_NE(open_box, nullptr);
    ASSERT_NE(save_box, nullptr);

    // The apply callback is the one behind the Filter button, and the handler must manage without
    // call data. It has to propose the name of the editor the save dialog was shown for.
    XtCallCallbacks(save_box, XmNapplyCallback, nullptr);
    Widget field = XmFileSelectionBoxGetChild(save_box, XmDIALOG_TEXT);
    char* text = XmTextGetString(field);
    std::string proposed = text ? text : "";
    XtFree(text);
    EXPECT_EQ(bdfBaseName(proposed), "saver.bdf");

    XmString value = XmStringCreateLocalized(const_cast<char*>(other.c_str()));
    XmFileSelectionBoxCallbackStruct cb{};
    cb.reason = XmCR_OK;
    cb.value = value;
    cb.length = XmStringLength(value);
    // OK is pressed in the older dialog, after the other one has been shown and used, which is the
    // order that would reveal a shared editor id.
    XtCallCallbacks(open_box, XmNokCallback, &cb);
    XmStringFree(value);
    session->pump();
    EXPECT_EQ(title(opener), "quorvin - other.bdf");
    EXPECT_EQ(XvorlFontGridFont(opener->font_grid)->glyphs_used(), 3u);
    // The other editor must be untouched, in both its name and its glyphs.
    EXPECT_EQ(title(saver), "quorvin - saver.bdf");
    EXPECT_EQ(XvorlFontGridFont(saver->font_grid)->glyphs_used(), 1u);
    XtUnmanageChild(save_box);
    session->pump();
}
