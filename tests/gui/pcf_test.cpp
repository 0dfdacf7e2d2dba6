// The editor from the outside with PCF fonts: a compressed PCF named on the
// command line and one chosen in the Open dialog are read by their content,
// File → Export → PCF writes what the converter writes, and a gray font's
// PCF export is refused with the reason.
#include "gui_app_support.h"

#include "bdf.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"

using namespace qa;

namespace {

const char kPcf[] = "/usr/share/fonts/X11/75dpi/timR10.pcf.gz";

class PcfEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (IsSkipped()) return;
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
        if (!exists(kPcf)) GTEST_SKIP() << kPcf << " is missing (xfonts-75dpi)";
    }

    void enterPath(Window dialog, const std::string& path) {
        keys(dialog, {"ctrl+slash"});
        typeText(dialog, path);
        keys(dialog, {"Return"});
    }

    std::string selected() {
        std::string s;
        waitUntil([&] { return !(s = screen->selectionText()).empty(); }, 30);
        return s;
    }

    // Posts File → Export → PCF through the mnemonics.
    void exportPcf(Window w) {
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", id(w)}));
        ASSERT_TRUE(xdotool({"keydown", "Alt_L"}));
        ASSERT_TRUE(xdotool({"key", "f"}));
        ASSERT_TRUE(xdotool({"keyup", "Alt_L"}));
        ASSERT_TRUE(xdotool({"key", "--delay", "20", "x", "c"}));
    }
};

TEST_F(PcfEditorTest, CommandLinePcfExportsAsTheConverterWritesIt) {
    const std::string input = home / "times.pcf.gz";
    writeFile(input, readFile(kPcf));
    Program q({input}, home.path());
    Window w = screen->waitFor(editorTitle("times.pcf.gz"));
    ASSERT_NE(w, 0u) << screen->describe();

    exportPcf(w);
    Window d = screen->waitFor("quorvin: Export PCF Font");
    ASSERT_NE(d, 0u) << screen->describe();
    EXPECT_EQ(selected(), "times");
    keys(d, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Export PCF Font")) << screen->describe();
    ASSERT_TRUE(waitUntil([&] { return exists(home / "times.pcf"); }));
    ASSERT_EQ(convert(shellQuote(input) + " " + shellQuote(home / "conv.pcf")).status, 0);
    EXPECT_TRUE(readFile(home / "times.pcf") == readFile(home / "conv.pcf"));
}

TEST_F(PcfEditorTest, OpenReadsPcfByContent) {
    // A PCF under a BDF name: the content decides.
    const std::string input = home / "looks-like.bdf";
    writeFile(input, readFile(kPcf));
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+o"});
    Window d = screen->waitFor("quorvin: Open BDF Font");
    ASSERT_NE(d, 0u) << screen->describe();
    enterPath(d, input);
    ASSERT_TRUE(screen->waitGone("quorvin: Open BDF Font")) << screen->describe();
    w = screen->waitFor(editorTitle("looks-like.bdf"));
    ASSERT_NE(w, 0u) << screen->describe();

    exportPcf(w);
    d = screen->waitFor("quorvin: Export PCF Font");
    ASSERT_NE(d, 0u) << screen->describe();
    keys(d, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Export PCF Font")) << screen->describe();
    ASSERT_TRUE(waitUntil([&] { return exists(home / "looks-like.pcf"); }));
    ASSERT_EQ(convert(shellQuote(kPcf) + " " + shellQuote(home / "conv.pcf")).status, 0);
    EXPECT_TRUE(readFile(home / "looks-like.pcf") == readFile(home / "conv.pcf"));
}

TEST_F(PcfEditorTest, GrayFontExportIsRefused) {
    const std::string gray = home / "gray.bdf";
    writeFile(gray, readFile(grayFixtures()[0]));
    Program q({gray}, home.path());
    // The reader corrects the fixture's metrics: the font comes up modified.
    Window w = screen->waitFor(editorTitle("gray.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    exportPcf(w);
    Window e = screen->waitFor("quorvin: Error Dialog");
    ASSERT_NE(e, 0u) << screen->describe();
    EXPECT_EQ(screen->find("quorvin: Export PCF Font"), 0u);
    keys(e, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Error Dialog"));
    EXPECT_FALSE(exists(home / "gray.pcf"));
}

}  // namespace
