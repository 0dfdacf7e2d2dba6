// Console font recognition and the raw, CP and Sun vfont readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <utility>

#include "bdf.h"
#include "console_font_files.h"
#include "core/io.h"
#include "formats/console.h"
#include "formats/file_signature.h"
#include "formats/psf.h"
#include "glyph_art.h"

namespace {

// Tests the console font loader with files built in memory and with installed fonts. Most tests
// build or read a byte string, pass it to loadConsole(), which gathers the outcome in a Loaded,
// and compare its fonts, error text and messages with what the bytes should give. The vfont
// builders and the PSF reader supply glyphs whose pixels are known beforehand, so a result can be
// checked bit by bit. Later tests cut and alter such files and require either a refusal or a font
// marked partial that explains itself. Tests that depend on installed fonts skip when too few are
// found.
struct Loaded {
    bool ok = false;
    std::vector<BdfFontPtr> fonts;
    std::string error;
};

// Runs the loader with default options. The callback and its data are passed through, which the
// progress test uses.
Loaded loadConsole(const Bytes& bytes, BdfCallback callback = nullptr, void* data = nullptr) {
    Loaded l;
    BdfOptions options = bdfDefaultOptions();
    BdfResult<std::vector<BdfFontPtr>> result = bdfLoadConsoleFont(bytes, &options, callback, data);
    l.ok = result.ok();
    // Status and error are copied before take() moves the fonts out of the result.
    l.error = result.error();
    l.fonts = result.take();
    return l;
}

// Fills the rest with a fixed byte so that only the prefix decides what the file looks like. The
// copy stops at the prefix's first zero byte, so a signature containing one can't be made here.
Bytes withPrefix(const char* prefix, size_t size) {
    Bytes b(size, 0x5A);
    for (size_t i = 0; prefix[i] && i < size; ++i) b[i] = uint8_t(prefix[i]);
    return b;
}

// Atoms come back in quotes, so an empty atom reads as two quote marks and can't be mistaken for a
// property that isn't there, or for a number.
std::string propertyText(BdfFont& font, const char* name) {
    BdfProperty* p = bdfGetFontProperty(&font, name);
    if (!p) return "(none)";
    if (p->format == BDF_PROPERTY_ATOM) return "\"" + p->value.atom + "\"";
    if (p->format == BDF_PROPERTY_CARDINAL) return std::to_string(p->value.card32);
    return std::to_string(p->value.int32);
}

void putBE16(Bytes* b, size_t at, uint16_t v) {
    (*b)[at] = uint8_t(v >> 8);
    (*b)[at + 1] = uint8_t(v);
}

// Describes one glyph by its extents from the origin: the box is left + right wide and up + down
// high. A negative left moves the box to the right of the origin, so left -2 and right 4 give a
// box 2 wide starting at x = 2.
struct VfontGlyph {
    int code;
    int8_t up, down, left, right;
    uint16_t width;
    Bytes rows;  // (left + right + 7) / 8 bytes per row
};

// Lays out a vfont: a 10-byte header, a table of 10-byte entries indexed by code, then the
// bitmaps. Numbers of two bytes are big-endian. Codes must lie in 0 to 255, and the bitmaps
// together must stay under 65536 bytes, since sizes and addresses are 16 bits wide.
Bytes makeVfont(uint16_t max_height, const std::vector<VfontGlyph>& glyphs) {
    // Starting from zeros leaves the entry of every code not listed with a byte count of 0, which
    // reads as no glyph.
    Bytes b(BDF_VFONT_BITMAP_OFFSET, 0);
    b[0] = 0x01;
    b[1] = 0x1E;
    putBE16(&b, 6, max_height);
    Bytes area;
    for (const auto& g : glyphs) {
        const size_t at = 10 + size_t(g.code) * 10;
        // The address is the area's size before this glyph's rows are appended, so it counts from
        // the start of the bitmap area and not of the file.
        putBE16(&b, at, uint16_t(area.size()));
        putBE16(&b, at + 2, uint16_t(g.rows.size()));
        b[at + 4] = uint8_t(g.up);
        b[at + 5] = uint8_t(g.down);
        b[at + 6] = uint8_t(g.left);
        b[at + 7] = uint8_t(g.right);
        putBE16(&b, at + 8, g.width);
        area.insert(area.end(), g.rows.begin(), g.rows.end());
    }
    // The header's area size can be written only now, when all rows have been gathered.
    putBE16(&b, 2, uint16_t(area.size()));
    b.insert(b.end(), area.begin(), area.end());
    return b;
}

// A Sun vfont made from a real PSF font: every inked glyph cropped to its
// ink, so the vfont's boxes differ per glyph (negative "left" included).
Bytes vfontFromPsf(const BdfFont& psf) {
    std::vector<VfontGlyph> glyphs;
    const int ascent = psf.bbx.ascent;
    for (const auto& g : psf.glyphs) {
        // Stopping here instead of skipping relies on the glyphs being in code order; the vfont
        // table has no entry above 255.
        if (g.encoding > 255) break;
        auto ink = inkPositions(g);
        // A blank glyph has no ink to crop to, so it gets no entry. RealGlyphs counts on this when
        // it compares the number of glyphs.
        if (ink.empty()) continue;
        // The starting values lie outside any console glyph, so the first inked pixel replaces all
        // four.
        int xmin = 1000, xmax = -1000, ymin = 1000, ymax = -1000;
        for (auto [x, y] : ink) {
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        }
        VfontGlyph v;
        v.code = g.encoding;
        // Adding 1 turns the topmost pixel's row into the box's upper edge. Ink at x 1 to 6 and y
        // -2 to 9 gives up 10, down 2, left -1 and right 7, hence a box of 6 by 12.
        v.up = int8_t(ymax + 1);
        v.down = int8_t(-ymin);
        v.left = int8_t(-xmin);
        v.right = int8_t(xmax + 1);
        v.width = g.dwidth;
        const int w = xmax - xmin + 1, h = ymax - ymin + 1;
        const uint32_t row = bdfRowBytes(uint32_t(w), 1);
        v.rows.assign(size_t(row) * h, 0);
        // Ink positions count y upward while bitmap rows go down, so row 0 is ymax; x is shifted
        // to start at the crop's left edge.
        for (auto [x, y] : ink) bdfSetPixel(v.rows.data(), row, 1, x - xmin, ymax - y, 1);
        glyphs.push_back(std::move(v));
    }
    return makeVfont(uint16_t(ascent + psf.bbx.descent), glyphs);
}

// Gives null when the file can't be read, which callers treat as a font that isn't installed, and
// skip.
BdfFontPtr loadRealPsf(const std::string& path) {
    BdfResult<Bytes> bytes = bdfReadWholeFile(path);
    if (!bytes) return nullptr;
    return bdfLoadPsfFont(bytes.value(), nullptr, nullptr, nullptr).take();
}

std::string savedBdf(BdfFont* font) {
    std::FILE* file = std::tmpfile();
    BdfOptions options = bdfDefaultOptions();
    EXPECT_TRUE(bdfSaveFont(file, font, &options, nullptr, nullptr).ok());
    std::fflush(file);
    // The position after saving is taken as the size, so this relies on the save leaving the file
    // at its end.
    long size = std::ftell(file);
    std::rewind(file);
    std::string text(size_t(size), '\0');
    if (size > 0) {
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    }
    std::fclose(file);
    return text;
}

}  // namespace

// The rows set signatures against sizes, so they fix which one wins. A file of 4096 bytes could be
// a raw 8x16 font, but PSF1 magic makes it PSF1; a size of 9780 without CP headers is not enough
// to be a CP file. Recognition and loading are checked apart, because a combined description or a
// cut PSF1 header is recognised and still refused.
TEST(ConsoleRecognition, KindsInOrder) {
    const char* const kUnrecognised = "not a recognised console font format";
    struct Case {
        const char* name;
        Bytes bytes;
        BdfConsoleKind kind;
        const char* error;  // null: read
        size_t fonts;
    } cases[] = {
        {"combined description", withPrefix("# combined", 4096), BDF_CONSOLE_KIND_COMBINED,
         "a combined-font description file", 0},
        {"PSF1 magic in a raw-sized file", withPrefix("\x36\x04\x02\x0f", 4096),
         BDF_CONSOLE_KIND_PSF1, nullptr, 1},
        {"PSF2 magic", makePsf2(0, 2, 8, 8, 8, patternBytes(2, 8)), BDF_CONSOLE_KIND_PSF2, nullptr,
         1},
        {"vfont magic in a CP-sized file", withPrefix("\x01\x1e", 9780), BDF_CONSOLE_KIND_VFONT,
         nullptr, 1},
        {"CP headers",
         makeCp({{16, 8, 256, patternBytes(256, 16)}, {8, 8, 256, patternBytes(256, 8)}}),
         BDF_CONSOLE_KIND_CP, nullptr, 2},
        {"CP headers of a CPI file", makeCp({{14, 8, 256, patternBytes(256, 14)}}, -1, true),
         BDF_CONSOLE_KIND_CP, nullptr, 1},
        {"the old CP size without CP headers", withPrefix("xyz", 9780), BDF_CONSOLE_KIND_NONE,
         kUnrecognised, 0},
        {"raw 8x16", Bytes(4096, 0x18), BDF_CONSOLE_KIND_RAW, nullptr, 1},
        {"raw 8x4, the smallest", Bytes(1024, 0x18), BDF_CONSOLE_KIND_RAW, nullptr, 1},
        {"raw 8x32, the tallest", Bytes(8192, 0x18), BDF_CONSOLE_KIND_RAW, nullptr, 1},
        {"3000 bytes", Bytes(3000, 0x18), BDF_CONSOLE_KIND_NONE, kUnrecognised, 0},
        {"height 3", Bytes(768, 0x18), BDF_CONSOLE_KIND_NONE, kUnrecognised, 0},
        {"height 33", Bytes(33 * 256, 0x18), BDF_CONSOLE_KIND_NONE, kUnrecognised, 0},
        {"empty", Bytes{}, BDF_CONSOLE_KIND_NONE, kUnrecognised, 0},
        {"PSF1 header cut", Bytes{0x36, 0x04, 0x02}, BDF_CONSOLE_KIND_PSF1,
         "PSF1 header is truncated", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bdfConsoleFontKind(c.bytes), c.kind);
        Loaded l = loadConsole(c.bytes);
        EXPECT_EQ(l.ok, c.error == nullptr);
        // On success the error must be empty, which the replacement for a null entry checks.
        EXPECT_EQ(l.error, c.error ? c.error : "");
        EXPECT_EQ(l.fonts.size(), c.fonts);
    }
}

// A raw file has no header, so everything is derived from its size: 256 glyphs of one byte per row
// make the height size / 256. The boxes list width, height, x and y offset, ascent and descent;
// ascent and descent always add up to the height.
TEST(ConsoleRaw, HeightsAndBaseline) {
    struct Case {
        size_t size;
        BdfBBX box;
    } cases[] = {
        {4096, {8, 16, 0, -4, 12, 4}},  // 16 rows keep the default baseline
        {3584, {8, 14, 0, -2, 12, 2}},  // the others sit one row lower
        {2048, {8, 8, 0, -1, 7, 1}},   {1024, {8, 4, 0, 0, 4, 0}}, {8192, {8, 32, 0, -7, 25, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const uint32_t height = uint32_t(c.size / 256);
        // Patterned bytes make a glyph that was read from the wrong offset show up as a mismatch,
        // which a constant filler would hide.
        Bytes bytes = patternBytes(256, height, 9);
        Loaded l = loadConsole(bytes);
        ASSERT_TRUE(l.ok) << l.error;
        ASSERT_EQ(l.fonts.size(), 1u);
        BdfFont& font = *l.fonts[0];
        EXPECT_EQ(font.bbx, c.box);
        EXPECT_EQ(font.spacing, BDF_SPACING_CHARCELL);
        EXPECT_EQ(font.monowidth, 8);
        ASSERT_EQ(font.glyphs_used(), 256u);
        for (size_t i = 0; i < 256; ++i) {
            EXPECT_EQ(font.glyphs[i].encoding, int32_t(i));
            EXPECT_EQ(font.glyphs[i].bbx, c.box);
            EXPECT_EQ(font.glyphs[i].dwidth, 8);
            // Glyph i must be exactly its slice of the file. With 16 rows, glyph 2 is bytes 32 to
            // 47.
            ASSERT_EQ(font.glyphs[i].bitmap,
                      Bytes(bytes.begin() + i * height, bytes.begin() + (i + 1) * height));
        }
        // Scalable width is in thousandths of the point size: 8 * 72000 / (16 * 72) = 500 for 16
        // rows. The division is whole, so 14 rows give 571.
        EXPECT_EQ(font.glyphs[0].swidth, uint16_t(8 * 72000 / (height * 72)));
        // POINT_SIZE is in tenths of a point, hence 160 for 16 rows; AVERAGE_WIDTH below is
        // likewise in tenths of a pixel.
        EXPECT_EQ(propertyText(font, "POINT_SIZE"), std::to_string(height * 10));
        EXPECT_EQ(propertyText(font, "PIXEL_SIZE"), std::to_string(height));
        EXPECT_EQ(propertyText(font, "RESOLUTION_X"), "72");
        EXPECT_EQ(propertyText(font, "RESOLUTION_Y"), "72");
        EXPECT_EQ(propertyText(font, "FONT_ASCENT"), std::to_string(c.box.ascent));
        EXPECT_EQ(propertyText(font, "FONT_DESCENT"), std::to_string(c.box.descent));
        EXPECT_EQ(propertyText(font, "AVERAGE_WIDTH"), "80");
        EXPECT_EQ(propertyText(font, "SPACING"), "\"C\"");
        EXPECT_EQ(font.comments, "Font converted from VGA/EGA to BDF.\n");
        // Loading must not leave the font looking edited.
        EXPECT_EQ(font.modified, 0);
    }
    // Saved as BDF, every glyph keeps its 8-pixel advance.
    Loaded l = loadConsole(patternBytes(256, 16));
    // The loader's advance is checked again in the saved text, because a writer could still lose
    // it for a character-cell font.
    std::string text = savedBdf(l.fonts[0].get());
    EXPECT_NE(text.find("DWIDTH 8 0"), std::string::npos);
    EXPECT_EQ(text.find("DWIDTH 0 0"), std::string::npos);
}

// A raw dump made of a real font's glyph rows is that font again.
TEST(ConsoleRaw, RealGlyphRows) {
    // Counts the fonts that were compared, so that the test skips only when none was found and
    // passes with any one of them.
    int checked = 0;
    for (const char* name : {"default8x16.psf.gz", "iso01.f14.psf.gz", "iso01.f08.psf.gz"}) {
        auto psf = loadRealPsf(std::string("/usr/share/consolefonts/") + name);
        // A raw dump holds one byte per row, so only 8-pixel-wide fonts can be turned into one.
        if (!psf || psf->bbx.width != 8) continue;
        Bytes raw;
        for (size_t i = 0; i < 256; ++i)
            raw.insert(raw.end(), psf->glyphs[i].bitmap.begin(), psf->glyphs[i].bitmap.end());
        Loaded l = loadConsole(raw);
        ASSERT_TRUE(l.ok) << name << l.error;
        for (size_t i = 0; i < 256; ++i)
            ASSERT_EQ(l.fonts[0]->glyphs[i].bitmap, psf->glyphs[i].bitmap) << name << " " << i;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "console-setup-linux and console-data fonts are missing";
}

namespace {

// Keeps every progress record for the test to examine after loading.
struct Reports {
    std::vector<BdfCallbackRecord> records;
};

// The loader's callback; data is the Reports given to loadConsole(). Records are copied, so they
// don't depend on the loader's own record living on.
void collect(BdfCallbackRecord* record, void* data) {
    static_cast<Reports*>(data)->records.push_back(*record);
}

}  // namespace

// One file with three fonts must give three separate fonts but a single progress run. Glyph data
// takes (16 + 14 + 8) * 256 = 9728 bytes and the headers 52, which makes 9780.
TEST(ConsoleCp, FontsByTheirHeadersOneProgressBar) {
    const std::vector<CpFont> parts = {{16, 8, 256, patternBytes(256, 16, 5)},
                                       {14, 8, 256, patternBytes(256, 14, 6)},
                                       {8, 8, 256, patternBytes(256, 8, 7)}};
    Bytes cp = makeCp(parts);
    ASSERT_EQ(cp.size(), 9780u);  // the size of Debian's three-font files
    Reports reports;
    Loaded l = loadConsole(cp, collect, &reports);
    ASSERT_TRUE(l.ok) << l.error;
    ASSERT_EQ(l.fonts.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        BdfFont& font = *l.fonts[k];
        EXPECT_FALSE(font.partial);
        EXPECT_EQ(font.bbx.height, parts[k].height);
        ASSERT_EQ(font.glyphs_used(), 256u);
        // Checking the last glyph of each font shows that the reader found where the font ends as
        // well as where it starts.
        EXPECT_EQ(font.glyphs[255].bitmap,
                  Bytes(parts[k].glyphs.end() - parts[k].height, parts[k].glyphs.end()));
        EXPECT_EQ(propertyText(font, "AVERAGE_WIDTH"), "80");
    }
    // The conversion note belongs to the last font only; the earlier ones carry none.
    EXPECT_EQ(l.fonts[0]->comments, "");
    EXPECT_EQ(l.fonts[1]->comments, "");
    EXPECT_EQ(l.fonts[2]->comments, "Fonts converted from CP to BDF.\n");
    EXPECT_EQ(l.fonts[2]->messages, "Fonts converted from CP to BDF.\n");
    EXPECT_EQ(l.fonts[2]->bbx, (BdfBBX{8, 8, 0, -1, 7, 1}));

    // One bar over 768 glyphs: starts at 0, rises by one per glyph, ends at 768.
    ASSERT_FALSE(reports.records.empty());
    EXPECT_EQ(reports.records.front().reason, BDF_LOAD_START);
    EXPECT_EQ(reports.records.front().current, 0);
    int32_t last = 0;
    for (const auto& r : reports.records) {
        EXPECT_EQ(r.maximum, 768);
        EXPECT_GE(r.current, last);
        EXPECT_LE(r.current, last + 1);
        last = r.current;
    }
    EXPECT_EQ(last, 768);
    // Together with steps of at most 1 from 0 to 768, this count means that each record after the
    // first moves the bar by exactly one.
    EXPECT_EQ(reports.records.size(), 769u);
}

// Debian's CP files read by their headers, and files of one and two fonts
// made of their fonts (as kbd's codepage tool writes them, and inside a
// whole CPI file): each font as its header says.  880.cp (ISO 8859-5)
// agrees with console-data's PSF fonts of the same code page.
TEST(ConsoleCp, DebianCodepageFilesOfOneToThreeFonts) {
    auto files = debianCpFiles();
    if (files.empty()) GTEST_SKIP() << "console-data's .cp files are not installed";
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        const Bytes bytes = readBytes(path);
        const std::vector<CpFont> parts = splitCp(bytes);
        ASSERT_EQ(parts.size(), 3u);
        // The subsets include files that start with the smallest font and files that leave out the
        // middle one, so a reader that counted on the order 16, 14, 8 would fail.
        std::vector<std::vector<CpFont>> variants = {parts,
                                                     {parts[0]},
                                                     {parts[2]},
                                                     {parts[0], parts[2]},
                                                     {parts[1], parts[2]}};
        // Each subset is tried twice: v / 2 picks the fonts and an odd v wraps them in a CPI file.
        // Only v = 0 uses the installed file's own bytes; the others are rebuilt with makeCp().
        for (size_t v = 0; v < variants.size() * 2; ++v) {
            const auto& fonts = variants[v / 2];
            const Bytes file = v == 0 ? bytes : makeCp(fonts, -1, v % 2 == 1);
            SCOPED_TRACE(testing::Message() << "variant " << v << ", " << file.size() << " bytes");
            EXPECT_EQ(bdfConsoleFontKind(file), BDF_CONSOLE_KIND_CP);
            Loaded l = loadConsole(file);
            ASSERT_TRUE(l.ok) << l.error;
            ASSERT_EQ(l.fonts.size(), fonts.size());
            for (size_t k = 0; k < fonts.size(); ++k) {
                EXPECT_FALSE(l.fonts[k]->partial) << l.fonts[k]->messages;
                EXPECT_EQ(l.fonts[k]->bbx.height, fonts[k].height);
                ASSERT_EQ(l.fonts[k]->glyphs_used(), fonts[k].count);
                // Code 0x41 is taken as a sample from inside the font; at 16 rows its bytes run
                // from 1040 to 1055.
                EXPECT_EQ(l.fonts[k]->glyphs[0x41].bitmap,
                          Bytes(fonts[k].glyphs.begin() + 0x41 * fonts[k].height,
                                fonts[k].glyphs.begin() + 0x42 * fonts[k].height));
            }
            EXPECT_EQ(bdfCodepageFontSuffixes(l.fonts).size(), fonts.size());
        }
        Loaded l = loadConsole(bytes);
        // Suffixes are the heights padded to two digits, in file order.
        ASSERT_EQ(bdfCodepageFontSuffixes(l.fonts),
                  (std::vector<std::string>{"-16", "-14", "-08"}));
        // Only this codepage has PSF fonts to be compared with, so the other files are done here.
        if (path.find("/880.cp") == std::string::npos) continue;
        const char* twins[3] = {"iso05.f16.psf.gz", "iso05.f14.psf.gz", "iso05.f08.psf.gz"};
        for (size_t k = 0; k < 3; ++k) {
            auto psf = loadRealPsf(std::string("/usr/share/consolefonts/") + twins[k]);
            if (!psf) continue;
            int same = 0;
            for (size_t i = 0; i < 256; ++i)
                same += l.fonts[k]->glyphs[i].bitmap == psf->glyphs[i].bitmap;
            // The two packages don't draw every glyph alike, so 26 of the 256 may differ; a shift
            // by one glyph would fall far below this.
            EXPECT_GE(same, 230) << twins[k];
        }
    }
}

// Headers that contradict the file: fonts that are missing, a font header
// that describes no cell, code pages that are not read.
TEST(ConsoleCp, MissingFontsAndOtherCodePages) {
    const CpFont f16{16, 8, 256, patternBytes(256, 16)};
    const CpFont f8{8, 8, 256, patternBytes(256, 8)};
    // Three fonts named, two present: the last font read says so.
    Loaded two = loadConsole(makeCp({f16, f8}, 3));
    ASSERT_TRUE(two.ok) << two.error;
    ASSERT_EQ(two.fonts.size(), 2u);
    EXPECT_FALSE(two.fonts[0]->partial);
    EXPECT_TRUE(two.fonts[1]->partial);
    EXPECT_TRUE(hasMessage(*two.fonts[1],
                           "The codepage file names 3 fonts; the file ends or its font header is "
                           "unusable after font 2, so 1 fonts are missing."))
        << two.fonts[1]->messages;
    // A second font header of height 0 ends the list.
    CpFont empty = f8;
    empty.height = 0;
    Loaded bad = loadConsole(makeCp({f16, empty}));
    // The first font is still delivered when the second header is unusable, but it is now the last
    // one read and carries the partial flag.
    ASSERT_TRUE(bad.ok) << bad.error;
    ASSERT_EQ(bad.fonts.size(), 1u);
    EXPECT_TRUE(bad.fonts[0]->partial);
    // A first font header that describes no cell, or an info header of the
    // compressed DR-DOS format, is no codepage file.
    CpFont first_empty = f16;
    first_empty.count = 0;
    EXPECT_EQ(bdfConsoleFontKind(makeCp({first_empty})), BDF_CONSOLE_KIND_NONE);
    Bytes drfont = makeCp({f16});
    // Byte 28 starts the info header that follows the 28-byte codepage header; the value 2 there
    // marks the compressed format.
    drfont[28] = 2;
    EXPECT_EQ(bdfConsoleFontKind(drfont), BDF_CONSOLE_KIND_NONE);
    // A CPI file of several code pages: the first is read and the message
    // names the others.
    Bytes cpi = makeCp({f16}, -1, true);
    // Byte 23 is the low byte of the CPI file's count of code pages, so the file now claims 4.
    cpi[23] = 4;
    Loaded many = loadConsole(cpi);
    ASSERT_TRUE(many.ok) << many.error;
    // Code pages left unread are told in a message but don't make the font partial: the one that
    // was read is whole.
    EXPECT_FALSE(many.fonts[0]->partial);
    EXPECT_TRUE(hasMessage(*many.fonts[0],
                           "The codepage file holds 4 code pages; only the first (code page 437) "
                           "is read."));
    // Fonts of equal height get distinct names.
    Loaded twins = loadConsole(makeCp({f8, f16, f8}));
    // The first font of a height keeps the plain suffix and a later one gets a number added, so
    // file names built from them don't collide.
    ASSERT_TRUE(twins.ok);
    EXPECT_EQ(bdfCodepageFontSuffixes(twins.fonts),
              (std::vector<std::string>{"-08", "-16", "-08-2"}));
}

TEST(ConsoleVfont, BoxesAndMetrics) {
    // The glyph with up 10, down 3, left 1, right 6 gets a 7 x 13 box at
    // (-1, -3); a second glyph with another box makes the font proportional.
    Bytes rows(13, 0x82);
    // The second glyph has the lower code, so the file lists them out of order. Its box is up 2 +
    // down 0 high and left -2 + right 4 wide: 2 by 2, starting 2 pixels right of the origin.
    Bytes vf = makeVfont(14, {{0x41, 10, 3, 1, 6, 8, rows}, {0x2E, 2, 0, -2, 4, 6, {0xC0, 0xC0}}});
    Loaded l = loadConsole(vf);
    ASSERT_TRUE(l.ok) << l.error;
    BdfFont& font = *l.fonts[0];
    ASSERT_EQ(font.glyphs_used(), 2u);
    // Glyphs come out by code, not in the order given to makeVfont(): 0x2E stands before 0x41.
    const BdfGlyph& dot = font.glyphs[0];
    const BdfGlyph& a = font.glyphs[1];
    EXPECT_EQ(a.encoding, 0x41);
    EXPECT_EQ(a.bbx, (BdfBBX{7, 13, -1, -3, 10, 3}));
    EXPECT_EQ(a.bitmap, rows);
    EXPECT_EQ(a.dwidth, 8);
    EXPECT_EQ(a.swidth, uint16_t(8 * 72000 / (14 * 72)));
    EXPECT_EQ(dot.bbx, (BdfBBX{2, 2, 2, 0, 2, 0}));
    EXPECT_EQ(font.spacing, BDF_SPACING_PROPORTIONAL);
    // Box: largest up 10, down 3, left 1, right 6.
    EXPECT_EQ(font.bbx, (BdfBBX{7, 13, -1, -3, 10, 3}));
    // The point size comes from the header's maximum height, 14, and not from the tallest box,
    // which is 13.
    EXPECT_EQ(font.point_size, 14);
    // The average is a whole division done before scaling: 9 / 2 is 4, so the result is 40 and not
    // 45.
    EXPECT_EQ(propertyText(font, "AVERAGE_WIDTH"), "40");  // (7 + 2) / 2 * 10
    EXPECT_EQ(propertyText(font, "SPACING"), "\"P\"");
    EXPECT_EQ(propertyText(font, "FONT_ASCENT"), "10");
    EXPECT_EQ(font.comments, "Font converted from VF to BDF.\n");

    // Same box and escapement everywhere: monowidth, advancing by that width.
    Bytes mono = makeVfont(
        8, {{0x41, 6, 2, 0, 5, 6, Bytes(8, 0xF8)}, {0x42, 6, 2, 0, 5, 6, Bytes(8, 0x88)}});
    Loaded m = loadConsole(mono);
    ASSERT_TRUE(m.ok) << m.error;
    EXPECT_EQ(m.fonts[0]->spacing, BDF_SPACING_MONOWIDTH);
    // The boxes are 5 wide but each glyph advances 6; the advance is what counts as the monowidth.
    EXPECT_EQ(m.fonts[0]->monowidth, 6);
    EXPECT_EQ(propertyText(*m.fonts[0], "SPACING"), "\"M\"");
    // Same boxes but different escapements stay proportional, so that
    // saving keeps each advance.
    Bytes mixed = makeVfont(
        8, {{0x41, 6, 2, 0, 5, 6, Bytes(8, 0xF8)}, {0x42, 6, 2, 0, 5, 7, Bytes(8, 0x88)}});
    EXPECT_EQ(loadConsole(mixed).fonts[0]->spacing, BDF_SPACING_PROPORTIONAL);

    // Empty or negative boxes give glyphs without bitmaps and a message.
    Bytes odd = makeVfont(8, {{0x41, 3, -3, 0, 4, 5, {0xFF}}, {0x42, 2, 2, 2, -2, 5, {0xFF}}});
    Loaded o = loadConsole(odd);
    ASSERT_TRUE(o.ok) << o.error;
    ASSERT_EQ(o.fonts[0]->glyphs_used(), 2u);
    for (const auto& g : o.fonts[0]->glyphs) {
        EXPECT_TRUE(g.bitmap.empty());
        EXPECT_EQ(g.bbx.width, 0);
        // The advance survives when the box is dropped, so text set with such a glyph keeps its
        // spacing.
        EXPECT_EQ(g.dwidth, 5);
    }
    EXPECT_TRUE(hasMessage(*o.fonts[0],
                           "Sun vfont glyph 65 has an empty box (4 x 0); its bitmap is dropped."));

    // No glyph at all: an empty font, not a division by zero.
    Loaded none = loadConsole(makeVfont(8, {}));
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(none.fonts[0]->glyphs_used(), 0u);
    EXPECT_EQ(propertyText(*none.fonts[0], "AVERAGE_WIDTH"), "0");
}

// A vfont made from a real font's glyphs: every glyph's ink lands where the
// real font has it, relative to the origin.
TEST(ConsoleVfont, RealGlyphs) {
    auto psf = loadRealPsf("/usr/share/consolefonts/Lat2-Terminus16.psf.gz");
    if (!psf) GTEST_SKIP() << "console-setup-linux's Lat2-Terminus16 is missing";
    Bytes vf = vfontFromPsf(*psf);
    Loaded l = loadConsole(vf);
    ASSERT_TRUE(l.ok) << l.error;
    BdfFont& font = *l.fonts[0];
    size_t inked = 0;
    for (size_t i = 0; i < 256; ++i) {
        const BdfGlyph& real = psf->glyphs[i];
        auto ink = inkPositions(real);
        // The lookup may hand back a glyph of another code, so a result counts only when its
        // encoding is i.
        BdfGlyph* g = bdfFindGlyph(&font, long(i), false);
        if (ink.empty()) {
            EXPECT_TRUE(!g || g->encoding != int32_t(i));
            continue;
        }
        ASSERT_TRUE(g && g->encoding == int32_t(i)) << i;
        // Positions are compared and not bitmaps, because the vfont's boxes are cropped while the
        // PSF font's are full cells.
        EXPECT_EQ(inkPositions(*g), ink) << "glyph " << i;
        EXPECT_EQ(g->dwidth, 8);
        ++inked;
    }
    // Exactly the inked glyphs are in the vfont, as vfontFromPsf() leaves out blank ones.
    EXPECT_EQ(font.glyphs_used(), inked);
    // Guards against a test that passes because hardly any glyph had ink.
    EXPECT_GT(inked, 200u);
    EXPECT_EQ(messageLines(font), std::vector<std::string>{"Font converted from VF to BDF."});

    // Cut inside the bitmap area: the missing bytes read as 0, and the
    // font is partial.
    Bytes cut(vf.begin(), vf.begin() + vf.size() - 5);
    Loaded c = loadConsole(cut);
    ASSERT_TRUE(c.ok) << c.error;
    const BdfGlyph& last = c.fonts[0]->glyphs.back();
    const BdfGlyph& whole = font.glyphs.back();
    ASSERT_EQ(last.bitmap.size(), whole.bitmap.size());
    // The last 5 bytes must read as zero and the rest must be untouched, so the missing tail
    // neither shortens the bitmap nor shifts it.
    EXPECT_TRUE(std::equal(last.bitmap.end() - 5, last.bitmap.end(), Bytes(5, 0).begin()));
    EXPECT_TRUE(std::equal(last.bitmap.begin(), last.bitmap.end() - 5, whole.bitmap.begin()));
    EXPECT_TRUE(c.fonts[0]->partial);
    EXPECT_FALSE(font.partial);
    EXPECT_TRUE(hasMessage(*c.fonts[0],
                           "Sun vfont file ends before the bitmaps of 1 glyphs (the first is "
                           "glyph " +
                               std::to_string(whole.encoding) +
                               "); their missing bytes are blank."))
        << c.fonts[0]->messages;
}

// Every prefix of small files of each kind, and random bytes behind the
// vfont magic: a failure or fonts whose bitmaps fit their boxes.
TEST(ConsoleHostile, PrefixesAndRandomBytes) {
    // States what must hold for any input: a refusal gives no fonts, and every glyph that is
    // returned has a bitmap of exactly row bytes times height. An empty box therefore means an
    // empty bitmap.
    auto check = [](const Bytes& bytes) {
        Loaded l = loadConsole(bytes);
        if (!l.ok) {
            EXPECT_TRUE(l.fonts.empty());
            return;
        }
        for (const auto& font : l.fonts)
            for (const auto& g : font->glyphs)
                ASSERT_EQ(g.bitmap.size(), size_t(bdfRowBytes(g.bbx.width, 1)) * g.bbx.height);
    };
    // The glyphs cover a negative left extent and code 0xFF, the last entry of the table.
    Bytes vf = makeVfont(12, {{0x41, 9, 3, 1, 6, 8, Bytes(12, 0x7C)},
                              {0x61, 6, 3, -1, 5, 7, Bytes(9, 0x38)},
                              {0xFF, 12, 0, 0, 8, 8, Bytes(12, 0xFF)}});
    std::vector<Bytes> files = {
        vf, makePsf1(0x02, 8, patternBytes(256, 8), {0x41, 0xFFFF}), patternBytes(1, 2048),
        makeCp({{16, 8, 256, patternBytes(256, 16)}, {8, 8, 256, patternBytes(256, 8)}})};
    // Every length is tried below 2600, which is past the 2570 bytes of a vfont's header and
    // table, so each possible cut in those is covered. Beyond that, steps of 97 keep the run
    // short.
    for (const auto& file : files)
        for (size_t n = 0; n <= file.size(); n += (n < 2600 ? 1 : 97))
            check(Bytes(file.begin(), file.begin() + n));

    // A fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(777);
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 0 to 3199, so some files end inside the dispatch table and others reach
        // into the bitmaps.
        Bytes bytes(random() % 3200);
        for (auto& b : bytes) b = uint8_t(random());
        if (bytes.size() >= 2) bytes[0] = 0x01, bytes[1] = 0x1E;
        check(bytes);
    }
}

namespace {

// A raw-sized file (4096 bytes: 256 glyphs of 16 rows) that starts with
// `head`.
Bytes rawSizedWith(const Bytes& head) {
    // The size alone would make this a raw 8x16 font, so any other outcome is due to the head. The
    // head must not be longer than 4096 bytes.
    Bytes b = patternBytes(256, 16, 3);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

// Meant for heads without zero bytes: a literal turned into a std::string ends at the first one.
// Heads that contain a zero are written as byte lists.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Builds a header that passes as MacBinary: the name's length at byte 1, the name from byte 2,
// type and creator from byte 65, and a big-endian fork length ending at byte 90. The 128-byte
// header and the fork of 0x0BB8 = 3000 bytes fit in the 4096-byte file; the near misses below each
// break one of these fields.
Bytes macBinaryHeader() {
    Bytes h(128, 0);
    h[1] = 5;
    std::copy_n("hello", 5, h.begin() + 2);
    std::copy_n("FFILDMOV", 8, h.begin() + 65);
    h[89] = 0x0B, h[90] = 0xB8;  // resource fork of 3000 bytes
    return h;
}

}  // namespace

// Files of a raw dump's size that start with another format's signature
// are no fonts; the message says what they are.
TEST(ConsoleRecognition, SignaturesAreNeverRawDumps) {
    // Some literals are split after a hex escape because the next letter is a hex digit: without
    // the split, the E of ELF would become part of the escape. The jump rows turn on the target:
    // 0x0F00 past the 3-byte instruction lies inside the 4096 bytes, while 0x7FFF lies beyond
    // them.
    struct Case {
        const char* name;
        Bytes head;
        const char* kind;  // null: a raw font after all
    } cases[] = {
        {"gzip", {0x1F, 0x8B, 0x08}, "gzip-compressed data"},
        {"xz", {0xFD, '7', 'z', 'X', 'Z', 0x00}, "xz-compressed data"},
        {"bzip2", text("BZh9"), "bzip2-compressed data"},
        {"zstd", {0x28, 0xB5, 0x2F, 0xFD}, "zstd-compressed data"},
        {"zip", text("PK\x03\x04"), "a zip archive"},
        {"7z", {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C}, "a 7z archive"},
        {"MZ", text("MZ\x90"), "an MZ executable (DOS, NE or PE)"},
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "a PNG image"},
        {"ELF",
         text("\x7F"
              "ELF"),
         "an ELF executable"},
        {"PDF", text("%PDF-1.4"), "a PDF document"},
        {"CPI file",
         text("\xFF"
              "FONT   "),
         "a DOS codepage information file"},
        {"DRFONT file",
         text("\x7F"
              "DRFONT "),
         "a DR-DOS compressed codepage file"},
        {"MacBinary", macBinaryHeader(), "a MacBinary file"},
        {"COM: short jump", {0xEB, 0x3C, 0x90}, "a DOS .COM program"},
        {"COM: near jump", {0xE9, 0x00, 0x0F}, "a DOS .COM program"},
        {"COM: call", {0xE8, 0x10, 0x00}, "a DOS .COM program"},
        // Near misses stay raw fonts.
        {"jump past the end", {0xE9, 0xFF, 0x7F}, nullptr},
        {"BZh without a block size", text("BZhx"), nullptr},
        {"MacBinary with a name of 64 bytes",
         [] {
             Bytes h = macBinaryHeader();
             // MacBinary names have 1 to 63 characters, so 64 makes the header invalid.
             h[1] = 64;
             return h;
         }(),
         nullptr},
        {"MacBinary forks longer than the file",
         [] {
             Bytes h = macBinaryHeader();
             // Sets a higher byte of the fork length, which becomes 0x100BB8, over a million bytes
             // in a file of 4096.
             h[88] = 0x10;
             return h;
         }(),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = rawSizedWith(c.head);
        const char* kind = bdfKnownFileSignature(bytes);
        // Compares text, and also accepts null against null, which is what the near misses expect.
        EXPECT_STREQ(kind, c.kind);
        Loaded l = loadConsole(bytes);
        if (c.kind) {
            EXPECT_EQ(bdfConsoleFontKind(bytes), BDF_CONSOLE_KIND_NONE);
            EXPECT_FALSE(l.ok);
            EXPECT_EQ(l.error, std::string("not a console font: the file is ") + c.kind);
        } else {
            ASSERT_TRUE(l.ok) << l.error;
            EXPECT_TRUE(hasMessage(*l.fonts[0],
                                   "Read as a raw VGA/EGA font because its size is 256 glyphs of "
                                   "16 rows."));
        }
    }
}

// Raw dumps of every 8-pixel-wide Debian console font (the glyph rows of
// its first 256 glyphs, as a VGA character generator holds them) and of
// the fonts in Debian's codepage files: none starts like another format.
TEST(ConsoleRaw, DebianFontsAsRawDumpsAreRead) {
    // Guards the signature checks against false alarms: a signature test that is too loose would
    // take a real font's first glyphs for another format and refuse the dump.
    std::vector<Bytes> dumps;
    for (const auto& path : debianPsfFonts()) {
        auto psf = loadRealPsf(path);
        // Keeps only fonts that a raw dump can hold: 8 pixels wide, at least 256 glyphs and a
        // height the raw reader accepts.
        if (!psf || psf->bbx.width != 8 || psf->glyphs.size() < 256 ||
            psf->bbx.height < BDF_RAW_MIN_HEIGHT || psf->bbx.height > BDF_RAW_MAX_HEIGHT)
            continue;
        Bytes raw;
        for (size_t i = 0; i < 256; ++i)
            raw.insert(raw.end(), psf->glyphs[i].bitmap.begin(), psf->glyphs[i].bitmap.end());
        dumps.push_back(std::move(raw));
    }
    for (const auto& path : debianCpFiles())
        for (const CpFont& f : splitCp(readBytes(path))) dumps.push_back(f.glyphs);
    // With fewer dumps the test would say little, so it skips instead of passing.
    if (dumps.size() < 50) GTEST_SKIP() << "Debian's console fonts are not installed";
    for (size_t k = 0; k < dumps.size(); ++k) {
        ASSERT_EQ(bdfKnownFileSignature(dumps[k]), nullptr) << "dump " << k;
        ASSERT_EQ(bdfConsoleFontKind(dumps[k]), BDF_CONSOLE_KIND_RAW) << "dump " << k;
    }
    // Puts the number of dumps into the test report, where a drop in coverage can be seen.
    RecordProperty("dumps", int(dumps.size()));
}

namespace {

// Compares bitmaps and Unicode values only; metrics, properties and messages may differ and the
// fonts still count as the same.
bool sameFonts(const std::vector<BdfFontPtr>& a, const std::vector<BdfFontPtr>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k]->glyphs.size() != b[k]->glyphs.size()) return false;
        for (size_t i = 0; i < a[k]->glyphs.size(); ++i)
            if (a[k]->glyphs[i].bitmap != b[k]->glyphs[i].bitmap ||
                a[k]->glyphs[i].unicode != b[k]->glyphs[i].unicode)
                return false;
    }
    return true;
}

// A message line besides the conversion notes.
bool explains(const BdfFont& font) {
    // Whole fonts carry a conversion note too, so such a line doesn't count as an explanation of
    // what is missing.
    for (const auto& line : messageLines(font))
        if (line.find("converted from") == std::string::npos) return true;
    return false;
}

// Writes the low byte first, the order of PSF2 header fields.
void putLe32(Bytes* b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) (*b)[at + k] = uint8_t(v >> (8 * k));
}

}  // namespace

// Real console fonts cut at many places and with header fields that
// contradict the file: every result is a refusal or fonts of which at
// least one is partial and says what is missing, never a whole font.
TEST(ConsolePartial, RealFontsCutAndMutated) {
    struct Source {
        const char* name;
        Bytes bytes;
    };
    std::vector<Source> sources;
    // A file that can't be read is left out silently; the count below then decides whether the
    // test can run.
    auto add = [&](const char* name, const std::string& path) {
        BdfResult<Bytes> bytes = bdfReadWholeFile(path);
        if (bytes) sources.push_back({name, bytes.take()});
    };
    add("PSF1 with table", "/usr/share/consolefonts/Lat15-Fixed16.psf.gz");
    add("PSF1 512 glyphs", "/usr/share/consolefonts/LatArCyrHeb-16.psf.gz");
    add("PSF1 Terminus", "/usr/share/consolefonts/Lat2-Terminus16.psf.gz");
    add("PSF2 wide", "/usr/share/consolefonts/Uni3-Terminus32x16.psf.gz");
    add("PSF2 narrow", "/usr/share/consolefonts/CyrAsia-Terminus12x6.psf.gz");
    add("CP", "/usr/share/consolefonts/737.cp");
    if (auto psf = loadRealPsf("/usr/share/consolefonts/Lat2-Terminus16.psf.gz"))
        sources.push_back({"vfont", vfontFromPsf(*psf)});
    // All seven sources are required, since the mutations further down look them up by name.
    if (sources.size() < 7) GTEST_SKIP() << "Debian's console fonts are not installed";

    size_t files = 0;
    // Accepts two outcomes for a damaged file: a refusal with a reason, or fonts of which at least
    // one is partial. Each partial font must also explain itself.
    auto expectIncomplete = [&](const Bytes& bytes, const Loaded& whole, const std::string& what) {
        ++files;
        Loaded l = loadConsole(bytes);
        if (!l.ok) {
            EXPECT_FALSE(l.error.empty()) << what;
            return;
        }
        bool partial = false;
        for (const auto& font : l.fonts) {
            if (!font->partial) continue;
            partial = true;
            EXPECT_TRUE(explains(*font)) << what << ": " << font->messages;
        }
        // Fails when the damage went wholly unnoticed, with the same glyphs and no partial flag.
        // The next check is stricter and wants the flag even when the glyphs differ.
        EXPECT_TRUE(partial || !sameFonts(l.fonts, whole.fonts)) << what;
        EXPECT_TRUE(partial) << what;
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        const Bytes& whole = source.bytes;
        Loaded read = loadConsole(whole);
        ASSERT_TRUE(read.ok) << read.error;
        // The undamaged file must load without a partial flag, or the checks on its cut copies
        // would prove nothing.
        for (const auto& font : read.fonts) EXPECT_FALSE(font->partial) << font->messages;
        // Cut at 97 places spread over the file, and by a single byte.
        for (size_t k = 0; k <= 97; ++k) {
            // Cut k keeps size * k / 97 bytes, from an empty file at k = 0 upward; the extra round
            // at 97 takes off just the last byte.
            const size_t length = k == 97 ? whole.size() - 1 : whole.size() * k / 97;
            expectIncomplete(Bytes(whole.begin(), whole.begin() + long(length)), read,
                             "cut at " + std::to_string(length));
        }
    }
    // Header fields that promise more than the file holds.
    struct Mutation {
        const char* source;
        const char* name;
        std::function<void(Bytes*)> change;
    } mutations[] = {
        {"PSF1 with table", "mode: 512 glyphs", [](Bytes* b) { (*b)[2] |= 0x01; }},
        {"PSF1 with table", "larger glyphs", [](Bytes* b) { (*b)[3] += 1; }},
        {"PSF2 wide", "one glyph more", [](Bytes* b) { (*b)[16] += 1; }},
        {"PSF2 wide", "larger glyph size", [](Bytes* b) { (*b)[20] += 2; }},
        {"PSF2 narrow", "header size past the end",
         [](Bytes* b) { putLe32(b, 8, uint32_t(b->size())); }},
        {"PSF2 narrow", "table cut by its last byte", [](Bytes* b) { b->pop_back(); }},
        {"CP", "four fonts named", [](Bytes* b) { (*b)[30] = 4; }},
        {"CP", "a glyph more in the last font", [](Bytes* b) { (*b)[7732 - 2] = 1; }},
        {"vfont", "a bitmap address past the end", [](Bytes* b) { (*b)[10 + 0x41 * 10] = 0xFF; }},
        {"vfont", "a byte count short of the box",
         [](Bytes* b) { (*b)[10 + 0x41 * 10 + 2] = 0, (*b)[10 + 0x41 * 10 + 3] = 1; }},
    };
    for (const Mutation& m : mutations) {
        SCOPED_TRACE(m.name);
        auto source = std::find_if(sources.begin(), sources.end(), [&](const Source& s) {
            return std::string(s.name) == m.source;
        });
        // Stops the test before the iterator is used if a mutation names a source that isn't in
        // the list.
        ASSERT_NE(source, sources.end());
        // The change is made on a copy, so later mutations of the same source start from the
        // undamaged bytes.
        Bytes bytes = source->bytes;
        m.change(&bytes);
        expectIncomplete(bytes, loadConsole(source->bytes), m.name);
    }
    // Seven sources with 98 cuts each and ten mutations make 696 files; the lower bound catches
    // loops that quietly stopped doing their work.
    EXPECT_GT(files, 500u);
}

// The messages of the cases above, word for word.
TEST(ConsolePartial, MessagesSayWhatIsMissing) {
    Bytes cp = makeCp({{16, 8, 256, patternBytes(256, 16)}, {8, 8, 256, patternBytes(256, 8)}});
    // Glyphs of the last font take 8 bytes, so this removes 123 whole glyphs and 3 rows of the one
    // before them, glyph 132. Glyphs 0 to 132 remain, which is 133.
    cp.resize(cp.size() - 8 * 123 - 3);
    Loaded l = loadConsole(cp);
    ASSERT_TRUE(l.ok) << l.error;
    ASSERT_EQ(l.fonts.size(), 2u);
    EXPECT_FALSE(l.fonts[0]->partial);
    EXPECT_TRUE(l.fonts[1]->partial);
    EXPECT_EQ(l.fonts[1]->glyphs_used(), 133u);
    EXPECT_TRUE(hasMessage(*l.fonts[1],
                           "CP font 2 (8 x 8): the file ends inside glyph 132 of 256: its missing "
                           "rows are blank, and the 123 glyphs after it are missing."))
        << l.fonts[1]->messages;
    // Takes away the 5 rows that were left of glyph 132. The file now ends between glyphs, so the
    // message has no half glyph to mention.
    cp.resize(cp.size() - 5);  // now at the end of glyph 131
    Loaded even = loadConsole(cp);
    ASSERT_TRUE(even.ok);
    EXPECT_TRUE(
        hasMessage(*even.fonts[1], "CP font 2 (8 x 8): the file ends after 132 of 256 glyphs."))
        << even.fonts[1]->messages;

    Bytes vf = makeVfont(8, {{0x41, 6, 2, 0, 5, 6, Bytes(8, 0xF8)}});
    // The table starts at byte 10 with 10 bytes per entry, so 1000 bytes hold (1000 - 10) / 10 =
    // 99 entries, codes 0 to 98. The entry of code 65 survives, but its bitmap is gone.
    vf.resize(1000);
    Loaded v = loadConsole(vf);
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_TRUE(v.fonts[0]->partial);
    EXPECT_TRUE(hasMessage(*v.fonts[0],
                           "Sun vfont file ends inside its dispatch table: the entries of codes "
                           "99 to 255 are missing."))
        << v.fonts[0]->messages;
}
