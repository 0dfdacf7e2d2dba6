// OpenType bitmap export, checked by independent readers: FreeType shows
// every character of the written file with the ink and advance FreeType
// shows for the BDF font it came from, fc-scan sees a bitmap font of the
// same pixel size, and the sfnt checksums add up.
#include "formats/otb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>

#include "core/replace_file.h"
#include "freetype_pixels.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "sfnt_files.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

const std::string kMisc = "/usr/share/fonts/X11/misc/";

// Writes the font as DIR/NAME.otb; empty (and a failure) when it cannot.
std::string writeOtb(const BdfFont& font, const std::string& path) {
    BdfResult<std::vector<uint8_t>> bytes = bdfMakeOtbFont(font);
    // An EXPECT, since the function returns a string and gtest's ASSERT macros need a void
    // function. The empty path returned below tells the caller to stop.
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    if (!bytes || !writeBytes(path, bytes.value())) return std::string();
    // Called for the checks it makes on the tables, and the map it returns is not needed here.
    // Tests that write through this helper get those checks without asking for them.
    checkedSfntTables(bytes.value());
    return path;
}

// FreeType's characters of the BDF file, moved to the characters the
// font's charset gives their codes, against FreeType's characters of the
// OpenType file written from it: the same ink and advance everywhere, and
// nothing else.
void expectSameCharacters(const std::string& bdf, const std::string& otb, const BdfFont& font) {
    std::map<unsigned long, FtGlyph> original, written;
    // freetypeGlyphs returns an empty string on success and the reason otherwise, so comparing
    // with "" prints the reason when it fails.
    ASSERT_EQ(freetypeGlyphs(bdf, &original), "");
    ASSERT_EQ(freetypeGlyphs(otb, &written), "");
    // The BDF side is keyed by the font's own codes and the OpenType side by characters. For an
    // ISO8859-2 font, code 0xA1 has to move to U+0104 before the two maps can be compared.
    const std::map<unsigned long, FtGlyph> expected = byCharacter(original, font);
    // Two empty maps would compare equal, so an export that shows nothing could pass without this.
    ASSERT_GT(expected.size(), 0u);
    expectSameGlyphs(expected, written, otb);
}

// One parameter of the real-font test. The label becomes part of the gtest name, so it has to be
// unique in the list and hold only letters, digits and underscores.
struct Sample {
    std::string label;
    std::string path;  // a PCF under /usr/share/fonts/X11, or a BDF fixture
};

std::vector<Sample> samples() {
    std::vector<Sample> list;
    // The Unicode misc fonts, one of each legacy charset, the Japanese and
    // Korean 94x94 sets, a font-specific charset (the cursor font),
    // Terminus in each of its charsets and sizes, and the gray fixtures.
    for (const char* name : {"4x6",
                             "5x7",
                             "6x13",
                             "6x13B",
                             "6x13O",
                             "7x14",
                             "7x14-JISX0201.1976-0",
                             "8x13",
                             "9x18B",
                             "10x20",
                             "12x24",
                             "12x13ja",
                             "18x18ja",
                             "18x18ko",
                             "6x13-ISO8859-2",
                             "6x13-ISO8859-5",
                             "6x13-ISO8859-7",
                             "6x13-ISO8859-8",
                             "6x13-ISO8859-11",
                             "9x15-KOI8-R",
                             "cursor",
                             "ter-u12n_cp1251",
                             "ter-u12n_iso-8859-1",
                             "ter-u12n_iso-8859-2",
                             "ter-u12n_iso-8859-16",
                             "ter-u12n_koi8-u",
                             "ter-u12n_pt154",
                             "ter-u12n_unicode",
                             "ter-u16b_unicode",
                             "ter-u32n_unicode",
                             "ter-u24b_koi8-r"}) {
        std::string label = name;
        // gtest rejects parameter names with other characters, so "6x13-ISO8859-2" becomes
        // "6x13_ISO8859_2". The path below is built from the unchanged name.
        for (char& c : label)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        list.push_back({label, kMisc + name + ".pcf.gz"});
    }
    list.push_back({"gray2", grayFixtures()[0]});
    list.push_back({"gray4", grayFixtures()[1]});
    return list;
}

// Holds no state. It exists to give the parameterized test its parameter type.
class RealFontOtb : public ::testing::TestWithParam<Sample> {};

TEST_P(RealFontOtb, FreeTypeShowsTheSameGlyphs) {
    const Sample& s = GetParam();
    TempDir dir("otb");
    std::string bdf = s.path;
    // The X11 fonts are compressed PCF and are turned into BDF in the temporary directory first.
    // The gray fixtures are BDF already and are used where they lie.
    if (s.path.ends_with(".pcf.gz")) {
        if (!fs::exists(s.path))
            GTEST_SKIP() << s.path << " is missing (xfonts-base, xfonts-terminus)";
        std::string why;
        bdf = pcfToBdf(s.path, dir.path(), &why);
        if (bdf.empty()) GTEST_SKIP() << why;
    }
    // Our loader and FreeType read the same BDF file, so a difference found later comes from
    // reading or exporting it and not from two different sources.
    BdfFontPtr font = loadBdfFile(bdf);
    ASSERT_TRUE(font) << bdf;
    const std::string otb = writeOtb(*font, dir.file("font.otb"));
    ASSERT_FALSE(otb.empty());
    expectSameCharacters(bdf, otb, *font);

    // fonttosfnt of the same BDF, for the size only.
    if (haveProgram("fonttosfnt")) {
        // The other converter's file is not compared and nothing here can fail. Its size is
        // printed beside ours for a reader of the test log.
        const std::string theirs = dir.file("fonttosfnt.otb");
        RunResult run = runProgram(shellWords({"fonttosfnt", "-o", theirs, bdf}),
                                   Stderr::Discarded);
        if (run.status == 0 && fs::exists(theirs))
            std::cout << s.label << ": " << fs::file_size(otb) << " bytes, fonttosfnt "
                      << fs::file_size(theirs) << " bytes\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, RealFontOtb, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             return info.param.label;
                         });

// The value fc-scan prints for `element` ("pixelsize: 13(f)(s)" gives "13").
std::string fcValue(const std::string& output, const std::string& element) {
    // The leading tab ties the match to the start of an element's name, so asking for "size"
    // cannot find the end of "pixelsize".
    const size_t at = output.find("\t" + element + ": ");
    if (at == std::string::npos) return std::string();
    // Skips the tab, the name, the colon and the space, which is the name's length plus 3. For
    // "pixelsize" that is 9 + 3 = 12 characters, landing on the 1 of "13(f)(s)".
    const size_t start = at + element.size() + 3;
    size_t end = output.find_first_of("(\n", start);
    // The value ends at the binding mark in parentheses or at the line's end. Quotes around a
    // string value stay in, which does no harm when two outputs are compared with each other.
    return output.substr(start, end - start);
}

TEST(OtbFontconfig, SeesABitmapFontOfThePixelSize) {
    if (!haveProgram("fc-scan")) GTEST_SKIP() << "fc-scan is not installed (fontconfig)";
    for (const std::string& source :
         {kMisc + "6x13.pcf.gz", kMisc + "ter-u16b_unicode.pcf.gz", grayFixtures()[0]}) {
        // A PCF that is not installed is passed over and not failed.
        if (!fs::exists(source)) continue;
        TempDir dir("otb-fc");
        const std::string bdf = source.ends_with(".pcf.gz") ? pcfToBdf(source, dir.path()) : source;
        ASSERT_FALSE(bdf.empty()) << source;
        BdfFontPtr font = loadBdfFile(bdf);
        ASSERT_TRUE(font);
        const std::string otb = writeOtb(*font, dir.file("font.otb"));
        ASSERT_FALSE(otb.empty());
        RunResult of_bdf = runProgram(shellWords({"fc-scan", bdf}));
        RunResult of_otb = runProgram(shellWords({"fc-scan", otb}));
        ASSERT_EQ(of_otb.status, 0) << of_otb.out;
        EXPECT_EQ(fcValue(of_otb.out, "outline"), "False") << of_otb.out;
        EXPECT_EQ(fcValue(of_otb.out, "scalable"), "False") << of_otb.out;
        // Checked before the comparison because fcValue gives an empty string for a missing
        // element, and two missing values would compare equal.
        EXPECT_FALSE(fcValue(of_otb.out, "pixelsize").empty()) << of_otb.out;
        EXPECT_EQ(fcValue(of_otb.out, "pixelsize"), fcValue(of_bdf.out, "pixelsize"));
        EXPECT_EQ(fcValue(of_otb.out, "family"), fcValue(of_bdf.out, "family"));
        // 100 is fontconfig's FC_MONO, the value for fonts in which the characters share one
        // advance.
        EXPECT_EQ(fcValue(of_otb.out, "spacing"), "100") << "monospaced";
    }
}

// A small font made from text, with its charset.
BdfFontPtr smallFont(const std::string& registry, const std::string& encoding,
                     const std::string& glyphs, int count, int pixel_size = 8) {
    // The pixel size goes into both the XLFD name and PIXEL_SIZE, and the charset into both the
    // name and its two properties, so the header agrees with itself. SIZE stays at 8 whatever
    // pixel size is asked for. `count` is written to CHARS unchecked, so the caller has to pass
    // the number of glyphs in `glyphs`.
    const std::string text =
        "STARTFONT 2.1\nFONT -test-small-medium-r-normal--" + std::to_string(pixel_size) +
        "-80-75-75-p-40-" + registry + "-" + encoding +
        "\nSIZE 8 75 75\nFONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES 6\nFAMILY_NAME \"Small\"\n"
        "PIXEL_SIZE " +
        std::to_string(pixel_size) +
        "\nFONT_ASCENT 5\nFONT_DESCENT 1\n"
        "CHARSET_REGISTRY \"" +
        registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\nENDPROPERTIES\nCHARS " +
        std::to_string(count) + "\n" + glyphs + "ENDFONT\n";
    return loadBdfText(text);
}

// One BDF glyph. `bbx` and `rows` belong together: a caller that changes the box has to give one
// line of hex digits for each row of its height. The default is a 4 by 6 box that starts one row
// below the baseline, with a hollow rectangle in its upper five rows and a blank last row.
std::string glyphText(long code, int dwidth, const char* bbx = "4 6 0 -1",
                      const char* rows = "F0\n90\n90\n90\nF0\n00\n") {
    return "STARTCHAR g" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
           "\nSWIDTH 500 0\nDWIDTH " + std::to_string(dwidth) + " 0\nBBX " + bbx + "\nBITMAP\n" +
           rows + "ENDCHAR\n";
}

TEST(OtbCharset, CodesBecomeTheirCharacters) {
    // The code is given to the mapper directly, so the font does not need a glyph for it. A
    // character of -1 means that the charset has none for that code.
    struct Case {
        const char* registry;
        const char* encoding;
        uint32_t code;
        int64_t character;
        BdfCharsetKind kind;
    };
    const Case cases[] = {
        {"ISO10646", "1", 0x263A, 0x263A, BdfCharsetKind::Unicode},
        {"ISO8859", "1", 0xE9, 0xE9, BdfCharsetKind::Unicode},
        {"ISO8859", "2", 0xA1, 0x104, BdfCharsetKind::Converted},
        {"ISO8859", "3", 0xA5, -1, BdfCharsetKind::Converted},   // a hole in the set
        {"ISO8859", "2", 0x141, -1, BdfCharsetKind::Converted},  // past one byte
        {"KOI8", "R", 0xC1, 0x430, BdfCharsetKind::Converted},
        {"Microsoft", "CP1251", 0xC0, 0x410, BdfCharsetKind::Converted},
        {"CP1251", "1", 0xC0, 0x410, BdfCharsetKind::Converted},  // Windows fonts' names
        {"CP874", "1", 0xA1, 0xE01, BdfCharsetKind::Converted},
        {"CP", "1", 0x41, 0x41, BdfCharsetKind::Symbol},
        {"JISX0208.1983", "0", 0x2422, 0x3042, BdfCharsetKind::Converted},
        {"KSC5601.1987", "0", 0x3021, 0xAC00, BdfCharsetKind::Converted},
        {"JISX0208.1983", "0", 0x41, 0x41, BdfCharsetKind::Converted},
        {"FontSpecific", "0", 0x41, 0x41, BdfCharsetKind::Symbol},
        {"DEC", "DECtech", 0x41, 0x41, BdfCharsetKind::Symbol},
    };
    for (const Case& c : cases) {
        // The font always holds just the letter A, since the mapper is built here for the font's
        // charset. What varies between cases is the registry and encoding.
        BdfFontPtr font = smallFont(c.registry, c.encoding, glyphText(65, 5), 1);
        ASSERT_TRUE(font);
        BdfCharsetMapper mapper(*font);
        EXPECT_EQ(mapper.charset().kind, c.kind) << c.registry << "-" << c.encoding;
        // A symbol charset hands codes back unchanged, while a converted one looks them up:
        // KSC5601 0x3021 becomes U+AC00. The JIS X 0208 case with 0x41 shows that a one-byte code
        // in a two-byte set still gives its ASCII character.
        EXPECT_EQ(mapper.map(c.code), c.character) << c.registry << "-" << c.encoding;
    }
}

// The cmap subtables FreeType finds: (platform, encoding) pairs.
std::vector<std::pair<int, int>> charmapsOf(const std::string& path) {
    // Also checks that the file has a single bitmap size and no outlines. If FreeType cannot start
    // or cannot open the file the list is empty, which does not match the pairs its callers look
    // for.
    std::vector<std::pair<int, int>> maps;
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) return maps;
    FT_Face face;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
        for (int i = 0; i < face->num_charmaps; ++i)
            maps.emplace_back(face->charmaps[i]->platform_id, face->charmaps[i]->encoding_id);
        EXPECT_EQ(face->num_fixed_sizes, 1);
        EXPECT_FALSE(FT_IS_SCALABLE(face));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return maps;
}

TEST(OtbCharmap, CodesPastTheBmpGetAFullMap) {
    const std::string text =
        "STARTFONT 2.1\nFONT -test-wide-medium-r-normal--8-80-75-75-p-40-ISO10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES 3\nCHARSET_REGISTRY "
        "\"ISO10646\"\nCHARSET_ENCODING \"1\"\nPIXEL_SIZE 8\nENDPROPERTIES\nCHARS 3\n" +
        glyphText(65, 5) + glyphText(0x1F600, 6, "3 3 1 0", "E0\nA0\nE0\n") + glyphText(0xFFFF, 5) +
        "ENDFONT\n";
    // Three codes around the limit of a 16-bit map: an ordinary one, U+1F600 above it, and 0xFFFF.
    // The last is a special case because a format 4 cmap closes with a segment at 0xFFFF, so a
    // glyph with that code could easily be lost.
    BdfFontPtr font = loadBdfText(text);
    ASSERT_TRUE(font);
    TempDir dir("otb-wide");
    const std::string otb = writeOtb(*font, dir.file("wide.otb"));
    ASSERT_FALSE(otb.empty());
    std::map<unsigned long, FtGlyph> glyphs;
    ASSERT_EQ(freetypeGlyphs(otb, &glyphs), "");
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs.count(65), 1u);
    EXPECT_EQ(glyphs.count(0xFFFF), 1u);
    ASSERT_EQ(glyphs.count(0x1F600), 1u);
    EXPECT_EQ(glyphs[0x1F600].advance, 6);
    // The rows E0, A0 and E0 are 111, 101 and 111 in a box 3 wide: 3 + 2 + 3 = 8 pixels.
    EXPECT_EQ(glyphs[0x1F600].ink.size(), 8u);
    const auto maps = charmapsOf(otb);
    // Platform 3 with encoding 10 is the Windows map for full Unicode and encoding 1 the one for
    // the BMP. Both have to be there, so that a program which reads just the 16-bit map still
    // finds the BMP characters.
    EXPECT_NE(std::find(maps.begin(), maps.end(), std::make_pair(3, 10)), maps.end());
    EXPECT_NE(std::find(maps.begin(), maps.end(), std::make_pair(3, 1)), maps.end());

    // A BMP font has the format 4 maps only.
    BdfFontPtr bmp = smallFont("ISO10646", "1", glyphText(65, 5), 1);
    const std::string small = writeOtb(*bmp, dir.file("bmp.otb"));
    EXPECT_EQ(charmapsOf(small), (std::vector<std::pair<int, int>>{{0, 3}, {3, 1}}));
}

TEST(OtbCharmap, UnknownCharsetKeepsRawCodesInASymbolMap) {
    // 0x300 does not fit in one byte, so this also shows that the raw codes of a symbol font are
    // not cut to 8 bits.
    BdfFontPtr font = smallFont("FontSpecific", "0", glyphText(0x41, 5) + glyphText(0x300, 5), 2);
    ASSERT_TRUE(font);
    BdfOtbReport report;
    BdfResult<std::vector<uint8_t>> bytes = bdfMakeOtbFont(*font, &report);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(report.charset.kind, BdfCharsetKind::Symbol);
    // The one note tells the user about the charset that could not be converted.
    EXPECT_EQ(bdfOtbReportNotes(report).size(), 1u);
    TempDir dir("otb-symbol");
    ASSERT_TRUE(writeBytes(dir.file("s.otb"), bytes.value()));
    // Platform 3 with encoding 0 is the Windows symbol map. No Unicode map may stand beside it,
    // since the font's codes are not known to be Unicode characters.
    EXPECT_EQ(charmapsOf(dir.file("s.otb")), (std::vector<std::pair<int, int>>{{3, 0}}));
    std::map<unsigned long, FtGlyph> glyphs;
    ASSERT_EQ(freetypeGlyphs(dir.file("s.otb"), &glyphs), "");
    EXPECT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs.count(0x300), 1u);
}

TEST(OtbCharmap, CodesWithoutCharactersAreLeftOutAndCounted) {
    // ISO8859-3 has no character at 0xA5.
    BdfFontPtr font = smallFont("ISO8859", "3",
                                glyphText(0x41, 5) + glyphText(0xA5, 5) + glyphText(0xA6, 5), 3);
    ASSERT_TRUE(font);
    BdfOtbReport report;
    // A code without a character does not make the export fail. It is counted in the report, and
    // the other glyphs are written.
    ASSERT_TRUE(bdfMakeOtbFont(*font, &report).ok());
    EXPECT_EQ(report.unmapped, 1);
    EXPECT_EQ(report.glyphs, 3);  // .notdef, A, U+0124
    ASSERT_EQ(bdfOtbReportNotes(report).size(), 1u);
    // The note has to name the charset, so the user can see why a glyph is gone.
    EXPECT_NE(bdfOtbReportNotes(report)[0].find("ISO8859-3"), std::string::npos);
}

TEST(OtbLimits, FontsAStrikeCannotHoldAreRefused) {
    // A bitmap strike stores its pixels per em in one byte, so 255 is the most it can hold and 300
    // has to be refused.
    BdfFontPtr big = smallFont("ISO10646", "1", glyphText(65, 5), 1, 300);
    ASSERT_TRUE(big);
    BdfResult<std::vector<uint8_t>> r = bdfMakeOtbFont(*big);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("pixel size 300"), std::string::npos) << r.error();

    // The advance in the bitmap glyph metrics is one byte too. The message names the glyph by its
    // code, 65, so the user can find which one is too wide.
    BdfFontPtr wide = smallFont("ISO10646", "1", glyphText(65, 300), 1);
    ASSERT_TRUE(wide);
    r = bdfMakeOtbFont(*wide);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("glyph 65"), std::string::npos) << r.error();

    // A font without glyphs is refused and not written as an empty file.
    BdfFontPtr none = smallFont("ISO10646", "1", "", 0);
    ASSERT_TRUE(none);
    EXPECT_FALSE(bdfMakeOtbFont(*none).ok());
}

// A signed 16-bit number of a table of the file.
int16_t tableShort(const std::vector<uint8_t>& file, const std::string& tag, size_t at) {
    // The lookup goes through the checking reader, so each number read also has the file's tables
    // checked again.
    const std::map<std::string, SfntTable> tables = checkedSfntTables(file);
    const auto it = tables.find(tag);
    EXPECT_NE(it, tables.end()) << tag;
    // A missing table has already been recorded as a failure above. This return keeps the read
    // within the table's bounds.
    if (it == tables.end() || at + 2 > it->second.length) return 0;
    const size_t p = it->second.offset + at;
    // sfnt numbers are big-endian. The bytes E0 00 make 0xE000, which is -8192 as a signed 16-bit
    // number: -128 pixels at 64 units each.
    return int16_t(uint16_t(file[p] << 8 | file[p + 1]));
}

// The font's numbers at the ends of their ranges (32-bit properties, 16-bit
// boxes) and at the edges of what the tables hold: each is written exactly
// (checked in the table that holds it, 64 font units a pixel) or refused
// with a message naming it, never wrapped.
TEST(OtbLimits, ExtremeNumbersAreWrittenExactlyOrRefused) {
    // `refused` picks the kind of case. When it is set the export must fail with that text in its
    // message, and the table, offset and expected number are not used.
    struct Case {
        const char* property;  // null: the font box's ascent or descent
        int64_t value;
        const char* refused;  // in the message; null: written
        const char* table;    // where a written value lies, and what it is there
        size_t at;
        int expected;
    };
    // The limits follow from the fields. A 16-bit value at 64 units a pixel holds -512 to 511
    // pixels, as 511 * 64 = 32704 fits and 512 * 64 = 32768 does not, while ascent and descent
    // stop at a signed byte. Descent and underline position are written negated, so their limits
    // are mirrored: a descent of 128 fits and 129 does not, a position of 512 fits and -512 does
    // not. The italic angle counts 64ths of a degree with upright at 90, so 90 * 64 + 64 is 91
    // degrees, or 1 from upright.
    const Case cases[] = {
        {"FONT_ASCENT", INT32_MAX, "FONT_ASCENT 2147483647 is outside the -128 to 127 pixels",
         nullptr, 0, 0},
        {"FONT_ASCENT", INT32_MIN, "FONT_ASCENT -2147483648", nullptr, 0, 0},
        {"FONT_ASCENT", 128, "FONT_ASCENT 128", nullptr, 0, 0},
        {"FONT_ASCENT", 127, nullptr, "hhea", 4, 127 * 64},
        {"FONT_ASCENT", -128, nullptr, "hhea", 4, -128 * 64},
        {"FONT_DESCENT", INT32_MIN, "FONT_DESCENT -2147483648", nullptr, 0, 0},
        {"FONT_DESCENT", INT32_MAX, "FONT_DESCENT 2147483647", nullptr, 0, 0},
        {"FONT_DESCENT", 128, nullptr, "hhea", 6, -128 * 64},
        {"FONT_DESCENT", 129, "FONT_DESCENT 129", nullptr, 0, 0},
        {"X_HEIGHT", INT32_MAX, "X_HEIGHT 2147483647 is outside the -512 to 511 pixels", nullptr, 0,
         0},
        {"X_HEIGHT", INT32_MIN, "X_HEIGHT -2147483648", nullptr, 0, 0},
        {"X_HEIGHT", 511, nullptr, "OS/2", 86, 511 * 64},
        {"X_HEIGHT", 512, "X_HEIGHT 512", nullptr, 0, 0},
        {"CAP_HEIGHT", INT32_MAX, "CAP_HEIGHT 2147483647", nullptr, 0, 0},
        {"CAP_HEIGHT", INT32_MIN, "CAP_HEIGHT -2147483648", nullptr, 0, 0},
        {"CAP_HEIGHT", -512, nullptr, "OS/2", 88, -512 * 64},
        {"UNDERLINE_POSITION", INT32_MIN, "UNDERLINE_POSITION -2147483648", nullptr, 0, 0},
        {"UNDERLINE_POSITION", 512, nullptr, "post", 8, -512 * 64},
        {"UNDERLINE_POSITION", -511, nullptr, "post", 8, 511 * 64},
        {"UNDERLINE_POSITION", -512, "UNDERLINE_POSITION -512", nullptr, 0, 0},
        {"UNDERLINE_THICKNESS", INT32_MAX, "UNDERLINE_THICKNESS 2147483647", nullptr, 0, 0},
        {"UNDERLINE_THICKNESS", 511, nullptr, "post", 10, 511 * 64},
        {"UNDERLINE_THICKNESS", INT32_MIN, nullptr, "post", 10, 64},  // at least a pixel
        {"ITALIC_ANGLE", INT32_MAX, "ITALIC_ANGLE 2147483647", nullptr, 0, 0},
        {"ITALIC_ANGLE", INT32_MIN, "ITALIC_ANGLE -2147483648", nullptr, 0, 0},
        {"ITALIC_ANGLE", 90 * 64 + 64, nullptr, "post", 4, 1},  // 1 degree, 16.16
        {nullptr, INT16_MAX, "font box ascent 32767", nullptr, 0, 0},
        // The model's descent is 16 bits too: -32767 is the lowest offset.
        {nullptr, INT16_MIN + 1, "font box descent 32767", nullptr, 0, 0},
    };
    // Each case starts from a fresh font, so a property set for one cannot affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property ? c.property : "box") + " " + std::to_string(c.value));
        BdfFontPtr font = smallFont("ISO10646", "1", glyphText(65, 5), 1);
        ASSERT_TRUE(font);
        if (!c.property) {
            // Without logical metrics the box stands for them.
            font->logical_ascent = font->logical_descent = 0;
            // A negative value is the box's bottom, with the height equal to its depth: -32767
            // gives height 32767, ascent 0 and descent 32767. A positive one is the height of a
            // box that stands on the baseline.
            font->bbx.y_offset = c.value < 0 ? int16_t(c.value) : 0;
            font->bbx.height = uint16_t(c.value < 0 ? -c.value : c.value);
            // The box also stores its ascent and descent. They have to be worked out again after
            // the offset and height change, or the export would see the old ones.
            bdfUpdateBBXDerived(&font->bbx);
        } else {
            // The font text already has some of these properties, such as FONT_ASCENT 5. The value
            // given here is the one the export has to use.
            bdfAddFontPropertyInteger(font.get(), c.property, int32_t(c.value));
        }
        BdfResult<std::vector<uint8_t>> bytes = bdfMakeOtbFont(*font);
        if (c.refused) {
            ASSERT_FALSE(bytes.ok());
            EXPECT_NE(bytes.error().find(c.refused), std::string::npos) << bytes.error();
            // A refused export has no file to look into.
            continue;
        }
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        const std::vector<uint8_t>& file = bytes.value();
        if (std::string(c.table) == "post" && c.at == 4) {
            // The italic angle is a 16.16 number: its integer half.
            EXPECT_EQ(tableShort(file, c.table, c.at), c.expected);
            // The lower half of the number is the fraction, which is 0 for a whole degree.
            EXPECT_EQ(tableShort(file, c.table, c.at + 2), 0);
        } else {
            EXPECT_EQ(tableShort(file, c.table, c.at), c.expected);
        }
    }
}

TEST(OtbNames, NameTableCarriesTheXlfdFields) {
    const std::string text =
        "STARTFONT 2.1\nFONT -Acme-Tiny Sans-Bold-I-Normal--8-80-75-75-P-40-ISO10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES 7\nFOUNDRY \"Acme\"\n"
        "FAMILY_NAME \"Tiny Sans\"\nWEIGHT_NAME \"Bold\"\nSLANT \"I\"\nCOPYRIGHT \"(c) Acme "
        "\xC3\xA9t\xC3\xA9\"\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
        "ENDPROPERTIES\nCHARS 1\n" +
        glyphText(65, 5) + "ENDFONT\n";
    BdfFontPtr font = loadBdfText(text);
    ASSERT_TRUE(font);
    TempDir dir("otb-name");
    const std::string otb = writeOtb(*font, dir.file("n.otb"));
    ASSERT_FALSE(otb.empty());
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, otb.c_str(), 0, &face), 0);
    EXPECT_STREQ(face->family_name, "Tiny Sans");
    // The style name is put together from WEIGHT_NAME "Bold" and SLANT "I". The two style flags
    // below have to agree with it.
    EXPECT_STREQ(face->style_name, "Bold Italic");
    EXPECT_TRUE(face->style_flags & FT_STYLE_FLAG_BOLD);
    EXPECT_TRUE(face->style_flags & FT_STYLE_FLAG_ITALIC);
    ASSERT_EQ(face->num_fixed_sizes, 1);
    // FreeType gives sizes in 26.6 fixed point, so 8 pixels are 8 * 64. This font has no
    // PIXEL_SIZE property, so the size has to come from elsewhere in its header.
    EXPECT_EQ(face->available_sizes[0].y_ppem, 8 * 64);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    // The copyright notice, as UTF-16BE: "(c) Acme été".
    const std::vector<uint8_t> bytes = readBytes(otb);
    // The property holds UTF-8, where é is the two bytes C3 A9. In the name table it is the 16-bit
    // unit 00E9 with its high byte first. The bytes are searched for in the whole file, so the
    // check does not depend on where the record lies.
    const std::vector<uint8_t> ete = {0, 0xE9, 0, 't', 0, 0xE9};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), ete.begin(), ete.end()), bytes.end());
}

TEST(OtbWriter, ExportReplacesTheFileAndReadsBack) {
    BdfFontPtr font = smallFont("ISO10646", "1", glyphText(65, 5) + glyphText(66, 5), 2);
    ASSERT_TRUE(font);
    TempDir dir("otb-file");
    const std::string path = dir.file("out.otb");
    // Known old contents, so the test can tell a file that was left alone from one that was
    // emptied or half written.
    ASSERT_TRUE(writeFile(path, "previous"));
    // A refused export leaves the previous file.
    BdfFontPtr refused = smallFont("ISO10646", "1", glyphText(65, 300), 1);
    // The glyph's advance of 300 makes the export fail, and the callback returns false.
    // bdfReplaceFile then has to report the failure and leave the target as it was.
    BdfStatus status = bdfReplaceFile(
        path, [&](std::FILE* f) { return bdfExportOtbFont(f, *refused).ok(); });
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(readFile(path), "previous");
    // The same path again with a font that can be written: now the old contents have to be gone.
    status = bdfReplaceFile(path, [&](std::FILE* f) { return bdfExportOtbFont(f, *font).ok(); });
    ASSERT_TRUE(status.ok()) << status.error();
    const std::vector<uint8_t> bytes = readBytes(path);
    // Compares the file's size with that of the font made in memory. A longer file would mean that
    // something of the old contents or extra output was left in it.
    EXPECT_EQ(bytes.size(), bdfMakeOtbFont(*font).value().size());
    checkedSfntTables(bytes);
    std::map<unsigned long, FtGlyph> glyphs;
    ASSERT_EQ(freetypeGlyphs(path, &glyphs), "");
    EXPECT_EQ(glyphs.size(), 2u);
}

}  // namespace

namespace {

// Glyphs as no reader makes them but a model may hold: pad bits set past
// the row's pixels and a bitmap shorter than its box.  Only the pixels the
// box holds count, and the missing rows are blank.
TEST(OtbWriter, PadBitsAndShortBitmapsAreNotInk) {
    BdfFontPtr font = smallFont("ISO10646", "1", glyphText(65, 5) + glyphText(66, 5), 2);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs.size(), 2u);
    // A reference into the font, so the changes below alter the glyph that is exported. Its box
    // has 6 rows and the new bitmap has bytes for 3.
    BdfGlyph& a = font->glyphs[0];
    a.bbx = {4, 6, 0, -1, 5, 1};
    a.bitmap = {0x9F, 0x0F, 0x6F};  // pixels 1001, 0000, 0110; pad bits set; rows 4-6 missing
    TempDir dir("otb-odd");
    const std::string otb = writeOtb(*font, dir.file("odd.otb"));
    ASSERT_FALSE(otb.empty());
    std::map<unsigned long, FtGlyph> glyphs;
    ASSERT_EQ(freetypeGlyphs(otb, &glyphs), "");
    ASSERT_EQ(glyphs.count(65), 1u);
    // Rows 0 and 2 of the box lie at 4 and 2 above the baseline.
    const std::vector<int64_t> expected = [] {
        std::vector<int64_t> ink = {artInkPoint(0, 4, 1), artInkPoint(3, 4, 1),
                                    artInkPoint(1, 2, 1), artInkPoint(2, 2, 1)};
        // The comparison goes element by element, so the expected points have to be in sorted
        // order like the ones from FreeType.
        std::sort(ink.begin(), ink.end());
        return ink;
    }();
    EXPECT_EQ(glyphs[65].ink, expected);
    // The advance is the DWIDTH given to glyphText. Neither the pad bits nor the missing rows may
    // change it.
    EXPECT_EQ(glyphs[65].advance, 5);
}

}  // namespace
