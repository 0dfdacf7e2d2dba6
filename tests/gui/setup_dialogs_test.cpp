// The setup, other-options and colours dialogs in the test process on Xvfb
// (a TrueColor screen, without writable colour cells): opened from their
// menu item and buttons, every field edited and applied by Update, seen in
// the behaviour (a new font editor's font, the font grids' paste mode, a
// glyph editor's pixel size and guide lines) and in the configuration file
// Save Setup writes; numbers refused; a save that fails; a 4-bit grid's
// pixels following a colour scale and restored by Close.
#include "gui_app_inprocess.h"

#include <X11/Xutil.h>
#include <Xm/FileSB.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEditP.h"
#include "bdf.h"
#include "core/config.h"
#include "dialogs/colors.h"
#include "dialogs/glyph_test.h"
#include "dialogs/other_options.h"
#include "dialogs/setup.h"
#include "glyphed/glyph_editor.h"
#include "setup_dialogs.h"
#include "ui/colors.h"
#include "ui/motif.h"

using namespace qa;

namespace {

// Fixture for the dialog tests. A test sets appSettings as it needs, opens a font written by
// writeFile(), opens the setup dialog from that editor's menu and drives its widgets through their
// callbacks. SetUp and TearDown save and restore the settings, so the tests do not depend on each
// other's values.
class SetupDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
        saved_settings = appSettings;
    }

    void TearDown() override {
        // After a skip saved_settings was never filled, and must not be copied over the settings.
        if (!session) return;
        // Closing comes before the settings are restored, because Close itself writes to them: it
        // puts back the pixels of pending colour edits. The shells are null until a dialog has
        // been opened for the first time.
        if (SetupDialogShell() && poppedUp(SetupDialogShell())) CloseSetupDialog();
        if (OtherOptionsShell() && poppedUp(OtherOptionsShell())) CloseOtherOptionsDialog();
        session->closeGlyphEditors();
        // The next test starts from the same settings (the colour cells
        // stay what they are now).
        Pixel pixels[QUORVIN_COLOR_COUNT];
        // Cells allocated during the test would be forgotten if the saved pixels came back, since
        // an entry could return to QUORVIN_NO_PIXEL. So the present pixels are carried across the
        // restore.
        std::memcpy(pixels, appSettings.pixels, sizeof pixels);
        appSettings = saved_settings;
        std::memcpy(appSettings.pixels, pixels, sizeof pixels);
        // Called for its side effect: it takes down an error dialog the test left up.
        errorText();
        session->pump();
    }

    // Writes into the session's home directory, replacing a file of the same name, and returns the
    // full path. Tests use it for fonts, name files and the configuration file alike.
    std::string writeFile(const std::string& name, const std::string& text) {
        std::string path = session->home() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        return path;
    }

    // Goes the way of a user's file: the text is written to disk, loaded into a new editor and
    // shown. A negative number from CreateFontEditor means that the load failed.
    FontEditor* openFont(const std::string& name, const std::string& text) {
        long n = CreateFontEditor(session->toplevel(), writeFile(name, text).c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // A 1-bit font with one 8x8 glyph at 65.
    FontEditor* openSmallFont(const std::string& name) {
        // The bitmap is a hollow box, FF at the top and bottom and 81 between. The scalable width
        // fits the pixel width: 8 * 72000 / (8 points * 75 dpi) = 960.
        return openFont(name,
                        "STARTFONT 2.1\nFONT small\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\n"
                        "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\n"
                        "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 960 0\nDWIDTH 8 0\n"
                        "BBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n");
    }

    // `level` must be 0 to 15, as it picks one hexadecimal digit that fills the bitmap: level 3
    // makes every row "33333333".
    FontEditor* openGrayFont(const std::string& name, int level) {
        return openFont(name, grayFontText(level));
    }

    void openSetup(FontEditor* ed) {
        // The menu's name carries the editor's id, so with several editors open the item of `ed`
        // is the one pressed. For id 2 the path is "*quorvin_editor_2_edit_menu.Setup".
        Widget item = XtNameToWidget(
            ed->shell, Format("*quorvin_editor_%ld_edit_menu.Setup", long(ed->id)).c_str());
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(XtIsSensitive(item));
        press(item);
        session->pump();
        ASSERT_NE(SetupDialogShell(), nullptr);
        ASSERT_TRUE(poppedUp(SetupDialogShell()));
    }

    // Looks a widget up below the setup shell, which exists only once openSetup() has run. A
    // missing widget is reported with its path.
    static Widget setup(const char* path) {
        Widget w = XtNameToWidget(SetupDialogShell(), path);
        EXPECT_NE(w, nullptr) << path;
        return w;
    }

    // The same for the other-options dialog, which has a shell of its own and must have been
    // opened by its button before.
    static Widget options(const char* path) {
        Widget w = XtNameToWidget(OtherOptionsShell(), path);
        EXPECT_NE(w, nullptr) << path;
        return w;
    }

    // Finds the buttons of the setup dialog only. Its Update and Close also act on the edits made
    // in the other-options and colours dialogs, while those dialogs' own Close buttons need their
    // full paths.
    static Widget button(const char* label) {
        return setup(Format("*quorvin_setup_button_form.%s", label).c_str());
    }

    // Switches a toggle as a click would (its callbacks run).
    static void toggle(Widget w, bool on) { XmToggleButtonSetState(w, on ? True : False, True); }

    // Chooses an option menu's item by its label.
    static void choose(Widget shell, const char* menu, const char* label) {
        // The item is activated without posting the menu. For "quorvin_eol_menu" and "DOS (CRLF)"
        // the path is "*quorvin_eol_menu_pulldown.DOS (CRLF)".
        Widget item = XtNameToWidget(shell, Format("*%s_pulldown.%s", menu, label).c_str());
        ASSERT_NE(item, nullptr) << menu << " " << label;
        press(item);
    }

    // Replaces the whole text and does not append. Motif runs the field's value-changed callbacks
    // for this too, which is how the dialog learns of the edit.
    static void type(Widget field, const char* text) { XmTextFieldSetString(field, STR(text)); }

    static std::string text(Widget field) {
        // Motif hands out an allocated copy, which has to be freed with XtFree. XtFree accepts
        // null.
        char* s = XmTextFieldGetString(field);
        std::string out = s ? s : "";
        XtFree(s);
        return out;
    }

    // Returns the message of the error dialog and takes the dialog down, or returns an empty
    // string when none is up. Each call therefore consumes the error, and a later check sees only
    // what happened after it.
    static std::string errorText() {
        Widget e = XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
        if (!e || !XtIsManaged(e)) return "";
        std::string out = compoundText(e, XmNmessageString);
        XtUnmanageChild(e);
        return out;
    }

    // The configuration file as the reader takes it, over the defaults.
    AppSettings readConfiguration() {
        AppSettings s;
        // Defaults go in first, because the reader sets only what the file names. A setting
        // missing from the file shows up here with its default.
        SetDefaultSettings(&s);
        std::FILE* f = std::fopen((session->home() + "/.quorvinrc").c_str(), "r");
        EXPECT_NE(f, nullptr);
        if (f) {
            ReadSetupFile(f, &s);
            std::fclose(f);
        }
        return s;
    }

    GlyphEditor* openGlyphEditor(FontEditor* ed, int code) {
        // Calls the font grid's callback directly, with a range of one glyph, in place of the
        // mouse event that would open it.
        XvorlFontGridCallbackStruct cb = {};
        cb.start = cb.end = code;
        OpenGlyphEditor(ed->font_grid, EditorClientData(ed->id), &cb);
        session->pump();
        // Returns the first glyph editor that belongs to this font editor, which is the right one
        // as long as a test opens one for each font.
        for (auto& ge : glyphEditors)
            if (ge->font_editor == static_cast<EditorId>(ed->id)) return ge.get();
        ADD_FAILURE() << "no glyph editor";
        return nullptr;
    }

    AppSession* session = nullptr;
    // The settings as they were before the test. Filled only when there is a session.
    AppSettings saved_settings;
};

// ---------------------------------------------------------------------------
// Setup dialog

TEST_F(SetupDialogsTest, OpensFromTheMenuFilledFromTheSettings) {
    FontEditor* ed = openSmallFont("fill.bdf");
    // The settings are changed directly and before openSetup(), since the dialog fills its fields
    // when it is opened. The values differ from each other, so that swapped fields would show.
    appSettings.grid_overwrite_mode = 0;
    appSettings.font_options.point_size = 14;
    appSettings.font_options.resolution_x = 96;
    appSettings.font_options.resolution_y = 72;
    appSettings.font_options.keep_comments = 0;
    appSettings.font_options.font_spacing = BDF_SPACING_CHARCELL;
    // Save Setup is sensitive only while something is unsaved, so this flag decides what is
    // expected of the button below.
    appState.setup_saved = false;
    openSetup(ed);
    EXPECT_EQ(shellTitle(SetupDialogShell()), "quorvin - Configuration");
    EXPECT_TRUE(XmToggleButtonGetState(setup("*quorvin_setup_edit_frame*Insert Mode")));
    EXPECT_FALSE(XmToggleButtonGetState(setup("*quorvin_setup_edit_frame*Overwrite Mode")));
    EXPECT_TRUE(XmToggleButtonGetState(setup("*quorvin_setup_fload_frame*Make Backups")));
    EXPECT_FALSE(XmToggleButtonGetState(setup("*quorvin_setup_fload_frame*Keep Comments")));
    EXPECT_EQ(text(setup("*quorvin_setup_point_size")), "14");
    EXPECT_EQ(text(setup("*quorvin_setup_resolution_x")), "96");
    EXPECT_EQ(text(setup("*quorvin_setup_resolution_y")), "72");
    EXPECT_TRUE(XmToggleButtonGetState(setup("*quorvin_setup_fspace_frame*Character Cell")));
    EXPECT_FALSE(XtIsSensitive(button("Update")));
    EXPECT_TRUE(XtIsSensitive(button("Save Setup")));
    // A 1-bit font and 1-bit new fonts: no gray cells yet on this session's
    // first editors, unless an earlier test made some.
    bool cells = appSettings.pixels[0] != QUORVIN_NO_PIXEL ||
                 appSettings.pixels[4] != QUORVIN_NO_PIXEL;
    // Entries 0 to 3 are the 2-bit grays and those from 4 on the 4-bit ones, so these two pixels
    // tell whether either set was allocated. Colors has something to edit only then.
    EXPECT_EQ(XtIsSensitive(button("Colors")), cells);
    type(setup("*quorvin_setup_point_size"), "15");
    EXPECT_TRUE(XtIsSensitive(button("Update"))) << "an edit makes Update sensitive";
    // The field holds 15 by now, and this edit must be thrown away.
    press(button("Close"));
    session->pump();
    EXPECT_FALSE(poppedUp(SetupDialogShell()));
    EXPECT_EQ(appSettings.font_options.point_size, 14) << "Close applies nothing";
}

TEST_F(SetupDialogsTest, UpdateAppliesEveryFieldAndSaveSetupWritesThem) {
    FontEditor* ed = openSmallFont("apply.bdf");
    // Starts from the opposite of what is chosen below, so that the change to Insert Mode can be
    // seen in the settings and in the grids.
    appSettings.grid_overwrite_mode = 1;
    openSetup(ed);
    toggle(setup("*quorvin_setup_edit_frame*Insert Mode"), true);
    toggle(setup("*quorvin_setup_fload_frame*Make Backups"), false);
    toggle(setup("*quorvin_setup_fload_frame*Correct Metrics"), false);
    toggle(setup("*quorvin_setup_fload_frame*Keep Unencoded"), false);
    toggle(setup("*quorvin_setup_fload_frame*Keep Comments"), false);
    toggle(setup("*quorvin_setup_fload_frame*Pad Character Cells"), false);
    choose(SetupDialogShell(), "quorvin_eol_menu", "DOS (CRLF)");
    type(setup("*quorvin_setup_point_size"), "16");
    // Spaces around a number are allowed.
    type(setup("*quorvin_setup_resolution_x"), " 120 ");
    // Hexadecimal is read as well: 0x82 is 8 * 16 + 2 = 130.
    type(setup("*quorvin_setup_resolution_y"), "0x82");
    toggle(setup("*quorvin_setup_fspace_frame*Monowidth"), true);
    // The one choice here with an effect before Update: the gray cells are allocated at once, so
    // that Colors can be used, while the depth itself waits.
    choose(SetupDialogShell(), "quorvin_bits_per_pixel_menu", "2 bpp");
    EXPECT_TRUE(XtIsSensitive(button("Colors"))) << "2 bpp allocates the 2-bit cells";
    EXPECT_NE(appSettings.pixels[0], QUORVIN_NO_PIXEL);
    EXPECT_EQ(appSettings.font_options.bits_per_pixel, 1) << "held aside until Update";
    EXPECT_EQ(appSettings.font_options.eol, BDF_EOL_UNIX);
    ASSERT_TRUE(XtIsSensitive(button("Update")));
    press(button("Update"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    // Update is insensitive again because the dialog and the settings now agree, while the file
    // does not yet, so Save Setup stays sensitive.
    EXPECT_FALSE(XtIsSensitive(button("Update")));
    EXPECT_TRUE(XtIsSensitive(button("Save Setup")));

    const BdfOptions& o = appSettings.font_options;
    EXPECT_EQ(appSettings.grid_overwrite_mode, 0);
    EXPECT_EQ(appSettings.make_backups, 0);
    EXPECT_EQ(o.correct_metrics, 0);
    EXPECT_EQ(o.keep_unencoded, 0);
    EXPECT_EQ(o.keep_comments, 0);
    EXPECT_EQ(o.pad_cells, 0);
    EXPECT_EQ(o.eol, BDF_EOL_DOS);
    EXPECT_EQ(o.point_size, 16);
    EXPECT_EQ(o.resolution_x, 120);
    EXPECT_EQ(o.resolution_y, 130);
    EXPECT_EQ(o.font_spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(o.bits_per_pixel, 2);

    // Open grids take the paste mode at once; their fonts stay.
    for (auto& e : editors) {
        // Set to the wrong answer first, so that a value which is never fetched cannot pass.
        Boolean overwrite = True;
        XtVaGetValues(e->font_grid, XvorlNgridOverwriteMode, &overwrite, nullptr);
        EXPECT_FALSE(overwrite) << "editor " << e->id;
    }
    EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->bpp, 1);
    // A new editor's empty font is made with the new defaults.
    EditorId n = CreateFontEditor(session->toplevel(), nullptr, false);
    ASSERT_GE(n, 0);
    // An editor created without a file name gets an empty font, and that is where the default
    // options are used.
    const BdfFont* made = XvorlFontGridFont(EditorAt(n)->font_grid);
    EXPECT_EQ(made->point_size, 16);
    EXPECT_EQ(made->resolution_x, 120);
    EXPECT_EQ(made->resolution_y, 130);
    EXPECT_EQ(made->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(made->bpp, 2);

    press(button("Save Setup"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(XtIsSensitive(button("Save Setup"))) << "saved since the last Update";
    // Reads the file through the program's own reader, so writer and reader must agree on every
    // name and value.
    AppSettings r = readConfiguration();
    EXPECT_EQ(r.grid_overwrite_mode, 0);
    EXPECT_EQ(r.make_backups, 0);
    EXPECT_EQ(r.font_options.correct_metrics, 0);
    EXPECT_EQ(r.font_options.keep_unencoded, 0);
    EXPECT_EQ(r.font_options.keep_comments, 0);
    EXPECT_EQ(r.font_options.pad_cells, 0);
    EXPECT_EQ(r.font_options.eol, BDF_EOL_DOS);
    EXPECT_EQ(r.font_options.point_size, 16);
    EXPECT_EQ(r.font_options.resolution_x, 120);
    EXPECT_EQ(r.font_options.resolution_y, 130);
    EXPECT_EQ(r.font_options.font_spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(r.font_options.bits_per_pixel, 2);

    // Opened again: Save Setup stays insensitive until the next Update.
    press(button("Close"));
    openSetup(ed);
    EXPECT_FALSE(XtIsSensitive(button("Save Setup")));
    EXPECT_TRUE(XmToggleButtonGetState(setup("*quorvin_setup_fspace_frame*Monowidth")));
    // What was typed as 0x82 comes back in decimal, because the field is filled from the setting.
    EXPECT_EQ(text(setup("*quorvin_setup_resolution_y")), "130");
}

TEST_F(SetupDialogsTest, NumbersOutOfRangeOrNotNumbersAreRefusedAndNothingIsApplied) {
    struct Case {
        const char* field;
        const char* value;
        const char* said;
    };
    // Two kinds of refusal: numbers outside the range are repeated bare, anything else in quotes.
    // The large values go past 32 bits (4294967308 is 2^32 + 12) and past 64 bits. "7 5" has its
    // space inside the number, unlike the " 120 " that is accepted elsewhere.
    const Case cases[] = {
        {"*quorvin_setup_point_size", "0", "Point Size: 0 is out of range"},
        {"*quorvin_setup_point_size", "65536", "Point Size: 65536 is out of range"},
        // Read as a 32-bit number this would wrap into a point size of 12.
        {"*quorvin_setup_point_size", "4294967308", "Point Size: 4294967308 is out of range"},
        {"*quorvin_setup_point_size", "abc", "Point Size: \"abc\" is not a number"},
        {"*quorvin_setup_point_size", "", "Point Size: \"\" is not a number"},
        {"*quorvin_setup_point_size", "12pt", "Point Size: \"12pt\" is not a number"},
        {"*quorvin_setup_resolution_x", "-1", "Horizontal Resolution: -1 is out of range"},
        {"*quorvin_setup_resolution_x", "65536", "Horizontal Resolution: 65536 is out of range"},
        {"*quorvin_setup_resolution_y", "99999999999999999999",
         "Vertical Resolution: 99999999999999999999 is out of range"},
        {"*quorvin_setup_resolution_y", "7 5", "Vertical Resolution: \"7 5\" is not a number"},
    };
    FontEditor* ed = openSmallFont("range.bdf");
    appSettings.grid_overwrite_mode = 1;
    for (const Case& c : cases) {
        // Copied anew for each case, to be compared with the settings after the refused Update.
        const AppSettings before = appSettings;
        openSetup(ed);
        // Other edits wait with the bad number: none of them is applied.
        toggle(setup("*quorvin_setup_edit_frame*Insert Mode"), true);
        toggle(setup("*quorvin_setup_fload_frame*Keep Comments"),
               !before.font_options.keep_comments);
        // A valid edit that must be lost. In the point size cases the next line types over it,
        // while in the resolution cases the 20 stays in its field and must still not be applied.
        type(setup("*quorvin_setup_point_size"), "20");
        type(setup(c.field), c.value);
        press(button("Update"));
        session->pump();
        std::string said = errorText();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.value << ": " << said;
        // The edits are still in the dialog, so the user can correct the number and press Update
        // again.
        EXPECT_TRUE(XtIsSensitive(button("Update"))) << c.value;
        EXPECT_EQ(appSettings.grid_overwrite_mode, 1) << c.value;
        // Compares the whole structure, so that a change to any of the font options shows and not
        // only one to the fields edited here.
        EXPECT_EQ(std::memcmp(&appSettings.font_options, &before.font_options, sizeof(BdfOptions)),
                  0)
            << c.value;
        Boolean overwrite = False;
        XtVaGetValues(ed->font_grid, XvorlNgridOverwriteMode, &overwrite, nullptr);
        EXPECT_TRUE(overwrite) << c.value;
        // Closing drops the rejected edits, so the next case opens a dialog filled from the
        // unchanged settings.
        press(button("Close"));
    }
    // The edges of the ranges are taken.
    openSetup(ed);
    // The point size runs from 1 to 65535 and the resolutions from 0 to 65535: 0 was refused for
    // the first above, and is taken for the second here.
    type(setup("*quorvin_setup_point_size"), "65535");
    type(setup("*quorvin_setup_resolution_x"), "0");
    type(setup("*quorvin_setup_resolution_y"), "65535");
    press(button("Update"));
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(appSettings.font_options.point_size, 65535);
    EXPECT_EQ(appSettings.font_options.resolution_x, 0);
    EXPECT_EQ(appSettings.font_options.resolution_y, 65535);
}

TEST_F(SetupDialogsTest, ASaveThatFailsIsReportedAndKeepsTheOldFile) {
    FontEditor* ed = openSmallFont("fail.bdf");
    std::string path = session->home() + "/.quorvinrc";
    // A known old file, 13 bytes long and so well under the limit set below. Had the save written
    // over it in place, its text would have changed.
    writeFile(".quorvinrc", "point_size 9\n");
    openSetup(ed);
    type(setup("*quorvin_setup_point_size"), "33");
    press(button("Update"));
    ASSERT_EQ(appSettings.font_options.point_size, 33);
    // Files of this process may not grow beyond a few bytes: every write of
    // the new text fails, as on a full disk.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored the write returns EFBIG, and the program can report it.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered, because an unprivileged process can raise that again up to
    // the hard limit, but not a lowered hard limit.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    press(button("Save Setup"));
    // The limit holds for every file this process writes, so it is lifted right after the save. It
    // goes before the signal handler is put back, so that no write can meet the default action.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    session->pump();
    // The reason follows on a line of its own.
    EXPECT_EQ(errorText(), std::string("Unable to save setup!\n") + std::strerror(EFBIG));
    EXPECT_TRUE(XtIsSensitive(button("Save Setup"))) << "a failed save can be tried again";
    EXPECT_EQ(readFile(path), "point_size 9\n");
    // And once writing works again, the save goes through.
    press(button("Save Setup"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(XtIsSensitive(button("Save Setup")));
    EXPECT_EQ(readConfiguration().font_options.point_size, 33);
}

// ---------------------------------------------------------------------------
// Other options

TEST_F(SetupDialogsTest, OtherOptionsReachGlyphEditorsAndTheFile) {
    FontEditor* ed = openSmallFont("other.bdf");
    // Every value starts different from what the dialog will set, so that each check after Update
    // proves a change.
    appSettings.pixel_size = 10;
    appSettings.show_cap_height = 0;
    appSettings.show_x_height = 0;
    appSettings.generate_sbit_metrics = 0;
    appSettings.font_options.otf_flags = 0;
    appSettings.unicode_name_file.clear();
    // Opened before the dialog, so that it has the old pixel size and Update has an open editor to
    // reach.
    GlyphEditor* ge = openGlyphEditor(ed, 65);
    ASSERT_NE(ge, nullptr);
    openSetup(ed);
    press(button("Other Options"));
    session->pump();
    ASSERT_NE(OtherOptionsShell(), nullptr);
    ASSERT_TRUE(poppedUp(OtherOptionsShell()));
    EXPECT_EQ(shellTitle(OtherOptionsShell()), "quorvin - Other Options");
    Widget hint = options("*quorvin_options_otf_frame.Hint Glyphs");
    // The flag works the other way round from the toggle: with bit 2 of otf_flags clear, hinting
    // is on. Switching the toggle off sets the bit.
    EXPECT_TRUE(XmToggleButtonGetState(hint));
    Widget history = nullptr;
    // XmNmenuHistory holds the item last chosen, which is the one the option menu shows.
    XtVaGetValues(options("*quorvin_options_pixel_size_menu"), XmNmenuHistory, &history, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(std::string(XtName(history)), "10x10");

    choose(OtherOptionsShell(), "quorvin_options_pixel_size_menu", "4x4");
    toggle(options("*Show Cap Height"), true);
    toggle(options("*Show X Height"), true);
    toggle(hint, false);
    toggle(options("*Generate SBIT Metrics File"), true);
    std::string names = writeFile("UnicodeData.txt",
                                  "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n");
    type(options("*quorvin_gname_filename"), names.c_str());
    // The second name field stays empty, and adobe_name_file is expected to be empty after Update.
    type(options("*quorvin_gname_filename1"), "");
    EXPECT_TRUE(XtIsSensitive(button("Update")));
    int before = 0;
    XtVaGetValues(ge->editor, XvorlNdefaultPixelSize, &before, nullptr);
    EXPECT_EQ(before, 10) << "nothing before Update";
    // Update is in the setup dialog, but it applies the fields of the other-options dialog with
    // its own.
    press(button("Update"));
    session->pump();
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(appSettings.pixel_size, 4);
    EXPECT_EQ(appSettings.show_cap_height, 1);
    EXPECT_EQ(appSettings.show_x_height, 1);
    EXPECT_EQ(appSettings.generate_sbit_metrics, 1);
    EXPECT_EQ(appSettings.font_options.otf_flags & 2, 2);
    EXPECT_EQ(appSettings.unicode_name_file, names);
    EXPECT_TRUE(appSettings.adobe_name_file.empty());

    int size = 0;
    Boolean cap = False, xh = False;
    XtVaGetValues(ge->editor, XvorlNdefaultPixelSize, &size, XvorlNshowCapHeight, &cap,
                  XvorlNshowXHeight, &xh, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(cap);
    EXPECT_TRUE(xh);
    // The resource could change without the widget taking it into use. The private pixel_size is
    // the one it draws with.
    auto gw = reinterpret_cast<XvorlGlyphEditWidget>(ge->editor);
    EXPECT_EQ(gw->gedit.pixel_size, 4) << "the open editor draws its pixels at the new size";

    press(button("Save Setup"));
    session->pump();
    AppSettings r = readConfiguration();
    EXPECT_EQ(r.pixel_size, 4);
    EXPECT_EQ(r.show_cap_height, 1);
    EXPECT_EQ(r.show_x_height, 1);
    EXPECT_EQ(r.generate_sbit_metrics, 1);
    EXPECT_EQ(r.font_options.otf_flags & 2, 2);
    EXPECT_EQ(r.unicode_name_file, names);

    // A cleared name field keeps the file; hinting back on clears the flag.
    type(options("*quorvin_gname_filename"), "");
    toggle(hint, true);
    press(button("Update"));
    EXPECT_EQ(appSettings.unicode_name_file, names);
    EXPECT_EQ(appSettings.font_options.otf_flags & 2, 0);
    // This Close is looked up through the options shell, since button() would find the one of the
    // setup dialog.
    press(options("*quorvin_options_button_form.Close"));
    session->pump();
    EXPECT_FALSE(poppedUp(OtherOptionsShell()));
}

TEST_F(SetupDialogsTest, ProgressBarSwitchesApplyAtOnce) {
    FontEditor* ed = openSmallFont("progress.bdf");
    appSettings.progress_bar = 1;
    appSettings.percentage_only = 0;
    openSetup(ed);
    press(button("Other Options"));
    session->pump();
    Widget use = options("*Use Progress Bar");
    Widget percentage = options("*Percentage Only");
    EXPECT_TRUE(XtIsSensitive(percentage));
    // These two toggles write to the settings from their own callbacks, without waiting for
    // Update.
    toggle(percentage, true);
    EXPECT_EQ(appSettings.percentage_only, 1);
    toggle(use, false);
    EXPECT_EQ(appSettings.progress_bar, 0) << "before any Update";
    // The percentage setting means nothing without a bar, so its toggle follows the other one,
    // here and when the bar is switched on again below.
    EXPECT_FALSE(XtIsSensitive(percentage));
    EXPECT_TRUE(XtIsSensitive(button("Update")));
    toggle(use, true);
    EXPECT_EQ(appSettings.progress_bar, 1);
    EXPECT_TRUE(XtIsSensitive(percentage));
}

TEST_F(SetupDialogsTest, APixelSizeOutsideTheMenuIsShownAndKept) {
    FontEditor* ed = openSmallFont("bigpixel.bdf");
    // The menu has no item for 16, so the dialog has to show a size that cannot be chosen from it.
    appSettings.pixel_size = 16;
    openSetup(ed);
    press(button("Other Options"));
    session->pump();
    Widget history = nullptr;
    XtVaGetValues(options("*quorvin_options_pixel_size_menu"), XmNmenuHistory, &history, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(compoundText(history), "16x16");
    // An unrelated edit makes Update run. It must write 16 back and not the size of some menu
    // item.
    type(setup("*quorvin_setup_point_size"), "13");
    press(button("Update"));
    EXPECT_EQ(appSettings.pixel_size, 16);
    appSettings.pixel_size = 10;
    // The dialogs are still up. Opening the setup again has to refill the other-options dialog as
    // well, and the menu goes back to an ordinary item.
    openSetup(ed);
    XtVaGetValues(options("*quorvin_options_pixel_size_menu"), XmNmenuHistory, &history, nullptr);
    EXPECT_EQ(compoundText(history), "10x10");
}

TEST_F(SetupDialogsTest, BrowseTakesOnlyAFileThatOpens) {
    FontEditor* ed = openSmallFont("browse.bdf");
    openSetup(ed);
    press(button("Other Options"));
    session->pump();
    press(options("*quorvin_options_adobe_frame*Browse"));
    session->pump();
    Widget box = XtNameToWidget(OtherOptionsShell(), "*quorvin_gname_file_sel_box");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(XtIsManaged(box));
    EXPECT_EQ(shellTitle(XtParent(box)), "quorvin: Adobe Glyph Name File");
    // The file selection box comes with a Help button, which is expected to be hidden here.
    EXPECT_FALSE(XtIsManaged(XmFileSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON)));
    // Stands in for pressing OK with `path` selected. The callbacks run before XtCallCallbacks
    // returns, so the string can be freed right after it.
    auto ok = [&](const std::string& path) {
        XmString value = XmStringCreateLocalized(STR(path.c_str()));
        XmFileSelectionBoxCallbackStruct cb = {};
        cb.reason = XmCR_OK;
        cb.value = value;
        XtCallCallbacks(box, XmNokCallback, &cb);
        XmStringFree(value);
        session->pump();
    };
    std::string missing = session->home() + "/no-such-glyphlist.txt";
    ok(missing);
    EXPECT_EQ(errorText(), "Unable to open file\n" + missing);
    EXPECT_TRUE(XtIsManaged(box)) << "the selection stays for another choice";
    // Opening a directory for reading succeeds on Linux, and only reading it fails. A check that
    // merely opens the path would accept it.
    ok(session->home());
    EXPECT_EQ(errorText(), "Unable to open file\n" + session->home()) << "a directory";
    std::string list = writeFile("glyphlist.txt", "A;0041\n");
    ok(list);
    EXPECT_EQ(errorText(), "");
    EXPECT_FALSE(XtIsManaged(box));
    Widget field = options("*quorvin_gname_filename1");
    EXPECT_EQ(text(field), list);
    // The cursor is put at the end, so that a long path shows its file name and not its first
    // directories.
    EXPECT_EQ(XmTextFieldGetInsertionPosition(field), XmTextFieldGetLastPosition(field));
    // Browse only fills the field. The setting follows with Update, like a name typed by hand.
    press(button("Update"));
    EXPECT_EQ(appSettings.adobe_name_file, list);
}

// ---------------------------------------------------------------------------
// Colours

// Pixels of `w`'s window that hold `pixel`.
long countPixels(Display* dpy, Widget w, Pixel pixel) {
    // The size comes from the server, and the window must be mapped and wholly on the screen for
    // the XGetImage below. Parts covered by other windows do not give the window's own pixels.
    XWindowAttributes a;
    XGetWindowAttributes(dpy, XtWindow(w), &a);
    XImage* image = XGetImage(dpy, XtWindow(w), 0, 0, unsigned(a.width), unsigned(a.height),
                              AllPlanes, ZPixmap);
    // -1 can never be mistaken for a count, so a failed read does not pass as "none found".
    if (!image) return -1;
    long n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (XGetPixel(image, x, y) == pixel) ++n;
    XDestroyImage(image);
    return n;
}

// Dialogs are placed over their editor: moved off it, so that the grid's
// pixels can be read.
void moveAside(Widget shell, int x) {
    // Puts the shell at the top of the screen with its left edge at `x`. The move is done only
    // after the events are pumped, so a caller does that before it counts pixels.
    XtVaSetValues(shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(0), nullptr);
}

TEST_F(SetupDialogsTest, ColorConversionsOfTheScales) {
    // Half of 65535 is 32767.5, and the fraction is dropped.
    EXPECT_EQ(ColorLevelOfPosition(50), 32767);
    EXPECT_EQ(ColorLevelOfPosition(0), 0);
    EXPECT_EQ(ColorLevelOfPosition(100), 65535);
    EXPECT_EQ(ColorScalePosition(65535), 100);
    // 61430 * 100 / 65535 is 93.7, truncated to 93.
    EXPECT_EQ(ColorScalePosition(61430), 93);
    EXPECT_EQ(ColorScalePosition(0), 0);
}

TEST_F(SetupDialogsTest, AColorScaleChangesA4BitGridLiveAndCloseUndoesIt) {
    FontEditor* ed = openGrayFont("gray.bdf", 1);
    ASSERT_EQ(XvorlFontGridFont(ed->font_grid)->bpp, 4);
    // The 4-bit grays start at entry 4, so level 1 has index 5 in both `pixels` and `colors`.
    ASSERT_NE(appSettings.pixels[5], QUORVIN_NO_PIXEL);
    // Without writable cells a gray cannot be changed in place: a new pixel value is needed, and
    // every window that shows the old one has to be redrawn. That redrawing is what this test
    // counts.
    ASSERT_FALSE(GrayCellWritable(5)) << "this test's screen is TrueColor";
    session->pump();
    Display* dpy = session->dpy();
    const Pixel old_pixel = appSettings.pixels[5];
    const uint16_t old_level = appSettings.colors[5];
    long shown = countPixels(dpy, ed->font_grid, old_pixel);
    // 8 * 8 = 64 pixels, all from one glyph. The other glyph is selected and shown inverted, so it
    // adds none.
    ASSERT_EQ(shown, 64) << "glyph 66 shows in level 1";
    // The glyph on the test line is redrawn too.
    ToggleGlyphTestWindow();
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    AddGlyphToTestLine(font, bdfFindGlyph(font, 66, false));
    Widget line = GlyphTestLineWidget();
    ASSERT_NE(line, nullptr);
    Widget line_shell = line;
    while (!XtIsShell(line_shell)) line_shell = XtParent(line_shell);
    moveAside(line_shell, 0);
    // moveAside() has put the shell at the top. This moves it down, clear of the font grid.
    XtVaSetValues(line_shell, XmNy, static_cast<Position>(600), nullptr);
    session->pump();
    // The count depends on how the test line draws the glyph, so it is only kept for comparison
    // with the count in the new gray.
    const long on_line = countPixels(dpy, line, old_pixel);
    ASSERT_GT(on_line, 0);

    openSetup(ed);
    ASSERT_TRUE(XtIsSensitive(button("Colors")));
    press(button("Colors"));
    session->pump();
    ASSERT_NE(ColorsDialogShell(), nullptr);
    ASSERT_TRUE(poppedUp(ColorsDialogShell()));
    EXPECT_EQ(shellTitle(ColorsDialogShell()), "quorvin - Color Setting");
    // Both dialogs go to the right, so that neither covers the grid or the test line while the
    // pixels are counted.
    moveAside(SetupDialogShell(), 700);
    moveAside(ColorsDialogShell(), 1000);
    session->pump();
    Widget reset = XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_button_form.Reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(XtIsSensitive(reset));
    Widget scale = XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_row1.scale");
    ASSERT_NE(scale, nullptr);
    int position = -1;
    XmScaleGetValue(scale, &position);
    EXPECT_EQ(position, ColorScalePosition(old_level));

    // Position 50 stands for level 32767. The scale changes the pixel on the screen at once, but
    // the level in appSettings.colors only with Update.
    moveScale(scale, 50);
    session->pump();
    EXPECT_EQ(appSettings.colors[5], old_level) << "the setting waits for Update";
    const Pixel new_pixel = appSettings.pixels[5];
    ASSERT_NE(new_pixel, old_pixel);
    XColor c;
    c.pixel = new_pixel;
    XQueryColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c);
    // The screen rounds the level to its own depth. With 8 bits for each colour, 32767 may come
    // back as 127 * 257 = 32639, which is 128 off and within the tolerance.
    EXPECT_NEAR(c.red, 32767, 256);
    EXPECT_EQ(countPixels(dpy, ed->font_grid, new_pixel), shown) << "redrawn in the new gray";
    // No pixel of the old gray may remain, which together with the equal count above means that
    // the whole glyph was redrawn.
    EXPECT_EQ(countPixels(dpy, ed->font_grid, old_pixel), 0);
    EXPECT_EQ(countPixels(dpy, line, new_pixel), on_line) << "the test line too";
    EXPECT_TRUE(XtIsSensitive(reset));
    EXPECT_TRUE(XtIsSensitive(button("Update")));
    Widget swatch = XtNameToWidget(ColorsDialogShell(), "*quorvin_color1");
    Pixel background = 0;
    XtVaGetValues(swatch, XmNbackground, &background, nullptr);
    EXPECT_EQ(background, new_pixel);

    // Close of the colours dialog keeps the edit; Close of the setup undoes it.
    press(XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_button_form.Close"));
    session->pump();
    EXPECT_FALSE(poppedUp(ColorsDialogShell()));
    EXPECT_EQ(countPixels(dpy, ed->font_grid, new_pixel), shown);
    press(button("Colors"));
    session->pump();
    ASSERT_TRUE(poppedUp(ColorsDialogShell()));
    // The scale found at the first opening is still valid, as the dialog is only popped down and
    // not destroyed.
    XmScaleGetValue(scale, &position);
    // 32767 shows as 49: positions are truncated from the level.
    EXPECT_EQ(position, ColorScalePosition(ColorLevelOfPosition(50)))
        << "opened again, the pending edit shows";
    // Close of the setup dialog also takes down the colours dialog and drops its pending edits.
    press(button("Close"));
    session->pump();
    EXPECT_FALSE(poppedUp(ColorsDialogShell()));
    EXPECT_EQ(appSettings.colors[5], old_level);
    // The pixel is not compared with old_pixel: the old gray may be allocated again under another
    // number. Its colour is queried from the server below.
    Pixel restored = appSettings.pixels[5];
    EXPECT_EQ(countPixels(dpy, ed->font_grid, restored), shown);
    c.pixel = restored;
    XQueryColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c);
    EXPECT_NEAR(c.red, old_level, 256);
}

TEST_F(SetupDialogsTest, ColorEditsKeptByUpdateResetForOneDepthAndSaved) {
    FontEditor* ed = openGrayFont("gray2.bdf", 3);
    GlyphEditor* ge = openGlyphEditor(ed, 65);
    ASSERT_NE(ge, nullptr);
    Display* dpy = session->dpy();
    // Left of where the dialogs are moved, so that its pixels stay in sight.
    XMoveWindow(dpy, XtWindow(ge->shell), 0, 0);
    session->pump();
    const uint16_t level7 = appSettings.colors[7];
    const uint16_t level1 = appSettings.colors[1];
    // Level 3 of the 4-bit grays is entry 4 + 3 = 7.
    long in_editor = countPixels(dpy, ge->editor, appSettings.pixels[7]);
    ASSERT_GT(in_editor, 0) << "the glyph editor draws level 3";

    openSetup(ed);
    press(button("Colors"));
    session->pump();
    moveAside(SetupDialogShell(), 700);
    moveAside(ColorsDialogShell(), 1000);
    session->pump();
    Widget depth = XtNameToWidget(ColorsDialogShell(),
                                  "*quorvin_colors_button_form.quorvin_colors_depth");
    ASSERT_NE(depth, nullptr);
    // The button names the depth it switches to, not the one on show: the 4-bit rows are up while
    // it reads "2bpp Colors".
    EXPECT_EQ(compoundText(depth), "2bpp Colors");
    Widget scale3 = XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_row3.scale");
    moveScale(scale3, 20);
    session->pump();
    EXPECT_EQ(countPixels(dpy, ge->editor, appSettings.pixels[7]), in_editor)
        << "the glyph editor follows the scale";

    press(depth);
    EXPECT_EQ(compoundText(depth), "4bpp Colors");
    // Two bits have the four levels 0 to 3, so row 4 and those after it have nothing to show.
    EXPECT_FALSE(XtIsManaged(XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_row4")));
    Widget reset = XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_button_form.Reset");
    EXPECT_FALSE(XtIsSensitive(reset)) << "no 2-bit edits yet";
    // The rows are shared by both depths. Row 1 now edits entry 1, where with the 4-bit colours on
    // show it edits entry 5.
    Widget scale1 = XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_row1.scale");
    moveScale(scale1, 10);
    EXPECT_TRUE(XtIsSensitive(reset));
    // Reset covers only the depth on show, so the 4-bit edit of entry 7 has to survive it.
    press(reset);
    int position = -1;
    XmScaleGetValue(scale1, &position);
    EXPECT_EQ(position, ColorScalePosition(level1));
    EXPECT_FALSE(XtIsSensitive(reset));
    EXPECT_TRUE(XtIsSensitive(button("Update"))) << "the 4-bit edit is still pending";
    press(depth);
    EXPECT_TRUE(XtIsSensitive(reset)) << "the 4-bit depth keeps its edit";
    EXPECT_TRUE(XtIsManaged(XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_row4")));

    press(button("Update"));
    session->pump();
    // Position 20 is 65535 * 20 / 100 = 13107, which is also the number expected after "color7" in
    // the file.
    EXPECT_EQ(appSettings.colors[7], ColorLevelOfPosition(20));
    EXPECT_NE(appSettings.colors[7], level7);
    // The edit that was reset leaves no trace in the settings, and below none in the file.
    EXPECT_EQ(appSettings.colors[1], level1);
    press(button("Save Setup"));
    session->pump();
    AppSettings r = readConfiguration();
    EXPECT_EQ(r.colors[7], ColorLevelOfPosition(20));
    EXPECT_EQ(r.colors[1], level1);
    std::string file = readFile(session->home() + "/.quorvinrc");
    EXPECT_NE(file.find(Format("color7 %d\n", int(ColorLevelOfPosition(20)))), std::string::npos);
    // Applied edits stay after Close.
    Pixel applied = appSettings.pixels[7];
    press(button("Close"));
    session->pump();
    EXPECT_EQ(appSettings.pixels[7], applied);
    // Update has made the edit permanent, so Close has nothing to undo and the editor keeps its
    // pixels.
    EXPECT_EQ(countPixels(dpy, ge->editor, applied), in_editor);
}

TEST_F(SetupDialogsTest, ResetAloneMakesUpdateInsensitiveAgain) {
    FontEditor* ed = openGrayFont("gray3.bdf", 2);
    openSetup(ed);
    // Makes sure that nothing is pending at the start. The colour edit is then the only reason for
    // Update to become sensitive.
    ASSERT_FALSE(XtIsSensitive(button("Update")));
    press(button("Colors"));
    session->pump();
    Widget scale = XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_row2.scale");
    moveScale(scale, 70);
    EXPECT_TRUE(XtIsSensitive(button("Update")));
    // With its only edit taken back, the dialog has nothing left to apply. Update must notice
    // that, and not stay sensitive because something was once touched.
    press(XtNameToWidget(ColorsDialogShell(), "*quorvin_colors_button_form.Reset"));
    EXPECT_FALSE(XtIsSensitive(button("Update")));
    EXPECT_FALSE(HasColorEdits());
}

}  // namespace
