#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>

#include "bdf.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

template <typename Write>
std::string capture(Write write, int* result = nullptr) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    // A writer's 1/0 or its status, as 1 for success.
    int r = static_cast<bool>(write(f)) ? 1 : 0;
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    if (result) *result = r;
    return text;
}

std::string hexOf(BdfFont* font, BdfStatus* status = nullptr) {
    BdfStatus written;
    std::string text = capture([&](std::FILE* f) {
        written = bdfExportHex(f, font, nullptr, nullptr, nullptr);
        return 0;
    });
    if (status) *status = written;
    return text;
}

// A 16 x 16 cell font like GNU Unifont: box 16 wide, baseline 2 above the bottom.
BdfFont unifontLike() {
    BdfFont font;
    font.bbx = {16, 16, 0, -2, 14, 2};
    return font;
}

std::vector<std::string> column(int width, int height, int ink_x) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (auto& r : rows) r[ink_x] = '#';
    return rows;
}

}  // namespace

TEST(HexExport, NarrowAndWideGlyphs) {
    BdfFont font = unifontLike();
    font.glyphs = {makeArtGlyph(0x41, column(8, 16, 0), 0, -2),
                   makeArtGlyph(0x4E00, column(16, 16, 15), 0, -2)};
    BdfStatus status;
    std::string text = hexOf(&font, &status);
    EXPECT_TRUE(status.ok()) << status.error();
    std::string narrow = "0041:";
    for (int i = 0; i < 16; ++i) narrow += "80";
    std::string wide = "4E00:";
    for (int i = 0; i < 16; ++i) wide += "0001";
    EXPECT_EQ(text, narrow + "\n" + wide + "\n");
}

TEST(HexExport, InkPastTheHalfCellMakesAGlyphWide) {
    BdfFont font = unifontLike();
    // An advance of 8, ink in the right half of the 16-pixel cell (the
    // bearing of an italic or of a glyph wider than its advance): a narrow
    // line would cut it off.
    font.glyphs = {makeArtGlyph(0x42, column(8, 16, 7), 8, -2, 1, 8),
                   makeArtGlyph(0x43, column(9, 16, 8), 0, -2, 1, 8),
                   makeArtGlyph(0x44, column(9, 16, 7), 0, -2, 1, 8)};
    std::string right, ninth, eighth;
    for (int i = 0; i < 16; ++i) {
        right += "0001";
        ninth += "0080";
        eighth += "01";
    }
    EXPECT_EQ(hexOf(&font), "0042:" + right + "\n0043:" + ninth + "\n0044:" + eighth + "\n");
}

TEST(HexExport, PaddedIntoTheCellAndGrayRows) {
    BdfFont font;
    font.bpp = 2;
    font.bbx = {4, 3, 0, -1, 2, 1};
    // Wider than half the box: whole rows (one byte at 2 bits per pixel),
    // on the 16 rows of a HEX cell, one row above the baseline.
    font.glyphs = {makeArtGlyph(0x10041, {"123"}, 1, 0, 2)};
    const std::string blank(2, '0');
    std::string rows;
    for (int row = 0; row < 16; ++row) rows += row == 13 ? "1B" : blank;
    EXPECT_EQ(hexOf(&font), "0041:" + rows + "\n");  // the code keeps its low 16 bits
}

// A font of another height than 16 rows goes on Unifont's baseline, 14 rows
// below the top and 2 above the bottom, when its ink fits there; otherwise
// it is refused with the limits, before anything is written.
TEST(HexExport, ShortFontsOnUnifontsBaselineOthersRefused) {
    auto repeat = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    std::vector<std::string> blank_top = column(1, 16, 0);
    blank_top[0] = ".";
    struct Case {
        const char* what;
        std::vector<std::string> art;
        int16_t y_offset;
        std::string rows;  // the HEX rows of the glyph; empty: refused
    };
    const std::vector<Case> cases = {
        {"14 above, 2 below", column(1, 16, 0), -2, repeat("80", 16)},
        {"ink 2 below, the box 3", {"#", "#", "."}, -3, repeat("00", 14) + "8080"},
        {"ink 14 above, the box 15", blank_top, -1, repeat("80", 15) + "00"},
        {"ink 15 above", column(1, 15, 0), 0, ""},
        {"ink 3 below", column(1, 3, 0), -3, ""},
    };
    for (const Case& c : cases) {
        BdfFont font;
        font.glyphs = {makeArtGlyph(0x41, c.art, 0, c.y_offset)};
        const BdfBBX& g = font.glyphs[0].bbx;
        // Any height but 16.
        font.bbx = {1, uint16_t(g.height + 2), 0, g.y_offset, int16_t(g.ascent + 2), g.descent};
        BdfStatus status;
        const std::string text = hexOf(&font, &status);
        if (c.rows.empty()) {
            EXPECT_EQ(text, "") << c.what;
            EXPECT_NE(status.error().find("at most 14 above the baseline and 2 below"),
                      std::string::npos)
                << c.what << ": " << status.error();
        } else {
            EXPECT_TRUE(status.ok()) << c.what << ": " << status.error();
            EXPECT_EQ(text, "0041:" + c.rows + "\n") << c.what;
        }
    }
    // The limits and the font's reach are named.
    BdfFont tall;
    tall.glyphs = {makeArtGlyph(0x41, column(1, 20, 0), 0, -5)};
    tall.bbx = tall.glyphs[0].bbx;
    BdfStatus status;
    hexOf(&tall, &status);
    EXPECT_EQ(status.error(),
              "HEX glyphs are 16 rows high, at most 14 above the baseline and 2 below it, but the "
              "glyphs of this font (20 rows high) reach 15 rows above and 5 below");
}

TEST(HexExport, NothingForUnencodedOnlyAndFailures) {
    BdfFont font = unifontLike();
    font.unencoded = {makeArtGlyph(0, column(8, 16, 0), 0, -2)};
    BdfStatus status;
    EXPECT_EQ(hexOf(&font, &status), "");
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(hexOf(nullptr, &status), "");
    EXPECT_EQ(status.error(), "no font to export");

    // A font box too large for one glyph bitmap is refused, not allocated.
    BdfFont huge;
    huge.bbx = {65535, 16, 0, 0, 16, 0};
    huge.glyphs = {makeArtGlyph(65, {"#"}, 0, 0)};
    EXPECT_EQ(hexOf(&huge, &status), "");
    EXPECT_EQ(status.error(),
              "the font bounding box (65535 x 16) is too large for HEX output: a cell holds at "
              "most 65535 bytes");

    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "/dev/full is not available";
    font.glyphs = font.unencoded;
    font.glyphs[0].encoding = 65;
    EXPECT_EQ(bdfExportHex(full, &font, nullptr, nullptr, nullptr).error(),
              "No space left on device");
    std::fclose(full);
}

TEST(HexExport, EmptyCellStillOneLinePerGlyph) {
    BdfFont font;  // box 0 x 0
    font.glyphs = {makeArtGlyph(65, {"#"}, 0, 0), makeArtGlyph(66, {"#"}, 0, 0)};
    EXPECT_EQ(hexOf(&font), "0041:\n0042:\n");
}

TEST(HexExport, ProgressCallback) {
    BdfFont font = unifontLike();
    font.glyphs = {makeArtGlyph(1, column(8, 16, 0), 0, -2),
                   makeArtGlyph(2, column(8, 16, 0), 0, -2)};
    std::vector<std::string> calls;
    capture([&](std::FILE* f) {
        return bdfExportHex(
                   f, &font, nullptr,
                   [](BdfCallbackRecord* r, void* data) {
                       static_cast<std::vector<std::string>*>(data)->push_back(
                           std::to_string(r->reason) + ":" + std::to_string(r->current) + "/" +
                           std::to_string(r->maximum));
                   },
                   &calls)
            .ok();
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"13:0/2", "14:1/2", "14:2/2", "14:2/2"}));
}

TEST(SbitMetrics, WholeFile) {
    BdfFont font;
    font.point_size = 12;
    font.logical_ascent = 11;
    font.logical_descent = 3;
    font.bbx = {10, 14, -1, -3, 11, 3};
    int result = 0;
    std::string text = capture(
        [&](std::FILE* f) { return bdfSaveSbitMetrics(f, &font, nullptr, "quorvin 0.1.0"); },
        &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text,
              ";\n; SBIT metrics file generated by \"quorvin 0.1.0\".\n;\n\n"
              ";\n; Pixels Per Em.\n;\nPPEM 12\n\n"
              ";\n; Font is proportional, so do not use mono advance.\n;\n"
              "FORCECONSTANTMETRICS FALSE\n\n"
              ";\n; Horizontal line metrics.\n;\n"
              "H_ASCENDER 11\nH_DESCENDER 3\nH_WIDTHMAX 10\nH_MINORIGINSB -1\n"
              "H_MINADVANCEBL 9\nH_MAXBEFOREBL 11\nH_MINAFTERBL -3\n\n"
              ";\n; Caret slope and offset info.\n;\n"
              "CARETSLOPENUMERATOR 1\nCARETSLOPEDENOMINATOR 0\nCARETOFFSET 0\n\n"
              ";\n; Bitmap options.\n;\nDIRECTION H\nSTORAGE FAST\n\n"
              ";\n; Scaled bitmap info (Not Yet Implemented).\n;\n");
}

TEST(SbitMetrics, MonowidthDosAndNoGenerator) {
    BdfFont font;
    font.spacing = BDF_SPACING_MONOWIDTH;
    font.point_size = 10;
    font.bbx = {8, 16, 0, -4, 12, 4};
    BdfOptions options = bdfDefaultOptions();
    options.eol = BDF_EOL_DOS;
    std::string text =
        capture([&](std::FILE* f) { return bdfSaveSbitMetrics(f, &font, &options, nullptr); });
    EXPECT_EQ(text.rfind(";\r\n; Pixels Per Em.\r\n;\r\nPPEM 10\r\n", 0), 0u);
    EXPECT_NE(text.find("FORCECONSTANTMETRICS TRUE\r\n"), std::string::npos);
    EXPECT_NE(text.find("H_MINAFTERBL -4\r\n"), std::string::npos);
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lf;
            crlf += i && text[i - 1] == '\r';
        }
    EXPECT_EQ(lf, crlf);
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "/dev/full is not available";
    EXPECT_FALSE(bdfSaveSbitMetrics(full, &font, &options, "x").ok());
    std::fclose(full);
}

// GNU Unifont's own HEX text, made into BDF by unifont-bin's hex2bdf,
// comes back line for line: narrow glyphs with half rows, wide ones whole.
TEST(HexExport, ReproducesUnifontThroughHex2bdf) {
    const char* source = "/usr/share/unifont/unifont.hex";
    std::FILE* in = std::fopen(source, "r");
    if (!in) GTEST_SKIP() << source << " missing (package unifont)";
    if (!haveProgram("hex2bdf")) {
        std::fclose(in);
        GTEST_SKIP() << "hex2bdf missing (package unifont-bin)";
    }
    // Every seventh glyph keeps the test fast and still spans all planes
    // of the file (Latin, CJK, symbols).
    std::string sample;
    char line[256];
    for (long n = 0; std::fgets(line, sizeof line, in); ++n)
        if (n % 7 == 0) sample += line;
    std::fclose(in);
    const TempDir dir("hex");
    ASSERT_FALSE(dir.path().empty());
    const std::string hex = dir.file("sample.hex"), bdf = dir.file("sample.bdf");
    ASSERT_TRUE(writeFile(hex, sample));
    ASSERT_EQ(runProgram("hex2bdf >" + shellQuote(bdf), Stderr::Inherited, hex).status, 0);

    BdfFontPtr font = loadBdfFile(bdf);
    ASSERT_TRUE(font);
    EXPECT_GT(font->glyphs_used(), 8000u);
    BdfStatus status;
    std::string text = hexOf(font.get(), &status);
    EXPECT_TRUE(status.ok()) << status.error();
    EXPECT_TRUE(text == sample)
        << "first difference at byte "
        << std::mismatch(text.begin(), text.end(), sample.begin(), sample.end()).first -
               text.begin();
}

// The advance decides a glyph's HEX width, not its box: a saved font's
// narrow glyph may be padded to the whole cell, a wide one cropped to a
// narrow ink.
TEST(HexExport, AdvanceDecidesTheWidth) {
    BdfFont font = unifontLike();
    font.glyphs = {makeArtGlyph(0x41, column(16, 16, 0), 0, -2, 1, 8),
                   makeArtGlyph(0x4E00, column(1, 16, 0), 0, -2, 1, 16)};
    std::string narrow = "0041:";
    for (int i = 0; i < 16; ++i) narrow += "80";
    std::string wide = "4E00:";
    for (int i = 0; i < 16; ++i) wide += "8000";
    EXPECT_EQ(hexOf(&font), narrow + "\n" + wide + "\n");
}
