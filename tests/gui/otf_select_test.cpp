// The OpenType selection dialog in the test process on Xvfb: its lists for
// a font and for a collection, Ok's sensitivity, the import into the editor
// (checked against quorvin-convert with the same face, map and options),
// the derived names, Cancel and the files it cannot open.
#include "gui_app_inprocess.h"

#include <X11/Shell.h>
#include <X11/keysym.h>
#include <Xm/List.h>

#include <functional>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "dialogs/otf_select.h"
#include "fonted/editor.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "formats/otf.h"
#include "import_compare.h"
#include "load_bdf.h"
#include "run_program.h"
#include "ui/messages.h"

using namespace qa;

namespace {

// Both fonts are read straight from the system. SetUp skips a test when either file is unreadable,
// even a test that uses only one of them.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The item table belongs to the list widget, so it is read here and not freed. The strings come
// back in list order, so item i of the result is position i + 1 in Motif's counting.
std::vector<std::string> listItems(Widget list) {
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(DialogValueText(items[i]));
    return out;
}

// Motif counts list positions from 1, which leaves 0 free to mean that nothing is selected. The
// position array is allocated for the caller and must be released here; XtFree accepts the null
// left when there is no selection.
int selectedPosition(Widget list) {
    int* positions = nullptr;
    int count = 0;
    int out = 0;
    if (XmListGetSelectedPos(list, &positions, &count) && count > 0) out = positions[0];
    XtFree(reinterpret_cast<char*>(positions));
    return out;
}

// The platform names of a face's character maps as FreeType lists them,
// each run of maps of one platform once.
std::vector<std::string> expectedPlatforms(const std::string& path, long face_index) {
    // A library or face that cannot be opened gives an empty list, so a comparison with the
    // dialog's platforms then fails instead of passing unnoticed.
    FT_Library library;
    std::vector<std::string> out;
    if (FT_Init_FreeType(&library)) return out;
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), face_index, &face) == 0) {
        for (int i = 0; i < face->num_charmaps; ++i) {
            int id = face->charmaps[i]->platform_id;
            // Only neighbours are compared: maps with platform ids 0, 0, 1, 3, 3 give three names,
            // while a platform that came back after another one would be named twice.
            if (i == 0 || id != face->charmaps[i - 1]->platform_id)
                out.push_back(bdfOtfPlatformName(id));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return out;
}

// Fixture that drives the dialog inside the test process. The import call does not return until
// the dialog is finished with, so a test hands its actions to a Script, whose timer runs them from
// the event loop, and checks the results after the call.
class OtfSelectTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
        for (const std::string& f : {kDejaVu, kMicroHei})
            if (access(f.c_str(), R_OK) != 0) GTEST_SKIP() << f << " missing";
        ed = EditorAt(0);
        ASSERT_NE(ed, nullptr);
    }
    void TearDown() override {
        // errorText() reads the error dialog whenever it is managed, so one left up here would be
        // taken for an error of the next test.
        if (Widget error = XtNameToWidget(appState.toplevel, "*pramel_error_dialog"))
            XtUnmanageChild(error);
        if (session) session->pump();
    }

    // The leading "*" finds the widget at any depth below the toplevel. A missing widget is
    // recorded as a failure and null is returned, so the caller still runs on.
    Widget widget(const char* name) {
        Widget w = XtNameToWidget(appState.toplevel, (std::string("*") + name).c_str());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Unlike widget(), this reports no failure on null: Script::tick polls it before the dialog
    // may exist, and a missing shell is then an ordinary answer.
    Widget shell() { return XtNameToWidget(appState.toplevel, "quorvin_otfd_shell"); }
    Widget fontList() { return widget("quorvin_otfd_fontlist"); }
    Widget platformList() { return widget("quorvin_otfd_platformlist"); }
    Widget encodingList() { return widget("quorvin_otfd_encodinglist"); }
    Widget okButton() { return widget("quorvin_otfd_button_form.Ok"); }
    // Runs the activate callbacks directly, without an X event. Xt does not look at sensitivity on
    // this path, so a greyed button would act as well; tests that care about Ok's state check
    // XtIsSensitive separately.
    void press(const char* button) {
        pressed = true;
        XtCallCallbacks(widget((std::string("quorvin_otfd_button_form.") + button).c_str()),
                        XmNactivateCallback, nullptr);
    }
    // Selects by text, turning the index into a position counted from 1. The True argument makes
    // the list run its selection callbacks, which a user's click would do and which the dependent
    // lists and Ok rely on. A missing item ends only this helper, not the calling test.
    void select(Widget list, const std::string& item) {
        auto items = listItems(list);
        auto it = std::find(items.begin(), items.end(), item);
        ASSERT_NE(it, items.end()) << item;
        XmListSelectPos(list, int(it - items.begin()) + 1, True);
    }

    // Runs the import of `path` into editor 0 with `answer` acting in the
    // dialog once it is up (it presses Ok or Cancel; Cancel is pressed for
    // it when it did neither).  Notes whether the dialog and the progress
    // dialog came up.
    struct Script {
        OtfSelectTest* test;
        std::function<void()> answer;
        bool answered = false;
        bool progress_seen = false;
        // The pending timeout, or 0 when none is armed. importWith removes a timeout only when
        // this is not 0.
        XtIntervalId timer = 0;

        // Timer callback that looks at the shells every 5 ms and rearms itself. It is static
        // because Xt passes only a plain pointer, here the Script, which must therefore outlive
        // the timeout.
        static void tick(XtPointer data, XtIntervalId*) {
            auto* s = static_cast<Script*>(data);
            // A timeout that has fired is gone from Xt, so its id is dropped at once and cannot be
            // removed a second time.
            s->timer = 0;
            Widget progress = XtNameToWidget(appState.toplevel, "quorvin_progress_shell");
            if (progress && poppedUp(progress)) s->progress_seen = true;
            Widget dialog = s->test->shell();
            if (!s->answered && dialog && poppedUp(dialog)) {
                // Marked before the answer runs, so the answer is given once even if the dialog is
                // still up at the next tick.
                s->answered = true;
                // Cleared for this run: a press left over from an earlier import in the same test
                // would otherwise suppress the fallback Cancel, and the dialog would stay open.
                s->test->pressed = false;
                s->answer();
                if (!s->test->pressed) s->test->press("Cancel");
            }
            // Rearmed after the answer too, because the progress dialog can come up only once Ok
            // has started the import.
            s->timer = XtAppAddTimeOut(appState.app, 5, tick, data);
        }
    };
    // The timer must be armed before the import call, which blocks while the dialog is up. It
    // holds the address of the local script, so it has to be removed before this function returns.
    Script importWith(const std::string& path, std::function<void()> answer) {
        Script script{this, std::move(answer)};
        script.timer = XtAppAddTimeOut(appState.app, 5, Script::tick, &script);
        ImportOpenTypeFile(0, path);
        if (script.timer) XtRemoveTimeOut(script.timer);
        script.timer = 0;
        session->pump();
        return script;
    }

    // quorvin-convert's font of the same face and map with the editor's
    // rendering options.
    BdfFontPtr converted(const std::string& path, long face, int platform, int encoding) {
        // Read at the time of the call, so the converter gets the point size, resolutions and
        // hinting the editor has just used. A changed setting between import and comparison would
        // make the fonts differ.
        const BdfOptions& o = appSettings.font_options;
        std::string out = dir.file("converted.bdf");
        std::string args =
            "--face " + std::to_string(face) + " --platform " + std::to_string(platform) +
            " --encoding " + std::to_string(encoding) + " -ps " + std::to_string(o.point_size) +
            " -hres " + std::to_string(o.resolution_x) + " -vres " +
            std::to_string(o.resolution_y) +
            ((o.otf_flags & BDF_OTF_NO_HINTING) ? " --no-hinting " : " ") + shellWords({path, out});
        RunResult r = convert(args);
        EXPECT_EQ(r.status, 0) << r.out;
        return loadBdfFile(out);
    }

    // A copy of a system font in the test's directory, so that the derived
    // name lands there.
    std::string copyOf(const std::string& path, const std::string& name) {
        std::string copy = dir.file(name);
        EXPECT_TRUE(writeBytes(copy, readBytes(path)));
        return copy;
    }

    // An empty string means that no error dialog is showing; one created earlier but since closed
    // counts as none.
    std::string errorText() {
        Widget error = XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
        if (!error || !XtIsManaged(error)) return std::string();
        return compoundText(error, XmNmessageString);
    }

    TempDir dir{"otf-select"};
    AppSession* session = nullptr;
    FontEditor* ed = nullptr;
    bool pressed = false;  // a button of the dialog was pressed
};

TEST_F(OtfSelectTest, DejaVuSansIsListedImportedWithProgressAndNamedAfterTheFile) {
    std::string path = copyOf(kDejaVu, "DejaVuSans.ttf");
    std::vector<std::string> fonts, platforms, mac_encodings, encodings;
    std::string first_platform, first_encoding;
    bool ok_at_first = false, ok_with_one = false, ok_with_two = false;
    // The lambda only gathers most of what it sees into the locals above; those are compared after
    // the import has returned.
    Script run = importWith(path, [&] {
        fonts = listItems(fontList());
        EXPECT_EQ(selectedPosition(fontList()), 1);
        platforms = listItems(platformList());
        // The default map, the full-repertoire one, is chosen at once.
        first_platform = listItems(platformList()).at(selectedPosition(platformList()) - 1);
        // A position of 0, nothing selected, would wrap to a huge index here, and at() throws on
        // it instead of reading outside the list.
        first_encoding = listItems(encodingList()).at(selectedPosition(encodingList()) - 1);
        ok_at_first = XtIsSensitive(okButton());
        // A platform with one encoding has it chosen at once.
        select(platformList(), "Macintosh");
        mac_encodings = listItems(encodingList());
        EXPECT_EQ(selectedPosition(encodingList()), 1);
        ok_with_one = XtIsSensitive(okButton());
        // Of two, the default map's platform has the default chosen.
        select(platformList(), "Microsoft");
        encodings = listItems(encodingList());
        EXPECT_EQ(selectedPosition(encodingList()), 2);
        ok_with_two = XtIsSensitive(okButton());
        // Moves away from the default map to the 16-bit one, so the import must follow the user's
        // choice. This is the platform 3, encoding 1 pair given to the converter below.
        select(encodingList(), "ISO10646");
        EXPECT_TRUE(XtIsSensitive(okButton()));
        press("Ok");
    });
    EXPECT_TRUE(run.answered);
    EXPECT_EQ(fonts, std::vector<std::string>{"DejaVu Sans"});
    EXPECT_EQ(platforms, expectedPlatforms(kDejaVu, 0));
    EXPECT_EQ(mac_encodings, std::vector<std::string>{"MacRoman"});
    // The 16- and 32-bit Unicode maps (encodings 1 and 10).
    EXPECT_EQ(encodings, (std::vector<std::string>{"ISO10646", "Unicode full repertoire"}));
    EXPECT_EQ(first_platform, "Microsoft");
    EXPECT_EQ(first_encoding, "Unicode full repertoire");
    EXPECT_TRUE(ok_at_first);
    EXPECT_TRUE(ok_with_one);
    EXPECT_TRUE(ok_with_two);
    EXPECT_TRUE(run.progress_seen) << "an import of thousands of glyphs shows its progress";
    EXPECT_FALSE(poppedUp(shell()));
    EXPECT_EQ(errorText(), "");

    EXPECT_EQ(ed->file_name.value_or(""), "DejaVuSans.bdf");
    EXPECT_EQ(ed->directory.value_or(""), dir.path());
    EXPECT_EQ(shellTitle(ed->shell), "quorvin - DejaVuSans.bdf [modified]");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->glyphs.size(), 3000u);
    BdfFontPtr want = converted(path, 0, 3, 1);
    ASSERT_TRUE(want);
    expectSameFont(*asWritten(*font), *want);
    // The quotation marks belong to the expected property value; the name is that of the source
    // file, without its directory.
    EXPECT_EQ(propertyValues(*font)["_TTF_FONTFILE"], "\"DejaVuSans.ttf\"");
}

// Return in the dialog imports the chosen face through its default map,
// as the converter does without --platform and --encoding.
TEST_F(OtfSelectTest, TheSecondFaceOfACollectionImportsItsDefaultMapOnReturn) {
    std::string path = copyOf(kMicroHei, "wqy-microhei.ttc");
    std::vector<std::string> fonts, platforms, encodings;
    std::string chosen;
    bool ok_at_once = false;
    Script run = importWith(path, [&] {
        fonts = listItems(fontList());
        // List position 2 is face index 1, the number given to expectedPlatforms and to the
        // converter below.
        XmListSelectPos(fontList(), 2, True);
        platforms = listItems(platformList());
        encodings = listItems(encodingList());
        if (int position = selectedPosition(encodingList()))
            chosen = encodings.at(size_t(position) - 1);
        ok_at_once = XtIsSensitive(okButton());
        // Return where the keyboard focus is, the platform list.
        XKeyEvent key = {};
        key.type = KeyPress;
        key.display = session->dpy();
        key.window = XtWindow(platformList());
        key.keycode = XKeysymToKeycode(session->dpy(), XK_Return);
        // Calls the list's own keyboard action with a hand-made Return key event, so neither real
        // keyboard focus nor a window manager is needed.
        XtCallActionProc(platformList(), "ListKbdActivate", reinterpret_cast<XEvent*>(&key),
                         nullptr, 0);
        // Return bypasses press(), so the flag is set by hand; without it tick would go on to
        // press Cancel.
        pressed = true;
    });
    EXPECT_TRUE(run.answered);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[1], "WenQuanYi Micro Hei Mono");
    EXPECT_EQ(platforms, expectedPlatforms(kMicroHei, 1));
    EXPECT_GE(encodings.size(), 2u) << "Unicode maps of 16 and 32 bits";
    EXPECT_EQ(chosen, "Unicode full repertoire");
    EXPECT_TRUE(ok_at_once);
    EXPECT_FALSE(poppedUp(shell())) << "Return pressed Ok";
    EXPECT_EQ(shellTitle(ed->shell), "quorvin - wqy-microhei.bdf [modified]");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    ASSERT_NE(font, nullptr);
    BdfFontPtr want = converted(path, 1, 3, 10);
    ASSERT_TRUE(want);
    expectSameFont(*asWritten(*font), *want);
}

// A bitmap-only font of one strike imports at that strike, whatever the
// setup's size; Ok is ready at once on its default map.
TEST_F(OtfSelectTest, ASingleStrikeFontImportsAtItsStrike) {
    const std::string otb = dir.file("fixed.otb");
    RunResult made =
        convert(shellWords({std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf", otb}));
    ASSERT_EQ(made.status, 0) << made.out;
    // A copy, not a reference, so that the checks at the end can tell whether the import changed
    // the live settings.
    const BdfOptions setup = appSettings.font_options;
    // The strike is 13 pixels, which is 13 points at 72 dpi. Were the setup already that size, the
    // test could not tell the strike's size from the setup's.
    ASSERT_FALSE(setup.point_size == 13 && setup.resolution_y == 72) << "a size of another strike";
    bool ok_at_once = false;
    Script run = importWith(otb, [&] {
        ok_at_once = XtIsSensitive(okButton());
        press("Ok");
    });
    EXPECT_TRUE(run.answered);
    EXPECT_TRUE(ok_at_once);
    EXPECT_EQ(errorText(), "");
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->point_size, 13);
    EXPECT_EQ(font->resolution_y, 72u);
    EXPECT_EQ(propertyValues(*font)["PIXEL_SIZE"], "13");
    EXPECT_EQ(
        font->glyphs.size(),
        loadBdfFile(std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf")->glyphs.size());
    // The setup keeps its own size.
    EXPECT_EQ(appSettings.font_options.point_size, setup.point_size);
    EXPECT_EQ(appSettings.font_options.resolution_y, setup.resolution_y);
}

TEST_F(OtfSelectTest, CancelLeavesTheEditorAsItWas) {
    std::string path = copyOf(kDejaVu, "sans");
    // Kept for its address only: an unchanged pointer shows that the grid still holds the same
    // font object.
    BdfFont* before = XvorlFontGridFont(ed->font_grid);
    auto file_name = ed->file_name;
    auto directory = ed->directory;
    std::string title = shellTitle(ed->shell);
    // The second round closes the dialog as a window manager would, with a WM_DELETE_WINDOW
    // message handed directly to Xt's dispatcher instead of being sent through the server.
    for (bool through_window_manager : {false, true}) {
        Script run = importWith(path, [&] {
            select(platformList(), "Microsoft");
            if (through_window_manager) {
                XClientMessageEvent e = {};
                e.type = ClientMessage;
                e.display = session->dpy();
                e.window = XtWindow(shell());
                e.message_type = XInternAtom(session->dpy(), "WM_PROTOCOLS", False);
                e.format = 32;
                e.data.l[0] = long(XInternAtom(session->dpy(), "WM_DELETE_WINDOW", False));
                e.data.l[1] = CurrentTime;
                XtDispatchEvent(reinterpret_cast<XEvent*>(&e));
                // Tells tick that the dialog has been answered, so that it does not press Cancel
                // and hide a close message that had no effect.
                pressed = true;
            } else {
                press("Cancel");
            }
        });
        EXPECT_TRUE(run.answered);
        EXPECT_FALSE(run.progress_seen);
        EXPECT_FALSE(poppedUp(shell()));
        EXPECT_EQ(XvorlFontGridFont(ed->font_grid), before);
        EXPECT_EQ(ed->file_name, file_name);
        EXPECT_EQ(ed->directory, directory);
        EXPECT_EQ(shellTitle(ed->shell), title);
        EXPECT_EQ(errorText(), "");
    }
}

TEST_F(OtfSelectTest, AFileWithoutExtensionGetsBdfAppended) {
    std::string path = copyOf(kDejaVu, "sans");
    // Passed in as the font's path and handed back as the name to save under: ".../sans" returns
    // as ".../sans.bdf".
    std::string target = path;
    BdfFontPtr font;
    bool result = false;
    Script run{this, [&] {
                   select(platformList(), "Microsoft");
                   select(encodingList(), "ISO10646");
                   press("Ok");
               }};
    // ImportOpenTypeFont is called directly here, without an editor, so the timer handling that
    // importWith does is repeated around it.
    run.timer = XtAppAddTimeOut(appState.app, 5, Script::tick, &run);
    result = ImportOpenTypeFont(&target, 0, &font);
    if (run.timer) XtRemoveTimeOut(run.timer);
    EXPECT_TRUE(result);
    EXPECT_EQ(target, path + ".bdf");
    ASSERT_TRUE(font);
    EXPECT_EQ(propertyValues(*font)["_TTF_FONTFILE"], "\"sans\"");
}

TEST_F(OtfSelectTest, FilesFreeTypeCannotOpenAreReportedWithoutTheDialog) {
    struct Case {
        const char* name;
        const char* message;
        const char* reason;  // on the next line
    };
    const std::vector<uint8_t> whole = readBytes(kDejaVu);
    // The upper-case ".TTC" must still be reported as a collection, and the messages carry the
    // file name without its directory.
    for (const Case& c : {Case{"broken.ttf", "Unable to open TrueType font 'broken.ttf'.",
                               "Not a font FreeType can open: "},
                          Case{"broken.TTC", "Unable to open TrueType collection 'broken.TTC'.",
                               "Not a font FreeType can open: "},
                          Case{"missing.otf", "Unable to open TrueType font 'missing.otf'.",
                               "No such file or directory"},
                          // Cut inside its table directory's tables: FreeType's reason, and
                          // what the file lacks.
                          Case{"cut.ttf", "Unable to open TrueType font 'cut.ttf'.",
                               "Not a font FreeType can open: "}}) {
        std::string path = dir.file(c.name);
        // The first 5000 bytes keep the start of a real font, so this case gets further than plain
        // text does. The length is the one the message must name below.
        if (std::string(c.name) == "cut.ttf")
            writeBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + 5000));
        else if (std::string(c.name) != "missing.otf")
            writeFile(path, "not a font at all\n");
        BdfFont* before = XvorlFontGridFont(ed->font_grid);
        // The answer does nothing. Should the dialog come up after all, tick marks the run as
        // answered and cancels it, so the test fails instead of hanging.
        Script run = importWith(path, [] {});
        EXPECT_FALSE(run.answered) << c.name;
        const std::string text = errorText();
        EXPECT_EQ(text.substr(0, text.find('\n')), c.message);
        // The newline put before the reason requires it to start a line of its own, below the
        // message checked above.
        EXPECT_NE(text.find(std::string("\n") + c.reason), std::string::npos) << text;
        if (std::string(c.name) == "cut.ttf") {
            EXPECT_NE(text.find("\nThe file is cut short: it ends at byte 5000"), std::string::npos)
                << text;
        }
        EXPECT_EQ(XvorlFontGridFont(ed->font_grid), before);
        // Closed in each round, so that the next case's errorText() cannot pick up this case's
        // message.
        XtUnmanageChild(XtNameToWidget(appState.toplevel, "*pramel_error_dialog"));
    }
}

}  // namespace
