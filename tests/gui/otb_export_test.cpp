// The editor from the outside, exporting an OpenType bitmap font: the
// Export cascade's item, the proposed name, a file FreeType reads as the
// converter's export of the same font, and a font the format cannot hold
// refused with the previous file kept.
#include "gui_app_support.h"

#include <map>

#include "freetype_pixels.h"
#include "run_program.h"

using namespace qa;

namespace {

class OtbExportTest : public EditorTest {
protected:
    // File → Export → OpenType Bitmap by the mnemonics, as a user types them.
    void exportOtb(Window w) { menuMnemonics(screen, w, {"f", "x"}, {"o"}); }

    const std::string title = "quorvin: Export OpenType Bitmap Font";
};

TEST_F(OtbExportTest, TheExportReadsAsTheConvertersOpenTypeFont) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    const std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    exportOtb(w);
    Window d = screen->waitFor(title);
    ASSERT_NE(d, 0u) << screen->describe();
    std::string stem;
    EXPECT_TRUE(waitUntil([&] { return (stem = screen->selectionText()) == "a"; }, 30)) << stem;
    keys(d, {"Return"});
    ASSERT_TRUE(screen->waitGone(title)) << screen->describe();
    const std::string otb = home / "a.otb";
    ASSERT_TRUE(waitUntil([&] { return exists(otb); }));

    ASSERT_EQ(convert(shellQuote(a) + " " + shellQuote(home / "conv.otb")).status, 0);
    std::map<unsigned long, FtGlyph> mine, theirs;
    ASSERT_EQ(freetypeGlyphs(otb, &mine), "");
    ASSERT_EQ(freetypeGlyphs(home / "conv.otb", &theirs), "");
    EXPECT_GT(mine.size(), 0u);
    EXPECT_EQ(mine, theirs);
    // The export leaves the editor's file and name alone.
    EXPECT_EQ(readFile(a), original);
    EXPECT_NE(screen->find(editorTitle("a.bdf")), 0u) << screen->describe();
}

TEST_F(OtbExportTest, AFontTooLargeForAStrikeIsRefusedAndTheOldFileKept) {
    // The sample font made 300 pixels tall: more than a strike's 255.
    std::string text = original;
    const size_t at = text.find("PIXEL_SIZE ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, "PIXEL_SIZE 300");
    const std::string big = home / "big.bdf";
    writeFile(big, text);
    writeFile(home / "big.otb", "old export\n");
    Program q({big}, home.path());
    Questions questions{screen};
    Window w = screen->waitFor(editorTitle("big.bdf"));
    ASSERT_NE(w, 0u);
    exportOtb(w);
    Window d = screen->waitFor(title);
    ASSERT_NE(d, 0u) << screen->describe();
    keys(d, {"Return"});
    ASSERT_TRUE(questions.answer(true));  // overwrite big.otb
    Window error = screen->waitFor("quorvin: Error Dialog");
    EXPECT_NE(error, 0u) << screen->describe();
    EXPECT_EQ(readFile(home / "big.otb"), "old export\n");
    EXPECT_NE(screen->find(title), 0u) << "the dialog stays";
}

}  // namespace
