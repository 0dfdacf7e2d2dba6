// BMFont: the four descriptor forms of one font, channel-packed and opaque
// pages, Debian's fonts written and read back, page names, and damaged
// descriptors and pages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/png_image.h"
#include "formats/bmfont.h"
#include "formats/fnt.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "png_reference.h"
#include "real_fonts.h"
#include "test_files.h"

namespace {

// The build passes QUORVIN_FIXTURES_DIR in as text. It is wrapped in a std::string first so that
// the "/" can be appended with +.
const std::string kFixtures = std::string(QUORVIN_FIXTURES_DIR) + "/bmfont";

// Only a view: the bytes stay in the caller's string, which must outlive the span. A literal given
// as a plain pointer ends at its first NUL, so "BMF\x02" arrives as four bytes.
std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The directory is where the page images are looked for. The file name need not exist on disk:
// some tests pass bytes from memory under a made-up name, and it then only serves in messages such
// as "'odd.fnt' holds no BMFont character".
BdfFormatOptions optionsIn(const std::string& directory, const std::string& name) {
    BdfFormatOptions options;
    // expectSameGlyphs compares the unencoded list too, and a wide code such as 128512 comes back
    // in that list.
    options.font.keep_unencoded = 1;
    options.directory = directory;
    options.file_name = name;
    return options;
}

// The font of a descriptor in the fixtures (or another folder).
BdfResult<BdfLoadedFonts> loadFrom(const std::string& directory, const std::string& name) {
    const std::vector<uint8_t> bytes = readBytes(directory + "/" + name);
    return bdfLoadBmfont(bytes, optionsIn(directory, name), nullptr, nullptr);
}

// Failures are recorded here, but the caller runs on with a null pointer, so each caller that goes
// on to use the font asserts on it first.
BdfFontPtr fontOf(BdfResult<BdfLoadedFonts> result) {
    if (!result) {
        ADD_FAILURE() << result.error();
        return nullptr;
    }
    BdfLoadedFonts loaded = result.take();
    // An EXPECT because ASSERT returns without a value, which a function with a result cannot do.
    // That is why an empty list still needs its own check below.
    EXPECT_EQ(loaded.fonts.size(), 1u);
    return loaded.fonts.empty() ? nullptr : std::move(loaded.fonts[0].font);
}

// What the sample font holds: code, box offsets, advance and rows.
struct ExpectedGlyph {
    int32_t code;
    // y_offset is the bottom edge of the box against the baseline: the underscore's -2 puts its
    // single row below the line, while A at 0 stands on it.
    int16_t x_offset, y_offset;
    uint16_t dwidth;
    // Top row first, in the notation of glyphArt: '#' is ink, '.' is blank. An empty list means a
    // glyph without a bitmap, as for the space.
    std::vector<std::string> rows;
};

const std::vector<ExpectedGlyph>& sampleGlyphs() {
    static const std::vector<ExpectedGlyph> glyphs = {
        {32, 0, 7, 3, {}},
        {65, 0, 0, 6, {"..#..", ".#.#.", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {66, 1, 0, 6, {"###.", "#..#", "#..#", "###.", "#..#", "#..#", "###."}},
        {67, 0, 0, 5, {".##.", "#..#", "#...", "#...", "#...", "#..#", ".##."}},
        {95, 0, -2, 6, {"#####"}},
    };
    return glyphs;
}

// `codes` is the exact list of encoded glyphs, in order. The details are then checked only for the
// sample glyphs that are present, so the same table serves pages and damaged files that yield just
// part of the font.
void expectSampleGlyphs(const BdfFont& font, const std::vector<int32_t>& codes) {
    std::vector<int32_t> found;
    for (const BdfGlyph& g : font.glyphs) found.push_back(g.encoding);
    EXPECT_EQ(found, codes);
    for (const ExpectedGlyph& e : sampleGlyphs()) {
        SCOPED_TRACE("glyph " + std::to_string(e.code));
        const BdfGlyph* g = nullptr;
        for (const BdfGlyph& candidate : font.glyphs)
            if (candidate.encoding == e.code) g = &candidate;
        // A missing glyph has already shown up in the comparison of the code lists, or was not
        // expected at all.
        if (!g) continue;
        EXPECT_EQ(g->bbx.x_offset, e.x_offset);
        // A glyph without rows has no ink to place, so its vertical offset is left unchecked; its
        // advance still counts.
        if (!e.rows.empty()) {
            EXPECT_EQ(g->bbx.y_offset, e.y_offset);
        }
        EXPECT_EQ(g->dwidth, e.dwidth);
        EXPECT_EQ(glyphArt(*g), e.rows);
    }
}

// Glyph for glyph the same codes, boxes, advances and bitmaps.
void expectSameGlyphs(const BdfFont& a, const BdfFont& b) {
    // Pairs of pointers let one loop body serve both lists without copying the glyphs.
    for (auto [x, y] : {std::pair{&a.glyphs, &b.glyphs}, std::pair{&a.unencoded, &b.unencoded}}) {
        // Must hold before the indexing below, which runs over both lists by one index. The ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(x->size(), y->size());
        for (size_t i = 0; i < x->size(); ++i) {
            const BdfGlyph &g = (*x)[i], &h = (*y)[i];
            SCOPED_TRACE("glyph " + std::to_string(g.encoding));
            // Glyphs are matched by position, so the order must agree as well. After a mismatch
            // the remaining comparisons would pair unrelated glyphs, so the helper stops.
            ASSERT_EQ(g.encoding, h.encoding);
            EXPECT_EQ(g.wide_code, h.wide_code);
            EXPECT_EQ(g.bbx, h.bbx);
            EXPECT_EQ(g.dwidth, h.dwidth);
            EXPECT_EQ(g.bitmap, h.bitmap);
        }
    }
}

// Writes `font` as DIR/NAME through the format's writer, as the converter
// does; the reason on failure.
BdfStatus saveTo(BdfFont& font, const std::string& directory, const std::string& name,
                 std::vector<std::string>* notes = nullptr) {
    // The callback can only answer true or false, so the writer's reason is carried out through
    // this captured variable.
    std::string refusal;
    BdfStatus status = bdfReplaceFile(directory + "/" + name, [&](std::FILE* file) {
        // The directory and name matter here as well as in the outer call: the writer puts the
        // page image beside the descriptor and derives the page's name from the descriptor's.
        BdfStatus written = bdfSaveBmfont(file, font, optionsIn(directory, name), nullptr, nullptr,
                                          notes);
        refusal = written.error();
        return written.ok();
    });
    // With an empty `refusal` the writer had no complaint, so the failure is that of replacing the
    // file and its own status is returned. Otherwise the writer's reason takes precedence over the
    // general one.
    return status.ok() || refusal.empty() ? status : BdfStatus(bdfFailure(refusal));
}

}  // namespace

TEST(BmfontTest, TheFourFormsReadToTheSameFont) {
    // The text form is checked against the table in full and then serves as the reference for the
    // other three.
    BdfFontPtr text = fontOf(loadFrom(kFixtures, "sample-text.fnt"));
    ASSERT_TRUE(text);
    expectSampleGlyphs(*text, {32, 65, 66, 67, 95});
    EXPECT_FALSE(text->partial) << text->messages;
    EXPECT_TRUE(hasMessage(*text, "1 kerning pairs are not kept: BDF holds no kerning."))
        << text->messages;
    // The line: base 7 above the baseline, lineHeight 9 in all.
    EXPECT_EQ(text->logical_ascent, 7);
    // Descent is what the line has left under the base: 9 - 7 = 2.
    EXPECT_EQ(text->logical_descent, 2);
    // The numbers follow from the font: 9 pixels at 72 dpi are 9 points, written as 90 tenths, and
    // the advances 3 + 6 + 6 + 5 + 6 = 26 over 5 glyphs average 5.2 pixels, written as 52.
    EXPECT_EQ(text->name, "--Sample-Medium-R-Normal--9-90-72-72-P-52-ISO10646-1");
    EXPECT_EQ(text->spacing, BDF_SPACING_PROPORTIONAL);
    for (const char* form : {"sample-xml.fnt", "sample-json.fnt", "sample-binary.fnt"}) {
        SCOPED_TRACE(form);
        BdfFontPtr other = fontOf(loadFrom(kFixtures, form));
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->partial) << other->messages;
        expectSameGlyphs(*text, *other);
        EXPECT_EQ(other->name, text->name);
        EXPECT_EQ(other->logical_ascent, 7);
        EXPECT_EQ(other->logical_descent, 2);
    }
}

TEST(BmfontTest, ChannelPackedAndOpaquePages) {
    // A in red, B in green, C in blue, the underscore in alpha, on one spot.
    BdfFontPtr packed = fontOf(loadFrom(kFixtures, "packed.fnt"));
    ASSERT_TRUE(packed);
    EXPECT_FALSE(packed->partial) << packed->messages;
    expectSampleGlyphs(*packed, {32, 65, 66, 67, 95});
    // A gray page without alpha: its light pixels are the glyphs.
    BdfFontPtr gray = fontOf(loadFrom(kFixtures, "gray.fnt"));
    ASSERT_TRUE(gray);
    // This descriptor yields three of the sample glyphs, so the helper's loop passes over C and
    // the underscore.
    expectSampleGlyphs(*gray, {32, 65, 66});
}

// Both formats use the .fnt extension, so the content alone must decide: detection is given the
// bytes and no name. Among the rejected texts, "information" begins with the letters of the "info"
// tag without being that tag.
TEST(BmfontTest, ProbesTellBmfontFromWindowsFnt) {
    for (const char* form : {"sample-text.fnt", "sample-xml.fnt", "sample-json.fnt",
                             "sample-binary.fnt", "packed.fnt"})
        EXPECT_EQ(bdfDetectFormat(readBytes(kFixtures + "/" + form)), &BDF_FORMAT_BMFONT) << form;
    const std::vector<uint8_t> windows =
        readBytes(std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt");
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(bdfProbeBmfont(windows), 0);
    // Each format is described by one global object, so the answer is compared by address.
    EXPECT_EQ(bdfDetectFormat(windows), &BDF_FORMAT_FNT);
    // Documents that are no descriptors.
    for (const char* other :
         {"<?xml version=\"1.0\"?><svg/>", "{\"name\": 1}", "information\n", "BMF\x02", ""})
        EXPECT_EQ(bdfProbeBmfont(bytesOf(other)), 0) << other;
}

// A page name comes from inside the descriptor and is joined to the descriptor's folder. What
// counts is where the name leads, step by step: ".." is accepted as long as the path never climbs
// above the folder it started in.
TEST(BmfontTest, PageNamesStayInTheDescriptorsFolder) {
    struct Case {
        const char* name;
        const char* path;  // null: refused
    };
    // "pages/../font_0.png" goes one down and one up, so it is accepted and kept unshortened,
    // while "pages/../../font_0.png" ends one above the folder. Backslashes count as separators
    // and become slashes, so the rules for ".." and for absolute paths hold for them too. A lone
    // "-" is an ordinary file name.
    const Case cases[] = {
        {"font_0.png", "dir/font_0.png"},
        {"pages/font_0.png", "dir/pages/font_0.png"},
        {"pages\\font_0.png", "dir/pages/font_0.png"},
        {"pages/../font_0.png", "dir/pages/../font_0.png"},
        {"./font_0.png", "dir/./font_0.png"},
        {"-", "dir/-"},
        {"", nullptr},
        {"../font_0.png", nullptr},
        {"pages/../../font_0.png", nullptr},
        {"..\\secret.png", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share.png", nullptr},
        {"C:\\fonts\\font_0.png", nullptr},
    };
    for (const Case& c : cases) {
        BdfResult<std::string> path = bdfBmfPagePath("dir", c.name);
        if (c.path) {
            EXPECT_TRUE(path.ok()) << c.name << ": " << path.error();
            // EXPECT_TRUE does not stop the test, so the value is read only when there is one.
            if (path) {
                EXPECT_EQ(path.value(), c.path);
            }
        } else {
            EXPECT_FALSE(path.ok()) << c.name << " gave " << (path ? path.value() : "");
        }
    }
    // An empty folder makes the path relative to the current directory in this function. The
    // loader, given the same empty folder, refuses to read pages at all, as the next check shows.
    EXPECT_EQ(bdfBmfPagePath("", "font_0.png").value(), "./font_0.png");
    // Bytes of no file: no folder, no page read.
    const std::vector<uint8_t> text = readBytes(kFixtures + "/sample-text.fnt");
    BdfResult<BdfLoadedFonts> nowhere = bdfLoadBmfont(text, optionsIn("", "sample-text.fnt"),
                                                      nullptr, nullptr);
    ASSERT_FALSE(nowhere.ok());
    EXPECT_NE(nowhere.error().find("no folder is known to read pages from"), std::string::npos)
        << nowhere.error();
}

TEST(BmfontTest, DebianFontsRoundTrip) {
    for (const char* name : {"6x13", "9x15"}) {
        SCOPED_TRACE(name);
        std::string why;
        BdfFontPtr font = loadPcfFont(std::string("/usr/share/fonts/X11/misc/") + name + ".pcf.gz",
                                      &why);
        // GTEST_SKIP returns from the whole test, not just from this pass of the loop. If the
        // second font is missing, the first one's checks have already run.
        if (!font) GTEST_SKIP() << why;
        TempDir dir("bmfont");
        const std::string fnt = std::string(name) + ".fnt";
        ASSERT_TRUE(saveTo(*font, dir.path(), fnt).ok());
        // The page takes the descriptor's name without its extension plus the page number:
        // 6x13.fnt goes with 6x13_0.png.
        const std::string page = dir.file(std::string(name) + "_0.png");
        struct stat st {};
        ASSERT_EQ(::stat(page.c_str(), &st), 0);
        BdfFontPtr back = fontOf(loadFrom(dir.path(), fnt));
        ASSERT_TRUE(back);
        EXPECT_FALSE(back->partial) << back->messages;
        expectSameGlyphs(*font, *back);
        EXPECT_EQ(back->spacing, BDF_SPACING_CHARCELL);
        EXPECT_EQ(back->logical_ascent, font->logical_ascent);
        EXPECT_EQ(back->logical_descent, font->logical_descent);
        // An independent decoder sees the page as ours does: white glyphs
        // on transparent.
        if (haveImageMagick()) {
            std::optional<BdfImage> theirs = decodeWithImageMagick(page);
            ASSERT_TRUE(theirs);
            BdfResult<BdfImage> ours = bdfReadPng(readBytes(page), page);
            ASSERT_TRUE(ours.ok()) << ours.error();
            EXPECT_EQ(theirs->width, ours->width);
            EXPECT_EQ(theirs->rgba, ours->rgba);
            // Four bytes per pixel, with alpha last. Fully transparent pixels are passed over, and
            // the red byte stands for the colour of the rest. An ASSERT, so that a wrong page
            // gives one failure instead of one per pixel.
            for (size_t i = 0; i < ours->rgba.size(); i += 4)
                if (ours->rgba[i + 3]) {
                    ASSERT_EQ(ours->rgba[i], 255) << i;
                }
        }
    }
}

TEST(BmfontTest, WritingKeepsWideCodesGrayLevelsAndTheLine) {
    // Two bits per pixel, leftmost pixel in the highest bits. The rows of A hold the levels 30 =
    // 0,3,0; FC = 3,3,3; C4 = 3,0,1; 88 = 2,0,2, and the alphas checked further down are these
    // levels times 85.
    BdfFontPtr font = loadBdfText(
        "STARTFONT 2.1\nFONT -x-Tiny-Bold-I-Normal--4-40-75-75-P-30-ISO10646-1\nSIZE 4 75 75 2\n"
        "FONTBOUNDINGBOX 3 4 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 3\nFONT_DESCENT 2\n"
        "ENDPROPERTIES\nCHARS 2\n"
        "STARTCHAR A\nENCODING 65\nSWIDTH 720 0\nDWIDTH 3 0\nBBX 3 4 0 -1\nBITMAP\n"
        "30\nFC\nC4\n88\nENDCHAR\n"
        "STARTCHAR smile\nENCODING 128512\nSWIDTH 720 0\nDWIDTH 4 0\nBBX 2 2 1 4\nBITMAP\n"
        "F0\nF0\nENDCHAR\nENDFONT\n");
    ASSERT_TRUE(font);
    // The code 128512 is kept among the unencoded glyphs, so the writer has to take glyphs from
    // that list too.
    ASSERT_EQ(font->unencoded.size(), 1u);
    TempDir dir("bmfont");
    ASSERT_TRUE(saveTo(*font, dir.path(), "tiny.fnt").ok());
    const std::string text = readFile(dir.file("tiny.fnt"));
    EXPECT_NE(text.find("info face=\"Tiny\" size=4 bold=1 italic=1"), std::string::npos) << text;
    // lineHeight is ascent plus descent, 3 + 2 = 5, and base is the ascent alone.
    EXPECT_NE(text.find("common lineHeight=5 base=3 "), std::string::npos) << text;
    EXPECT_NE(text.find("page id=0 file=\"tiny_0.png\"\n"), std::string::npos) << text;
    // yoffset from the line's top: A's top is 3 above the baseline, the
    // wide glyph's 6.
    EXPECT_NE(text.find("char id=65 x=1 y=1 width=3 height=4 xoffset=0 yoffset=0 xadvance=3"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("char id=128512 "), std::string::npos) << text;
    // The line starts 3 above the baseline and this glyph's top is at 4 + 2 = 6, so yoffset is 3 -
    // 6 = -3: a glyph may rise above its line. chnl=15 sets all four channel bits, as the glyph is
    // not packed into a single one.
    EXPECT_NE(text.find(" yoffset=-3 xadvance=4 page=0 chnl=15\n"), std::string::npos) << text;
    // Gray levels as alpha; read back, levels 2 and 3 of 3 are ink.
    BdfResult<BdfImage> page = bdfReadPng(readBytes(dir.file("tiny_0.png")), "tiny_0.png");
    ASSERT_TRUE(page.ok()) << page.error();
    std::vector<int> alphas;
    // The descriptor puts A at x=1, y=1, so its pixels are columns 1 to 3 of page rows 1 to 4. The
    // index is (width * row + column) * 4, and + 3 picks the alpha byte.
    for (uint32_t x = 1; x <= 3; ++x) alphas.push_back(page->rgba[(page->width * 1 + x) * 4 + 3]);
    EXPECT_EQ(alphas, (std::vector<int>{0, 255, 0}));
    std::vector<int> second;
    for (uint32_t x = 1; x <= 3; ++x) second.push_back(page->rgba[(page->width * 2 + x) * 4 + 3]);
    EXPECT_EQ(second, (std::vector<int>{255, 255, 255}));
    std::vector<int> third;
    for (uint32_t x = 1; x <= 3; ++x) third.push_back(page->rgba[(page->width * 3 + x) * 4 + 3]);
    // Level 1 of 3 becomes 1 * 255 / 3 = 85; in the next row level 2 becomes 170.
    EXPECT_EQ(third, (std::vector<int>{255, 0, 85}));
    std::vector<int> fourth;
    for (uint32_t x = 1; x <= 3; ++x) fourth.push_back(page->rgba[(page->width * 4 + x) * 4 + 3]);
    EXPECT_EQ(fourth, (std::vector<int>{170, 0, 170}));
    BdfFontPtr back = fontOf(loadFrom(dir.path(), "tiny.fnt"));
    ASSERT_TRUE(back);
    // Reading back keeps shape, not shade: alpha 170 counts as ink and 85 as blank, so the last
    // pixel of the third row is gone.
    EXPECT_EQ(glyphArt(back->glyphs[0]), (std::vector<std::string>{".#.", "###", "#..", "#.#"}));
    ASSERT_EQ(back->unencoded.size(), 1u);
    EXPECT_EQ(back->unencoded[0].wide_code, 128512);
    // The box is recovered from the line: base 3 minus yoffset -3 minus height 2 gives the bottom
    // edge at 4, as it was.
    EXPECT_EQ(back->unencoded[0].bbx, font->unencoded[0].bbx);
    EXPECT_EQ(back->logical_ascent, 3);
    EXPECT_EQ(back->logical_descent, 2);
}

// A glyph's level at (x, y) in the font of `bpp` bits below: every level
// appears, the highest too.
unsigned levelAt(unsigned code, unsigned x, unsigned y, unsigned bpp) {
    // The factors 3 and 5 are odd, so a step of one pixel across or down changes the level at
    // every depth, and a glyph shifted by one pixel cannot pass. Example: code 65 at (1, 2) gives
    // 455 + 3 + 10 = 468, which is level 4 at 4 bits and level 0 at 2 bits.
    return (code * 7 + x * 3 + y * 5) % (1u << bpp);
}

// Glyphs of every width from 1 to 11 pixels (so at every bit offset on the
// page), their rows' unused low bits set: the page shows each glyph's
// levels at its place as alpha and nothing else, read by us and by
// ImageMagick.
TEST(BmfontTest, PagesShowEachGlyphsLevelsAtItsPlaceAndNothingElse) {
    TempDir dir("bmfont-levels");
    for (unsigned bpp : {1u, 2u, 4u}) {
        SCOPED_TRACE(std::to_string(bpp) + " bits per pixel");
        // The glyph boxes, the font box and the ascent in the text below spell out this 3 as well,
        // so they have to change together.
        constexpr unsigned kHeight = 3;
        std::string text =
            "STARTFONT 2.1\nFONT -x-Levels-Medium-R-Normal--3-30-75-75-P-60-ISO10646-1\nSIZE 3 75 "
            "75 " +
            std::to_string(bpp) +
            "\nFONTBOUNDINGBOX 11 3 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 3\nFONT_DESCENT 0\n"
            "ENDPROPERTIES\nCHARS 11\n";
        for (unsigned w = 1; w <= 11; ++w) {
            // Widths 1 to 11 get the codes 65 to 75. The code later finds the glyph's levels again
            // from the descriptor.
            const unsigned code = 64 + w;
            text += "STARTCHAR g" + std::to_string(w) + "\nENCODING " + std::to_string(code) +
                    "\nSWIDTH 500 0\nDWIDTH 12 0\nBBX " + std::to_string(w) + " 3 0 0\nBITMAP\n";
            for (unsigned y = 0; y < kHeight; ++y) {
                // Rows take whole bytes: 3 pixels of 4 bits are 12 bits, so 2 bytes.
                std::vector<uint8_t> row(bdfRowBytes(w, bpp), 0);
                // Pixels are packed from the high bits down. At 2 bits, pixel 1 is shifted by 8 -
                // 2 - 2 = 4 and lands in bits 5 and 4; pixel 4 starts the next byte.
                for (unsigned x = 0; x < w; ++x)
                    row[x * bpp / 8] |= static_cast<uint8_t>(levelAt(code, x, y, bpp)
                                                             << (8 - bpp - x * bpp % 8));
                char hex[3];
                for (uint8_t b : row) {
                    std::snprintf(hex, sizeof hex, "%02X", b);
                    text += hex;
                }
                text += "\n";
            }
            text += "ENDCHAR\n";
        }
        text += "ENDFONT\n";
        BdfFontPtr font = loadBdfText(text);
        ASSERT_TRUE(font);
        ASSERT_EQ(font->bpp, bpp);
        ASSERT_EQ(font->glyphs.size(), 11u) << font->messages;
        // The unused bits are set in the loaded font rather than in the text, so they are sure to
        // reach the writer. If it copied whole bytes, they would show up as ink to the right of
        // the glyph.
        for (BdfGlyph& g : font->glyphs) {
            // The bits taken in a row's last byte. Width 3 at 2 bits uses 6, and 0xFF >> 6 sets
            // the 2 left over. Zero means the row fills its bytes and has nothing spare.
            const unsigned used = g.bbx.width * bpp % 8;
            const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
            if (used)
                for (unsigned y = 0; y < kHeight; ++y)
                    g.bitmap[(y + 1) * row_bytes - 1] |= static_cast<uint8_t>(0xFF >> used);
        }
        ASSERT_TRUE(saveTo(*font, dir.path(), "levels.fnt").ok());

        // The descriptor is parsed directly, because a loaded font no longer tells where on the
        // page each glyph was placed.
        BdfBmfDescriptor descriptor;
        const std::vector<uint8_t> fnt = readBytes(dir.file("levels.fnt"));
        bdfParseBmfText(fnt, &descriptor);
        ASSERT_EQ(descriptor.chars.size(), 11u);
        // The expected page starts fully transparent and gets only the glyphs' pixels. Comparing
        // it whole with the written page therefore also catches ink between glyphs or along the
        // edges.
        BdfImage expected{uint32_t(descriptor.scale_w), uint32_t(descriptor.scale_h), {}};
        expected.rgba.assign(size_t(expected.width) * expected.height * 4, 0);
        const unsigned max_level = (1u << bpp) - 1;
        for (const BdfBmfChar& c : descriptor.chars)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const unsigned level = levelAt(unsigned(c.id), x, y, bpp);
                    // Level 0 leaves all four bytes at zero: the page must be transparent black
                    // there, not transparent white.
                    if (!level) continue;
                    uint8_t* p = &expected.rgba[(size_t(c.y + y) * expected.width + c.x + x) * 4];
                    p[0] = p[1] = p[2] = 255;
                    // The division is exact at each depth tested: the step per level is 255 at 1
                    // bit, 85 at 2 bits and 17 at 4 bits, so rounding plays no part.
                    p[3] = static_cast<uint8_t>(level * 255 / max_level);
                }
        const std::string page = dir.file("levels_0.png");
        BdfResult<BdfImage> ours = bdfReadPng(readBytes(page), page);
        ASSERT_TRUE(ours) << ours.error();
        EXPECT_EQ(ours->width, expected.width);
        EXPECT_EQ(ours->rgba, expected.rgba);
        if (haveImageMagick()) {
            std::optional<BdfImage> theirs = decodeWithImageMagick(page);
            ASSERT_TRUE(theirs);
            EXPECT_EQ(theirs->rgba, expected.rgba);
        }
    }
}

TEST(BmfontTest, WriterRefusesWhatItCannotWrite) {
    BdfFontPtr font = loadPcfFont("/usr/share/fonts/X11/misc/6x13.pcf.gz", nullptr);
    if (!font) GTEST_SKIP() << "6x13.pcf.gz or pcf2bdf missing";
    // No name, no page beside it.
    EXPECT_EQ(bdfSaveBmfont(stdout, *font, BdfFormatOptions(), nullptr, nullptr, nullptr).error(),
              "BMFont output writes its page beside the descriptor: name an output file");
    std::vector<std::string> notes;
    // The text descriptor puts the page name between double quotes, so a quote inside the name
    // would end the value early.
    EXPECT_FALSE(bdfMakeBmfont(*font, "a\"b_0.png", &notes).ok());
    BdfOptions keeping = bdfDefaultOptions();
    // Without this the glyph with ENCODING -1 might not survive loading, and there would be
    // nothing for the writer to leave out.
    keeping.keep_unencoded = 1;
    BdfFontPtr empty = loadBdfText(
        "STARTFONT 2.1\nFONT x\nSIZE 4 75 75\nFONTBOUNDINGBOX 3 4 0 -1\nSTARTPROPERTIES 2\n"
        "FONT_ASCENT 3\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR extra\nENCODING -1\nSWIDTH 480 0\nDWIDTH 2 0\nBBX 1 1 0 0\nBITMAP\n"
        "80\nENDCHAR\nENDFONT\n",
        &keeping);
    ASSERT_TRUE(empty);
    BdfResult<BdfBmfOutput> none = bdfMakeBmfont(*empty, "x_0.png", &notes);
    EXPECT_EQ(none.error(), "the font has no glyph with a code");
    // The note is given even though the call fails, and it is the only one: the refused page name
    // above added none.
    ASSERT_EQ(notes.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(notes[0].rfind("1 unencoded glyphs without a code are left out", 0), 0u);

    // A page that cannot be replaced fails the save, and the descriptor
    // that was there stays.
    TempDir dir("bmfont");
    ASSERT_TRUE(writeFile(dir.file("f.fnt"), "old\n"));
    // A directory in the page's place makes replacing it fail whoever runs the test; taking away
    // write permission would not stop root.
    ASSERT_EQ(::mkdir(dir.file("f_0.png").c_str(), 0755), 0);
    BdfStatus failed = saveTo(*font, dir.path(), "f.fnt");
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("f_0.png: is a directory"), std::string::npos) << failed.error();
    // The page's failure makes the writer's callback return false, and the old descriptor is then
    // left in place.
    EXPECT_EQ(readFile(dir.file("f.fnt")), "old\n");
}

TEST(BmfontTest, DamagedDescriptorsKeepWhatTheyHold) {
    const std::string head =
        "info face=\"Sample\" size=9 unicode=1\n"
        "common lineHeight=9 base=7 scaleW=32 scaleH=16 pages=2\n"
        "page id=0 file=\"sample_0.png\"\npage id=1 file=\"sample_1.png\"\n";
    const std::string a = "char id=65 x=1 y=1 width=5 height=7 xoffset=0 yoffset=0 xadvance=6\n";
    const std::string b =
        "char id=66 x=8 y=1 width=4 height=7 xoffset=1 yoffset=0 xadvance=6 page=0\n";
    struct Case {
        const char* what;
        // Owned by the case, as most texts are joined at run time and bytesOf only points into
        // them.
        std::string text;
        std::vector<int32_t> codes;
        const char* message;  // a line of the font's messages, or of the failure
    };
    // Worked numbers: 1114112 is 0x110000, one past the last code. On the 32 by 16 page, a 4 by 4
    // box at (30, 14) keeps only its 2 by 2 corner. `a` names no page and so belongs to page 0,
    // which is why it drops out with the refused "../sample_0.png". In that same case the line for
    // page 1 comes after the character using it, so pages are matched up only once everything is
    // read.
    const Case cases[] = {
        {"cut short",
         head + "chars count=3\n" + a + "char id=66 x=8 y=1 wid",
         {65},
         "The descriptor states 3 characters; 1 could be read."},
        {"bad line",
         head + a + "char id=66 x=\"8 y=1\n" + b,
         {65, 66},
         "text descriptor, line 6: a quoted value without its closing quote."},
        {"value out of range",
         head + a + "char id=70 x=-1\n",
         {65},
         "text descriptor, line 6: char x '-1' is out of range."},
        {"value out of range (named)",
         head + a + "char id=70 x=-1\n",
         {65},
         "Character 70 not read: a field of it cannot be read."},
        {"repeated code",
         head + a + a,
         {65},
         "Character 65 not read: its code repeats an earlier character's."},
        {"past Unicode",
         head + a + "char id=1114112 width=1 height=1\n",
         {65},
         "Character 1114112 not read: a code past U+10FFFF."},
        {"outside its page",
         head + a + "char id=66 x=30 y=14 width=4 height=4\n",
         {65, 66},
         "Character 66 lies partly outside its page; the part outside is blank."},
        {"missing page",
         head + a + "char id=67 page=2\n",
         {65},
         "Page 2: the descriptor names no such page; its 1 characters are left out."},
        {"page out of the folder",
         "common base=7\npage id=0 file=\"../sample_0.png\"\n" + a +
             "char id=66 page=1\n"
             "page id=1 file=\"sample_1.png\"\n",
         {66},
         "Page 0 '../sample_0.png': the page name '../sample_0.png' leads out of the "
         "descriptor's folder; its 1 characters are left out."},
        {"XML cut",
         "<font><common base=\"7\"/><pages><page id=\"0\" file=\"sample_0.png\"/>"
         "</pages><chars><char id=\"65\" x=\"1\" y=\"1\" width=\"5\" height=\"7\"/>"
         "<char id=\"66\" x=\"8\" y",
         {65},
         "XML descriptor, line 1: XML error: unclosed token; reading stopped there."},
        {"JSON cut",
         "{\"common\": {\"base\": 7}, \"pages\": [\"sample_0.png\"], \"chars\": "
         "[{\"id\": 65, \"x\": 1, \"y\": 1, \"width\": 5, \"height\": 7}, {\"id\": 66",
         {65},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is the real fixtures folder, so the sample pages can be read and each loss
        // comes from the descriptor's text.
        BdfResult<BdfLoadedFonts> result = bdfLoadBmfont(
            bytesOf(c.text), optionsIn(kFixtures, "damaged.fnt"), nullptr, nullptr);
        BdfFontPtr font = fontOf(std::move(result));
        ASSERT_TRUE(font);
        // Holds for every case, including the cut JSON, whose message is not compared.
        EXPECT_TRUE(font->partial);
        std::vector<int32_t> codes;
        for (const BdfGlyph& g : font->glyphs) codes.push_back(g.encoding);
        EXPECT_EQ(codes, c.codes);
        if (c.message) {
            EXPECT_TRUE(hasMessage(*font, c.message)) << font->messages;
        }
    }
}

TEST(BmfontTest, DamagedBinaryDescriptors) {
    const std::vector<uint8_t> whole = readBytes(kFixtures + "/sample-binary.fnt");
    ASSERT_GT(whole.size(), 60u);
    // Cut inside the characters block (before the 15 bytes of the kerning
    // block): the whole records before the cut.
    const size_t records = whole.size() - 15 - 100;
    // Starts after the first whole record, since a font without any character would be refused
    // instead of loaded in part, and stops one byte short of the complete block.
    for (size_t cut = records + 20; cut < whole.size() - 15; ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        BdfFontPtr font =
            fontOf(bdfLoadBmfont(part, optionsIn(kFixtures, "cut.fnt"), nullptr, nullptr));
        ASSERT_TRUE(font) << cut;
        EXPECT_TRUE(font->partial) << cut;
        // Integer division counts the whole records: a cut 39 bytes in gives 1, at 40 it gives 2,
        // and the last cut, 99 bytes in, gives 4. The record that was cut is dropped.
        EXPECT_EQ(font->glyphs.size(), (cut - records) / 20) << cut;
    }
    // A block of unknown type stops the reading where it stands.
    std::vector<uint8_t> odd(whole.begin(), whole.begin() + 4);
    // A block of type 9 with a little-endian length of 1 and one byte of content. It follows the
    // 4-byte file header, hence "offset 4" in the message.
    odd.insert(odd.end(), {9, 1, 0, 0, 0, 0});
    BdfResult<BdfLoadedFonts> nothing = bdfLoadBmfont(odd, optionsIn(kFixtures, "odd.fnt"), nullptr,
                                                      nullptr);
    // With no character read there is nothing to keep, so the load fails, and the reason the
    // reading stopped becomes part of the error.
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error(),
              "'odd.fnt' holds no BMFont character (binary form): offset 4: a block of unknown "
              "type 9; reading stopped there");
}

TEST(BmfontTest, PagesThatCannotBeReadAreNamed) {
    TempDir dir("bmfont");
    const std::string descriptor = readFile(kFixtures + "/sample-text.fnt");
    // Only the descriptor is copied, so both of its pages are missing at first. The steps below
    // then supply them one at a time in the same folder.
    ASSERT_TRUE(writeFile(dir.file("sample.fnt"), descriptor));
    // Neither page there: nothing to read, the first page named.
    BdfResult<BdfLoadedFonts> none = loadFrom(dir.path(), "sample.fnt");
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().find("no character of 'sample.fnt' can be read: Page 0 "
                                "'sample_0.png': cannot read " +
                                dir.file("sample_0.png") + ": No such file or directory"),
              std::string::npos)
        << none.error();
    // Page 1 there, page 0 wider than any page may be, a damaged page.
    ASSERT_TRUE(writeBytes(dir.file("sample_1.png"), readBytes(kFixtures + "/sample_1.png")));
    BdfImage wide;
    // One pixel past the limit. With a height of 1 the image stays small, so only the side length
    // can be the reason to refuse it.
    wide.width = BDF_BMF_MAX_PAGE_SIDE + 1;
    wide.height = 1;
    wide.rgba.assign(size_t(wide.width) * 4, 0);
    std::FILE* file = std::fopen(dir.file("sample_0.png").c_str(), "wb");
    ASSERT_TRUE(file);
    ASSERT_TRUE(bdfWritePng(file, wide).ok());
    // Closed before the load below, so that the buffered bytes are in the file when it is read.
    std::fclose(file);
    BdfFontPtr some = fontOf(loadFrom(dir.path(), "sample.fnt"));
    ASSERT_TRUE(some);
    EXPECT_TRUE(some->partial);
    // C is the one glyph on page 1. The space, A, B and the underscore are on page 0, which makes
    // the 4 characters counted below; the space counts although it has no ink.
    expectSampleGlyphs(*some, {67});
    const std::vector<std::string> lines = messageLines(*some);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Page 0 'sample_0.png': ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("sample_0.png"), std::string::npos);
    EXPECT_NE(lines[0].find("its 4 characters are left out."), std::string::npos) << lines[0];

    // Replaces the wide page with a PNG signature followed by text: it opens like an image but
    // holds no valid chunk. C on page 1 still loads, so the result is again a partial font and not
    // a failure.
    ASSERT_TRUE(writeFile(dir.file("sample_0.png"), "\x89PNG\r\n\x1a\n cut"));
    BdfFontPtr damaged = fontOf(loadFrom(dir.path(), "sample.fnt"));
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->partial);
    EXPECT_EQ(messageLines(*damaged)[0].rfind("Page 0 'sample_0.png': ", 0), 0u)
        << damaged->messages;
}
