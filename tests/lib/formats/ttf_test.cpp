// TrueType export checked by independent readers: FreeType draws every
// character from the outlines alone at the pixel size with exactly the ink
// and advance it shows for the BDF font they came from, at twice the size
// with each pixel as 2 x 2, and from the embedded strike at the pixel
// size; OTS accepts the file, fontTools reads every table and finds the
// glyph boxes, side bearings and maxima it would compute itself, and
// fc-scan sees a scalable font of the right family and style.
#include "formats/ttf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "freetype_pixels.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "sfnt_files.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// Turns bitmap fonts into TrueType files in a temporary directory and puts those files before
// outside readers. A font from disk becomes BDF through bdfOf or fontOf, is loaded, and is
// exported by writeTrueType, whose empty result stops the test. The drawing test has FreeType read
// both the BDF and the export and compares the two by character. Tests of names and refusals build
// tiny fonts from text with smallFont and glyphText. Absent fonts or programs lead to a skip, not
// a failure.
const std::string kMisc = "/usr/share/fonts/X11/misc/";
const std::string k75dpi = "/usr/share/fonts/X11/75dpi/";
const std::string kUnifontHex = "/usr/share/unifont/unifont.hex";

// A point packs x plus 32768 from bit 40 up, y plus 32768 in the 24 bits from bit 16, and the ink
// value in the low 16. The offset lets negative coordinates sort as plain integers: x -1 is stored
// as 32767 and comes back as -1.
int inkX(int64_t point) { return int(point >> 40) - 32768; }
int inkY(int64_t point) { return int((point >> 16) & 0xFFFFFF) - 32768; }

// What the outlines draw of `glyph` (FreeType's glyph of the BDF): the
// pixels at or above `threshold`, each `times` x `times` pixels, in black
// and white.
FtGlyph outlineOf(const FtGlyph& glyph, int threshold, int times) {
    FtGlyph drawn;
    drawn.advance = glyph.advance * times;
    for (int64_t point : glyph.ink) {
        if (int(point & 0xFFFF) < threshold) continue;
        // At two times the size, a pixel at x -1 becomes -2 and -1, and one at x 3 becomes 6 and
        // 7, so the origin stays in place.
        for (int dy = 0; dy < times; ++dy)
            for (int dx = 0; dx < times; ++dx)
                drawn.ink.push_back(
                    artInkPoint(inkX(point) * times + dx, inkY(point) * times + dy, 1));
    }
    // The squares are emitted pixel by pixel, which is not the order of the packed points; sorting
    // gives both sides of the comparison one order.
    std::sort(drawn.ink.begin(), drawn.ink.end());
    return drawn;
}

// FreeType's characters of the TrueType file drawn from the outlines alone,
// unhinted, in black and white at `ppem` pixels.  Checks on the way that
// the face is scalable with one strike of `strike` pixels, and that every
// advance is a whole number of pixels.
std::string outlineGlyphs(const std::string& path, int ppem, int strike,
                          std::map<unsigned long, FtGlyph>* glyphs) {
    // Returns an empty string on success, otherwise the reason. After an error, glyphs may hold
    // just the characters drawn before it. The EXPECT checks record failures without ending the
    // walk.
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) return "FreeType cannot start";
    FT_Face face = nullptr;
    std::string error;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        return "FreeType cannot open " + path;
    }
    EXPECT_TRUE(FT_IS_SCALABLE(face));
    EXPECT_EQ(face->num_fixed_sizes, 1);
    if (face->num_fixed_sizes == 1) {
        // FreeType gives strike sizes in 64ths of a pixel, so a strike of 14 pixels reads 896.
        EXPECT_EQ(face->available_sizes[0].y_ppem, strike * 64);
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    FT_UInt index = 0;
    // FreeType sets index to 0 when the character map has no more entries; a font without
    // characters therefore gives an empty map and no error.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && error.empty();
         code = FT_Get_Next_Char(face, code, &index)) {
        // Without FT_LOAD_NO_BITMAP, FreeType would hand back the embedded strike at its own size
        // and the outlines would go untested. The format check confirms that an outline came
        // before it is rendered.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
            error = "FreeType cannot draw the outline of character " + std::to_string(code);
            break;
        }
        FT_GlyphSlot slot = face->glyph;
        // Advances are in 64ths of a pixel, so a remainder means a fractional advance that the
        // shift below would round down.
        EXPECT_EQ(slot->advance.x % 64, 0) << "character " << code;
        FtGlyph g;
        g.advance = slot->advance.x >> 6;
        // bitmap_top is the height of the upper edge above the baseline, so row 0 is pixel row
        // bitmap_top - 1: with a top of 3, three rows give y 2, 1 and 0. Drawn pixels get ink 1,
        // as in outlineOf.
        for (unsigned y = 0; y < slot->bitmap.rows; ++y)
            for (unsigned x = 0; x < slot->bitmap.width; ++x)
                if (freetypePixel(slot->bitmap, x, y))
                    g.ink.push_back(
                        artInkPoint(slot->bitmap_left + int(x), slot->bitmap_top - 1 - int(y), 1));
        std::sort(g.ink.begin(), g.ink.end());
        (*glyphs)[code] = std::move(g);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return error;
}

// The TrueType file of the font, written to `path` with its sfnt
// checksums checked; empty (and a failure) when it cannot be made.
std::string writeTrueType(const BdfFont& font, const std::string& path,
                          BdfTrueTypeReport* report = nullptr) {
    // A failed export is recorded here and returned as an empty path, which callers must test
    // before using the file. A missing table is recorded as a failure too, but the path is still
    // returned.
    BdfResult<std::vector<uint8_t>> bytes = bdfMakeTrueTypeFont(font, report);
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    if (!bytes || !writeBytes(path, bytes.value())) return std::string();
    const std::map<std::string, SfntTable> tables = checkedSfntTables(bytes.value());
    for (const char* tag : {"EBDT", "EBLC", "OS/2", "cmap", "gasp", "glyf", "head", "hhea", "hmtx",
                            "loca", "maxp", "name", "post"})
        EXPECT_TRUE(tables.count(tag)) << tag;
    return path;
}

struct Sample {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, and must differ from the other labels; koi8_r therefore has no hyphen.
    std::string label;
    std::string path;  // a PCF, the Unifont HEX file or a BDF fixture
};

std::vector<Sample> samples() {
    return {
        {"9x15", kMisc + "9x15.pcf.gz"},
        {"9x15B", kMisc + "9x15B.pcf.gz"},
        {"timR14", k75dpi + "timR14.pcf.gz"},
        {"timBI14", k75dpi + "timBI14.pcf.gz"},
        {"koi8_r", kMisc + "9x15-KOI8-R.pcf.gz"},
        {"ja", kMisc + "18x18ja.pcf.gz"},
        {"cursor", kMisc + "cursor.pcf.gz"},
        {"terminus32", kMisc + "ter-u32b_unicode.pcf.gz"},
        {"Unifont", kUnifontHex},
        {"gray2", grayFixtures()[0]},
        {"gray4", grayFixtures()[1]},
    };
}

// The sample as a BDF file FreeType reads, made by an independent tool
// (pcf2bdf, hex2bdf) when it is not one; empty with the reason in `why`.
std::string bdfOf(const Sample& s, const TempDir& dir, std::string* why) {
    if (!fs::exists(s.path)) {
        *why = s.path + " is missing (xfonts-base, xfonts-75dpi, xfonts-terminus, unifont)";
        return std::string();
    }
    if (s.path.ends_with(".pcf.gz")) return pcfToBdf(s.path, dir.path(), why);
    if (s.path.ends_with(".hex")) {
        if (!haveProgram("hex2bdf")) {
            *why = "hex2bdf is not installed (unifont-bin)";
            return std::string();
        }
        const std::string bdf = dir.file("unifont.bdf");
        // The shell does the redirection, so both paths are quoted for it. A failed run may leave
        // a partial file, whose path is not returned.
        RunResult run = runProgram("hex2bdf < " + shellQuote(s.path) + " > " + shellQuote(bdf));
        if (run.status != 0) *why = "hex2bdf failed: " + run.out;
        return run.status == 0 ? bdf : std::string();
    }
    return s.path;
}

class RealFontTrueType : public ::testing::TestWithParam<Sample> {};

TEST_P(RealFontTrueType, FreeTypeDrawsTheOutlinesAndTheStrikeAsTheBitmap) {
    const Sample& s = GetParam();
    TempDir dir("ttf");
    std::string why;
    const std::string bdf = bdfOf(s, dir, &why);
    if (bdf.empty()) GTEST_SKIP() << why;
    BdfFontPtr font = loadBdfFile(bdf);
    ASSERT_TRUE(font) << bdf;
    BdfTrueTypeReport report;
    const std::string ttf = writeTrueType(*font, dir.file("font.ttf"), &report);
    ASSERT_FALSE(ttf.empty());
    // The export settles the pixel size and the report passes it on. Outlines are drawn at one and
    // two times this size, while the strike stays at ppem in both rounds.
    const int ppem = report.sfnt.pixel_size;
    // Half intensity: with 2 bits per pixel the threshold is 2 out of 3; with 4 bits it is 8 out
    // of 15, so 7 is left out and 8 is drawn. A one-bit font keeps its set pixels.
    const int threshold = font->bpp == 1 ? 1 : 1 << (font->bpp - 1);

    std::map<unsigned long, FtGlyph> of_bdf;
    ASSERT_EQ(freetypeGlyphs(bdf, &of_bdf), "");
    // The TrueType side is keyed by character, so the BDF side must be keyed the same way before
    // the maps are compared.
    const std::map<unsigned long, FtGlyph> expected = byCharacter(of_bdf, *font);
    // Two empty maps would compare equal, so this keeps the later checks from passing on nothing.
    ASSERT_GT(expected.size(), 0u);
    for (int times : {1, 2}) {
        SCOPED_TRACE(std::to_string(times) + " times the pixel size");
        std::map<unsigned long, FtGlyph> drawn, wanted;
        ASSERT_EQ(outlineGlyphs(ttf, ppem * times, ppem, &drawn), "");
        for (const auto& [code, glyph] : expected)
            wanted[code] = outlineOf(glyph, threshold, times);
        expectSameGlyphs(wanted, drawn, ttf);
    }
    // The strike keeps the gray levels, so it is held against the glyphs as read from the BDF,
    // without the threshold used for the outlines.
    std::map<unsigned long, FtGlyph> strike;
    ASSERT_EQ(freetypeGlyphs(ttf, &strike), "");
    expectSameGlyphs(expected, strike, ttf + " (strike)");
    EXPECT_EQ(report.gray_bpp, font->bpp == 1 ? 0u : font->bpp);
    std::cout << s.label << ": " << report.sfnt.glyphs << " glyphs, " << report.contours
              << " contours, " << report.points << " points, " << fs::file_size(ttf) << " bytes\n";
}

INSTANTIATE_TEST_SUITE_P(Debian, RealFontTrueType, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             return info.param.label;
                         });

// A Python with fontTools (Debian's python3-fonttools), or empty.
std::string fontToolsPython() {
    // The import is tried for real, since the python3 found first on the path may lack fontTools
    // while the system one has it. The first that succeeds is used.
    for (const char* python : {"python3", "/usr/bin/python3"})
        if (haveProgram(python) &&
            runProgram(shellWords({python, "-c", "import fontTools.ttLib"}), Stderr::Discarded)
                    .status == 0)
            return python;
    return std::string();
}

// Reads every table, recomputes each glyph's box, the maxima in maxp and
// the font box in head, and prints what the tests look at.
const char kFontToolsCheck[] = R"(import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for tag in font.keys():
    font[tag]
glyf, hmtx = font['glyf'], font['hmtx']
for name in font.getGlyphOrder():
    g = glyf[name]
    if g.numberOfContours == 0:
        continue
    stored = (g.xMin, g.yMin, g.xMax, g.yMax)
    g.recalcBounds(glyf)
    if stored != (g.xMin, g.yMin, g.xMax, g.yMax):
        print('box of', name, stored)
    if hmtx[name][1] != g.xMin:
        print('side bearing of', name, hmtx[name][1])
maxp, head = font['maxp'], font['head']
stored = (maxp.maxPoints, maxp.maxContours, head.xMin, head.yMin, head.xMax, head.yMax)
maxp.recalc(font)
if stored != (maxp.maxPoints, maxp.maxContours, head.xMin, head.yMin, head.xMax, head.yMax):
    print('maxima', stored)
for record in font['name'].names:
    print('name', record.nameID, record.toUnicode())
print('post', font['post'].formatType, font['post'].isFixedPitch)
print('glyphs', ' '.join(font.getGlyphOrder()[:6]))
print('upem', head.unitsPerEm)
print('gasp', sorted(font['gasp'].gaspRange.items())[:3])
)";

std::string fontToolsReport(const std::string& python, const std::string& ttf, const TempDir& dir) {
    // The script says nothing of boxes, side bearings and maxima that agree, so callers test that
    // those words are absent. An uncaught Python exception gives a nonzero status and fails here.
    const std::string script = dir.file("check.py");
    EXPECT_TRUE(writeFile(script, kFontToolsCheck));
    RunResult run = runProgram(shellWords({python, script, ttf}));
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
}

BdfFontPtr fontOf(const std::string& pcf, const TempDir& dir) {
    // A failed conversion gives a null font, which callers must check before use.
    const std::string bdf = pcfToBdf(pcf, dir.path());
    return bdf.empty() ? nullptr : loadBdfFile(bdf);
}

TEST(TrueTypeTools, OtsAcceptsTheFile) {
    if (!haveProgram("ots-sanitize"))
        GTEST_SKIP() << "ots-sanitize is not installed (opentype-sanitizer)";
    for (const std::string& source : {kMisc + "9x15.pcf.gz", k75dpi + "timR14.pcf.gz",
                                      kMisc + "cursor.pcf.gz", grayFixtures()[1]}) {
        if (!fs::exists(source)) continue;
        SCOPED_TRACE(source);
        TempDir dir("ttf-ots");
        BdfFontPtr font = source.ends_with(".bdf") ? loadBdfFile(source) : fontOf(source, dir);
        ASSERT_TRUE(font);
        const std::string ttf = writeTrueType(*font, dir.file("font.ttf"));
        ASSERT_FALSE(ttf.empty());
        // OTS writes its own copy to clean.ttf, which is not looked at; the exit status and the
        // message are the result.
        RunResult run = runProgram(shellWords({"ots-sanitize", ttf, dir.file("clean.ttf")}));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("File sanitized successfully"), std::string::npos) << run.out;
    }
}

TEST(TrueTypeTools, FontToolsReadsEveryTableAndAgreesWithTheBoxes) {
    const std::string python = fontToolsPython();
    if (python.empty()) GTEST_SKIP() << "fontTools is not installed (python3-fonttools)";
    TempDir dir("ttf-fonttools");
    if (!fs::exists(k75dpi + "timR14.pcf.gz")) GTEST_SKIP() << "xfonts-75dpi is missing";
    BdfFontPtr font = fontOf(k75dpi + "timR14.pcf.gz", dir);
    ASSERT_TRUE(font);
    const std::string ttf = writeTrueType(*font, dir.file("timR14.ttf"));
    ASSERT_FALSE(ttf.empty());
    const std::string out = fontToolsReport(python, ttf, dir);
    EXPECT_EQ(out.find("box of"), std::string::npos) << out;
    EXPECT_EQ(out.find("side bearing of"), std::string::npos) << out;
    EXPECT_EQ(out.find("maxima"), std::string::npos) << out;
    // The newline is part of the match and rules out a longer family name that merely begins with
    // Times.
    EXPECT_NE(out.find("name 1 Times\n"), std::string::npos) << out;
    EXPECT_NE(out.find("name 2 Regular\n"), std::string::npos) << out;
    EXPECT_NE(out.find("name 6 Times-Regular\n"), std::string::npos) << out;
    EXPECT_NE(out.find("name 5 Version "), std::string::npos) << out;
    // Proportional, with the glyph names of the BDF.
    EXPECT_NE(out.find("post 2.0 0\n"), std::string::npos) << out;
    // The script prints up to six names and this matches the first five, leaving the sixth open.
    // Glyph 0 is .notdef, ahead of the font's own glyphs.
    EXPECT_NE(out.find("glyphs .notdef char0 space exclam quotedbl"), std::string::npos) << out;
    // 14 pixels of 64 units each; no smoothing at the pixel size.
    EXPECT_NE(out.find("upem 448\n"), std::string::npos) << out;
    // Each pair is the last size of a range and its flags, so the range ending at 14 after one
    // ending at 13 covers 14 pixels alone. The next ends at 27, just below twice the size.
    EXPECT_NE(out.find("gasp [(13, 10), (14, 5), (27, 10)]"), std::string::npos) << out;
}

// The value fc-scan prints for `element` ("family: \"Fixed\"(s)" gives
// "\"Fixed\"").
std::string fcValue(const std::string& output, const std::string& element) {
    // The tab and the colon fence the name in, so family does not match a familylang line.
    const size_t at = output.find("\t" + element + ": ");
    if (at == std::string::npos) return std::string();
    const size_t start = at + element.size() + 3;
    // Ends at the first parenthesis, so a list gives its first value. With neither mark found, end
    // is npos and substr runs to the end of the output.
    size_t end = output.find_first_of("(\n", start);
    return output.substr(start, end - start);
}

TEST(TrueTypeTools, FontconfigSeesAScalableFontOfTheFamilyAndStyle) {
    if (!haveProgram("fc-scan")) GTEST_SKIP() << "fc-scan is not installed (fontconfig)";
    struct Case {
        std::string pcf, family, style;
    };
    const Case cases[] = {
        {kMisc + "9x15.pcf.gz", "\"Fixed\"", "\"Regular\""},
        {kMisc + "9x15B.pcf.gz", "\"Fixed\"", "\"Bold\""},
        {k75dpi + "timBI14.pcf.gz", "\"Times\"", "\"Bold Italic\""},
    };
    for (const Case& c : cases) {
        if (!fs::exists(c.pcf)) continue;
        SCOPED_TRACE(c.pcf);
        TempDir dir("ttf-fc");
        BdfFontPtr font = fontOf(c.pcf, dir);
        ASSERT_TRUE(font);
        const std::string ttf = writeTrueType(*font, dir.file("font.ttf"));
        ASSERT_FALSE(ttf.empty());
        RunResult run = runProgram(shellWords({"fc-scan", ttf}));
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(fcValue(run.out, "scalable"), "True") << run.out;
        EXPECT_EQ(fcValue(run.out, "outline"), "True") << run.out;
        EXPECT_EQ(fcValue(run.out, "family"), c.family) << run.out;
        EXPECT_EQ(fcValue(run.out, "style"), c.style) << run.out;
    }
}

// A small font made from text.
BdfFontPtr smallFont(const std::string& properties, const std::string& glyphs, int count) {
    // properties and glyphs are spliced in as they are, so each must be empty or end in a newline,
    // and count must equal the number of STARTCHAR blocks. The pixel size of 8 is ascent 7 plus
    // descent 1.
    return loadBdfText(
        "STARTFONT 2.1\nFONT -test-small-medium-r-normal--8-80-75-75-c-50-iso10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 5 8 0 -1\nSTARTPROPERTIES 5\nFAMILY_NAME \"Small\"\n"
        "PIXEL_SIZE 8\nFONT_ASCENT 7\nFONT_DESCENT 1\n" +
        properties + "ENDPROPERTIES\nCHARS " + std::to_string(count) + "\n" + glyphs + "ENDFONT\n");
}

std::string glyphText(const std::string& name, long code, const char* bbx, const char* rows) {
    // The advance is fixed at 5 pixels, so fonts made this way have one width. bbx is width,
    // height, x and y; rows holds a hexadecimal line with its newline for each row of that height,
    // or nothing for height 0.
    return "STARTCHAR " + name + "\nENCODING " + std::to_string(code) +
           "\nSWIDTH 600 0\nDWIDTH 5 0\nBBX " + bbx + "\nBITMAP\n" + rows + "ENDCHAR\n";
}

}  // namespace

TEST(TrueTypeGlyphs, BlankGlyphsKeepTheirAdvanceAndNamesTheirOwn) {
    // The names are the cases: A appears twice, one name has a space and an exclamation mark, and
    // one begins with a digit.
    BdfFontPtr font = smallFont(
        "FONT_VERSION \"2.5\"\n",
        glyphText("space", 32, "0 0 0 0", "") + glyphText("A", 65, "4 2 0 0", "F0\n90\n") +
            glyphText("bad name!", 66, "1 1 0 0", "80\n") + glyphText("A", 67, "1 1 0 0", "80\n") +
            glyphText("8ball", 68, "1 1 0 0", "80\n"),
        5);
    ASSERT_TRUE(font);
    TempDir dir("ttf-blank");
    const std::string ttf = writeTrueType(*font, dir.file("small.ttf"));
    ASSERT_FALSE(ttf.empty());
    std::map<unsigned long, FtGlyph> drawn;
    ASSERT_EQ(outlineGlyphs(ttf, 8, 8, &drawn), "");
    // Must come first, since operator[] would add an empty glyph for an absent code and the ink
    // check below would then pass.
    ASSERT_TRUE(drawn.count(32));
    EXPECT_EQ(drawn[32].advance, 5);
    EXPECT_TRUE(drawn[32].ink.empty());
    // F0 sets all four pixels of its row and 90 sets the outer two, six in all.
    EXPECT_EQ(drawn[65].ink.size(), 6u);

    const std::string python = fontToolsPython();
    if (python.empty()) GTEST_SKIP() << "fontTools is not installed (python3-fonttools)";
    const std::string out = fontToolsReport(python, ttf, dir);
    // Names made safe and distinct; the version is the font's.
    EXPECT_NE(out.find("glyphs .notdef space A badname A.1 g8ball\n"), std::string::npos) << out;
    EXPECT_NE(out.find("name 5 Version 2.5\n"), std::string::npos) << out;
    // The final 1 marks fixed pitch, as all five glyphs advance 5 pixels.
    EXPECT_NE(out.find("post 2.0 1\n"), std::string::npos) << out;
}

TEST(TrueTypeLimits, FontsTheFormatCannotHoldAreRefusedWithTheReason) {
    // No glyph with a character.
    BdfFontPtr empty = smallFont("", "", 0);
    ASSERT_TRUE(empty);
    BdfResult<std::vector<uint8_t>> made = bdfMakeTrueTypeFont(*empty);
    EXPECT_FALSE(made.ok());
    EXPECT_EQ(made.error(), "no glyph has a character code");

    // Codes ISO8859-3 has no character for.
    BdfFontPtr holes = loadBdfText(
        "STARTFONT 2.1\nFONT -t-holes-medium-r-normal--8-80-75-75-c-50-iso8859-3\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 1 1 0 0\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"ISO8859\"\n"
        "CHARSET_ENCODING \"3\"\nENDPROPERTIES\nCHARS 2\n" +
        glyphText("a", 0xA5, "1 1 0 0", "80\n") + glyphText("b", 300, "1 1 0 0", "80\n") +
        "ENDFONT\n");
    ASSERT_TRUE(holes);
    // 0xA5 is unassigned in ISO8859-3 and 300 lies beyond a one-byte set, so both codes are lost
    // and the message counts 2.
    made = bdfMakeTrueTypeFont(*holes);
    EXPECT_FALSE(made.ok());
    EXPECT_EQ(made.error(),
              "no glyph has a character code: none of its 2 codes is a character of ISO8859-3");

    // A glyph whose outline needs more points than a TrueType glyph has:
    // a chequerboard of 255 x 255 pixels.
    std::vector<std::string> art(255, std::string(255, '.'));
    // Rows alternate between 128 and 127 pixels, 32513 in all. They touch only at corners, so no
    // edges merge and each pixel needs its four points: 130052, about twice the limit.
    for (int y = 0; y < 255; ++y)
        for (int x = y % 2; x < 255; x += 2) art[size_t(y)][size_t(x)] = '#';
    BdfFontPtr board = smallFont("", glyphText("a", 97, "1 1 0 0", "80\n"), 1);
    ASSERT_TRUE(board);
    // The font is loaded with a one-pixel glyph that is then replaced in memory, so the board need
    // not be written as BDF text.
    board->glyphs[0] = makeArtGlyph(97, art, 0, -128, 1, 255);
    made = bdfMakeTrueTypeFont(*board);
    EXPECT_FALSE(made.ok());
    EXPECT_NE(made.error().find("glyph 97 needs "), std::string::npos) << made.error();
    EXPECT_NE(made.error().find("more than the 65535 points"), std::string::npos) << made.error();
}

TEST(TrueTypeFormat, TheTableWritesItAndNotesGrayOutlines) {
    setenv("SOURCE_DATE_EPOCH", "86400", 1);  // the same time in both files
    const BdfFormat* format = bdfFindOutputFormat("truetype");
    ASSERT_EQ(format, &BDF_FORMAT_TTF);
    EXPECT_EQ(bdfFindOutputFormat("ttf"), &BDF_FORMAT_TTF);
    EXPECT_EQ(bdfFormatForOutput("x.ttf"), &BDF_FORMAT_TTF);
    BdfFontPtr gray = loadBdfFile(grayFixtures()[0]);
    ASSERT_TRUE(gray);
    TempDir dir("ttf-table");
    std::FILE* file = std::fopen(dir.file("gray.ttf").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> notes;
    BdfStatus status = format->save(file, *gray, BdfFormatOptions{}, nullptr, nullptr, &notes);
    // The file must be closed before it is read back, or bytes still in the stream's buffer would
    // be missing.
    std::fclose(file);
    ASSERT_TRUE(status.ok()) << status.error();
    // Compares whole files, time stamps included, so this second export must also run under the
    // fixed SOURCE_DATE_EPOCH.
    EXPECT_EQ(readBytes(dir.file("gray.ttf")), bdfMakeTrueTypeFont(*gray).take());
    ASSERT_FALSE(notes.empty());
    EXPECT_NE(notes.back().find("at or above half intensity"), std::string::npos) << notes.back();
}
