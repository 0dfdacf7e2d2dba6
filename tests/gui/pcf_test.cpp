// The editor from the outside with PCF fonts: a compressed PCF named on the
// command line and one chosen in the Open dialog are read by their content,
// take the ".bdf" name beside the file, which Save writes without touching
// the PCF file, File → Export → PCF writes what the converter writes, and a
// gray font's PCF export is refused with the reason.
#include "gui_app_support.h"

#include <algorithm>
#include <map>

#include "bdf.h"
#include "formats/font_file.h"
#include "formats/pcf.h"
#include "freetype_pixels.h"
#include "glyph_art.h"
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

    // Posts File → Export → PCF through the mnemonics.
    void exportPcf(Window w) { menuMnemonics(screen, w, {"f", "x"}, {"c"}); }

    Questions questions{Desktop::get()};
};

TEST_F(PcfEditorTest, CommandLinePcfSavesAsBdfBesideItAndExportsAsTheConverterWritesIt) {
    const std::string input = home / "times.pcf.gz";
    const std::string pcf = readFile(kPcf);
    writeFile(input, pcf);
    Program q({input}, home.path());
    Window w = screen->waitFor(editorTitle("times.bdf"));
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

    // Save writes BDF under the new name (here after a cut of the glyph
    // selected first); the PCF file stays as it was.
    w = modify(w, "times.bdf");
    keys(w, {"ctrl+s"});
    ASSERT_NE(w = screen->waitFor(editorTitle("times.bdf")), 0u) << screen->describe();
    EXPECT_TRUE(readFile(input) == pcf);
    auto saved = loadBdfFile(home / "times.bdf");
    ASSERT_TRUE(saved);
    std::FILE* file = std::fopen(kPcf, "rb");
    ASSERT_TRUE(file);
    BdfResult<BdfFontPtr> original = bdfLoadFontFile(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    ASSERT_TRUE(original) << original.error();
    const BdfFont& pcf_font = *original.value();
    EXPECT_EQ(saved->glyphs_used() + 1, pcf_font.glyphs_used()) << "all but the cut glyph";
    for (const BdfGlyph& g : saved->glyphs) {
        auto same = std::find_if(pcf_font.glyphs.begin(), pcf_font.glyphs.end(),
                                 [&](const BdfGlyph& p) { return p.encoding == g.encoding; });
        ASSERT_NE(same, pcf_font.glyphs.end()) << g.encoding;
        EXPECT_EQ(g.dwidth, same->dwidth) << g.encoding;
        EXPECT_EQ(inkPositions(g), inkPositions(*same)) << g.encoding;
    }
    // FreeType shows the saved BDF as it shows Debian's PCF, but for the cut glyph.
    std::map<unsigned long, FtGlyph> from_pcf, from_bdf;
    ASSERT_EQ(freetypeGlyphs(kPcf, &from_pcf), "");
    ASSERT_EQ(freetypeGlyphs(home / "times.bdf", &from_bdf), "");
    EXPECT_EQ(from_bdf.size() + 1, from_pcf.size());
    for (const auto& [code, glyph] : from_bdf) {
        ASSERT_EQ(from_pcf.count(code), 1u) << code;
        EXPECT_EQ(glyph, from_pcf[code]) << code;
    }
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

    // Its ".bdf" name is the PCF file's own: Save asks before it replaces
    // it, and No keeps the file.
    const std::string pcf = readFile(input);
    w = modify(w, "looks-like.bdf");
    keys(w, {"ctrl+s"});
    ASSERT_TRUE(questions.answer(false)) << screen->describe();
    ASSERT_TRUE(screen->waitGone("quorvin: Question"));
    EXPECT_NE(screen->find(editorTitle("looks-like.bdf", true)), 0u) << "still modified";
    EXPECT_TRUE(readFile(input) == pcf);
}

// A glyph whose code PCF cannot hold is written without one, and a dialog
// says so once the file is written.
TEST_F(PcfEditorTest, ACodePastTwoBytesIsToldAfterTheExport) {
    const std::string glyph = "SWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\nFF\n81\nENDCHAR\n";
    const std::string wide = home / "wide.bdf";
    writeFile(wide,
              "STARTFONT 2.1\nFONT -misc-wide-medium-r-normal--2-20-75-75-c-80-iso10646-1\n"
              "SIZE 2 75 75\nFONTBOUNDINGBOX 8 2 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 2\n"
              "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\nSTARTCHAR A\nENCODING 65\n" +
                  glyph + "STARTCHAR smile\nENCODING 128512\n" + glyph + "ENDFONT\n");
    Program q({wide}, home.path());
    // Read as it is: the code past U+FFFF is kept, and so are the SWIDTHs.
    Window w = screen->waitFor(editorTitle("wide.bdf"));
    ASSERT_NE(w, 0u) << screen->describe();
    exportPcf(w);
    Window d = screen->waitFor("quorvin: Export PCF Font");
    ASSERT_NE(d, 0u) << screen->describe();
    keys(d, {"Return"});
    Window e = screen->waitFor("quorvin: Error Dialog");
    ASSERT_NE(e, 0u) << screen->describe();
    ASSERT_TRUE(exists(home / "wide.pcf"));
    BdfResult<BdfFontPtr> again = bdfLoadPcfFont(readBytes(home / "wide.pcf"), nullptr, nullptr,
                                                 nullptr);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again.value()->glyphs.size(), 1u);
    EXPECT_EQ(again.value()->unencoded.size(), 1u);
    keys(e, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Error Dialog"));
}

TEST_F(PcfEditorTest, GrayFontExportIsRefused) {
    const std::string gray = home / "gray.bdf";
    writeFile(gray, readFile(grayFixtures()[0]));
    Program q({gray}, home.path());
    Window w = screen->waitFor(editorTitle("gray.bdf"));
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
