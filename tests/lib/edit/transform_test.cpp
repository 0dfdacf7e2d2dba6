// Font-wide transforms: translate, rotate, shear and embolden on small
// in-memory fonts (the cases that catch faults), their progress reports,
// the refusal of results too large for a glyph bitmap, and their algebra on
// real fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "bdf.h"
#include "core/io.h"
#include "edit_fonts.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "test_files.h"

using namespace edit_test;

namespace {

struct Report {
    int reason, current, maximum;
    bool operator==(const Report&) const = default;
};

void record(BdfCallbackRecord* r, void* data) {
    static_cast<std::vector<Report>*>(data)->push_back({r->reason, r->current, r->maximum});
}

BdfFontPtr fontOf(std::initializer_list<BdfGlyph> glyphs, int bpp = 1,
                  int32_t spacing = BDF_SPACING_PROPORTIONAL) {
    auto font = makeFont(bpp, spacing);
    for (const auto& g : glyphs) font->glyphs.push_back(g);
    return font;
}

const std::vector<std::string> kL = {"#...", "#...", "#...", "####"};

}  // namespace

TEST(SharedTables, RoundedToSixDecimalsAndPixelRounding) {
    auto rounded = [](double v) {
        double r = std::round(v * 1e6) / 1e6;
        return r == 0 ? 0.0 : r;
    };
    for (int d = 0; d < 360; ++d) {
        double radians = d * M_PI / 180;
        EXPECT_DOUBLE_EQ(BDF_COS_TABLE[d], rounded(std::cos(radians))) << d;
        EXPECT_DOUBLE_EQ(BDF_SIN_TABLE[d], rounded(std::sin(radians))) << d;
        if (d < 90) {
            EXPECT_DOUBLE_EQ(BDF_TAN_TABLE[d], rounded(std::tan(radians))) << d;
        }
    }
    EXPECT_EQ(BDF_COS_TABLE[0], 1.0);
    EXPECT_EQ(BDF_TAN_TABLE[1], 0.017455);
    EXPECT_EQ(BDF_TAN_TABLE[45], 1.0);
    EXPECT_EQ(BDF_TAN_TABLE[89], 57.289962);
    struct Case {
        double v;
        long r;
    } cases[] = {{0.2, 1},  {1.0, 1},   {1.5, 2},   {0, 0},    {-0.4, 0},
                 {-1.0, 0}, {-1.2, -1}, {-2.0, -1}, {-2.5, -2}};
    for (const auto& c : cases) EXPECT_EQ(bdfRoundPixel(c.v), c.r) << c.v;
}

TEST(Translate, FontBoxFollowsTheGlyphs) {
    // Right edges passing the font box's right edge: it widens by the
    // distance between the glyph's and the font's x offsets.
    auto font = fontOf({makeGlyph(1, {"########"}, 0, 0), makeGlyph(2, {"#"}, 0, 0)});
    EXPECT_TRUE(bdfTranslateGlyphs(font.get(), 2, 0, 1, 1, nullptr, nullptr, false));
    EXPECT_EQ(font->glyphs[0].bbx.x_offset, 2);
    EXPECT_EQ(font->bbx.width, 10);
    EXPECT_EQ(font->bbx.x_offset, 0);
    // Glyph 2 moves inside the box: 1, box unchanged.
    BdfBBX before = font->bbx;
    EXPECT_TRUE(bdfTranslateGlyphs(font.get(), 1, 0, 2, 2, nullptr, nullptr, false));
    EXPECT_EQ(font->bbx, before);
    EXPECT_TRUE(bdfGlyphModified(font.get(), 2, false));

    // Left and down: the box takes the glyph's offsets.
    EXPECT_TRUE(bdfTranslateGlyphs(font.get(), -5, -4, 2, 2, nullptr, nullptr, false));
    const BdfGlyph& g = font->glyphs[1];
    EXPECT_EQ(g.bbx.x_offset, -4);
    EXPECT_EQ(g.bbx.y_offset, -4);
    EXPECT_EQ(g.bbx.descent, 4);
    EXPECT_EQ(g.bbx.ascent, -3);
    EXPECT_EQ(font->bbx.x_offset, -4);
    EXPECT_EQ(font->bbx.y_offset, -4);
    EXPECT_EQ(font->bbx.descent, 4);
    EXPECT_EQ(font->bbx.height, 12);
    EXPECT_EQ(font->bbx.ascent, 8);
    EXPECT_EQ(font->glyphs[1].bitmap, std::vector<uint8_t>{0x80});  // bitmaps stay

    // Up past the ascent.
    auto up = fontOf({makeGlyph(1, kL, 0, 0)});
    EXPECT_TRUE(bdfTranslateGlyphs(up.get(), 0, 6, 0, 65535, nullptr, nullptr, false));
    EXPECT_EQ(up->glyphs[0].bbx.ascent, 10);
    EXPECT_GE(up->bbx.ascent, 10);
    EXPECT_EQ(up->bbx.height, up->bbx.ascent + up->bbx.descent);

    auto none = fontOf({makeGlyph(1, kL)});
    EXPECT_FALSE(bdfTranslateGlyphs(none.get(), 0, 0, 0, 65535, nullptr, nullptr, false));
    EXPECT_FALSE(bdfTranslateGlyphs(none.get(), 1, 0, 2, 9, nullptr, nullptr, false));  // no glyph
    EXPECT_EQ(none->modified, 0);
}

TEST(Translate, WideGlyphStaysInsideTheFontBox) {
    // A glyph wider than the font box moved right by 1: the box must still
    // enclose it (growing by the offset difference alone would not).
    auto font = fontOf({makeGlyph(1, {"##########"}, 0, 0)});
    bdfTranslateGlyphs(font.get(), 1, 0, 1, 1, nullptr, nullptr, false);
    EXPECT_TRUE(encloses(font->bbx, font->glyphs[0].bbx));
    auto tall = fontOf({makeGlyph(1, std::vector<std::string>(14, "#"), 0, -2)});
    bdfTranslateGlyphs(tall.get(), 0, 1, 1, 1, nullptr, nullptr, false);
    EXPECT_TRUE(encloses(tall->bbx, tall->glyphs[0].bbx));
}

TEST(Rotate, PartCases) {
    auto font = fontOf({makeGlyph(1, {"########", "#.......", "#.......", "#......."}, 1, -1)});
    font->glyphs[0].dwidth = 9;
    EXPECT_FALSE(bdfRotateGlyphs(font.get(), 0, 0, 65535, nullptr, nullptr, false));
    EXPECT_EQ(font->modified, 0);

    ASSERT_EQ(bdfRotateGlyphs(font.get(), 90, 0, 65535, nullptr, nullptr, false), 1);
    const BdfGlyph& g = font->glyphs[0];
    EXPECT_EQ(g.bbx.width, 4);
    EXPECT_EQ(g.bbx.height, 8);
    EXPECT_EQ(g.bbx.descent, 1);
    EXPECT_EQ(g.bbx.y_offset, -1);
    EXPECT_EQ(g.bbx.ascent, 7);
    EXPECT_EQ(g.bbx.x_offset, 1);
    EXPECT_EQ(g.dwidth, 9);
    // Clockwise on the screen: the top row becomes the right column.
    EXPECT_EQ(glyphRows(g), (std::vector<std::string>{"####", "...#", "...#", "...#", "...#",
                                                      "...#", "...#", "...#"}));
    EXPECT_TRUE(bdfGlyphModified(font.get(), 1, false));
    EXPECT_TRUE(encloses(font->bbx, g.bbx));

    // A lone stroke turns with its box: the bottom row goes to the left
    // column, whatever other ink there is.
    for (auto rows : {std::vector<std::string>{"........", "........", "........", "########"},
                      std::vector<std::string>{"#.......", "........", "........", "########"}}) {
        auto lone = fontOf({makeGlyph(1, rows)});
        bdfRotateGlyphs(lone.get(), 90, 0, 65535, nullptr, nullptr, false);
        auto turned = glyphRows(lone->glyphs[0]);
        for (const auto& row : turned) EXPECT_EQ(row[0], '#');
        EXPECT_EQ(turned[0][3], rows[0][0]);
    }
}

TEST(Rotate, FullTurnsAndEquivalentAngles) {
    const std::vector<std::string> shape = {"##...", "#.#..", "#..#.", "####."};
    for (int degrees : {360, -360, 720}) {
        auto font = fontOf({makeGlyph(5, shape)});
        EXPECT_TRUE(
            bdfRotateGlyphs(font.get(), int16_t(degrees), 0, 65535, nullptr, nullptr, false));
        EXPECT_EQ(glyphRows(font->glyphs[0]), shape) << degrees;
        EXPECT_TRUE(bdfGlyphModified(font.get(), 5, false)) << degrees;
    }
    for (auto [a, b] : {std::pair{-90, 270}, std::pair{-30, 330}, std::pair{450, 90}}) {
        auto fa = fontOf({makeGlyph(5, shape)});
        auto fb = fontOf({makeGlyph(5, shape)});
        bdfRotateGlyphs(fa.get(), int16_t(a), 0, 65535, nullptr, nullptr, false);
        bdfRotateGlyphs(fb.get(), int16_t(b), 0, 65535, nullptr, nullptr, false);
        EXPECT_EQ(glyphRows(fa->glyphs[0]), glyphRows(fb->glyphs[0])) << a << " vs " << b;
        EXPECT_EQ(fa->glyphs[0].bbx, fb->glyphs[0].bbx);
    }
}

TEST(Rotate, AnyAngleKeepsInkInsideTheBitmap) {
    // Every angle on glyphs of every depth: the result agrees with its box,
    // keeps some ink and the font box encloses it.
    for (int bpp : {1, 2, 4}) {
        for (int degrees = -359; degrees <= 359; degrees += 7) {
            auto font = fontOf({makeGlyph(1, {"#..#.", ".##..", "#...#"}, -1, -1, bpp),
                                makeGlyph(2, {"#"}, 0, 0, bpp), makeGlyph(3, {}, 0, 0, bpp)},
                               bpp);
            bdfRotateGlyphs(font.get(), int16_t(degrees), 0, 65535, nullptr, nullptr, false);
            ASSERT_NO_FATAL_FAILURE(expectInvariants(*font));
            for (const BdfGlyph& g : font->glyphs) {
                EXPECT_TRUE(encloses(font->bbx, g.bbx)) << degrees;
                if (g.encoding != 3) {
                    EXPECT_TRUE(
                        std::any_of(g.bitmap.begin(), g.bitmap.end(), [](uint8_t b) { return b; }))
                        << degrees << " bpp " << bpp;
                }
            }
        }
    }
}

// Glyphs of alternating box sizes, as in a proportional font, turn as each
// turns alone: the layouts kept per size never serve a glyph of another
// size.  Padding bits right of a glyph's width are no ink.
TEST(Rotate, AlternatingSizesTurnAsEachAlone) {
    std::vector<BdfGlyph> glyphs = {
        makeGlyph(1, {"#..#.", ".##..", "#...#"}, -1, -1), makeGlyph(2, {"##", "#.", ".#", "##"}),
        makeGlyph(3, {"#..#.", "..##.", "##..#"}, 0, -1), makeGlyph(4, {"###"}, 1, 2),
        makeGlyph(5, {"##", "..", "#.", "##"}, 0, 1)};
    const std::vector<BdfGlyph> clean = glyphs;
    glyphs[3].bitmap[0] |= 0x1F;  // padding bits set
    for (int degrees : {30, 90, -45, 200}) {
        auto font = makeFont();
        font->glyphs = glyphs;
        bdfRotateGlyphs(font.get(), int16_t(degrees), 0, 65535, nullptr, nullptr, false);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            auto alone = makeFont();
            alone->glyphs = {clean[i]};
            bdfRotateGlyphs(alone.get(), int16_t(degrees), 0, 65535, nullptr, nullptr, false);
            EXPECT_EQ(font->glyphs[i].bbx, alone->glyphs[0].bbx) << degrees << " glyph " << i;
            EXPECT_EQ(inkPositions(font->glyphs[i], 1), inkPositions(alone->glyphs[0], 1))
                << degrees << " glyph " << i;
        }
    }
}

TEST(Shear, PartCases) {
    std::vector<std::string> rows(10, "########");
    for (int degrees : {46, -46, 0, 90}) {
        auto font = fontOf({makeGlyph(1, rows)});
        EXPECT_FALSE(
            bdfShearGlyphs(font.get(), int16_t(degrees), 0, 65535, nullptr, nullptr, false));
        EXPECT_EQ(font->glyphs[0].bbx.width, 8);
        EXPECT_EQ(font->modified, 0);
    }
    auto font = fontOf({makeGlyph(1, rows)});
    ASSERT_EQ(bdfShearGlyphs(font.get(), 45, 0, 65535, nullptr, nullptr, false), 1);
    EXPECT_EQ(font->glyphs[0].bbx.width, 18);
    EXPECT_GE(font->bbx.width, 18);
    EXPECT_TRUE(bdfGlyphModified(font.get(), 1, false));
}

TEST(Shear, DirectionOfTheSlant) {
    // Positive angles move the top rows furthest right; negative ones the
    // bottom rows.
    std::vector<std::string> bar(4, "#");
    auto pos = fontOf({makeGlyph(1, bar)});
    bdfShearGlyphs(pos.get(), 45, 0, 65535, nullptr, nullptr, false);
    EXPECT_EQ(glyphRows(pos->glyphs[0]),
              (std::vector<std::string>{"....#", "...#.", "..#..", ".#..."}));
    auto neg = fontOf({makeGlyph(1, bar)});
    bdfShearGlyphs(neg.get(), -45, 0, 65535, nullptr, nullptr, false);
    EXPECT_EQ(glyphRows(neg->glyphs[0]),
              (std::vector<std::string>{"#....", ".#...", "..#..", "...#."}));
    // A small angle on a short glyph moves nothing but still counts.
    auto small = fontOf({makeGlyph(1, {"##", "##"})});
    EXPECT_TRUE(bdfShearGlyphs(small.get(), 10, 0, 65535, nullptr, nullptr, false));
    EXPECT_EQ(glyphRows(small->glyphs[0]), (std::vector<std::string>{"##", "##"}));
}

TEST(Embolden, PartCases) {
    // Proportional: a one-pixel stroke becomes two, the glyph one column wider.
    auto font = fontOf({makeGlyph(1, {".#.", ".#.", ".#."})});
    bool resized = true;
    EXPECT_TRUE(bdfEmboldenGlyphs(font.get(), 0, 65535, nullptr, nullptr, false, &resized));
    EXPECT_EQ(glyphRows(font->glyphs[0]), (std::vector<std::string>{".##.", ".##.", ".##."}));
    EXPECT_EQ(font->glyphs[0].dwidth, 3);  // unchanged
    EXPECT_FALSE(resized);
    EXPECT_TRUE(bdfGlyphModified(font.get(), 1, false));

    // Character cell: ink in the last column stays put, the width too.
    auto cell = fontOf({makeGlyph(1, {"...#", "...#"})}, 1, BDF_SPACING_CHARCELL);
    EXPECT_FALSE(bdfEmboldenGlyphs(cell.get(), 0, 65535, nullptr, nullptr, false, &resized));
    EXPECT_EQ(glyphRows(cell->glyphs[0]), (std::vector<std::string>{"...#", "...#"}));
    EXPECT_EQ(cell->modified, 0);

    // Monowidth: widened only while narrower than the font box.
    auto mono = fontOf({makeGlyph(1, {"#.......", "#......."}), makeGlyph(2, {"#.#"})}, 1,
                       BDF_SPACING_MONOWIDTH);
    bdfEmboldenGlyphs(mono.get(), 0, 65535, nullptr, nullptr, false, &resized);
    EXPECT_EQ(mono->glyphs[0].bbx.width, 8);
    EXPECT_EQ(glyphRows(mono->glyphs[0]), (std::vector<std::string>{"##......", "##......"}));
    EXPECT_EQ(glyphRows(mono->glyphs[1]), (std::vector<std::string>{"####"}));

    // Widening past the font box grows it and reports so.
    auto wide = fontOf({makeGlyph(1, {".......#"})});
    EXPECT_TRUE(bdfEmboldenGlyphs(wide.get(), 0, 65535, nullptr, nullptr, false, &resized));
    EXPECT_TRUE(resized);
    EXPECT_EQ(wide->bbx.width, 9);
}

TEST(Embolden, GrayValuesSpreadAndBlankGlyphsStay) {
    auto font = fontOf(
        {makeGlyph(1, {"3.1.", "..2."}, 0, 0, 2), makeGlyph(2, {"....", "...."}, 0, 0, 2)}, 2);
    bool resized = true;
    EXPECT_TRUE(bdfEmboldenGlyphs(font.get(), 0, 65535, nullptr, nullptr, false, &resized));
    EXPECT_EQ(glyphRows(font->glyphs[0], 2), (std::vector<std::string>{"##11.", "..22."}));
    EXPECT_EQ(font->glyphs[1].bbx.width, 4);
    EXPECT_FALSE(bdfGlyphModified(font.get(), 2, false));
    // One bit per pixel, a row across a byte boundary: no ink leaks past the width.
    auto bits = fontOf({makeGlyph(1, {"#......##"})}, 1, BDF_SPACING_CHARCELL);
    bdfEmboldenGlyphs(bits.get(), 0, 65535, nullptr, nullptr, false, &resized);
    EXPECT_EQ(glyphRows(bits->glyphs[0]), (std::vector<std::string>{"##.....##"}));
    EXPECT_EQ(bits->glyphs[0].bitmap[1], 0x80);
}

TEST(Transforms, RangeEndWithoutGlyphLeavesTheNextOneAlone) {
    using Op = std::function<bool(BdfFont*)>;
    std::vector<std::pair<const char*, Op>> ops = {
        {"translate",
         [](BdfFont* f) { return bdfTranslateGlyphs(f, 1, 1, 10, 20, nullptr, nullptr, false); }},
        {"rotate",
         [](BdfFont* f) { return bdfRotateGlyphs(f, 90, 10, 20, nullptr, nullptr, false); }},
        {"shear",
         [](BdfFont* f) { return bdfShearGlyphs(f, 20, 10, 20, nullptr, nullptr, false); }},
        {"embolden",
         [](BdfFont* f) {
             bool r;
             return bdfEmboldenGlyphs(f, 10, 20, nullptr, nullptr, false, &r);
         }},
    };
    for (auto& [name, op] : ops) {
        auto font = fontOf({makeGlyph(9, kL), makeGlyph(15, kL), makeGlyph(21, kL)});
        EXPECT_TRUE(op(font.get())) << name;
        EXPECT_EQ(glyphRows(font->glyphs[0]), kL) << name;
        EXPECT_EQ(glyphRows(font->glyphs[2]), kL) << name;
        EXPECT_EQ(font->glyphs[2].bbx, makeGlyph(21, kL).bbx) << name;
        EXPECT_TRUE(glyphRows(font->glyphs[1]) != kL ||
                    font->glyphs[1].bbx != makeGlyph(15, kL).bbx)
            << name;
        EXPECT_TRUE(bdfGlyphModified(font.get(), 15, false)) << name;
        EXPECT_FALSE(bdfGlyphModified(font.get(), 21, false)) << name;
        EXPECT_FALSE(bdfGlyphModified(font.get(), 9, false)) << name;
    }
}

TEST(Transforms, UnencodedArea) {
    auto font = makeFont();
    for (int i = 0; i < 3; ++i) {
        BdfGlyph g = makeGlyph(i, kL);
        font->unencoded.push_back(g);
    }
    EXPECT_TRUE(bdfRotateGlyphs(font.get(), 90, 1, 1, nullptr, nullptr, true));
    EXPECT_EQ(glyphRows(font->unencoded[0]), kL);
    EXPECT_NE(glyphRows(font->unencoded[1]), kL);
    EXPECT_TRUE(bdfGlyphModified(font.get(), 1, true));
    EXPECT_FALSE(bdfGlyphModified(font.get(), 1, false));
    // Nothing to do in an empty area, or for a null font.
    EXPECT_FALSE(bdfRotateGlyphs(font.get(), 90, 0, 65535, nullptr, nullptr, false));
    EXPECT_FALSE(bdfShearGlyphs(nullptr, 10, 0, 65535, nullptr, nullptr, false));
    bool resized = true;
    EXPECT_FALSE(bdfEmboldenGlyphs(nullptr, 0, 65535, nullptr, nullptr, false, &resized));
    EXPECT_FALSE(resized);
}

TEST(Transforms, ProgressReports) {
    auto font = fontOf({makeGlyph(10, kL), makeGlyph(12, kL), makeGlyph(15, kL)});
    struct Case {
        const char* name;
        std::function<void(BdfCallback, void*)> run;
        int start_reason, step_reason;
    } cases[] = {
        {"translate",
         [&](BdfCallback cb, void* d) {
             bdfTranslateGlyphs(font.get(), 1, 0, 10, 19, cb, d, false);
         },
         BDF_TRANSLATE_START, BDF_TRANSLATING},
        {"rotate",
         [&](BdfCallback cb, void* d) { bdfRotateGlyphs(font.get(), 180, 10, 19, cb, d, false); },
         BDF_ROTATE_START, BDF_ROTATING},
        {"shear",
         [&](BdfCallback cb, void* d) { bdfShearGlyphs(font.get(), 5, 10, 19, cb, d, false); },
         BDF_SHEAR_START, BDF_SHEARING},
        {"embolden",
         [&](BdfCallback cb, void* d) {
             bool r;
             bdfEmboldenGlyphs(font.get(), 10, 19, cb, d, false, &r);
         },
         BDF_EMBOLDEN_START, BDF_EMBOLDENING},
    };
    for (const auto& c : cases) {
        std::vector<Report> reports;
        c.run(record, &reports);
        // Start, then before glyphs 12 and 15, then the end.
        EXPECT_EQ(reports, (std::vector<Report>{{c.start_reason, 0, 10},
                                                {c.step_reason, 3, 10},
                                                {c.step_reason, 6, 10},
                                                {c.step_reason, 10, 10}}))
            << c.name;
    }
}

TEST(Transforms, ResultsBeyondTheBitmapLimitAreRefused) {
    // 8 x 65535 at one bit is 65535 bytes: the largest bitmap there is.
    // Sheared by 45 degrees it would be 65543 pixels wide.
    auto font = makeFont();
    BdfGlyph tall;
    tall.encoding = 3;
    tall.bbx.width = 8;
    tall.bbx.height = 65535;
    bdfUpdateBBXDerived(&tall.bbx);
    tall.bitmap.assign(65535, 0x81);
    font->glyphs.push_back(tall);
    font->glyphs.push_back(makeGlyph(4, kL));
    EXPECT_FALSE(bdfShearGlyphs(font.get(), 45, 3, 3, nullptr, nullptr, false));
    EXPECT_EQ(font->glyphs[0].bbx.width, 8);
    EXPECT_EQ(font->glyphs[0].bitmap, tall.bitmap);
    EXPECT_FALSE(bdfGlyphModified(font.get(), 3, false));
    EXPECT_NE(font->messages.find("glyph 3 not sheared"), std::string::npos) << font->messages;
    // With another glyph in the range the call runs for that one.
    EXPECT_TRUE(bdfShearGlyphs(font.get(), 45, 3, 4, nullptr, nullptr, false));
    EXPECT_EQ(font->glyphs[0].bbx.width, 8);
    EXPECT_TRUE(bdfGlyphModified(font.get(), 4, false));

    // 260 x 260 at 4 bits (33800 bytes) turned by 45 degrees needs about
    // 368 x 368 pixels: 67712 bytes.
    auto gray = makeFont(4);
    BdfGlyph square;
    square.encoding = 1;
    square.bbx.width = square.bbx.height = 260;
    bdfUpdateBBXDerived(&square.bbx);
    square.bitmap.assign(size_t(bdfRowBytes(260, 4)) * 260, 0xFF);
    gray->glyphs.push_back(square);
    BdfBBX box = gray->bbx;
    EXPECT_FALSE(bdfRotateGlyphs(gray.get(), 45, 0, 65535, nullptr, nullptr, false));
    EXPECT_EQ(gray->glyphs[0].bitmap, square.bitmap);
    EXPECT_EQ(gray->bbx, box);
    EXPECT_NE(gray->messages.find("glyph 1 not rotated"), std::string::npos);
    // A right angle fits and runs.
    EXPECT_TRUE(bdfRotateGlyphs(gray.get(), 90, 0, 65535, nullptr, nullptr, false));

    // Embolden of the 65535-byte glyph cannot add a column; it spreads inside.
    bool resized = true;
    font->glyphs[0].bitmap.assign(65535, 0x10);
    EXPECT_TRUE(bdfEmboldenGlyphs(font.get(), 3, 3, nullptr, nullptr, false, &resized));
    EXPECT_EQ(font->glyphs[0].bbx.width, 8);
    EXPECT_EQ(font->glyphs[0].bitmap[100], 0x18);
}

// ---------------------------------------------------------------------------
// Algebra on real fonts

namespace {

struct Image {
    BdfBBX bbx;
    std::vector<uint8_t> bitmap;
    bool operator==(const Image&) const = default;
};

std::vector<Image> images(const BdfFont& font) {
    std::vector<Image> out;
    for (const auto& g : font.glyphs) out.push_back({g.bbx, g.bitmap});
    return out;
}

// The fixtures and Debian's X fonts through pcf2bdf (into `dir`).
std::vector<std::string> realFonts(const std::string& dir) {
    std::vector<std::string> fonts;
    for (const char* f : {QUORVIN_FIXTURES_DIR "/bdf"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(f, ec))
            if (e.path().extension() == ".bdf") fonts.push_back(e.path().string());
    }
    for (const char* pcf : {"/usr/share/fonts/X11/misc/9x15.pcf.gz",
                            "/usr/share/fonts/X11/100dpi/helvR12-ISO8859-1.pcf.gz",
                            "/usr/share/fonts/X11/75dpi/timI14-ISO8859-1.pcf.gz"}) {
        std::string bdf = pcfToBdf(pcf, dir);
        if (!bdf.empty()) fonts.push_back(bdf);
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

}  // namespace

TEST(TransformAlgebra, RealFonts) {
    TempDir dir("transform");
    auto paths = realFonts(dir.path());
    if (paths.empty()) GTEST_SKIP() << "no real BDF fonts (fixtures or pcf2bdf with X fonts)";
    int checked = 0;
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        BdfFontPtr original = loadBdfFile(path);
        if (!original || original->glyphs.empty()) continue;
        ++checked;
        const auto base = images(*original);
        auto copy = [&]() {
            auto f = std::make_unique<BdfFont>(*original);
            return f;
        };
        // Four quarter turns, and a full turn, give the images back.
        auto quarter = copy();
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(bdfRotateGlyphs(quarter.get(), 90, 0, 65535, nullptr, nullptr, false), 1);
        EXPECT_EQ(images(*quarter), base);
        auto full = copy();
        bdfRotateGlyphs(full.get(), 360, 0, 65535, nullptr, nullptr, false);
        EXPECT_EQ(images(*full), base);
        // Two half turns as well.
        auto half = copy();
        bdfRotateGlyphs(half.get(), 180, 0, 65535, nullptr, nullptr, false);
        bdfRotateGlyphs(half.get(), -180, 0, 65535, nullptr, nullptr, false);
        EXPECT_EQ(images(*half), base);

        // Translate and back: the same boxes; the font box only grows.
        auto moved = copy();
        bdfTranslateGlyphs(moved.get(), 3, -2, 0, 65535, nullptr, nullptr, false);
        bdfTranslateGlyphs(moved.get(), -3, 2, 0, 65535, nullptr, nullptr, false);
        EXPECT_EQ(images(*moved), base);
        EXPECT_GE(moved->bbx.width, original->bbx.width);

        // Embolden never removes ink; every glyph with ink gains some (except
        // character-cell glyphs whose ink all lies in the last column).
        auto bold = copy();
        bool resized = true;
        bdfEmboldenGlyphs(bold.get(), 0, 65535, nullptr, nullptr, false, &resized);
        for (size_t i = 0; i < bold->glyphs.size(); ++i) {
            auto before = inkPositions(original->glyphs[i], original->bpp);
            auto after = inkPositions(bold->glyphs[i], bold->bpp);
            EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()))
                << "glyph " << original->glyphs[i].encoding;
            if (!before.empty() && original->spacing == BDF_SPACING_PROPORTIONAL) {
                EXPECT_GT(after.size(), before.size());
            }
        }

        // Every transform leaves a consistent font whose box encloses all glyphs.
        for (auto* f : {quarter.get(), moved.get(), bold.get()}) {
            ASSERT_NO_FATAL_FAILURE(expectInvariants(*f));
        }
        for (int degrees : {30, -17, 135}) {
            auto turned = copy();
            bdfRotateGlyphs(turned.get(), int16_t(degrees), 0, 65535, nullptr, nullptr, false);
            ASSERT_NO_FATAL_FAILURE(expectInvariants(*turned));
            for (const auto& g : turned->glyphs)
                ASSERT_TRUE(encloses(turned->bbx, g.bbx)) << degrees;
        }
        for (int degrees : {20, -45}) {
            auto sheared = copy();
            bdfShearGlyphs(sheared.get(), int16_t(degrees), 0, 65535, nullptr, nullptr, false);
            ASSERT_NO_FATAL_FAILURE(expectInvariants(*sheared));
            for (size_t i = 0; i < sheared->glyphs.size(); ++i) {
                ASSERT_TRUE(encloses(sheared->bbx, sheared->glyphs[i].bbx));
                // Shear moves pixels within their rows: each row keeps its ink count.
                EXPECT_EQ(inkPositions(sheared->glyphs[i], sheared->bpp).size(),
                          inkPositions(original->glyphs[i], original->bpp).size());
            }
        }
    }
    if (checked == 0) GTEST_SKIP() << "no real font could be read";
}
