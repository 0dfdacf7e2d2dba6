// Edit → Compare With, driven with real events through xdotool in the
// test process on Xvfb: Ctrl+Shift+D opens the file dialog, the path typed
// there opens the window of differences, a click on a line and the arrow
// keys select the line's glyph in the font grid (switching to the
// unencoded glyphs and back), Escape closes the window; files that cannot
// be read say why and open no window.
#include "gui_app_inprocess.h"
#include "gui_app_support.h"

#include <Xm/List.h>
#include <Xm/Text.h>

#include "FontGrid/FontGrid.h"
#include "dialogs/compare.h"
#include "run_program.h"
#include "ui/motif.h"

using namespace qa;

namespace {

class CompareTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }

    void TearDown() override {
        if (!session) return;
        dismissError();
        session->pump();
    }

    static std::string dismissError() { return dismissErrorDialog(); }

    std::string writeFont(const std::string& name, const std::string& text) {
        const std::string path = session->home() + "/" + name;
        EXPECT_TRUE(writeFile(path, text));
        return path;
    }

    // Pumps the events until `done` holds (or half a minute passes).
    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil([&] {
            session->pump();
            return done();
        });
    }

    bool viewable(Widget w) {
        XWindowAttributes a;
        return w && XtIsRealized(w) && XGetWindowAttributes(session->dpy(), XtWindow(w), &a) &&
               a.map_state == IsViewable;
    }

    // The keys pressed in the window of `shell`, then handled.
    void keysIn(Widget shell, const std::vector<std::string>& names) {
        keys(XtWindow(shell), names);
        session->pump();
    }

    // Clicks line `position` (from 1) of a list with the pointer.
    void clickLine(Widget list, int position) {
        Position x = 0, y = 0;
        Dimension width = 0, height = 0;
        ASSERT_TRUE(XmListPosToBounds(list, position, &x, &y, &width, &height));
        int sx = 0, sy = 0;
        Window child;
        XTranslateCoordinates(session->dpy(), XtWindow(list), DefaultRootWindow(session->dpy()),
                              x + width / 2, y + height / 2, &sx, &sy, &child);
        ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(sx), std::to_string(sy)}));
        session->pump();
        ASSERT_TRUE(xdotool({"click", "1"}));
        session->pump();
    }

    static std::vector<std::string> lines(Widget list) {
        XmStringTable items = nullptr;
        int count = 0;
        XtVaGetValues(list, XmNitems, &items, XmNitemCount, &count, nullptr);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            char* text = nullptr;
            if (XmStringGetLtoR(items[i], STR(XmFONTLIST_DEFAULT_TAG), &text)) out.push_back(text);
            XtFree(text);
        }
        return out;
    }

    struct Selected {
        bool unencoded;
        long code;
        friend bool operator==(const Selected&, const Selected&) = default;
    };
    static Selected selected(FontEditor* ed) {
        XvorlFontGridPageInfo page;
        XvorlFontGridGetPageInfo(ed->font_grid, &page);
        XvorlFontGridCallbackStruct cb{};
        XvorlFontGridGetSelectionInfo(ed->font_grid, &cb);
        return {bool(page.unencoded), long(cb.start)};
    }

    AppSession* session = nullptr;
};

// The sample font with glyph A redrawn and one unencoded glyph more.
std::string editedSample(const std::string& sample) {
    std::string text = sample;
    const size_t a = text.find("ENCODING 65\n");
    size_t row = text.find("BITMAP\n", a) + 7;
    for (int i = 0; i < 3; ++i) row = text.find('\n', row) + 1;
    text.replace(row, 2, "FF");
    const std::string extra =
        "STARTCHAR extra\nENCODING -1\nSWIDTH 616 0\nDWIDTH 8 0\nBBX 2 2 3 0\nBITMAP\nC0\nC0\n"
        "ENDCHAR\n";
    text.insert(text.rfind("ENDFONT"), extra);
    const size_t chars = text.find("CHARS ");
    const size_t end = text.find('\n', chars);
    const long count = std::stol(text.substr(chars + 6, end - chars - 6));
    text.replace(chars, end - chars, "CHARS " + std::to_string(count + 1));
    return text;
}

TEST_F(CompareTest, KeysOpenTheComparisonAndItsLinesSelectGlyphs) {
    const std::string sample = readFile(samplePath());
    ASSERT_FALSE(sample.empty());
    const std::string file = writeFont("sample.bdf", sample);
    FontEditor* ed = session->openFontFile(writeFont("edited.bdf", editedSample(sample)));
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return viewable(ed->shell); }));

    keysIn(ed->shell, {"ctrl+shift+d"});
    Widget box = XtNameToWidget(appState.toplevel, "*quorvin_compare_file_box");
    ASSERT_TRUE(pumpUntil([&] {
        return (box = XtNameToWidget(appState.toplevel, "*quorvin_compare_file_box")) &&
               viewable(XtParent(box));
    }));
    EXPECT_EQ(shellTitle(XtParent(box)), "quorvin: Compare With Font");
    keysIn(XtParent(box), {"ctrl+slash"});
    ASSERT_TRUE(xdotool({"type", "--delay", "5", file}));
    keysIn(XtParent(box), {"Return"});

    const std::string n = std::to_string(ed->id);
    Widget shell = XtNameToWidget(ed->shell, ("quorvin_compare" + n + "_shell").c_str());
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return viewable(shell); })) << dismissError();
    EXPECT_FALSE(XtIsManaged(box)) << "the file dialog goes down";
    EXPECT_EQ(shellTitle(shell), "quorvin - Compare With: edited.bdf");
    Widget list = XtNameToWidget(shell, ("*quorvin_compare" + n + "_list").c_str());
    Widget pictures = XtNameToWidget(shell, ("*quorvin_compare" + n + "_pictures").c_str());
    ASSERT_TRUE(list && pictures);
    // The file's font is the old one: the glyph the editor's font has
    // more is added.
    EXPECT_EQ(lines(list),
              (std::vector<std::string>{"0x0041 A: pixels", "unencoded 0 extra: added"}));

    // A click on the unencoded glyph shows the unencoded glyphs with it
    // selected, and its picture.
    clickLine(list, 2);
    EXPECT_TRUE(pumpUntil([&] {
        return selected(ed) == Selected{true, 0};
    })) << selected(ed).unencoded
        << " " << selected(ed).code;
    EXPECT_EQ(compoundText(ed->view_encoding), "Encoded");
    char* text = XmTextGetString(pictures);
    EXPECT_STREQ(text,
                 "unencoded 0 extra: added\n"
                 "       ##\n"
                 "       ## _\n");
    XtFree(text);

    // Up goes to A, back among the encoded glyphs; its row that differs
    // is marked.
    keysIn(shell, {"Up"});
    EXPECT_TRUE(pumpUntil([&] {
        return selected(ed) == Selected{false, 0x41};
    })) << selected(ed).unencoded
        << " " << selected(ed).code;
    EXPECT_EQ(compoundText(ed->view_encoding), "Unencoded");
    text = XmTextGetString(pictures);
    EXPECT_NE(std::string(text).find("   ########   *\n"), std::string::npos) << text;
    XtFree(text);

    if (const char* shot = std::getenv("QUORVIN_COMPARE_SCREENSHOT"))
        runProgram(std::string("import -window root ") + shellQuote(shot));

    keysIn(shell, {"Escape"});
    EXPECT_TRUE(pumpUntil([&] { return !poppedUp(shell); }));
}

TEST_F(CompareTest, UnreadableFilesSayWhy) {
    FontEditor* ed = session->openFontFile(writeFont("a.bdf", readFile(samplePath())));
    ASSERT_NE(ed, nullptr);
    const std::string missing = session->home() + "/missing.bdf";
    const std::string notes = writeFont("notes.txt", "no font in here\n");
    const std::string cut = writeFont("cut.bdf", readFile(samplePath()).substr(0, 3000));
    struct Case {
        std::string path, message;
    } cases[] = {
        {missing, "Unable to open font 'missing.bdf'.\nNo such file or directory"},
        {notes, "Problem loading font 'notes.txt'.\nNot a font in any known format."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CompareWithFile(ed->id, c.path)) << c.path;
        session->pump();
        EXPECT_EQ(dismissError(), c.message);
    }
    // A font read in part is compared, and said to be.
    EXPECT_TRUE(CompareWithFile(ed->id, cut));
    session->pump();
    dismissError();
    Widget shell = XtNameToWidget(ed->shell,
                                  ("quorvin_compare" + std::to_string(ed->id) + "_shell").c_str());
    ASSERT_NE(shell, nullptr);
    Widget heading = XtNameToWidget(
        shell, ("*quorvin_compare" + std::to_string(ed->id) + "_heading").c_str());
    ASSERT_NE(heading, nullptr);
    EXPECT_NE(compoundText(heading).find(", read only in part (old, left)"), std::string::npos)
        << compoundText(heading);
    XtPopdown(shell);
}

}  // namespace
