// quorvin-convert's web fonts checked by independent tools: fontTools reads
// the .woff as the very tables of the sfnt, woff2_decompress gives back a
// font with the same glyphs, OTS (the sanitizer browsers run) accepts both,
// and a refused font leaves the old file alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "freetype_pixels.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// Real fonts from Debian's X fonts: a character-cell and a proportional one.
const char* const kRealFonts[] = {
    "/usr/share/fonts/X11/misc/9x15.pcf.gz",
    "/usr/share/fonts/X11/75dpi/timR14.pcf.gz",
};

// fontTools compares two fonts: every table byte for byte (`tables`), or
// what the glyphs are (order, character map, advances and outline points).
// Prints "same" or what differs.
const char* const kCompareScript = R"(
import sys
from fontTools.ttLib import TTFont
a, b = TTFont(sys.argv[2]), TTFont(sys.argv[3])
diff = []
if sys.argv[1] == "tables":
    if sorted(a.reader.keys()) != sorted(b.reader.keys()):
        diff.append("tables %s / %s" % (sorted(a.reader.keys()), sorted(b.reader.keys())))
    diff += [t for t in a.reader.keys() if t in b.reader and a.reader[t] != b.reader[t]]
else:
    if a.getGlyphOrder() != b.getGlyphOrder(): diff.append("glyph order")
    if a.getBestCmap() != b.getBestCmap(): diff.append("cmap")
    if a["hmtx"].metrics != b["hmtx"].metrics: diff.append("hmtx")
    if ("glyf" in a) != ("glyf" in b): diff.append("glyf")
    elif "glyf" in a:
        for name in a.getGlyphOrder():
            ga, gb = a["glyf"][name], b["glyf"][name]
            if ga.getCoordinates(a["glyf"])[0] != gb.getCoordinates(b["glyf"])[0] or \
               list(ga.getCoordinates(a["glyf"])[1]) != list(gb.getCoordinates(b["glyf"])[1]):
                diff.append("glyph " + name)
                break
    for tag in ("EBLC", "EBDT", "cmap", "name", "OS/2", "hhea"):
        if tag in a.reader and (tag not in b.reader or a.reader[tag] != b.reader[tag]):
            diff.append(tag)
print("same" if not diff else "differ: " + ", ".join(diff))
)";

class ConvertWebFont : public testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT is not set";
        ASSERT_FALSE(temp_.path().empty());
        // The same sfnt bytes in every file of one test: head's dates fixed.
        setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    }
    void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
    std::string path(const std::string& name) const { return temp_.file(name); }
    std::string quoted(const std::string& name) const { return shellQuote(path(name)); }

    // The real font as BDF in the temporary directory; empty (the test
    // skipped) when it is not installed.
    std::string realFont(const char* pcf) {
        std::string why;
        std::string bdf = pcfToBdf(pcf, temp_.path(), &why);
        if (bdf.empty()) ADD_FAILURE() << why;
        return bdf;
    }
    bool haveFonts() {
        for (const char* pcf : kRealFonts)
            if (!std::filesystem::exists(pcf)) return false;
        return haveProgram("pcf2bdf");
    }
    std::string compare(const char* how, const std::string& a, const std::string& b) {
        const std::string script = path("compare.py");
        writeFile(script, kCompareScript);
        RunResult r = runProgram(shellWords({"/usr/bin/python3", script, how, a, b}));
        return r.status == 0 ? r.out : "fontTools failed: " + r.out;
    }
    static bool haveFontTools() {
        return runProgram("/usr/bin/python3 -c 'import fontTools.ttLib, brotli'").status == 0;
    }

    TempDir temp_{"convert-web"};
};

std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }

TEST_F(ConvertWebFont, TheExtensionsChooseTheWritersAndToNamesThem) {
    const struct {
        const char* file;
        const char* options;
        std::string start;
    } cases[] = {
        {"font.woff", "", "wOFF"},
        {"font.WOFF2", "", "wOF2"},
        {"specimen.html", "", "<!DOCTYPE html>"},
        {"specimen.htm", "", "<!DOCTYPE html>"},
        {"font.web", "--to woff2 ", "wOF2"},
        {"font.bin", "--to WOFF ", "wOFF"},
        {"page.txt", "--to html ", "<!DOCTYPE html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RunResult r = convert(c.options + shellQuote(sampleFont()) + " " + quoted(c.file));
        ASSERT_EQ(r.status, 0) << r.out;
        // Nothing on the terminal, the encoder's own reports included.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readFile(path(c.file)).substr(0, c.start.size()), c.start);
    }
}

TEST_F(ConvertWebFont, FontToolsReadsTheWoffAsTheSfntsOwnTables) {
    if (!haveFontTools()) GTEST_SKIP() << "fontTools (python3-fonttools) is not installed";
    if (!haveFonts()) GTEST_SKIP() << "Debian's X fonts or pcf2bdf are not installed";
    for (const char* pcf : kRealFonts) {
        SCOPED_TRACE(pcf);
        const std::string bdf = realFont(pcf);
        ASSERT_FALSE(bdf.empty());
        ASSERT_EQ(convert(shellQuote(bdf) + " " + quoted("sfnt.ttf")).status, 0);
        ASSERT_EQ(convert(shellQuote(bdf) + " " + quoted("font.woff")).status, 0);
        EXPECT_EQ(compare("tables", path("sfnt.ttf"), path("font.woff")), "same\n");
    }
}

TEST_F(ConvertWebFont, Woff2DecompressGivesBackAFontWithTheSameGlyphs) {
    if (!haveProgram("woff2_decompress"))
        GTEST_SKIP() << "woff2_decompress (woff2) is not installed";
    if (!haveFonts()) GTEST_SKIP() << "Debian's X fonts or pcf2bdf are not installed";
    const bool fonttools = haveFontTools();
    for (const char* pcf : kRealFonts) {
        SCOPED_TRACE(pcf);
        const std::string bdf = realFont(pcf);
        ASSERT_FALSE(bdf.empty());
        ASSERT_EQ(convert(shellQuote(bdf) + " " + quoted("sfnt.ttf")).status, 0);
        ASSERT_EQ(convert(shellQuote(bdf) + " " + quoted("font.woff2")).status, 0);
        // woff2_decompress writes font.ttf beside its input.
        std::filesystem::remove(path("font.ttf"));
        RunResult r = runProgram(shellWords({"woff2_decompress", path("font.woff2")}));
        ASSERT_EQ(r.status, 0) << r.out;
        std::map<unsigned long, FtGlyph> original, unpacked;
        ASSERT_EQ(freetypeGlyphs(bdf, &original), "");
        ASSERT_EQ(freetypeGlyphs(path("font.ttf"), &unpacked), "");
        EXPECT_GT(original.size(), 90u);
        EXPECT_EQ(unpacked, original);
        if (fonttools) {
            EXPECT_EQ(compare("glyphs", path("sfnt.ttf"), path("font.ttf")), "same\n");
        }
    }
}

TEST_F(ConvertWebFont, TheSanitizerBrowsersRunAcceptsBoth) {
    if (!haveProgram("ots-sanitize"))
        GTEST_SKIP() << "ots-sanitize (opentype-sanitizer) is not installed";
    // The 1-bit sample, and a 4-bit gray font (its strike gray, its
    // outlines thresholded).
    const std::string gray = std::string(QUORVIN_FIXTURES_DIR) + "/bdf/dejavuserif-12-4bpp.bdf";
    for (const std::string& font : {sampleFont(), gray})
        for (const char* name : {"font.woff", "font.woff2"}) {
            SCOPED_TRACE(font + " as " + name);
            ASSERT_EQ(convert("-q " + shellQuote(font) + " " + quoted(name)).status, 0);
            RunResult r = runProgram(shellWords({"ots-sanitize", path(name), path("clean.ttf")}));
            EXPECT_EQ(r.status, 0) << r.out;
        }
}

// A font of one 5x6 glyph at `code` in the charset given.
std::string oneGlyphFont(const std::string& registry, const std::string& encoding, int code) {
    return "STARTFONT 2.1\nFONT -t-one-medium-r-normal--8-80-75-75-c-50-" + registry + "-" +
           encoding +
           "\nSIZE 8 75 75\nFONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES 4\nCHARSET_REGISTRY \"" +
           registry + "\"\nCHARSET_ENCODING \"" + encoding +
           "\"\nFONT_ASCENT 5\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 1\nSTARTCHAR g\nENCODING " +
           std::to_string(code) +
           "\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 6 0 -1\nBITMAP\nF0\n90\n90\n90\nF0\n00\nENDCHAR\n"
           "ENDFONT\n";
}

TEST_F(ConvertWebFont, ARefusedFontKeepsTheOldFiles) {
    // Nothing a web font could show: a glyph without a code, and a code
    // that ISO 8859-3 leaves without a character.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } fonts[] = {
        {"none.bdf", oneGlyphFont("ISO10646", "1", -1), "no glyph has a character code"},
        {"hole.bdf", oneGlyphFont("ISO8859", "3", 0xA5),
         "no glyph has a character code: none of its 1 codes is a character of ISO8859-3"},
    };
    for (const auto& font : fonts) {
        ASSERT_TRUE(writeFile(path(font.name), font.text));
        for (const char* name : {"old.woff", "old.woff2", "old.html"}) {
            SCOPED_TRACE(std::string(font.name) + " to " + name);
            ASSERT_TRUE(writeFile(path(name), "old"));
            RunResult r = convert(quoted(font.name) + " " + quoted(name));
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.out.find(font.reason), std::string::npos) << r.out;
            EXPECT_EQ(readFile(path(name)), "old");
        }
    }
}

}  // namespace
