// Charts and specimens as PNG, decoded by ImageMagick and checked pixel by
// pixel against the glyphs FreeType reads from the same font files: every
// cell holds exactly its glyph's ink in the font's levels on white, codes
// without a glyph are tinted, tall charts split into pages within the
// limits, and a specimen's line is exactly its characters' ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "formats/png_chart.h"
#include "freetype_pixels.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "png_reference.h"
#include "real_fonts.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// The X11 bitmap fonts the platform installs here may be absent, so the tests that read them skip
// when a font cannot be loaded.
const std::string kMisc = "/usr/share/fonts/X11/misc/";

struct InkPoint {
    int x, y, value;  // from the origin, y up
};

// Undoes the packing of one ink pixel into an integer: x sits from bit 40 up, y in the 24 bits
// from bit 16, and the level in the low 16 bits. Both coordinates are stored with 32768 added, so
// that ink left of the origin or below the baseline stays positive while packed. A stored y of
// 32765 comes back as -3.
InkPoint unpack(int64_t point) {
    return {int((point >> 40) - 32768), int(((point >> 16) & 0xFFFFFF) - 32768),
            int(point & 0xFFFF)};
}

// Gives the colour as 0xRRGGBB and leaves alpha out. There is no bounds check, so x and y must lie
// inside the image; callers compare the image size first or loop over the image's own size.
uint32_t pixelAt(const BdfImage& image, int64_t x, int64_t y) {
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Level 0 is white and the highest level is black, with the levels between rounded to the nearest
// gray. At 2 bits the top level is 3, so level 1 gives 255 - (255 + 1) / 3 = 170, which is
// 0xAAAAAA. At 1 bit the two results are 0xFFFFFF and 0.
uint32_t levelGray(int value, int bpp) {
    const int top = (1 << bpp) - 1;
    const uint32_t g = uint32_t(255 - (value * 255 + top / 2) / top);
    return g << 16 | g << 8 | g;
}

// The picture as written to a file and decoded by ImageMagick (or, where
// it is missing, by the library).
BdfImage throughFile(const BdfImage& image, const TempDir& dir) {
    // The name is the same for each call, so a later picture in the same directory replaces the
    // earlier one. The decoded image is returned by value and does not depend on the file
    // afterwards.
    const std::string path = dir.file("picture.png");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(file);
    // The gtest ASSERT macros return without a value and cannot be used in a function that returns
    // an image, so the failure is recorded by EXPECT and the function leaves by hand.
    if (!file) return {};
    EXPECT_TRUE(bdfWritePng(file, image));
    // The file has to be closed before it is decoded, because buffered bytes may not have reached
    // it until then.
    std::fclose(file);
    // Pictures above 16000 pixels on a side also go to the library's own reader, even where
    // ImageMagick is present.
    if (haveImageMagick() && image.width <= 16000 && image.height <= 16000) {
        std::optional<BdfImage> decoded = decodeWithImageMagick(path);
        return decoded ? *decoded : BdfImage{};
    }
    return bdfReadPng(readBytes(path), path).take();
}

// Checks one page of a chart: each cell of a code FreeType has a glyph
// for shows exactly that glyph's ink, in its levels, on white; every other
// cell of the rows is the tint of an empty code.
void expectChartShows(const BdfImage& image, const BdfPngChartLayout& layout, size_t page,
                      const std::map<unsigned long, FtGlyph>& glyphs, int bpp) {
    const int64_t s = layout.scale;
    const int64_t cell_x = int64_t(layout.cell_width) * s, cell_y = int64_t(layout.cell_height) * s;
    // Pages hold consecutive runs of row_codes. The last page may be short, hence the min: 40 rows
    // at 13 a page leave row 39 alone on page 3.
    const size_t first = page * layout.rows_per_page;
    const size_t last = std::min(layout.row_codes.size(), first + layout.rows_per_page);
    // The sizes are asserted before a pixel is read, since pixelAt indexes the buffer unchecked. A
    // failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(image.height, layout.heightFor(uint32_t(last - first)));
    ASSERT_EQ(image.width, layout.width);
    size_t cells = 0;
    for (size_t r = first; r < last; ++r)
        for (uint32_t column = 0; column < 16; ++column) {
            const uint32_t code = layout.row_codes[r] + column;
            // Neighbouring cells are one pixel further apart than their enlarged width, and that
            // extra pixel does not grow with the scale. With cells 8 wide at scale 3, columns
            // start 25 pixels apart.
            const int64_t left = layout.grid_left + column * (cell_x + 1);
            const int64_t top = layout.grid_top + int64_t(r - first) * (cell_y + 1);
            auto found = glyphs.find(code);
            // The expected ink of this cell in font pixels before enlargement, keyed by column and
            // by row from the top of the cell.
            std::map<std::pair<int64_t, int64_t>, uint32_t> ink;
            if (found != glyphs.end())
                for (int64_t packed : found->second.ink) {
                    const InkPoint p = unpack(packed);
                    // FreeType's y runs up from the baseline and the cell's rows run down from its
                    // top. With an ascent of 11, a pixel at y = 0 falls in row 10, and one at y =
                    // -1, just below the baseline, in row 11.
                    ink[{layout.origin_x + p.x, layout.ascent - 1 - p.y}] = levelGray(p.value, bpp);
                }
            for (int64_t y = 0; y < cell_y; ++y)
                for (int64_t x = 0; x < cell_x; ++x) {
                    // A code with a glyph gets a white cell even if the glyph has no ink, as a
                    // space does; the tint is for codes missing from the map.
                    uint32_t want = found == glyphs.end() ? 0xE4E8F0 : 0xFFFFFF;
                    // Dividing by the scale finds the font pixel that an enlarged pixel belongs
                    // to: at scale 3, x from 3 to 5 all look up column 1. So each font pixel must
                    // fill its whole square evenly.
                    if (auto i = ink.find({x / s, y / s}); i != ink.end()) want = i->second;
                    ASSERT_EQ(pixelAt(image, left + x, top + y), want)
                        << "code " << code << " cell pixel " << x << "," << y;
                }
            cells += found != glyphs.end();
        }
    // A page of nothing but tinted cells would pass the loop above, for instance if the glyph map
    // were empty, so at least one real glyph must have been compared.
    EXPECT_GT(cells, 0u);
}

std::map<unsigned long, FtGlyph> freetypeOf(const std::string& path) {
    std::map<unsigned long, FtGlyph> glyphs;
    // An empty string means that FreeType read the font.
    const std::string error = freetypeGlyphs(path, &glyphs);
    EXPECT_EQ(error, "");
    // Codes past the grid stay unencoded, out of the chart.
    glyphs.erase(glyphs.upper_bound(0xFFFF), glyphs.end());
    return glyphs;
}

TEST(PngChartTest, EveryCellShowsItsGlyphAsFreeTypeReadsIt) {
    struct Case {
        std::string path;
        int32_t scale;
        bool pcf;
    };
    std::vector<Case> cases = {
        {kMisc + "6x13-ISO8859-1.pcf.gz", 1, true},
        {kMisc + "5x7-ISO8859-1.pcf.gz", 3, true},
    };
    // The gray fonts are BDF files and go through the other loader. They bring in the levels
    // between black and white that the one-bit PCF fonts cannot show.
    for (const std::string& gray : grayFixtures()) cases.push_back({gray, 2, false});
    TempDir dir("png-chart");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A font file that is absent passes over this case alone, while one that exists but does
        // not load ends the whole test as skipped.
        if (!fs::exists(c.path)) continue;
        std::string why;
        BdfFontPtr font = c.pcf ? loadPcfFont(c.path, &why) : loadBdfFile(c.path);
        if (!font) GTEST_SKIP() << why;
        BdfFormatOptions options;
        options.png.scale = c.scale;
        BdfResult<BdfPngChartLayout> layout = bdfPngChartLayout(*font, options);
        ASSERT_TRUE(layout) << layout.error();
        EXPECT_EQ(layout->scale, c.scale);
        const std::map<unsigned long, FtGlyph> glyphs = freetypeOf(c.path);
        for (size_t page = 0; page < layout->pages; ++page) {
            BdfResult<BdfImage> chart = bdfRenderPngChart(*font, options, page);
            ASSERT_TRUE(chart) << chart.error();
            expectChartShows(throughFile(chart.value(), dir), layout.value(), page, glyphs,
                             font->bpp);
        }
    }
}

TEST(PngChartTest, ARangeDrawsOnlyItsCodes) {
    const std::string path = kMisc + "6x13-ISO8859-1.pcf.gz";
    std::string why;
    BdfFontPtr font = loadPcfFont(path, &why);
    if (!font) GTEST_SKIP() << why;
    BdfFormatOptions options;
    // The range is read from the psf options, though the output is a PNG. Both ends are included:
    // 0x41 to 0x52 is 18 codes.
    options.psf = {true, 0x41, 0x52};
    BdfResult<BdfPngChartLayout> layout = bdfPngChartLayout(*font, options);
    ASSERT_TRUE(layout) << layout.error();
    // Rows start at multiples of 16, so the range touches two rows although it starts at 0x41.
    EXPECT_EQ(layout->row_codes, (std::vector<uint32_t>{0x40, 0x50}));
    std::map<unsigned long, FtGlyph> glyphs = freetypeOf(path);
    // With these glyphs gone from the map, the check wants the empty tint at 0x40 and from 0x53 to
    // 0x5F, which share the two rows but lie outside the range.
    std::erase_if(glyphs, [](const auto& g) { return g.first < 0x41 || g.first > 0x52; });
    ASSERT_EQ(glyphs.size(), 18u);
    TempDir dir("png-range");
    expectChartShows(throughFile(bdfRenderPngChart(*font, options, 0).take(), dir), layout.value(),
                     0, glyphs, 1);

    options.psf = {true, 0x80, 0x9F};  // ISO 8859-1 fonts have nothing there
    layout = bdfPngChartLayout(*font, options);
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error(), "the font has no glyphs in the range to draw");
}

// BDF text of a font whose glyphs are `width` by `height` pixels of full
// ink, one at each code given.
std::string solidFont(int width, int height, const std::vector<int>& codes) {
    std::string row;
    for (int b = 0; b < (width + 7) / 8; ++b) {
        // BDF pads each bitmap row to whole bytes with the pixels at the high end. A width of 10
        // makes two bytes: 8 bits give FF, and the remaining 2 give (0xFF << 6) & 0xFF = C0, so
        // the row is FFC0.
        const int bits = std::min(8, width - b * 8);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", (0xFF << (8 - bits)) & 0xFF);
        row += hex;
    }
    // The ascent equals the height and the descent is 0, so each glyph stands on the baseline and
    // fills the font box exactly. The counts after STARTPROPERTIES and CHARS must agree with the
    // lines that follow them.
    std::string text =
        "STARTFONT 2.1\nFONT solid\nSIZE 10 75 75\nFONTBOUNDINGBOX " + std::to_string(width) + " " +
        std::to_string(height) + " 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT " + std::to_string(height) +
        "\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS " + std::to_string(codes.size()) + "\n";
    for (int code : codes) {
        text += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
                "\nSWIDTH 500 0\nDWIDTH " + std::to_string(width) + " 0\nBBX " +
                std::to_string(width) + " " + std::to_string(height) + " 0 0\nBITMAP\n";
        for (int y = 0; y < height; ++y) text += row + "\n";
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

TEST(PngChartTest, TallChartsSplitIntoPagesWithinTheLimits) {
    // 40 rows of cells 1202 pixels tall: 13 rows a page.
    std::vector<int> codes;
    // One code in each of 40 rows, moving along the columns: i = 17 gives 17 * 16 + 1 = 273. Few
    // glyphs thus make a tall chart, and a mix-up of rows or columns would show.
    for (int i = 0; i < 40; ++i) codes.push_back(i * 16 + i % 16);
    const std::string text = solidFont(1, 1200, codes);
    BdfFontPtr font = loadBdfText(text);
    ASSERT_TRUE(font);
    BdfFormatOptions options;
    BdfResult<BdfPngChartLayout> layout = bdfPngChartLayout(*font, options);
    ASSERT_TRUE(layout) << layout.error();
    EXPECT_EQ(layout->rows_per_page, 13u);
    // 40 rows at 13 a page round up to 4 pages, the last with a single row.
    ASSERT_EQ(layout->pages, 4u);
    TempDir dir("png-pages");
    const std::string bdf = dir.file("solid.bdf");
    // FreeType reads from a path, so the same text that the library loaded from memory is written
    // out for it.
    ASSERT_TRUE(writeFile(bdf, text));
    const std::map<unsigned long, FtGlyph> glyphs = freetypeOf(bdf);
    for (size_t page = 0; page < layout->pages; ++page) {
        SCOPED_TRACE(page);
        BdfResult<BdfImage> chart = bdfRenderPngChart(*font, options, page);
        ASSERT_TRUE(chart) << chart.error();
        EXPECT_LE(chart->height, BDF_PNG_MAX_SIDE);
        expectChartShows(throughFile(chart.value(), dir), layout.value(), page, glyphs, 1);
    }
    // Pages count from 0, so 4 is the first index past the end and must be refused.
    EXPECT_FALSE(bdfRenderPngChart(*font, options, 4));

    // Wide cells: pages are shorter, so that no page passes the pixel limit.
    font = loadBdfText(solidFont(700, 300, codes));
    ASSERT_TRUE(font);
    layout = bdfPngChartLayout(*font, options);
    ASSERT_TRUE(layout) << layout.error();
    // Sixteen glyphs of 700 pixels are already 11200 wide before any gaps, margins or row labels.
    EXPECT_GT(layout->width, 11200u);
    // Together with the next check this pins rows_per_page from both sides: that many rows fit the
    // pixel limit, and one more would not.
    EXPECT_LE(int64_t(layout->width) * layout->heightFor(layout->rows_per_page),
              BDF_PNG_MAX_PIXELS);
    EXPECT_GT(int64_t(layout->width) * layout->heightFor(layout->rows_per_page + 1),
              BDF_PNG_MAX_PIXELS);
    EXPECT_EQ(layout->pages, (40 + layout->rows_per_page - 1) / layout->rows_per_page);
}

TEST(PngChartTest, PicturesTooLargeOrBadScalesAreRefused) {
    struct Refusal {
        const char* what;
        std::string font;
        int32_t scale;
        const char* reason;
    };
    // The glyphs alone pass the limit of 16384 in the three size cases: 16 * 1100 = 17600 wide, 16
    // * 80 * 16 = 20480 wide when enlarged, and 16400 tall. A single row cannot be split, so
    // paging does not help the last of these. Scales 0 and 17 lie just outside the range.
    const Refusal refusals[] = {
        {"cells too wide", solidFont(1100, 2, {65}), 1,
         "a chart of this font would be 17681 by 28 pixels, more than 16384 on a side"},
        {"wider when enlarged", solidFont(80, 2, {65}), 16,
         "a chart of this font would be 21265 by 242 pixels, more than 16384 on a side"},
        {"one row too tall", solidFont(2, 16400, {65}), 1,
         "a chart of this font would be 113 by 16426 pixels, more than 16384 on a side"},
        {"scale 0", solidFont(2, 2, {65}), 0, "the scale of a PNG picture is 1 to 16, not 0"},
        {"scale 17", solidFont(2, 2, {65}), 17, "the scale of a PNG picture is 1 to 16, not 17"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        BdfFontPtr font = loadBdfText(r.font);
        ASSERT_TRUE(font);
        BdfFormatOptions options;
        options.png.scale = r.scale;
        BdfResult<BdfPngChartLayout> layout = bdfPngChartLayout(*font, options);
        ASSERT_FALSE(layout);
        EXPECT_EQ(layout.error(), r.reason);
        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(file);
        EXPECT_FALSE(BDF_FORMAT_PNG.save(file, *font, options, nullptr, nullptr, nullptr));
        // The position is still 0, which shows that the refusal comes before even the PNG
        // signature is written.
        EXPECT_EQ(std::ftell(file), 0) << "nothing is written";
        std::fclose(file);
    }
    // A font with no characters loads without error; the refusal has to come from the layout, with
    // a different reason from that of an empty range.
    BdfFontPtr empty = loadBdfText(solidFont(2, 2, {}));
    ASSERT_TRUE(empty);
    BdfResult<BdfPngChartLayout> layout = bdfPngChartLayout(*empty, BdfFormatOptions{});
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error(), "the font has no encoded glyphs to draw");
}

// The specimen's dark pixels, as positions.
std::set<std::pair<int64_t, int64_t>> darkPixels(const BdfImage& image) {
    std::set<std::pair<int64_t, int64_t>> dark;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t p = pixelAt(image, x, y);
            // The check demands pure black or white, so this helper suits one-bit fonts; a gray
            // level would be reported as a failure.
            EXPECT_TRUE(p == 0xFFFFFF || p == 0) << "pixel " << x << "," << y << " is " << p;
            if (p == 0) dark.insert({x, y});
        }
    return dark;
}

// Both sets moved so that their smallest x and y are 0.
std::set<std::pair<int64_t, int64_t>> normalised(const std::set<std::pair<int64_t, int64_t>>& in) {
    // The minimum is taken over the whole set before anything is moved. An empty set gives an
    // empty set, and the starting values are then not used. Since the position is lost, margins
    // have to be checked on the set as it was.
    int64_t min_x = INT64_MAX, min_y = INT64_MAX;
    for (auto [x, y] : in) min_x = std::min(min_x, x), min_y = std::min(min_y, y);
    std::set<std::pair<int64_t, int64_t>> out;
    for (auto [x, y] : in) out.insert({x - min_x, y - min_y});
    return out;
}

// The ink FreeType sets for `codes` along one baseline with its advances,
// y downward.
std::set<std::pair<int64_t, int64_t>> freetypeLine(const std::map<unsigned long, FtGlyph>& glyphs,
                                                   const std::vector<unsigned long>& codes) {
    std::set<std::pair<int64_t, int64_t>> ink;
    int64_t pen = 0;
    for (unsigned long code : codes) {
        // A code missing from the map makes at() throw, which gtest reports as a failure of the
        // test.
        const FtGlyph& g = glyphs.at(code);
        for (int64_t packed : g.ink) {
            const InkPoint p = unpack(packed);
            // The sign is turned because picture rows count downward. Where neighbouring glyphs
            // overlap, the set keeps a shared pixel once, just as black drawn on black would look.
            ink.insert({pen + p.x, -p.y});
        }
        // The pen moves by the advance and not by the ink width, so a space adds distance without
        // ink. With advances of 6, the third glyph starts at 12.
        pen += g.advance;
    }
    return ink;
}

// Draws one line of UTF-8 text with the default options apart from text and scale. The notes about
// replaced characters are collected only if the caller passes a vector.
BdfResult<BdfImage> specimen(BdfFont& font, const std::string& text, int32_t scale = 1,
                             std::vector<std::string>* notes = nullptr) {
    BdfFormatOptions options;
    options.png.has_text = true;
    options.png.text = text;
    options.png.scale = scale;
    return bdfRenderPngSpecimen(font, options, notes);
}

TEST(PngSpecimenTest, TheLineIsExactlyItsGlyphsInk) {
    struct Case {
        const char* font;
        std::string text;
        std::vector<unsigned long> codes;  // in the font's own encoding
    };
    const Case cases[] = {
        {"6x13-ISO8859-1.pcf.gz",
         "Jumpy fox, quick! \xC3\xA9t\xC3\xA9",
         {'J', 'u', 'm', 'p', 'y', ' ', 'f', 'o',  'x', ',', ' ',
          'q', 'u', 'i', 'c', 'k', '!', ' ', 0xE9, 't', 0xE9}},
        // KOI8-R: Cyrillic through the charset (Ж is 0xF6, я 0xD1).
        {"6x13-KOI8-R.pcf.gz", "\xD0\x96\xD1\x8F x", {0xF6, 0xD1, ' ', 'x'}},
        {"5x7-ISO8859-2.pcf.gz",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         {0xA3, 0xF3, 'd', 0xBC}},
    };
    TempDir dir("png-specimen");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string path = kMisc + c.font;
        std::string why;
        BdfFontPtr font = fs::exists(path) ? loadPcfFont(path, &why) : nullptr;
        if (!font) {
            // A message and not GTEST_SKIP, which would return from the test and leave the
            // remaining fonts untried.
            std::printf("skipped: %s %s\n", c.font, why.c_str());
            continue;
        }
        std::map<unsigned long, FtGlyph> glyphs;
        ASSERT_EQ(freetypeGlyphs(path, &glyphs), "");
        BdfResult<BdfImage> line = specimen(*font, c.text);
        ASSERT_TRUE(line) << line.error();
        const BdfImage decoded = throughFile(line.value(), dir);
        const auto dark = darkPixels(decoded);
        // The comparison ignores where the line sits in the picture, because FreeType's side is
        // measured from the pen start and the specimen's from the picture's corner.
        EXPECT_EQ(normalised(dark), normalised(freetypeLine(glyphs, c.codes)));
        // Two pixels of margin around the ink at least.
        for (auto [x, y] : dark) {
            // The sum x + 2 < width leaves two free columns on the right: in a picture 10 wide,
            // the last dark column may be 7, with 8 and 9 blank.
            EXPECT_TRUE(x >= 2 && y >= 2 && x + 2 < decoded.width && y + 2 < decoded.height);
        }

        // Each pixel enlarged, nothing else.
        BdfResult<BdfImage> large = specimen(*font, c.text, 3);
        ASSERT_TRUE(large) << large.error();
        ASSERT_EQ(large->width, line->width * 3);
        ASSERT_EQ(large->height, line->height * 3);
        // Both pictures are compared over their full area, so the margins must be enlarged by 3 as
        // well.
        for (uint32_t y = 0; y < large->height; ++y)
            for (uint32_t x = 0; x < large->width; ++x)
                ASSERT_EQ(pixelAt(large.value(), x, y), pixelAt(line.value(), x / 3, y / 3))
                    << x << "," << y;
    }
}

TEST(PngSpecimenTest, MissingCharactersAreTheDefaultGlyph) {
    const std::string path = kMisc + "6x13-ISO8859-1.pcf.gz";
    std::string why;
    BdfFontPtr font = loadPcfFont(path, &why);
    if (!font) GTEST_SKIP() << why;
    // The comparison with code 0 further down relies on this: if the default were another code,
    // the two pictures could rightly differ.
    ASSERT_EQ(font->default_code, 0);
    std::vector<std::string> notes;
    BdfResult<BdfImage> missing = specimen(*font,
                                           "A\xE2\x82\xAC\xE2\x82\xAC"
                                           "B",
                                           1, &notes);
    ASSERT_TRUE(missing) << missing.error();
    // The euro sign stands twice in the text but is noted once.
    EXPECT_EQ(notes, (std::vector<std::string>{"U+20AC is not in the font: drawn as its default "
                                               "glyph"}));
    // The length is given because a string built from the bare literal would end at the first zero
    // byte. Code 0 asks for the default glyph directly, so this picture must equal the one with
    // the missing characters, byte for byte.
    BdfResult<BdfImage> zero = specimen(*font, std::string("A\0\0B", 4));
    ASSERT_TRUE(zero);
    EXPECT_EQ(missing->rgba, zero->rgba);

    // Without a default glyph: a box the size of the font box.
    BdfFontPtr solid = loadBdfText(solidFont(4, 6, {'a'}));
    ASSERT_TRUE(solid);
    // The vector still holds the note of the first specimen, which would spoil the comparison
    // below.
    notes.clear();
    BdfResult<BdfImage> boxed = specimen(*solid, "b", 1, &notes);
    ASSERT_TRUE(boxed);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "U+0062 is not in the font: drawn as a box (the font has no default "
                         "glyph)"}));
    std::set<std::pair<int64_t, int64_t>> outline;
    // The expected box is the border of a 4 by 6 rectangle, 16 pixels with a blank middle, moved
    // by the margin of 2. It is compared without normalising, so the margin itself is pinned too.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            if (x == 0 || y == 0 || x == 3 || y == 5) outline.insert({x + 2, y + 2});
    EXPECT_EQ(darkPixels(boxed.value()), outline);
}

TEST(PngSpecimenTest, MalformedUtf8IsRefused) {
    struct Bad {
        std::string text;
        const char* reason;
    };
    // The byte named in each reason counts from 1 and is where the faulty sequence starts, not
    // where the fault shows: in the third text the overlong form begins at byte 2, after the x.
    const Bad bad[] = {
        {"ab\xC3", "the text is not valid UTF-8 (at byte 3)"},
        {"\xC0\xAF", "the text is not valid UTF-8 (at byte 1)"},          // overlong /
        {"x\xE0\x80\xAF", "the text is not valid UTF-8 (at byte 2)"},     // overlong /
        {"\xED\xA0\x80", "the text is not valid UTF-8 (at byte 1)"},      // a surrogate
        {"\xF4\x90\x80\x80", "the text is not valid UTF-8 (at byte 1)"},  // past U+10FFFF
        {"a\x80", "the text is not valid UTF-8 (at byte 2)"},
        {"\xFF", "the text is not valid UTF-8 (at byte 1)"},
    };
    BdfFontPtr font = loadBdfText(solidFont(4, 6, {'a'}));
    ASSERT_TRUE(font);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.reason);
        BdfResult<BdfImage> line = specimen(*font, b.text);
        ASSERT_FALSE(line);
        EXPECT_EQ(line.error(), b.reason);
    }
    // The counterpart to the refusals: one character of each encoded length, from one byte to
    // four, must decode to its code point.
    BdfResult<std::vector<uint32_t>> good =
        bdfDecodeUtf8Text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    ASSERT_TRUE(good);
    EXPECT_EQ(good.value(), (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600}));
}

}  // namespace
