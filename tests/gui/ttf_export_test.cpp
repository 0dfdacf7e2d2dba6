// The editor from the outside, exporting a TrueType font: the Export
// cascade's item, the proposed name, and a file with the bytes of the
// converter's export of the same font.
#include "gui_app_support.h"

#include <map>

#include "freetype_pixels.h"
#include "run_program.h"

using namespace qa;

namespace {

class TtfExportTest : public EditorTest {};

TEST_F(TtfExportTest, TheExportIsTheConvertersTrueTypeFont) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    setenv("SOURCE_DATE_EPOCH", "86400", 1);  // the same time in both files
    const std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    // File → Export → TrueType by the mnemonics, as a user types them.
    menuMnemonics(screen, w, {"f", "x"}, {"t"});
    const std::string title = "quorvin: Export TrueType Font";
    Window d = screen->waitFor(title);
    ASSERT_NE(d, 0u) << screen->describe();
    std::string stem;
    EXPECT_TRUE(waitUntil([&] { return (stem = screen->selectionText()) == "a"; }, 30)) << stem;
    keys(d, {"Return"});
    ASSERT_TRUE(screen->waitGone(title)) << screen->describe();
    const std::string ttf = home / "a.ttf";
    ASSERT_TRUE(waitUntil([&] { return exists(ttf); }));

    ASSERT_EQ(convert(shellQuote(a) + " " + shellQuote(home / "conv.ttf")).status, 0);
    EXPECT_TRUE(waitUntil([&] { return readFile(ttf) == readFile(home / "conv.ttf"); }));
    std::map<unsigned long, FtGlyph> glyphs;
    ASSERT_EQ(freetypeGlyphs(ttf, &glyphs), "");
    EXPECT_GT(glyphs.size(), 0u);
    EXPECT_EQ(readFile(a), original);
}

}  // namespace
