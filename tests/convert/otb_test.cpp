// quorvin-convert with the OpenType bitmap output: chosen by the .otb
// extension, read back by FreeType as the input BDF, notes about glyphs
// left out, and a refusal that writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "freetype_pixels.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// Converts BDF fonts to .otb with the real program and checks the exit status, the printed text
// and what is left on disk. Tests write their input through path() and hand the same names to the
// command line through quoted(). The success test reads the sample and the written font through
// FreeType and compares the two glyph maps. Two refusal tests first place a file holding "old"
// under the output name, so that any overwriting shows.
class ConvertOtb : public testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT is not set";
        ASSERT_FALSE(temp_.path().empty());
    }
    std::string path(const std::string& name) const { return temp_.file(name); }
    std::string quoted(const std::string& name) const { return shellQuote(path(name)); }
    TempDir temp_{"convert-otb"};
};

std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }

// A one-glyph font of the charset, with the pixel size given.
std::string tinyFont(const std::string& registry, const std::string& encoding, int code,
                     int pixel_size = 8) {
    // The charset goes into the FONT name and the properties alike, so the two agree. BBX 4 6 0 -1
    // means six bitmap rows, five above the baseline and one below, which matches FONT_ASCENT 5
    // and FONT_DESCENT 1. pixel_size changes the PIXEL_SIZE property alone; the glyph stays small.
    return "STARTFONT 2.1\nFONT -t-tiny-medium-r-normal--8-80-75-75-c-50-" + registry + "-" +
           encoding +
           "\nSIZE 8 75 75\nFONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES 5\n"
           "CHARSET_REGISTRY \"" +
           registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\nPIXEL_SIZE " +
           std::to_string(pixel_size) +
           "\nFONT_ASCENT 5\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 1\nSTARTCHAR g\nENCODING " +
           std::to_string(code) +
           "\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 6 0 -1\nBITMAP\nF0\n90\n90\n90\nF0\n00\n"
           "ENDCHAR\nENDFONT\n";
}

}  // namespace

TEST_F(ConvertOtb, TheExtensionChoosesTheFormatAndFreeTypeSeesTheSameGlyphs) {
    RunResult r = convert(shellQuote(sampleFont()) + " " + quoted("out.otb"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    std::map<unsigned long, FtGlyph> original, written;
    // freetypeGlyphs returns its error as text, so an empty string is success.
    ASSERT_EQ(freetypeGlyphs(sampleFont(), &original), "");
    ASSERT_EQ(freetypeGlyphs(path("out.otb"), &written), "");
    // Two empty maps would be equal too; the lower bound makes the comparison below mean
    // something.
    EXPECT_GT(original.size(), 100u);
    EXPECT_EQ(written, original);
}

TEST_F(ConvertOtb, LeftOutGlyphsAndSymbolFontsAreNoted) {
    // ISO8859-3 has no character at 0xA5.
    ASSERT_TRUE(writeFile(path("hole.bdf"), tinyFont("ISO8859", "3", 0xA5)));
    RunResult r = convert(quoted("hole.bdf") + " " + quoted("hole.otb"));
    // A font with no glyph left is refused.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("no glyph has a character code"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(path("hole.otb")));

    ASSERT_TRUE(writeFile(path("sym.bdf"), tinyFont("FontSpecific", "0", 0x41)));
    r = convert(quoted("sym.bdf") + " " + quoted("sym.otb"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("symbol character map"), std::string::npos) << r.out;
    // With -q the note about the symbol map is gone, but the conversion still succeeds.
    r = convert("-q " + quoted("sym.bdf") + " " + quoted("quiet.otb"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// A number the tables cannot hold is refused by name, not written wrapped.
TEST_F(ConvertOtb, AnAscentBeyondTheStrikeIsRefusedByName) {
    std::string text = tinyFont("ISO10646", "1", 65);
    // 13 is the length of "FONT_ASCENT 5", so tinyFont has to keep that exact text; if it were not
    // found, replace would throw. The new value is the largest a signed 32-bit integer holds.
    text.replace(text.find("FONT_ASCENT 5"), 13, "FONT_ASCENT 2147483647");
    ASSERT_TRUE(writeFile(path("tall.bdf"), text));
    ASSERT_TRUE(writeFile(path("tall.otb"), "old"));
    RunResult r = convert(quoted("tall.bdf") + " " + quoted("tall.otb"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Unable to export as OpenType bitmap: its FONT_ASCENT 2147483647 is "
                         "outside the -128 to 127 pixels an OpenType bitmap font holds."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(readFile(path("tall.otb")), "old");
}

TEST_F(ConvertOtb, ARefusedFontKeepsTheOldFile) {
    // Only the pixel size of 400 is out of the ordinary here; charset and code 65 are plain
    // Unicode, so the refusal cannot come from a missing character.
    ASSERT_TRUE(writeFile(path("big.bdf"), tinyFont("ISO10646", "1", 65, 400)));
    ASSERT_TRUE(writeFile(path("big.otb"), "old"));
    RunResult r = convert(quoted("big.bdf") + " " + quoted("big.otb"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("pixel size 400"), std::string::npos) << r.out;
    EXPECT_EQ(readFile(path("big.otb")), "old");
}
