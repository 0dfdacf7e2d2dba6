// DOS CPI files in the FONT, FONT.NT and DRFONT layouts, made from Debian's
// kbd codepage files (no package ships a .cpi): every (code page, height)
// font listed and read with the glyphs of the .cp it came from, through the
// format table as the converter and the editor read them; cut and
// contradictory files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bdf.h"
#include "console_font_files.h"
#include "core/properties.h"
#include "format_files.h"
#include "formats/console.h"
#include "formats/cpi.h"
#include "formats/format_table.h"
#include "test_files.h"

namespace {

uint16_t codepageOf(const Bytes& cp) { return uint16_t(cp[16] | cp[17] << 8); }

// Two code pages from Debian's .cp files (or patterns when missing), with
// their fonts in the order the files keep them.
std::vector<CpiCodepage> realCodepages() {
    std::vector<CpiCodepage> pages;
    for (const std::string& path : debianCpFiles()) {
        if (pages.size() == 2) break;
        const Bytes bytes = readBytes(path);
        CpiCodepage page;
        page.codepage = codepageOf(bytes);
        page.fonts = splitCp(bytes);
        if (page.fonts.size() == 3) pages.push_back(page);
    }
    return pages;
}

struct LayoutCase {
    CpiLayout layout;
    const char* name;
};
const LayoutCase kLayouts[] = {
    {CpiLayout::Font, "FONT"}, {CpiLayout::FontNt, "FONT.NT"}, {CpiLayout::DrFont, "DRFONT"}};

BdfResult<BdfLoadedFonts> loadThroughTable(const Bytes& bytes, long font_index, bool chosen) {
    const BdfFormat* format = bdfDetectFormat(bytes);
    if (format != &BDF_FORMAT_CPI) return bdfFailure("not detected as CPI");
    BdfFormatOptions options;
    options.file_name = "ega.cpi";
    options.fnt.font_index = font_index;
    options.fnt.chosen = chosen;
    return format->load(bytes, options, nullptr, nullptr);
}

void expectGlyphs(const BdfFont& font, const CpFont& source) {
    ASSERT_EQ(font.glyphs.size(), source.count);
    EXPECT_EQ(font.bbx.height, source.height);
    EXPECT_EQ(font.bbx.width, source.width);
    const size_t size = size_t(source.height) * ((source.width + 7) / 8);
    for (size_t c = 0; c < font.glyphs.size(); ++c) {
        const Bytes expected(source.glyphs.begin() + long(c * size),
                             source.glyphs.begin() + long((c + 1) * size));
        ASSERT_EQ(font.glyphs[c].bitmap, expected) << "glyph " << c;
    }
}

TEST(Cpi, EveryCodepageAndHeightOfDebianCodepagesInEachLayout) {
    const std::vector<CpiCodepage> pages = realCodepages();
    if (pages.size() < 2) GTEST_SKIP() << "console-data's .cp files are not installed";
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const Bytes file = makeCpi(layout.layout, pages);
        BdfResult<BdfCpiFile> scanned = bdfScanCpi(file);
        ASSERT_TRUE(scanned.ok()) << scanned.error();
        ASSERT_EQ(scanned->fonts.size(), 6u);
        EXPECT_FALSE(scanned->damaged);

        BdfFormatOptions options;
        BdfResult<std::string> list = BDF_FORMAT_CPI.list(file, options);
        ASSERT_TRUE(list.ok());
        const std::string first = "CP " + std::to_string(pages[0].codepage) + " 8x" +
                                  std::to_string(pages[0].fonts[0].height);
        EXPECT_NE(list->find("Fonts: 6\nFont 0: " + first + "\n"), std::string::npos)
            << list.value();

        BdfResult<BdfLoadedFonts> all = loadThroughTable(file, -1, true);
        ASSERT_TRUE(all.ok()) << all.error();
        ASSERT_EQ(all->fonts.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            const CpiCodepage& page = pages[k / 3];
            const CpFont& source = page.fonts[k % 3];
            const BdfLoadedFont& loaded = all->fonts[k];
            const std::string suffix = "-" + std::to_string(page.codepage) + "-" +
                                       std::to_string(source.height);
            EXPECT_EQ(loaded.suffix, suffix);
            EXPECT_EQ(loaded.font->name, "ega" + suffix);
            EXPECT_FALSE(loaded.font->partial) << loaded.font->name;
            expectGlyphs(*loaded.font, source);
            // The same cells, baseline and properties as the .cp read alone.
            const Bytes cp = makeCp({source});
            BdfOptions console_options = bdfDefaultOptions();
            auto alone = bdfLoadConsoleFont(cp, &console_options, nullptr, nullptr);
            ASSERT_TRUE(alone.ok());
            EXPECT_EQ(loaded.font->bbx.y_offset, alone.value()[0]->bbx.y_offset);
            for (const char* property : {"FONT_ASCENT", "FONT_DESCENT", "PIXEL_SIZE"}) {
                BdfProperty* ours = bdfGetFontProperty(loaded.font.get(), property);
                BdfProperty* cps = bdfGetFontProperty(alone.value()[0].get(), property);
                ASSERT_TRUE(ours && cps) << property;
                EXPECT_EQ(bdfPropertyNumber(*ours), bdfPropertyNumber(*cps)) << property;
            }
        }

        // One font by its number, named without a suffix in the output.
        BdfResult<BdfLoadedFonts> fifth = loadThroughTable(file, 4, true);
        ASSERT_TRUE(fifth.ok());
        ASSERT_EQ(fifth->fonts.size(), 1u);
        EXPECT_EQ(fifth->fonts[0].suffix, "");
        expectGlyphs(*fifth->fonts[0].font, pages[1].fonts[1]);
        EXPECT_TRUE(fifth->messages.empty());
        // Not chosen: font 0, and a word about the others.
        BdfResult<BdfLoadedFonts> plain = loadThroughTable(file, 0, false);
        ASSERT_TRUE(plain.ok());
        ASSERT_EQ(plain->messages.size(), 1u);
        EXPECT_NE(plain->messages[0].find("holds 6 fonts"), std::string::npos);
        BdfResult<BdfLoadedFonts> beyond = loadThroughTable(file, 6, true);
        ASSERT_FALSE(beyond.ok());
        EXPECT_NE(beyond.error().find("no font 6"), std::string::npos);
    }
    // DR-DOS keeps a glyph that two code pages share once.
    EXPECT_LT(makeCpi(CpiLayout::DrFont, pages).size(), makeCpi(CpiLayout::Font, pages).size());
}

std::vector<CpiCodepage> patternCodepages() {
    std::vector<CpiCodepage> pages(2);
    pages[0].codepage = 850;
    pages[1].codepage = 437;
    for (CpiCodepage& page : pages)
        for (uint8_t height : {16, 8}) {
            CpFont f;
            f.height = height;
            f.glyphs = patternBytes(256, height, page.codepage + height);
            // Shared glyphs, so that DRFONT indexes some slots twice.
            for (size_t b = 0; b < 64u * height; ++b) f.glyphs[b] = uint8_t(b * 7);
            page.fonts.push_back(f);
        }
    return pages;
}

// Every prefix of a file: fonts, partial unless the whole file was read,
// or a failure with a reason; never a font that claims to be whole while
// the file is cut inside its data.
TEST(Cpi, CutFilesArePartialOrFailWithTheReason) {
    const std::vector<CpiCodepage> pages = patternCodepages();
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const Bytes whole = makeCpi(layout.layout, pages);
        size_t fonts_of_whole = 0;
        BdfFormatOptions every_font;
        every_font.fnt = {-1, true};
        for (size_t size = 0; size <= whole.size(); size += (size < 200 ? 1 : 97)) {
            const Bytes cut(whole.begin(), whole.begin() + long(size));
            SCOPED_TRACE(size);
            BdfResult<BdfLoadedFonts> loaded = BDF_FORMAT_CPI.load(cut, every_font, nullptr,
                                                                   nullptr);
            if (!loaded) {
                EXPECT_FALSE(loaded.error().empty());
                continue;
            }
            ASSERT_FALSE(loaded->fonts.empty());
            bool any_partial = false;
            for (const BdfLoadedFont& f : loaded->fonts) {
                any_partial |= f.font->partial;
                if (f.font->partial) {
                    EXPECT_FALSE(f.font->messages.empty());
                }
            }
            fonts_of_whole = loaded->fonts.size();
            if (size < whole.size()) {
                EXPECT_TRUE(any_partial);
            }
        }
        EXPECT_EQ(fonts_of_whole, 4u);
        BdfResult<BdfLoadedFonts> full = loadThroughTable(whole, -1, true);
        ASSERT_TRUE(full.ok());
        for (const BdfLoadedFont& f : full->fonts) EXPECT_FALSE(f.font->partial);
    }
}

void putLe32(Bytes* b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) (*b)[at + size_t(k)] = uint8_t(v >> (8 * k));
}

TEST(Cpi, HeadersThatLeaveNoFontAreErrorsAndPrintersAreSkipped) {
    const std::vector<CpiCodepage> pages = patternCodepages();
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    Bytes far = makeCpi(CpiLayout::Font, pages);
    putLe32(&far, 19, 0x7FFFFFF0u);
    cases.push_back({"info header beyond the end", far, "beyond the end"});
    Bytes no_pages = makeCpi(CpiLayout::Font, {});
    cases.push_back({"no code pages", no_pages, "no readable screen font"});
    std::vector<CpiCodepage> printer = {pages[0]};
    printer[0].device = 2;
    cases.push_back(
        {"only a printer", makeCpi(CpiLayout::Font, printer), "only screen fonts are read"});
    Bytes empty_header(23, 0);
    empty_header[0] = 0x7F;
    std::memcpy(empty_header.data() + 1, "DRFONT ", 7);
    cases.push_back({"DRFONT without its extended header", empty_header, "DRFONT header"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BdfResult<BdfLoadedFonts> loaded = loadThroughTable(c.bytes, -1, true);
        ASSERT_FALSE(loaded.ok());
        EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
    }

    // A printer code page among screen ones is left out, and said so.
    std::vector<CpiCodepage> mixed = {pages[0], pages[1]};
    mixed[0].device = 2;
    BdfResult<BdfLoadedFonts> loaded = loadThroughTable(makeCpi(CpiLayout::Font, mixed), -1, true);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->fonts.size(), 2u);
    EXPECT_EQ(loaded->fonts[0].suffix, "-437-16");
    EXPECT_FALSE(loaded->fonts[0].font->partial);
    ASSERT_EQ(loaded->messages.size(), 1u);
    EXPECT_NE(loaded->messages[0].find("code page 850 is for a printer"), std::string::npos);

    // A DRFONT code page that names more fonts than there are bitmap sets:
    // the others are read, and partial, since the file contradicts itself.
    Bytes more = makeCpi(CpiLayout::DrFont, pages);
    const size_t info = 23 + 1 + 5 * 2 + 2 + 28;
    ASSERT_EQ(more[info + 2], 2);
    more[info + 2] = 3;
    BdfResult<BdfLoadedFonts> most = loadThroughTable(more, -1, true);
    ASSERT_TRUE(most.ok()) << most.error();
    ASSERT_EQ(most->fonts.size(), 4u);
    EXPECT_TRUE(most->fonts[0].font->partial);
    EXPECT_NE(most->fonts[0].font->messages.find("code page 850 names more fonts"),
              std::string::npos)
        << most->fonts[0].font->messages;

    // A DRFONT index past the shared bitmaps: that glyph blank, the font
    // partial.
    Bytes dr = makeCpi(CpiLayout::DrFont, pages);
    BdfResult<BdfCpiFile> scanned = bdfScanCpi(dr);
    ASSERT_TRUE(scanned.ok());
    const size_t table = scanned->fonts[0].glyphs;
    dr[table + 2 * 65] = 0xFF;
    dr[table + 2 * 65 + 1] = 0xFF;
    BdfResult<BdfFontPtr> font = bdfLoadCpiFont(dr, scanned.value(), 0, nullptr, nullptr);
    ASSERT_TRUE(font.ok());
    EXPECT_TRUE(font.value()->partial);
    EXPECT_EQ(font.value()->glyphs[65].bitmap, Bytes(16, 0));
    EXPECT_NE(font.value()->messages.find("glyph 65"), std::string::npos);
}

TEST(Cpi, TheTableTellsCpiFilesFromKbdCodepageFiles) {
    const std::vector<CpiCodepage> pages = patternCodepages();
    for (const LayoutCase& layout : kLayouts)
        EXPECT_EQ(bdfDetectFormat(makeCpi(layout.layout, pages)), &BDF_FORMAT_CPI) << layout.name;
    EXPECT_EQ(bdfDetectFormat(makeCp(pages[0].fonts)), &BDF_FORMAT_CP);
    EXPECT_EQ(formatNamed("CPI"), &BDF_FORMAT_CPI);
}

}  // namespace
