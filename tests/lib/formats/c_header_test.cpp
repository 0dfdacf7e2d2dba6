// Adafruit GFX C headers: compiled as C and C++ against a stand-in for the
// library's types, and decoded by a program that walks the bitmap as the
// library draws it, giving back the font's glyphs (gray ink as set pixels);
// the code range with its empty glyphs, the names, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/properties.h"
#include "formats/c_header.h"
#include "formats/format_table.h"
#include "formats/pcf.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// Checks the C header writer by a round trip through real compilers. A font is saved to a string
// by saved(), the string goes through decoded(), which compiles it and runs a small program over
// it, and the printed text is compared with expectedText(), which builds the same text straight
// from the BdfFont. Both sides must keep one text layout, so a change to the decoder's printing
// needs the same change in expectedText(). Naming and refusals are tested without a compiler, from
// bdfGfxFontName() and from the reason that saved() returns.
const std::string kFixtures = QUORVIN_FIXTURES_DIR;

// The types as Adafruit's gfxfont.h declares them.
const char kStandIn[] =
    "#include <stdint.h>\n"
    "typedef struct {\n"
    "  uint16_t bitmapOffset;\n"
    "  uint8_t width, height, xAdvance;\n"
    "  int8_t xOffset, yOffset;\n"
    "} GFXglyph;\n"
    "typedef struct {\n"
    "  uint8_t *bitmap;\n"
    "  GFXglyph *glyph;\n"
    "  uint16_t first, last;\n"
    "  uint8_t yAdvance;\n"
    "} GFXfont;\n";

// Prints the font as the library reads it: its glyphs' bits taken one
// after the other across rows from each glyph's offset.
const char kDecoder[] =
    "#include <cstdio>\n"
    "#include \"gfx_types.h\"\n"
    "#include \"font.h\"\n"
    "int main() {\n"
    "  const GFXfont& f = FONT;\n"
    "  std::printf(\"%u-%u %u\\n\", f.first, f.last, f.yAdvance);\n"
    "  for (unsigned c = f.first; c <= f.last; ++c) {\n"
    "    const GFXglyph& g = f.glyph[c - f.first];\n"
    "    std::printf(\"%u %u %u %u %d %d\\n\", c, g.width, g.height, g.xAdvance, g.xOffset,\n"
    "                g.yOffset);\n"
    "    unsigned bit = 0;\n"
    "    for (unsigned y = 0; y < g.height; ++y, std::putchar('\\n'))\n"
    "      for (unsigned x = 0; x < g.width; ++x, ++bit)\n"
    "        std::putchar(f.bitmap[g.bitmapOffset + bit / 8] & (0x80 >> bit % 8) ? '#' : '.');\n"
    "  }\n"
    "}\n";

// What the decoder should print for the codes first..last of `font`.
std::string expectedText(const BdfFont& font, long first, long last, long line_height) {
    // Matches the decoder's first printf: first code, last code, then yAdvance, as in "64-93 5".
    std::string text = std::to_string(first) + "-" + std::to_string(last) + " " +
                       std::to_string(line_height) + "\n";
    // Walks the codes and not the glyph list, because the header's glyph array has an entry for
    // each code between first and last.
    for (long code = first; code <= last; ++code) {
        const BdfGlyph* glyph = nullptr;
        for (const BdfGlyph& g : font.glyphs)
            if (g.encoding == code) glyph = &g;
        // A code with no glyph is expected as five zeros and no rows; the decoder prints none
        // either, since its row loop runs height times.
        if (!glyph) {
            text += std::to_string(code) + " 0 0 0 0 0\n";
            continue;
        }
        const BdfBBX& b = glyph->bbx;
        // The last number turns BDF's bottom offset, counted upward, into the library's top
        // offset, counted downward from the cursor's row. A box 3 high with y_offset -1 gives 1 -
        // (-1 + 3) = -1.
        text += std::to_string(code) + " " + std::to_string(b.width) + " " +
                std::to_string(b.height) + " " + std::to_string(glyph->dwidth) + " " +
                std::to_string(b.x_offset) + " " + std::to_string(1 - (b.y_offset + b.height)) +
                "\n";
        // Source rows are padded to whole bytes, unlike the header's running bit string, so each
        // pixel is fetched by row and column. The newline in the loop's increment ends each row
        // exactly where the decoder's does.
        const uint32_t row_bytes = bdfRowBytes(b.width, font.bpp);
        for (int y = 0; y < b.height; ++y, text += '\n')
            for (int x = 0; x < b.width; ++x)
                text += bdfGetPixel(glyph->bitmap.data(), row_bytes, font.bpp, x, y) ? '#' : '.';
    }
    return text;
}

// What save writes, or "!" and the reason (and whether bytes were written).
std::string saved(BdfFont& font, const BdfFormatOptions& options,
                  std::vector<std::string>* notes = nullptr) {
    // Returning text with "!" in front lets callers test success and failure on one string:
    // rfind("!", 0) is 0 only when the string starts with it.
    std::FILE* file = std::tmpfile();
    if (!file) return "!no temporary file";
    BdfStatus status = BDF_FORMAT_C_HEADER.save(file, font, options, nullptr, nullptr, notes);
    std::string text;
    // The size is taken from the end of the file, whether or not save succeeded, so that bytes
    // left behind by a refused save can be reported too.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::rewind(file);
    text.resize(static_cast<size_t>(size));
    // The string shrinks to what fread delivered, so a short read can't leave zero bytes at its
    // end.
    if (size) text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    // Callers look for the words "bytes written" to prove that a refusal came before any output;
    // the suffix must keep that wording.
    if (!status) return "!" + status.error() + (size ? " (and bytes written)" : "");
    return text;
}

// Gives each test a directory for the generated sources and skips the test where no compiler is
// found. decoded() reuses the same file names on every call, so a loop over fonts works on one
// header at a time.
class CHeaderTest : public ::testing::Test {
protected:
    // Compiles `header` as C and C++ and runs the decoder over it; the
    // decoder's output, or "" after a failure it records.
    std::string decoded(const std::string& header, const std::string& name) {
        writeFile(dir_.file("gfx_types.h"), kStandIn);
        writeFile(dir_.file("font.h"), header);
        writeFile(dir_.file("decode.cpp"), kDecoder);
        const std::string types = shellQuote(dir_.file("gfx_types.h"));
        const std::string font = shellQuote(dir_.file("font.h"));
        // Warnings are errors here, so the header must be clean under both languages. The types
        // come in through -include, which means the header is compiled without including them
        // itself.
        const std::string flags = " -Wall -Wextra -pedantic -Werror -fsyntax-only -include ";
        // The language is forced with -x because the file ends in .h, which the compiler would
        // otherwise take as a header to precompile.
        RunResult c = runProgram("cc -std=c99 -x c" + flags + types + " " + font);
        EXPECT_EQ(c.status, 0) << c.out;
        RunResult cxx = runProgram("c++ -std=c++11 -x c++" + flags + types + " " + font);
        EXPECT_EQ(cxx.status, 0) << cxx.out;
        const std::string program = dir_.file("decode");
        // The font's variable name reaches the decoder as the macro FONT, so one decoder source
        // serves any font. A wrong name fails this build.
        RunResult build = runProgram("c++ -Wall -Werror -DFONT=" + name + " -o " +
                                     shellQuote(program) + " " +
                                     shellQuote(dir_.file("decode.cpp")));
        EXPECT_EQ(build.status, 0) << build.out;
        // All three compiler runs are done before giving up, so one test run shows the complaints
        // of each.
        if (c.status || cxx.status || build.status) return {};
        RunResult run = runProgram(shellQuote(program), Stderr::Inherited);
        EXPECT_EQ(run.status, 0);
        return run.out;
    }
    void SetUp() override {
        // GTEST_SKIP in SetUp also keeps the test body from running.
        if (!haveProgram("cc") || !haveProgram("c++")) GTEST_SKIP() << "no C or C++ compiler";
    }
    TempDir dir_{"c-header-test"};
};

}  // namespace

// Takes fonts through detection, loading, saving and decoding. One case leaves the code range to
// the writer and the other sets it, so both ways of choosing first and last are covered.
TEST_F(CHeaderTest, RealFontsDecodeToTheirGlyphs) {
    struct Case {
        std::string path;
        bool has_range;
        long first, last;
    };
    const Case cases[] = {
        {"/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz", false, 0, 0},
        // Two bits deep: every inked pixel is set.
        {kFixtures + "/bdf/dejavusansmono-14-2bpp.bdf", true, 0x20, 0x7E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<uint8_t> bytes = readInflated(c.path);
        if (bytes.empty()) {
            // An absent font is recorded as a failure, but the loop goes on to the next one
            // instead of ending the test.
            ADD_FAILURE_AT(__FILE__, __LINE__) << "missing " << c.path;
            continue;
        }
        BdfFormatOptions options;
        const BdfFormat* format = bdfDetectFormat(bytes);
        ASSERT_TRUE(format && format->load);
        BdfResult<BdfLoadedFonts> loaded = format->load(bytes, options, nullptr, nullptr);
        ASSERT_TRUE(loaded) << loaded.error();
        BdfFont& font = *loaded->fonts[0].font;
        options.psf = {c.has_range, c.first, c.last};
        std::vector<std::string> notes;
        const std::string header = saved(font, options, &notes);
        ASSERT_NE(header.rfind("!", 0), 0u) << header;
        // Notes are expected exactly when the font is deeper than one bit, since gray levels are
        // lost in a one-bit format.
        EXPECT_EQ(!notes.empty(), font.bpp != 1);
        // With no range given, the header should span the font's own codes; front and back are its
        // lowest and highest because the glyph list is in code order.
        const long first = c.has_range ? c.first : font.glyphs.front().encoding;
        const long last = c.has_range ? c.last : font.glyphs.back().encoding;
        const std::string name = bdfGfxFontName(font, options);
        EXPECT_EQ(decoded(header, name),
                  expectedText(font, first, last, font.logical_ascent + font.logical_descent));
    }
}

// Glyph 66 is 9 pixels wide, so its rows don't end on byte boundaries: its 27 bits run on across
// rows, and a writer that padded each row would decode wrongly. Code 92 has a glyph with an empty
// box, and the other 28 codes of 64 to 93 have none.
TEST_F(CHeaderTest, TheRangeGivenIsCoveredWithEmptyGlyphsWhereCodesAreMissing) {
    BdfFontPtr font = loadBdfText(
        "STARTFONT 2.1\nFONT -Misc-Int-Medium-R-Normal--5-50-75-75-C-40-ISO10646-1\n"
        "SIZE 5 75 75\nFONTBOUNDINGBOX 9 5 -1 -1\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 4\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 2\n"
        "STARTCHAR a\nENCODING 66\nSWIDTH 0 0\nDWIDTH 4 0\nBBX 9 3 -1 -1\nBITMAP\n"
        "FF80\n8080\nAA80\nENDCHAR\n"
        "STARTCHAR space\nENCODING 92\nSWIDTH 0 0\nDWIDTH 4 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"
        "ENDFONT\n");
    ASSERT_TRUE(font);
    BdfFormatOptions options;
    options.psf = {true, 64, 93};
    std::vector<std::string> notes;
    const std::string header = saved(*font, options, &notes);
    ASSERT_NE(header.rfind("!", 0), 0u) << header;
    // Both glyphs lie inside 64 to 93, so nothing is dropped and there is nothing to tell.
    EXPECT_TRUE(notes.empty());
    // The backslash's code is never shown in a comment (it would go on
    // onto the next line).
    EXPECT_EQ(header.find("'\\'"), std::string::npos);
    // The name joins the family field of the FONT line with the pixel size: 5 points at 75 dpi is
    // 5 * 75 / 72, about 5.
    const std::string text = decoded(header, "Int5px");
    EXPECT_EQ(text, expectedText(*font, 64, 93, 5));
    // Its top 2 rows above the baseline: the cursor's row is the lowest of
    // a glyph standing on the baseline, so it starts 1 row above it.
    EXPECT_NE(text.find("\n66 9 3 4 -1 -1\n"), std::string::npos) << text;

    // Glyphs left out of the range are told.
    options.psf = {true, 70, 93};
    // Cleared so that the count below covers this save alone. The range now starts at 70, which
    // drops glyph 66 and keeps 92.
    notes.clear();
    ASSERT_NE(saved(*font, options, &notes).rfind("!", 0), 0u);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("1 glyphs outside the codes 70-93"), std::string::npos) << notes[0];
}

// Each row fixes one naming rule: FAMILY_NAME goes before the FONT name, and the file name serves
// when both are empty. "3x5" gets a letter in front and an underscore between its last digit and
// the size, "int" is a C keyword and gets an underscore, and each byte of a UTF-8 letter becomes
// one underscore.
TEST(CHeaderNames, AreCIdentifiersFromFamilyAndPixelSize) {
    struct Case {
        const char* family;  // FAMILY_NAME, or null
        const char* font_name;
        const char* file_name;
        int32_t point_size;
        const char* expected;
    };
    const Case cases[] = {
        {"DejaVu Sans Mono", "-x-y-", "", 14, "DejaVu_Sans_Mono14px"},
        {nullptr, "-Misc-Fixed-Medium-R-Normal--13-120-75-75-C-60-ISO8859-1", "", 13, "Fixed13px"},
        {"3x5", "", "", 5, "Font3x5_5px"},
        {"_under", "", "", 8, "Font_under8px"},
        {nullptr, "", "lat1-16.psf", 0, "lat1_16"},
        {nullptr, "", "int.psf", 0, "int_"},
        {nullptr, "", "", 0, "Font"},
        {"Gr\xc3\xbc\xc3\x9f", "", "", 7, "Gr____7px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        BdfFont font;
        font.name = c.font_name;
        font.point_size = c.point_size;
        // At 72 dpi a point is a pixel, so the point sizes in the table are the pixel sizes
        // expected in the names.
        font.resolution_y = 72;
        if (c.family) {
            // The property is first added from its definition and only then given its value; the
            // lookup by name would find nothing before that.
            const BdfProperty* definition = bdfGetProperty("FAMILY_NAME");
            ASSERT_TRUE(definition);
            bdfAddFontProperty(&font, definition);
            bdfGetFontProperty(&font, "FAMILY_NAME")->value.atom = c.family;
        }
        BdfFormatOptions options;
        options.file_name = c.file_name;
        EXPECT_EQ(bdfGfxFontName(font, options), c.expected);
    }
}

// The limits come from the field types: an advance of 300 exceeds uint8_t's 255, and a left offset
// of -200 is below int8_t's -128. A box 1 high at 200 has its top at 201, for a yOffset of 1 - 201
// = -200. The last row gives a range that runs backwards.
TEST(CHeaderRefusals, WhatTheFormatCannotHoldIsRefusedBeforeWriting) {
    struct Case {
        const char* glyph;  // STARTCHAR to ENDCHAR, encoded 65
        bool has_range;
        long first, last;
        const char* reason;
    };
    const Case cases[] = {
        {"DWIDTH 300 0\nBBX 1 1 0 0\nBITMAP\n80\n", false, 0, 0, "glyph 0041: its advance 300"},
        {"DWIDTH 3 0\nBBX 1 1 -200 0\nBITMAP\n80\n", false, 0, 0, "its left offset -200"},
        {"DWIDTH 3 0\nBBX 1 1 0 200\nBITMAP\n80\n", false, 0, 0, "its top above the baseline 201"},
        {"DWIDTH 3 0\nBBX 1 1 0 0\nBITMAP\n80\n", true, 70, 65, "the code range 70-65"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        BdfOptions as_written = bdfDefaultOptions();
        // Metric correction is switched off so that the extreme advances and offsets reach save as
        // the text gives them.
        as_written.correct_metrics = 0;
        BdfFontPtr font = loadBdfText(std::string("STARTFONT 2.1\nFONT f\nSIZE 8 75 75\n"
                                                  "FONTBOUNDINGBOX 1 1 0 0\nSTARTPROPERTIES 2\n"
                                                  "FONT_ASCENT 1\nFONT_DESCENT 0\n"
                                                  "ENDPROPERTIES\nCHARS 1\n"
                                                  "STARTCHAR A\nENCODING 65\nSWIDTH 0 0\n") +
                                          c.glyph + "ENDCHAR\nENDFONT\n",
                                      &as_written);
        ASSERT_TRUE(font);
        BdfFormatOptions options;
        options.psf = {c.has_range, c.first, c.last};
        const std::string result = saved(*font, options);
        EXPECT_EQ(result.rfind(std::string("!"), 0), 0u) << result;
        EXPECT_NE(result.find(c.reason), std::string::npos) << result;
        EXPECT_EQ(result.find("bytes written"), std::string::npos) << result;
    }
    BdfFont empty;
    // Equality also proves that no bytes were written, because saved() would have added its
    // suffix.
    EXPECT_EQ(saved(empty, BdfFormatOptions()),
              "!the font has no encoded glyphs to write as a C header");
}
