// TeX PK and GF reader: METAFONT's fixtures (each PK against its GF twin and
// both against what pktype and gftype print), hand-made files for the
// formats' corners, and truncated, random and mutated input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/io.h"
#include "formats/tex_fonts.h"
#include "glyph_art.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// ---------------------------------------------------------------------------
// Builders (big-endian)

struct Bytes {
    std::vector<uint8_t> b;
    // Only the low eight bits are kept, so a negative or oversized argument wraps silently.
    // Returning the object lets a whole command be written as one chain.
    Bytes& u8(uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Writes the top byte first: be(0x012345, 3) appends 01 23 45. n may be at most 4, because a
    // 32-bit value must not be shifted by 32 or more.
    Bytes& be(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& u16(uint32_t v) { return be(v, 2); }
    Bytes& u24(uint32_t v) { return be(v, 3); }
    Bytes& u32(uint32_t v) { return be(v, 4); }
    Bytes& raw(std::vector<uint8_t> v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// Times 72.27 points per inch this gives 299.9995, which the reader is expected to round to 300.
constexpr uint32_t k300dpi = 272046;  // 4.1511 pixels per point, scaled by 2^16
// Design sizes are fixed-point numbers with 20 fraction bits, so 12 points is 12 * 1048576.
constexpr uint32_t k12pt = 12u << 20;

// Opens a PK file with command 247 and format number 89. The comment's length is stored in one
// byte, so a comment over 255 characters would put the following fields out of step. The checksum
// is 0, and the same resolution is used for both axes.
Bytes pkPreamble(const std::string& comment = "test", uint32_t ppp = k300dpi,
                 uint32_t design = k12pt) {
    Bytes p;
    p.u8(247).u8(89).u8(static_cast<uint32_t>(comment.size())).text(comment);
    p.u32(design).u32(0).u32(ppp).u32(ppp);
    return p;
}

// A short-form PK character.
void pkShort(Bytes& p, int dyn_f, bool black, uint8_t code, uint8_t dm, uint8_t w, uint8_t h,
             int8_t hoff, int8_t voff, const std::vector<uint8_t>& raster) {
    // The packet length counts what follows the code byte: three bytes of TFM width, then dm, w,
    // h, hoff and voff, eight in all, plus the raster.
    uint32_t pl = 8 + static_cast<uint32_t>(raster.size());
    // The flag byte holds dyn_f in its high nybble, the colour of the first run in bit 3 and the
    // two top bits of the packet length below. Bit 2 stays clear, which marks the short form. With
    // ten bits of length, the raster can be at most 1015 bytes.
    p.u8((dyn_f << 4) | (black ? 8 : 0) | ((pl >> 8) & 3));
    p.u8(pl & 0xFF).u8(code).u24(0).u8(dm).u8(w).u8(h).u8(uint8_t(hoff)).u8(uint8_t(voff));
    p.raw(raster);
}

// A long-form PK character (code may be any 32-bit value).
void pkLong(Bytes& p, int dyn_f, uint32_t code, int32_t dx, uint32_t w, uint32_t h, int32_t hoff,
            int32_t voff, const std::vector<uint8_t>& raster) {
    // Low bits of 7 select the long form, in which each field takes four bytes. Bit 3 is left
    // clear, so a run-length raster would begin with white.
    p.u8((dyn_f << 4) | 7);
    // 28 is the seven four-byte fields after the code: TFM width, dx, dy, w, h, hoff and voff.
    p.u32(28 + static_cast<uint32_t>(raster.size()));
    // dx is in pixels scaled by 2^16, so callers pass 7 << 16 for an advance of seven pixels. In
    // the short form, dm is a plain pixel count.
    p.u32(code)
        .u32(0)
        .u32(uint32_t(dx))
        .u32(0)
        .u32(w)
        .u32(h)
        .u32(uint32_t(hoff))
        .u32(uint32_t(voff));
    p.raw(raster);
}

// Same opening command as PK, told apart by the format number 131 in the second byte. The one-byte
// length again limits the comment to 255 characters.
Bytes gfPreamble(const std::string& comment = " test") {
    Bytes g;
    g.u8(247).u8(131).u8(static_cast<uint32_t>(comment.size())).text(comment);
    return g;
}

// The postamble and the closing bytes as METAFONT writes them, except that
// the character locators give no place (-1).
void gfPostamble(Bytes& g, const std::vector<std::pair<uint8_t, int32_t>>& widths,
                 uint32_t ppp = k300dpi, uint32_t design = k12pt) {
    // Must be taken before command 248 is appended, since post_post has to point back at that
    // byte.
    const uint32_t post = static_cast<uint32_t>(g.b.size());
    // After the unused back pointer come design size, checksum and the two resolutions. In GF
    // these values stand in the postamble and not in the preamble, so a GF font gets its size and
    // resolution only once this part is read.
    g.u8(248).u32(0).u32(design).u32(0).u32(ppp).u32(ppp);
    g.u32(0).u32(0).u32(0).u32(0);
    // One locator for each code carries the advance dx, scaled by 2^16. A boc command has no
    // advance, so the dwidth values the tests expect come from here.
    for (auto [code, dx] : widths)
        g.u8(245).u8(code).u32(uint32_t(dx)).u32(0).u32(0).u32(0xFFFFFFFF);
    // post_post gives the position of the postamble and the format number again. At least four
    // bytes of 223 must follow, then up to three more until the length is a multiple of four.
    g.u8(249).u32(post).u8(131).u8(223).u8(223).u8(223).u8(223);
    while (g.b.size() % 4) g.u8(223);
}

// A failed load is recorded as a test failure but does not stop the caller, so callers assert the
// returned pointer before they use it.
BdfFontPtr load(const std::vector<uint8_t>& bytes, const BdfOptions* options = nullptr) {
    BdfResult<BdfFontPtr> font = bdfLoadPkGfFont(bytes, options, nullptr, nullptr);
    EXPECT_TRUE(font.ok()) << font.error();
    return font.take();
}

// Returns the first glyph with that code, or null. The pointer refers into the font's own list, so
// the font must outlive it.
const BdfGlyph* find(const BdfFont& f, int32_t code) {
    for (const auto& g : f.glyphs)
        if (g.encoding == code) return &g;
    return nullptr;
}

// A missing property gives a value that no test expects, so the comparison fails with a visible
// number instead of following a null pointer. Cardinals are read through the unsigned member,
// other formats through the signed one.
long number(BdfFont& f, const char* name) {
    BdfProperty* p = bdfGetFontProperty(&f, name);
    if (!p) return -999999;
    return p->format == BDF_PROPERTY_CARDINAL ? long(p->value.card32) : long(p->value.int32);
}

std::string fixture(const std::string& name) {
    return std::string(QUORVIN_FIXTURES_DIR) + "/tex/" + name;
}

// Turns pixels per point, scaled by 2^16, into dots per inch. Adding 0.5 before the cast rounds to
// nearest, so 272046 gives 299.9995 and then 300. This holds for positive values only, since the
// cast truncates towards zero.
long resolution(long ppp) { return long(ppp * 72.27 / 65536.0 + 0.5); }

}  // namespace

// ---------------------------------------------------------------------------
// METAFONT's files

class PkGfFixture : public testing::TestWithParam<const char*> {};

TEST_P(PkGfFixture, PkAndGfTwinsHoldIdenticalGlyphs) {
    const std::string stem = GetParam();
    // The part after the first dot is the resolution: "cmr10.600" gives "600".
    const std::string dpi = stem.substr(stem.find('.') + 1);
    const std::string pk_path = fixture(stem + "pk"), gf_path = fixture(stem + "gf");
    ASSERT_TRUE(std::filesystem::exists(pk_path) && std::filesystem::exists(gf_path))
        << "fixture " << stem << " is missing";
    auto pk = load(readInflated(pk_path));
    auto gf = load(readInflated(gf_path));
    ASSERT_TRUE(pk && gf);
    EXPECT_EQ(pk->messages, "Font converted from PK to BDF.\n");
    EXPECT_EQ(gf->messages, "Font converted from GF to BDF.\n");
    EXPECT_EQ(pk->resolution_x, std::stoul(dpi));
    EXPECT_EQ(gf->resolution_x, std::stoul(dpi));
    EXPECT_EQ(pk->point_size, gf->point_size);
    EXPECT_EQ(pk->resolution_y, gf->resolution_y);
    // This has to stop the test on a mismatch, because the loop below uses one index for both
    // glyph lists.
    ASSERT_EQ(pk->glyphs_used(), gf->glyphs_used());
    EXPECT_GT(pk->glyphs_used(), 100u);
    for (size_t i = 0; i < pk->glyphs.size(); ++i) {
        const BdfGlyph& a = pk->glyphs[i];
        const BdfGlyph& b = gf->glyphs[i];
        ASSERT_EQ(a.encoding, b.encoding);
        EXPECT_EQ(a.dwidth, b.dwidth) << "code " << a.encoding;
        EXPECT_EQ(a.swidth, b.swidth) << "code " << a.encoding;
        // Compares the black pixels, not the boxes, so that blank margins in one format's box do
        // not count as a difference.
        EXPECT_EQ(inkPositions(a), inkPositions(b)) << "code " << a.encoding;
        // Only code 32 may be blank. Without this check, two readers that both lost a glyph's
        // raster would still agree.
        EXPECT_FALSE(inkPositions(a).empty() && a.encoding != 32) << "code " << a.encoding;
    }
    for (BdfFont* f : {pk.get(), gf.get()}) {
        // The property is in tenths of a point, so a 10-point font must report 100.
        EXPECT_EQ(number(*f, "POINT_SIZE"), f->point_size * 10);
        EXPECT_EQ(number(*f, "RESOLUTION_X"), long(f->resolution_x));
        EXPECT_EQ(number(*f, "FONT_ASCENT"), f->bbx.ascent);
        EXPECT_EQ(number(*f, "FONT_DESCENT"), f->bbx.descent);
        // Resolution times size in tenths of a point, divided by 722.7 tenths per inch and
        // rounded. At 600 dpi and 10 points this is 60000 / 722.7 = 83.02, so 83.
        EXPECT_EQ(number(*f, "PIXEL_SIZE"),
                  long(f->resolution_y * double(f->point_size) * 10 / 722.7 + 0.5));
        EXPECT_EQ(f->spacing, BDF_SPACING_PROPORTIONAL);
        // The font box holds every glyph box.
        for (const auto& g : f->glyphs) {
            EXPECT_GE(g.bbx.x_offset, f->bbx.x_offset);
            EXPECT_LE(g.bbx.x_offset + g.bbx.width, f->bbx.x_offset + f->bbx.width);
            EXPECT_LE(g.bbx.ascent, f->bbx.ascent);
            EXPECT_LE(g.bbx.descent, f->bbx.descent);
        }
    }
}

TEST_P(PkGfFixture, PkAgreesWithPktype) {
    const std::string path = fixture(std::string(GetParam()) + "pk");
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
    // Skipped only after the fixture check, so a lost fixture fails even on machines without
    // pktype.
    if (!haveProgram("pktype")) GTEST_SKIP() << "pktype (texlive-binaries) is not installed";
    const std::string out = runProgram("pktype " + shellQuote(path), Stderr::Inherited).out;
    auto font = load(readInflated(path));
    ASSERT_TRUE(font);

    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("Design size = (-?[0-9]+)")));
    // pktype prints the size scaled by 2^20. The integer division drops any fraction of a point:
    // 10485760 gives 10.
    EXPECT_EQ(font->point_size, std::stol(m[1]) / (1 << 20));
    ASSERT_TRUE(std::regex_search(
        out, m, std::regex("Resolution: horizontal = ([0-9]+) +vertical = ([0-9]+)")));
    EXPECT_EQ(long(font->resolution_x), resolution(std::stol(m[1])));
    EXPECT_EQ(long(font->resolution_y), resolution(std::stol(m[2])));
    ASSERT_TRUE(std::regex_search(out, m, std::regex("\n'([^']*)'\n")));
    // The newline is part of the search, so the preamble comment must be stored to its end and
    // close its line.
    EXPECT_NE(font->comments.find(m[1].str() + "\n"), std::string::npos) << font->comments;

    // The lazy group passes over as few lines as possible between the heading of a character and
    // its dx line, so that values are not taken from a later character. Groups are code, dx,
    // height, width, X-offset and Y-offset, in that order; height comes before width.
    std::regex character(
        "Character = ([0-9]+)[^\\n]*\\n(?:[^\\n]*\\n)*?[^\\n]*dx = (-?[0-9]+)[^\\n]*\\n"
        " *Height = ([0-9]+) +Width = ([0-9]+) +X-offset = (-?[0-9]+) +Y-offset = (-?[0-9]+)");
    size_t seen = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), character);
         it != std::sregex_iterator(); ++it, ++seen) {
        const auto& c = *it;
        const BdfGlyph* g = find(*font, std::stoi(c[1]));
        ASSERT_NE(g, nullptr) << "code " << c[1];
        const long h = std::stol(c[3]), voff = std::stol(c[6]);
        // The shift keeps whole pixels of the scaled dx: 1835008 >> 16 is 28.
        EXPECT_EQ(g->dwidth, std::stol(c[2]) >> 16) << "code " << c[1];
        EXPECT_EQ(g->bbx.height, h) << "code " << c[1];
        EXPECT_EQ(g->bbx.width, std::stol(c[4])) << "code " << c[1];
        // PK measures from the left edge of the box to the reference point, BDF from the reference
        // point to the left edge, hence the change of sign.
        EXPECT_EQ(g->bbx.x_offset, -std::stol(c[5])) << "code " << c[1];
        // Y-offset is the distance from the top row down to the baseline row. With Y-offset 7 and
        // height 10, the bottom row lies at 7 - 10 + 1 = -2, and the ascent is 8 because the
        // baseline row itself counts.
        EXPECT_EQ(g->bbx.y_offset, voff - h + 1) << "code " << c[1];
        EXPECT_EQ(g->bbx.ascent, voff + 1) << "code " << c[1];
        EXPECT_EQ(g->swidth, bdfComputeSwidth(g->dwidth, font->point_size, font->resolution_x));
    }
    // Guards the pattern as well as the reader: if pktype's text stopped matching, the loop would
    // run zero times and check nothing.
    EXPECT_EQ(seen, font->glyphs_used());
}

TEST_P(PkGfFixture, GfAgreesWithGftype) {
    const std::string path = fixture(std::string(GetParam()) + "gf");
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
    if (!haveProgram("gftype")) GTEST_SKIP() << "gftype (texlive-binaries) is not installed";
    const std::string out = runProgram("gftype -m " + shellQuote(path), Stderr::Inherited).out;
    auto font = load(readInflated(path));
    ASSERT_TRUE(font);

    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("design size = (-?[0-9]+)")));
    EXPECT_EQ(font->point_size, std::stol(m[1]) / (1 << 20));
    ASSERT_TRUE(std::regex_search(out, m, std::regex("hppp = (-?[0-9]+)")));
    EXPECT_EQ(long(font->resolution_x), resolution(std::stol(m[1])));
    ASSERT_TRUE(std::regex_search(out, m, std::regex("vppp = (-?[0-9]+)")));
    EXPECT_EQ(long(font->resolution_y), resolution(std::stol(m[1])));

    // The limits in gftype's text are inclusive on both sides, which is why the widths and heights
    // below add 1.
    std::regex box(
        "beginning of char ([0-9]+): (-?[0-9]+)<=m<=(-?[0-9]+) (-?[0-9]+)<=n<=(-?[0-9]+)");
    // Each smatch holds iterators into out, so that string must stay alive and unchanged while the
    // map is used.
    std::map<int, std::smatch> last;  // a code shipped twice: the last one counts
    for (auto it = std::sregex_iterator(out.begin(), out.end(), box); it != std::sregex_iterator();
         ++it)
        last[std::stoi((*it)[1])] = *it;
    EXPECT_EQ(last.size(), font->glyphs_used());
    for (const auto& [code, c] : last) {
        const BdfGlyph* g = find(*font, code);
        ASSERT_NE(g, nullptr) << "code " << code;
        const long min_m = std::stol(c[2]), max_m = std::stol(c[3]);
        const long min_n = std::stol(c[4]), max_n = std::stol(c[5]);
        // GF coordinates are already relative to the reference point, so min_m and min_n are used
        // directly, with no change of sign as in PK.
        EXPECT_EQ(g->bbx.x_offset, min_m) << "code " << code;
        EXPECT_EQ(g->bbx.width, max_m - min_m + 1) << "code " << code;
        EXPECT_EQ(g->bbx.y_offset, min_n) << "code " << code;
        EXPECT_EQ(g->bbx.height, max_n - min_n + 1) << "code " << code;
        EXPECT_EQ(g->bbx.ascent, max_n + 1) << "code " << code;
        // Together with the ascent of max_n + 1 this adds up to the height. For n from -1 to 3:
        // ascent 4, descent 1, height 5.
        EXPECT_EQ(g->bbx.descent, -min_n) << "code " << code;
    }
    // These lines come from the postamble's locators. They are matched apart from the boxes above
    // because the advance is not stored with the character itself.
    std::regex loc("Character ([0-9]+): dx (-?[0-9]+)");
    size_t locs = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), loc); it != std::sregex_iterator();
         ++it, ++locs) {
        const BdfGlyph* g = find(*font, std::stoi((*it)[1]));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->dwidth, std::stol((*it)[2]) >> 16) << "code " << (*it)[1];
    }
    // A code has one locator however often it was shipped, so this count must match the glyphs
    // kept.
    EXPECT_EQ(locs, font->glyphs_used());
}

// Each stem gets "pk" or "gf" appended by the tests, so both files of a pair must exist for every
// name listed.
INSTANTIATE_TEST_SUITE_P(Tex, PkGfFixture, testing::Values("cmr10.600", "cmbx12.300"),
                         [](const auto& info) {
                             // GoogleTest does not accept a dot in a parameter name, so
                             // "cmr10.600" becomes "cmr10_600".
                             std::string s = info.param;
                             std::replace(s.begin(), s.end(), '.', '_');
                             return s;
                         });

// ---------------------------------------------------------------------------
// Hand-made files

TEST(PkGf, WrongPreambleIsNotPkGf) {
    // Covers empty input, an opening byte without a format number, an unknown format number, and a
    // right second byte after a wrong first one. All must give the same error, without reading
    // past the end.
    for (std::vector<uint8_t> bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{247}, std::vector<uint8_t>{247, 90, 0},
          std::vector<uint8_t>{1, 89}}) {
        BdfResult<BdfFontPtr> font = bdfLoadPkGfFont(bytes, nullptr, nullptr, nullptr);
        EXPECT_FALSE(font.ok());
        EXPECT_EQ(font.error(), "not a PK or GF file (no PK or GF preamble)");
    }
    // Two bytes are enough to tell the kind; nothing behind them is needed.
    EXPECT_EQ(bdfPkGfKind(std::vector<uint8_t>{247, 89}), BDF_PKGF_PK);
    EXPECT_EQ(bdfPkGfKind(std::vector<uint8_t>{247, 131}), BDF_PKGF_GF);
}

TEST(PkGf, PkShortFormGeometry) {
    struct Case {
        // Offsets are signed bytes in the short form. The first case stores 0xFE, which must be
        // read as -2 and give a left edge at +2; read unsigned it would give -254.
        int8_t hoff, voff;
        uint8_t h;
        int16_t x_offset, y_offset, ascent, descent;
    } cases[] = {
        {int8_t(0xFE), 7, 10, 2, -2, 8, 2},
        {3, 7, 10, -3, -2, 8, 2},
        {0, 0, 1, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        Bytes p = pkPreamble();
        // At a width of 8, each row of the bit map is exactly one byte, and 0x81 sets only the two
        // outer pixels, so a row or bit slip shows in the picture.
        pkShort(p, 14, false, 65, 9, 8, c.h, c.hoff, c.voff, std::vector<uint8_t>(c.h, 0x81));
        p.u8(245);
        auto font = load(p.b);
        ASSERT_TRUE(font);
        ASSERT_EQ(font->glyphs_used(), 1u);
        const BdfGlyph& g = font->glyphs[0];
        EXPECT_EQ(g.bbx.width, 8);
        EXPECT_EQ(g.bbx.x_offset, c.x_offset);
        EXPECT_EQ(g.bbx.y_offset, c.y_offset);
        EXPECT_EQ(g.bbx.ascent, c.ascent);
        EXPECT_EQ(g.bbx.descent, c.descent);
        EXPECT_EQ(g.dwidth, 9);
        EXPECT_EQ(glyphArt(g), std::vector<std::string>(c.h, "#......#"));
        EXPECT_EQ(font->resolution_x, 300u);
        EXPECT_EQ(font->point_size, 12);
        // Thousandths of the design size: 72000 * 9 / 3600 = 180.
        EXPECT_EQ(g.swidth, 72000 * 9 / (12 * 300));
        // One glyph: one box and one advance, so monowidth with that advance.
        EXPECT_EQ(font->spacing, BDF_SPACING_MONOWIDTH);
        EXPECT_EQ(font->monowidth, 9);
    }
}

TEST(PkGf, PkRasterEncodings) {
    struct Case {
        const char* what;
        // 14 means a plain bit map. Lower values mean run lengths in nybbles, where counts up to
        // dyn_f take one nybble. With dyn_f 3, the nybbles 4 1 mean (4 - 3 - 1) * 16 + 1 + 3 + 1 =
        // 5, the white run of the second case.
        int dyn_f;
        // Colour of the first run; later runs alternate. Bit maps do not use it, so those cases
        // pass false.
        bool black;
        uint8_t w, h;
        // Bit maps run on from row to row without padding: 0xAA 0x80 begins 101 010 101, which is
        // three rows of three pixels.
        std::vector<uint8_t> raster;
        std::vector<std::string> rows;
    } cases[] = {
        {"bit map, rows not padded", 14, false, 3, 3, {0xAA, 0x80}, {"#.#", ".#.", "#.#"}},
        // 15: repeat the row once; runs 2 black, 5 white (across the
        // repeated row), 1 black.
        {"repeat count 1", 3, true, 4, 3, {0xF2, 0x41, 0x10}, {"##..", "##..", "...#"}},
        // 14 3: the row is written four times; the last run spans two rows.
        {"repeat count 3", 5, true, 3, 5, {0xE3, 0x11, 0x40}, {"#.#", "#.#", "#.#", "#.#", "###"}},
        // A large count: 0 1 5 is 0x15 = 21, that is 21 - 15 + 12 * 16 + 1.
        {"large run",
         1,
         true,
         20,
         10,
         {0x01, 0x51},
         {std::vector<std::string>(9, std::string(20, '#'))}},
        // dyn_f 0, white first (flag byte 0): every count takes two nybbles.
        {"flag byte 0", 0, false, 2, 1, {0x10, 0x10}, {".#"}},
    };
    // The large run covers 199 of the 200 pixels: nine full rows and 19 pixels of the tenth, and
    // the final nybble adds one white pixel. The index ties this line to the position of that case
    // in the table.
    cases[3].rows.push_back(std::string(19, '#') + ".");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes p = pkPreamble();
        // A voff of h - 1 puts the bottom row on the baseline, whatever the height.
        pkShort(p, c.dyn_f, c.black, 66, 5, c.w, c.h, 0, int8_t(c.h - 1), c.raster);
        pkShort(p, 14, false, 67, 4, 8, 1, 0, 0, {0xFF});  // must follow unharmed
        p.u8(245);
        auto font = load(p.b);
        ASSERT_TRUE(font);
        ASSERT_EQ(font->glyphs_used(), 2u);
        EXPECT_EQ(glyphArt(font->glyphs[0]), c.rows);
        EXPECT_EQ(glyphArt(font->glyphs[1]), std::vector<std::string>{"########"});
        // An exact match, so a warning about damage fails the case even when the picture is right.
        EXPECT_EQ(font->messages, "Font converted from PK to BDF.\n");
    }
}

TEST(PkGf, PkLongFormCodesOutsideTheEncodings) {
    // Code 70000 does not fit the encodings. The same file is read with the option off and on: the
    // glyph must vanish in one case and move to the unencoded list in the other, and 65 must be
    // unaffected both times.
    for (int keep : {0, 1}) {
        Bytes p = pkPreamble();
        // The two characters differ in advance and in raster, so a mix-up between the lists would
        // show.
        pkLong(p, 14, 70000, 7 << 16, 8, 1, 0, 0, {0xF0});
        pkLong(p, 14, 65, 6 << 16, 8, 1, 0, 0, {0x0F});
        p.u8(245);
        BdfOptions options = bdfDefaultOptions();
        options.keep_unencoded = keep;
        auto font = load(p.b, &options);
        ASSERT_TRUE(font);
        ASSERT_EQ(font->glyphs_used(), 1u);
        EXPECT_EQ(font->glyphs[0].encoding, 65);
        EXPECT_EQ(font->glyphs[0].dwidth, 6);
        ASSERT_EQ(font->unencoded_used(), keep ? 1u : 0u);
        if (keep) {
            // The original code is not kept: an unencoded glyph is numbered within its own list,
            // and this one is the first.
            EXPECT_EQ(font->unencoded[0].encoding, 0);
            EXPECT_EQ(font->unencoded[0].dwidth, 7);
            EXPECT_EQ(glyphArt(font->unencoded[0]), std::vector<std::string>{"####...."});
        }
    }
}

TEST(PkGf, SpecialsTitlesAndComments) {
    Bytes p = pkPreamble("METAFONT output");
    // 240 takes a one-byte length, here 11 for "title Alpha". Text that begins with "title " names
    // glyphs; other text, such as the next special, goes to the comments.
    p.u8(240).u8(11).text("title Alpha");
    p.u8(240).u8(5).text("hello");
    // 244 carries a four-byte number and no text. 98304 / 65536 is 1.5, and the comment must show
    // both forms.
    p.u8(244).u32(98304);  // 1.5 scaled
    p.u8(246);             // no_op
    pkShort(p, 14, false, 65, 4, 8, 1, 0, 0, {0x80});
    pkShort(p, 14, false, 66, 4, 8, 1, 0, 0, {0x40});
    // The same kind of special with a two-byte length, so both length sizes are read.
    p.u8(241).u16(10).text("title Beta");
    pkShort(p, 14, false, 67, 4, 8, 1, 0, 0, {0x20});
    p.u8(245);
    auto font = load(p.b);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs_used(), 3u);
    EXPECT_EQ(font->glyphs[0].name, "Alpha");
    // A title stays in force until the next one, so the second character shares the name of the
    // first.
    EXPECT_EQ(font->glyphs[1].name, "Alpha");
    EXPECT_EQ(font->glyphs[2].name, "Beta");
    EXPECT_EQ(font->comments,
              "METAFONT output\nhello\n98304 (1.5 scaled)\nFont converted from PK to BDF.\n");

    BdfOptions options = bdfDefaultOptions();
    // Without comments the titles are not used either, so the names stay empty. The conversion
    // line is written all the same.
    options.keep_comments = 0;
    font = load(p.b, &options);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyphs[0].name, "");
    EXPECT_EQ(font->comments, "Font converted from PK to BDF.\n");
}

TEST(PkGf, PrintScaledAsTeX) {
    struct Case {
        // Scaled by 2^16. The text has just enough digits to identify the value, at most five
        // after the point: 6554 / 65536 is 0.100006 and prints as 0.1, while 1 / 65536 is
        // 0.0000153 and prints as 0.00002. INT32_MIN is listed because its magnitude does not fit
        // in 32 signed bits.
        int32_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {65536, "1"},
                 {98304, "1.5"},
                 {-98304, "-1.5"},
                 {1, "0.00002"},
                 {21845, "0.33333"},
                 {32768, "0.5"},
                 {-1, "-0.00002"},
                 {INT32_MIN, "-32768"},
                 {INT32_MAX, "32767.99998"},
                 {6554, "0.1"}};
    for (const auto& c : cases) EXPECT_EQ(bdfPrintScaled(c.value), c.text) << c.value;
}

// Runs alternate from white, and rows go from max_n downwards. The first character uses boc1 and
// the skip commands, the second the long boc and new_row, so both ways of opening a character and
// changing rows are drawn.
TEST(PkGf, GfBoxesAndRows) {
    Bytes g = gfPreamble();
    // boc1: code 65, del_m 4, max_m 5, del_n 4, max_n 3: width 5, x offset 1.
    g.u8(68).u8(65).u8(4).u8(5).u8(4).u8(3);
    g.u8(0).u8(5);   // row 0: paint_0 (white nothing), paint_5 black
    g.u8(70);        // skip0: next row, no blank row between
    // After a skip command the row begins with white again, so the first count here is the left
    // margin.
    g.u8(1).u8(1);   // row 1: white 1, black 1
    g.u8(71).u8(2);  // skip1 2: rows 2 and 3 blank, on to row 4
    g.u8(4).u8(1);   // row 4: white 4, black 1
    g.u8(69);
    // boc: code 66 with min_m 1, max_m 5: the same box.
    g.u8(67).u32(66).u32(0xFFFFFFFF).u32(1).u32(5).u32(uint32_t(-1)).u32(0);
    // new_row_0 leaves no margin and makes black the next colour, so the paint of 3 gives "###..".
    // Row 0 was never painted and must stay blank.
    g.u8(74).u8(64).u8(3);  // new_row_0 (row 1), paint1 3
    g.u8(69);
    gfPostamble(g, {{65, 6 << 16}, {66, 7 << 16}});
    auto font = load(g.b);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs_used(), 2u);
    const BdfGlyph& a = font->glyphs[0];
    // Width, height, x offset, y offset, ascent and descent. min_n is 3 - 4 = -1, so the rows -1
    // to 3 give height 5, ascent 4 and descent 1.
    EXPECT_EQ(a.bbx, (BdfBBX{5, 5, 1, -1, 4, 1}));
    EXPECT_EQ(glyphArt(a), (std::vector<std::string>{"#####", ".#...", ".....", ".....", "....#"}));
    EXPECT_EQ(a.dwidth, 6);
    EXPECT_EQ(a.swidth, 72000 * 6 / (12 * 300));
    const BdfGlyph& b = font->glyphs[1];
    EXPECT_EQ(b.bbx, (BdfBBX{5, 2, 1, -1, 1, 1}));
    EXPECT_EQ(glyphArt(b), (std::vector<std::string>{".....", "###.."}));
    EXPECT_EQ(b.dwidth, 7);
    EXPECT_EQ(font->resolution_x, 300u);
    // Rows of the second glyph, -1 to 0, lie inside those of the first, so the union is the first
    // box.
    EXPECT_EQ(font->bbx, (BdfBBX{5, 5, 1, -1, 4, 1}));
    // Tenths of a pixel. It matches the box widths, 5 and 5; the advances 6 and 7 would give 65.
    EXPECT_EQ(number(*font, "AVERAGE_WIDTH"), 50);
    EXPECT_EQ(font->spacing, BDF_SPACING_PROPORTIONAL);
    EXPECT_EQ(font->messages, "Font converted from GF to BDF.\n");
}

TEST(PkGf, GfDamagedRastersStayInsideTheBox) {
    Bytes g = gfPreamble();
    g.u8(68).u8(65).u8(2).u8(2).u8(1).u8(1);  // 3 x 2
    // The first paint in a row is white, so the run must be cut at the row's end and leave the row
    // blank, not wrap into the next one.
    g.u8(66).u24(0xFFFFFF);                   // paint3: far beyond the row
    g.u8(73).u24(0xFFFFFF);                   // skip3: far beyond the box
    // After the skip the position is below the box, so this black run has no row to land in and
    // both rows stay white.
    g.u8(74 + 1).u8(1);                       // ignored rows
    g.u8(69);
    g.u8(68).u8(66).u8(0).u8(0).u8(0).u8(0);  // boc1 without eoc, then post
    // White 0, then black 1 fills the single pixel. The 248 of the postamble follows directly and
    // has to end the character.
    g.u8(0).u8(1);
    gfPostamble(g, {{65, 3 << 16}, {66, 3 << 16}});
    auto font = load(g.b);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs_used(), 2u);
    EXPECT_EQ(glyphArt(font->glyphs[0]), (std::vector<std::string>{"...", "..."}));
    EXPECT_EQ(glyphArt(font->glyphs[1]), (std::vector<std::string>{"#"}));
    EXPECT_NE(font->messages.find("Character 66 ends without eoc."), std::string::npos);
    // The advance comes from the locators, so the value 3 shows that reading went on after the
    // missing eoc.
    EXPECT_EQ(font->glyphs[1].dwidth, 3);  // the postamble was still read
}

TEST(PkGf, DuplicateCodeKeepsTheLast) {
    Bytes g = gfPreamble();
    // The two versions differ only in their single pixel, so the picture tells which one was kept.
    g.u8(68).u8(65).u8(0).u8(0).u8(0).u8(0).u8(69);              // empty (white) 1 x 1
    g.u8(68).u8(65).u8(0).u8(0).u8(0).u8(0).u8(0).u8(1).u8(69);  // black 1 x 1
    gfPostamble(g, {{65, 2 << 16}});
    auto font = load(g.b);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs_used(), 1u);
    EXPECT_EQ(glyphArt(font->glyphs[0]), std::vector<std::string>{"#"});
    EXPECT_NE(font->messages.find("appears more than once"), std::string::npos);
}

TEST(PkGf, FilesWithoutCharacters) {
    Bytes pk = pkPreamble();
    // 246 is a no-op in PK and serves as padding after the postamble command.
    pk.u8(245).u8(246).u8(246);
    Bytes gf = gfPreamble();
    gfPostamble(gf, {});
    for (const auto* bytes : {&pk.b, &gf.b}) {
        auto font = load(*bytes);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->glyphs_used(), 0u);
        // With no glyph to measure, the box must stay at its default value, not at the starting
        // values of a minimum and maximum search.
        EXPECT_EQ(font->bbx, BdfBBX{});
        EXPECT_EQ(font->spacing, BDF_SPACING_PROPORTIONAL);
        EXPECT_EQ(number(*font, "AVERAGE_WIDTH"), 0);
        EXPECT_EQ(number(*font, "RESOLUTION_X"), 300);
        EXPECT_NE(font->messages.find("holds no characters"), std::string::npos) << font->messages;
    }
}

TEST(PkGf, MonowidthNeedsOneBoxAndOneAdvance) {
    struct Case {
        // The first character always has advance 5 and width 8. The rows change nothing, then only
        // the advance, then only the width, so each condition is tested alone.
        uint8_t dm2, w2;
        int32_t spacing;
        const char* atom;
    } cases[] = {{5, 8, BDF_SPACING_MONOWIDTH, "M"},
                 {6, 8, BDF_SPACING_PROPORTIONAL, "P"},
                 {5, 7, BDF_SPACING_PROPORTIONAL, "P"}};
    for (const auto& c : cases) {
        Bytes p = pkPreamble();
        pkShort(p, 14, false, 65, 5, 8, 1, 0, 0, {0x80});
        pkShort(p, 14, false, 66, c.dm2, c.w2, 1, 0, 0, {0x80});
        p.u8(245);
        auto font = load(p.b);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->spacing, c.spacing);
        // A font that is not monowidth must report 0 here and not the advance of some glyph.
        EXPECT_EQ(font->monowidth, c.spacing == BDF_SPACING_MONOWIDTH ? 5 : 0);
        BdfProperty* s = bdfGetFontProperty(font.get(), "SPACING");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->value.atom, c.atom);
    }
}

TEST(PkGf, ProgressRunsToTheFileSize) {
    std::vector<BdfCallbackRecord> log;
    // The lambda captures nothing, which lets it convert to a plain function pointer; the log
    // travels through the data argument. The record is copied because the pointer is only relied
    // on during the call.
    auto callback = [](BdfCallbackRecord* r, void* data) {
        static_cast<std::vector<BdfCallbackRecord>*>(data)->push_back(*r);
    };
    Bytes p = pkPreamble();
    pkShort(p, 14, false, 65, 5, 8, 1, 0, 0, {0x80});
    p.u8(245).u8(246).u8(246);
    ASSERT_TRUE(bdfLoadPkGfFont(p.b, nullptr, callback, &log).ok());
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front().reason, BDF_LOAD_START);
    // The maximum is the size of the whole input, with the two padding bytes after the postamble
    // included, and the last record has to reach it.
    EXPECT_EQ(log.front().maximum, int32_t(p.b.size()));
    EXPECT_EQ(log.back().reason, BDF_LOADING);
    EXPECT_EQ(log.back().current, int32_t(p.b.size()));
}

TEST(PkGf, OversizedCharactersAreDroppedAndSkipped) {
    Bytes p = pkPreamble();
    // 60000 x 60000 pixels cannot be a glyph; its packet is skipped whole.
    pkLong(p, 14, 65, 5 << 16, 60000, 60000, 0, 0, std::vector<uint8_t>(16, 0xFF));
    pkShort(p, 14, false, 66, 4, 8, 1, 0, 0, {0xAA});
    p.u8(245);
    auto font = load(p.b);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs_used(), 1u);
    EXPECT_EQ(font->glyphs[0].encoding, 66);
    EXPECT_NE(font->messages.find("Character 65 is too large"), std::string::npos);
}

// Every file METAFONT, gftopk and pktogf write reads whole: no damage
// check of the reader rejects them.  pktogf writes its GF files itself
// (other paint commands than METAFONT's), so each PK is also turned back
// into GF and read again.
TEST(PkGf, WhatMetafontAndItsToolsWriteReadsComplete) {
    struct Expected {
        const char* name;
        size_t glyphs;
        const char* notes;  // messages beside the conversion line
    } files[] = {
        {"cmr10.600pk", 128, ""},
        {"cmr10.600gf", 128, ""},
        {"cmbx12.300pk", 128, ""},
        {"cmbx12.300gf", 128, ""},
        {"specials.300pk", 5, ""},
        {"specials.300gf", 5, ""},
        // The first character 72 is 1400 pixels wide: too large for a
        // glyph, and dropped, which is no damage of the file (a later 72
        // takes the code).  65 is shipped three times.
        {"shapes.2400pk", 44,
         "Character 72 is too large for a glyph and is dropped.\n"
         "Character 65 appears more than once; the last one is kept.\n"
         "Character 65 appears more than once; the last one is kept.\n"},
        {"shapes.2400gf", 44,
         "Character 72 is too large for a glyph and is dropped.\n"
         "Character 65 appears more than once; the last one is kept.\n"
         "Character 65 appears more than once; the last one is kept.\n"},
    };
    TempDir temp("pktogf");
    // Without pktogf the fixtures themselves are still read; only the converted copies drop out.
    const bool pktogf = haveProgram("pktogf");
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = fixture(f.name);
        ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
        std::vector<std::string> paths = {path};
        const std::string name = f.name;
        if (pktogf && name.ends_with("pk")) {
            // pktogf names its output after the input's resolution part.
            const std::string gf = temp.file(name.substr(0, name.size() - 2) + "gf");
            RunResult r = runProgram("pktogf " + shellQuote(path) + " " + shellQuote(gf));
            ASSERT_EQ(r.status, 0) << r.out;
            paths.push_back(gf);
        }
        for (const auto& p : paths) {
            const std::vector<uint8_t> bytes = readInflated(p);
            size_t end = 0;
            // The last argument receives the position where reading stopped, which the check on
            // leftover bytes uses.
            BdfResult<BdfFontPtr> result = bdfLoadPkGfFont(bytes, nullptr, nullptr, nullptr, &end);
            ASSERT_TRUE(result.ok()) << p << ": " << result.error();
            const BdfFont& font = *result.value();
            EXPECT_FALSE(font.partial) << p << ": " << font.messages;
            EXPECT_EQ(font.glyphs_used(), f.glyphs) << p;
            // The second byte is the format number, 131 for GF. The name is not used, since the
            // list mixes fixtures with converted files.
            const bool gf = bytes[1] == 131;
            // The notes must match exactly and in order, so an unexpected warning fails the test
            // even if every glyph was read.
            EXPECT_EQ(font.messages, std::string(f.notes) + "Font converted from " +
                                         (gf ? "GF" : "PK") + " to BDF.\n")
                << p;
            // The whole file is read, up to the padding after a PK post.
            EXPECT_LE(bytes.size() - end, gf ? 0u : 3u) << p;
        }
    }
    // The titles of the specials name the glyphs after them.
    auto font = load(readInflated(fixture("specials.300pk")));
    ASSERT_TRUE(font);
    // Asserted before the name is read, because find returns null for an absent code.
    ASSERT_NE(find(*font, 65), nullptr);
    EXPECT_EQ(find(*font, 65)->name, "Square");
    EXPECT_EQ(find(*font, 200)->name, "Big");
}

// ---------------------------------------------------------------------------
// Damaged input

namespace {

// Loads arbitrary bytes and checks what must hold for any font that comes back. The assertions
// return from this helper only; the calling loop goes on to its next input.
void exercise(const std::vector<uint8_t>& bytes) {
    BdfResult<BdfFontPtr> result = bdfLoadPkGfFont(bytes, nullptr, nullptr, nullptr);
    // Refusing damaged input is a valid outcome, so only accepted input is checked further.
    if (!result) return;
    BdfFontPtr font = result.take();
    ASSERT_TRUE(font);
    // Each bitmap must have exactly the size its box calls for at one bit per pixel, since code
    // that walks the rows relies on it.
    for (const auto* list : {&font->glyphs, &font->unencoded})
        for (const auto& g : *list)
            ASSERT_EQ(g.bitmap.size(), size_t(bdfRowBytes(g.bbx.width, 1)) * g.bbx.height);
    // Strictly rising codes mean sorted and without duplicates. Starting at 1 leaves fonts with no
    // glyph or one glyph unchecked, as they have no pair to compare.
    for (size_t i = 1; i < font->glyphs.size(); ++i)
        ASSERT_LT(font->glyphs[i - 1].encoding, font->glyphs[i].encoding);
}

}  // namespace

TEST(PkGfDamaged, EveryPrefixOfRealFiles) {
    for (const char* name : {"cmbx12.300pk", "cmbx12.300gf"}) {
        ASSERT_TRUE(std::filesystem::exists(fixture(name))) << fixture(name) << " is missing";
        auto bytes = readInflated(fixture(name));
        auto full = load(bytes);
        ASSERT_TRUE(full);
        // Prefixes keep the glyphs read so far and say that the file ends
        // early; step through every length near the start, then stride.
        for (size_t n = 0; n < bytes.size(); n += (n < 2048 ? 1 : 7)) {
            // The copy holds just n bytes, so a read beyond the prefix does not quietly find the
            // rest of the real file.
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + n);
            exercise(prefix);
            // (The last bytes are post_post or post and padding.)
            if (n >= 2 && n + 10 < bytes.size()) {
                auto font = load(prefix);
                ASSERT_TRUE(font);
                EXPECT_LE(font->glyphs_used(), full->glyphs_used());
                EXPECT_TRUE(font->partial) << n;
                EXPECT_NE(font->messages.find("ends"), std::string::npos) << n;
            }
        }
    }
}

TEST(PkGfDamaged, RandomAndMutatedInput) {
    // A fixed seed makes each run produce the same inputs, so a failure can be repeated.
    std::mt19937 rng(4711);
    for (int round = 0; round < 4000; ++round) {
        // Sizes run from 2 to 401, so the two preamble bytes set below always exist.
        std::vector<uint8_t> bytes(2 + rng() % 400);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        bytes[0] = 247;
        // Odd rounds are PK, even rounds GF. With a valid opening the random bytes get past the
        // format check and into the command reader.
        bytes[1] = round % 2 ? 89 : 131;
        // Keeps the comment length at 7 or less; a random length of up to 255 would often swallow
        // most of the input as comment.
        if (bytes.size() > 2) bytes[2] = static_cast<uint8_t>(rng() % 8);
        exercise(bytes);
    }
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* name : {"cmbx12.300pk", "cmbx12.300gf"})
        seeds.push_back(readInflated(fixture(name)));
    for (const auto& seed : seeds)
        for (int round = 0; round < 600; ++round) {
            // Every round starts again from the intact file, so damage does not pile up.
            auto bytes = seed;
            int changes = 1 + rng() % 8;
            // Makes 1 to 8 changes, which may hit the same place twice. Positions start at 2 to
            // leave the format bytes alone. About one change in four writes 0xFF, which turns
            // counts and lengths into very large or negative values more often than chance would.
            for (int c = 0; c < changes; ++c)
                bytes[2 + rng() % (bytes.size() - 2)] =
                    static_cast<uint8_t>(rng() % 4 == 0 ? 0xFF : rng());
            exercise(bytes);
        }
}
