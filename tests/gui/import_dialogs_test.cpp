// File → Import → TrueType Font and Server Font from the outside, driven by
// xdotool: the import file dialog, the OpenType selection dialog by its
// keyboard, the server font dialog, the editor's title and the file a Save
// writes under the derived name, checked against quorvin-convert.
#include "gui_app_support.h"

#include "bdf.h"
#include "import_compare.h"
#include "load_bdf.h"
#include "run_program.h"

using namespace qa;

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Fixed rendering options, so that the converter can be given the same.
const char* kSetup = "point_size 12\nhorizontal_resolution 75\nvertical_resolution 75\n";

class ImportDialogsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (!screen) return;
        for (const std::string& f : {kDejaVu, kMicroHei})
            if (!exists(f)) GTEST_SKIP() << f << " missing";
        config(kSetup);
    }

    std::string copyOf(const std::string& path, const std::string& name) {
        std::string copy = home / name;
        EXPECT_TRUE(writeBytes(copy, readBytes(path)));
        return copy;
    }

    // From the editor through the import file dialog to the selection
    // dialog, which has the keyboard focus in its platform list.
    Window openTrueType(Window editor, const std::string& path) {
        keys(editor, {"ctrl+y"});
        Window d = screen->waitFor("quorvin: Import OpenType Font");
        EXPECT_NE(d, 0u) << screen->describe();
        if (!d) return 0;
        keys(d, {"ctrl+slash"});
        typeText(d, path);
        keys(d, {"Return"});
        Window select = screen->waitFor("quorvin: OpenType Select");
        EXPECT_NE(select, 0u) << screen->describe();
        return select;
    }

    // The Microsoft platform (the last one in these fonts), its first
    // encoding (ISO10646), and Return for Ok.
    void chooseMicrosoftUnicode(Window select) {
        keys(select, {"ctrl+End", "Tab", "ctrl+Home", "Return"});
    }

    void expectSaved(Window editor, const std::string& title, const std::string& saved,
                     const std::string& converter_args) {
        keys(editor, {"ctrl+s"});
        ASSERT_NE(screen->waitFor(editorTitle(title)), 0u) << screen->describe();
        BdfFontPtr got = loadBdfFile(saved);
        ASSERT_TRUE(got) << saved;
        std::string out = home / "converted.bdf";
        RunResult r = convert(converter_args + " " + shellQuote(out));
        ASSERT_EQ(r.status, 0) << r.out;
        BdfFontPtr want = loadBdfFile(out);
        ASSERT_TRUE(want);
        expectSameFont(*got, *want, "_QUORVIN_INFO");
    }
};

TEST_F(ImportDialogsTest, DejaVuSansBecomesDejaVuSansBdf) {
    std::string path = copyOf(kDejaVu, "DejaVuSans.ttf");
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    Window select = openTrueType(w, path);
    ASSERT_NE(select, 0u);
    chooseMicrosoftUnicode(select);
    ASSERT_TRUE(screen->waitGone("quorvin: OpenType Select"));
    ASSERT_TRUE(screen->waitGone("quorvin: Import OpenType Font")) << screen->describe();
    w = screen->waitFor(editorTitle("DejaVuSans.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    expectSaved(w, "DejaVuSans.bdf", home / "DejaVuSans.bdf",
                "--face 0 --platform 3 --encoding 1 -ps 12 -hres 75 -vres 75 " + shellQuote(path));
}

TEST_F(ImportDialogsTest, TheSecondFaceOfTheCollection) {
    std::string path = copyOf(kMicroHei, "wqy-microhei.ttc");
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    Window select = openTrueType(w, path);
    ASSERT_NE(select, 0u);
    // Back to the face list, the second face, on to the platforms.
    keys(select, {"shift+Tab", "Down", "Tab"});
    chooseMicrosoftUnicode(select);
    w = screen->waitFor(editorTitle("wqy-microhei.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    expectSaved(w, "wqy-microhei.bdf", home / "wqy-microhei.bdf",
                "--face 1 --platform 3 --encoding 1 -ps 12 -hres 75 -vres 75 " + shellQuote(path));
}

TEST_F(ImportDialogsTest, CancelInTheSelectionDialogKeepsTheFontAndTheOpenDialog) {
    std::string a = font("a.bdf");
    std::string path = copyOf(kDejaVu, "DejaVuSans.ttf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    Window select = openTrueType(w, path);
    ASSERT_NE(select, 0u);
    keys(select, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: OpenType Select"));
    // The file dialog stays for another choice; the editor is unchanged.
    Window d = screen->find("quorvin: Import OpenType Font");
    EXPECT_NE(d, 0u) << screen->describe();
    EXPECT_NE(screen->find(editorTitle("a.bdf")), 0u) << screen->describe();
    keys(d, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: Import OpenType Font"));
    EXPECT_NE(screen->find(editorTitle("a.bdf")), 0u) << screen->describe();
    EXPECT_FALSE(exists(home / "DejaVuSans.bdf"));
    EXPECT_EQ(readFile(a), original);
}

TEST_F(ImportDialogsTest, FixedFromTheServerAndAPatternsFirstFont) {
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+g"});
    Window d = screen->waitFor("quorvin - Grab Server Font");
    ASSERT_NE(d, 0u) << screen->describe();
    typeText(d, "fixed");  // the selection field has the focus
    keys(d, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin - Grab Server Font"));
    w = screen->waitFor(editorTitle("(unnamed0)", true));
    ASSERT_NE(w, 0u) << screen->describe();

    // Save As names the grabbed font.
    keys(w, {"ctrl+w"});
    Window save = screen->waitFor("quorvin: Save File");
    ASSERT_NE(save, 0u) << screen->describe();
    keys(save, {"ctrl+slash"});
    typeText(save, home / "fixed.bdf");
    keys(save, {"Return"});
    ASSERT_NE(screen->waitFor(editorTitle("fixed.bdf")), 0u) << screen->describe();
    {
        BdfFontPtr got = loadBdfFile(home / "fixed.bdf");
        ASSERT_TRUE(got);
        RunResult r = convert("--server-font fixed " + shellQuote(home / "converted.bdf"));
        ASSERT_EQ(r.status, 0) << r.out;
        BdfFontPtr want = loadBdfFile(home / "converted.bdf");
        ASSERT_TRUE(want);
        expectSameFont(*got, *want, "_QUORVIN_INFO");
    }

    // A pattern in the filter (xdotool types no text that starts with a
    // hyphen), the first name of the list, Return there.
    const std::string pattern = "*-misc-fixed-bold-r-normal--13-*-75-75-c-*-iso8859-1";
    Window now = screen->waitFor(editorTitle("fixed.bdf"));
    keys(now, {"ctrl+g"});
    d = screen->waitFor("quorvin - Grab Server Font");
    ASSERT_NE(d, 0u);
    keys(d, {"shift+Tab", "shift+Tab"});  // from the selection over the list to the filter
    keys(d, {"ctrl+slash"});              // all of the filter's text, replaced by the typing
    typeText(d, pattern);
    keys(d, {"Return", "Tab", "ctrl+Home", "Return"});
    ASSERT_TRUE(screen->waitGone("quorvin - Grab Server Font")) << screen->describe();
    w = screen->waitFor(editorTitle("(unnamed0)", true));
    ASSERT_NE(w, 0u) << screen->describe();
    keys(w, {"ctrl+w"});
    save = screen->waitFor("quorvin: Save File");
    ASSERT_NE(save, 0u);
    keys(save, {"ctrl+slash"});
    typeText(save, home / "bold.bdf");
    keys(save, {"Return"});
    ASSERT_NE(screen->waitFor(editorTitle("bold.bdf")), 0u) << screen->describe();
    RunResult listed = convert("--list --server-font " + shellQuote(pattern));
    ASSERT_EQ(listed.status, 0) << listed.out;
    std::string first = listed.out.substr(0, listed.out.find('\n'));
    ASSERT_FALSE(first.empty());
    BdfFontPtr got = loadBdfFile(home / "bold.bdf");
    ASSERT_TRUE(got);
    RunResult r = convert("--server-font " + shellWords({first, home / "converted.bdf"}));
    ASSERT_EQ(r.status, 0) << r.out;
    BdfFontPtr want = loadBdfFile(home / "converted.bdf");
    ASSERT_TRUE(want);
    expectSameFont(*got, *want, "_QUORVIN_INFO");
}

}  // namespace
