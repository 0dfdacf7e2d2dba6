// quorvin-convert with the TrueType output: chosen by the .ttf extension or
// by --to, drawn by FreeType from its strike as the input BDF, notes for
// gray fonts, and a refusal that keeps the old file.
#include <gtest/gtest.h>

#include <map>

#include "freetype_pixels.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// Tests name files through path() when they open them directly and through quoted() when the name
// goes into a converter command line.
class ConvertTrueType : public testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT is not set";
        ASSERT_FALSE(temp_.path().empty());
    }
    std::string path(const std::string& name) const { return temp_.file(name); }
    std::string quoted(const std::string& name) const { return shellQuote(path(name)); }
    TempDir temp_{"convert-ttf"};
};

std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }

}  // namespace

TEST_F(ConvertTrueType, TheExtensionOrTheFormatNameChoosesIt) {
    // Set before the conversions, because the byte comparison at the end needs equal timestamps.
    setenv("SOURCE_DATE_EPOCH", "86400", 1);  // the same time in every file
    std::map<unsigned long, FtGlyph> original;
    ASSERT_EQ(freetypeGlyphs(sampleFont(), &original), "");
    // Two empty maps would compare equal, so the glyph comparison below means something only if
    // the BDF yielded glyphs.
    EXPECT_GT(original.size(), 100u);
    // The extension .font names no format, so in the last two cases only --to can select TrueType.
    for (const std::string& arguments :
         {shellQuote(sampleFont()) + " " + quoted("out.ttf"),
          "--to truetype " + shellQuote(sampleFont()) + " " + quoted("named.font"),
          "--to ttf " + shellQuote(sampleFont()) + " " + quoted("short.font")}) {
        SCOPED_TRACE(arguments);
        RunResult r = convert(arguments);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "");
    }
    for (const char* name : {"out.ttf", "named.font", "short.font"}) {
        std::map<unsigned long, FtGlyph> written;
        ASSERT_EQ(freetypeGlyphs(path(name), &written), "") << name;
        EXPECT_EQ(written, original) << name;
    }
    // Equal glyphs could still hide differences in other tables; equal bytes show that both format
    // names give the same output.
    EXPECT_EQ(readFile(path("named.font")), readFile(path("short.font")));
}

TEST_F(ConvertTrueType, GrayFontsAreNotedAndRefusalsKeepTheOldFile) {
    RunResult r = convert(shellQuote(grayFixtures()[0]) + " " + quoted("gray.ttf"));
    ASSERT_EQ(r.status, 0) << r.out;
    // The note comes with status 0: thresholding gray pixels is reported, not refused.
    EXPECT_NE(r.out.find("at or above half intensity"), std::string::npos) << r.out;

    std::string text = readFile(sampleFont());
    const size_t at = text.find("PIXEL_SIZE ");
    // With npos as the position, replace() would throw instead of failing the test cleanly.
    ASSERT_NE(at, std::string::npos);
    // Replaces up to but not including the newline, so a line "PIXEL_SIZE 13" loses 13 characters
    // and the next property stays on its own line.
    text.replace(at, text.find('\n', at) - at, "PIXEL_SIZE 300");
    ASSERT_TRUE(writeFile(path("big.bdf"), text));
    ASSERT_TRUE(writeFile(path("big.ttf"), "old"));
    r = convert(quoted("big.bdf") + " " + quoted("big.ttf"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("Unable to export as TrueType: its pixel size 300"), std::string::npos)
        << r.out;
    // The marker written beforehand survives only if the refusal neither truncates nor replaces
    // the output file.
    EXPECT_EQ(readFile(path("big.ttf")), "old");
}
