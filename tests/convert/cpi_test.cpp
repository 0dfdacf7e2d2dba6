// quorvin-convert on DOS CPI files made of Debian's codepage files: --list
// names each (code page, height) font, --font all writes each with its
// code page and height after OUTPUT's stem, and a cut file is refused
// unless --partial.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdf.h"
#include "console_font_files.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// The fonts that splitCp returns serve twice: makeCpi builds the CPI file from them, and their
// heights and glyph bytes are then the expected values for what the converter lists and writes.
TEST(ConvertCpi, ListFontAllAndACutFile) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    std::vector<CpiCodepage> pages;
    for (const char* name : {"/usr/share/consolefonts/161.cp", "/usr/share/consolefonts/880.cp"}) {
        const Bytes cp = readBytes(name);
        // The size check must come before bytes 16 and 17 are read; a file too short for them
        // skips the test.
        if (cp.size() < 40) GTEST_SKIP() << name << " is not installed";
        CpiCodepage page;
        // The code page is stored low byte first: bytes 0x70 0x03 give 0x0370, which is 880.
        page.codepage = uint16_t(cp[16] | cp[17] << 8);
        page.fonts = splitCp(cp);
        // The loop over k below relies on three fonts a page.
        ASSERT_EQ(page.fonts.size(), 3u);
        pages.push_back(page);
    }
    TempDir temp("cpiconv");
    const std::string dir = temp.path();
    const Bytes cpi = makeCpi(CpiLayout::FontNt, pages);
    ASSERT_TRUE(writeBytes(dir + "/ega.cpi", cpi));

    RunResult r = convert("--list " + shellQuote(dir + "/ega.cpi"));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string second = std::to_string(pages[1].codepage);
    EXPECT_NE(r.out.find("Fonts: 6\n"), std::string::npos) << r.out;
    // Fonts are numbered from 0, so the second page holds fonts 3 to 5 and font 5 is the last of
    // the file.
    EXPECT_NE(r.out.find("Font 5: CP " + second + " 8x8\n"), std::string::npos) << r.out;

    r = convert("--font all " + shellQuote(dir + "/ega.cpi") + " " + shellQuote(dir + "/out.bdf"));
    ASSERT_EQ(r.status, 0) << r.out;
    for (size_t k = 0; k < 6; ++k) {
        // Fonts run page by page: k = 4 is pages[1], fonts[1].
        const CpiCodepage& page = pages[k / 3];
        const CpFont& source = page.fonts[k % 3];
        const std::string file = dir + "/out-" + std::to_string(page.codepage) + "-" +
                                 std::to_string(source.height) + ".bdf";
        BdfFontPtr font = loadBdfFile(file);
        ASSERT_TRUE(font) << file << "\n" << r.out;
        ASSERT_EQ(font->glyphs.size(), 256u);
        // A row is one byte, so glyph 200 starts at 200 times the height: byte 3200 in a font 16
        // rows high.
        EXPECT_EQ(font->glyphs[200].bitmap, Bytes(source.glyphs.begin() + 200 * source.height,
                                                  source.glyphs.begin() + 201 * source.height))
            << file;
    }

    // Cut inside the last font: refused, then converted with --partial.
    const Bytes cut(cpi.begin(), cpi.end() - 100);
    ASSERT_TRUE(writeBytes(dir + "/cut.cpi", cut));
    r = convert("--font 5 " + shellQuote(dir + "/cut.cpi") + " " + shellQuote(dir + "/c.bdf"));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("glyph"), std::string::npos) << r.out;
    r = convert("--partial --font 5 " + shellQuote(dir + "/cut.cpi") + " " +
                shellQuote(dir + "/c.bdf"));
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
