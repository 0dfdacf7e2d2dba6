// Small in-memory fonts and glyph pictures for the editing tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdf.h"

namespace edit_test {

// A pixel picture: one string per row; '.' is 0, '#' full ink, '1'..'9'
// and 'a'..'f' explicit values.
inline int pixelValue(char c, int bpp) {
    // Full ink depends on the depth: 1, 3, 15 or 255 at 1, 2, 4 or 8 bits per pixel. Explicit
    // digits are not limited to the depth, so a picture must use values that fit it.
    if (c == '#') return (1 << bpp) - 1;
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Full ink is tested before the digits, so 1 at one bit per pixel and 15 at four bits come back as
// '#', not '1' or 'f'. Expected pictures must be written that way. Apart from full ink, only
// values up to 15 have a character that pixelValue reads back.
inline char pixelChar(int v, int bpp) {
    if (v == 0) return '.';
    if (v == (1 << bpp) - 1) return '#';
    return v < 10 ? char('0' + v) : char('a' + v - 10);
}

// The first row sets the width, so no row may be longer; a shorter one leaves its remaining pixels
// at 0. No rows at all give a 0 x 0 box and an empty bitmap. Without a name, code 65 becomes
// "g65".
inline BdfGlyph makeGlyph(long code, const std::vector<std::string>& rows, int x_offset = 0,
                          int y_offset = 0, int bpp = 1, const std::string& name = "") {
    BdfGlyph g;
    g.encoding = static_cast<int32_t>(code);
    g.name = name.empty() ? "g" + std::to_string(code) : name;
    g.bbx.height = static_cast<uint16_t>(rows.size());
    g.bbx.width = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    g.bbx.x_offset = static_cast<int16_t>(x_offset);
    g.bbx.y_offset = static_cast<int16_t>(y_offset);
    bdfUpdateBBXDerived(&g.bbx);
    // Only a positive offset widens the advance: three columns at offset 1 give 4, at offset -1
    // they give 3.
    g.dwidth = static_cast<uint16_t>(g.bbx.width + (x_offset > 0 ? x_offset : 0));
    uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    // The zeroed bitmap must have its full size before the loop, as the pixels are set in place.
    g.bitmap.assign(size_t(row_bytes) * g.bbx.height, 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            bdfSetPixel(g.bitmap.data(), row_bytes, bpp, uint32_t(x), uint32_t(y),
                        pixelValue(rows[y][x], bpp));
    return g;
}

// The reverse of makeGlyph, for comparing a result with a picture. `bpp` must be the depth the
// bitmap was made with, since it determines both the row length and the meaning of '#'.
inline std::vector<std::string> glyphRows(const BdfGlyph& g, int bpp = 1) {
    std::vector<std::string> rows;
    uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    for (uint32_t y = 0; y < g.bbx.height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < g.bbx.width; ++x)
            row += pixelChar(bdfGetPixel(g.bitmap.data(), row_bytes, bpp, x, y), bpp);
        rows.push_back(row);
    }
    return rows;
}

// A font with a plain 8 x 10 box (ascent 8, descent 2) at 1 bit per pixel.
inline BdfFontPtr makeFont(int bpp = 1, int32_t spacing = BDF_SPACING_PROPORTIONAL) {
    auto font = std::make_unique<BdfFont>();
    font->bpp = static_cast<uint16_t>(bpp);
    font->spacing = spacing;
    font->point_size = 10;
    font->resolution_x = font->resolution_y = 72;
    font->bbx.width = 8;
    font->bbx.height = 10;
    font->bbx.y_offset = -2;
    // Must come after the box fields are set, since ascent and descent follow from them: 10 - 2 =
    // 8 above the baseline and 2 below.
    bdfUpdateBBXDerived(&font->bbx);
    font->monowidth = 8;
    return font;
}

// A simple one-row glyph with a distinct name per code.
inline BdfGlyph dotGlyph(long code) { return makeGlyph(code, {"#.#"}, 0, 0, 1); }

// Keeps the storage order, so one comparison checks both which glyphs are there and how they are
// sorted.
inline std::vector<long> codes(const std::vector<BdfGlyph>& glyphs) {
    std::vector<long> out;
    for (const auto& g : glyphs) out.push_back(g.encoding);
    return out;
}

inline std::vector<std::string> names(const std::vector<BdfGlyph>& glyphs) {
    std::vector<std::string> out;
    for (const auto& g : glyphs) out.push_back(g.name);
    return out;
}

// The model's invariants: encoded glyphs strictly ascending inside
// 0..65535, unencoded glyphs numbered by index, bitmaps agreeing with boxes.
inline void expectInvariants(const BdfFont& font, const char* where = "") {
    // A failed ASSERT returns from this function only; the calling test goes on unless it checks
    // for fatal failures itself.
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const BdfGlyph& g = font.glyphs[i];
        ASSERT_GE(g.encoding, 0) << where;
        ASSERT_LE(g.encoding, BDF_MAX_CODE) << where;
        // Comparing with the previous glyph rules out duplicates as well as wrong order; the first
        // glyph has none before it.
        if (i) {
            ASSERT_LT(font.glyphs[i - 1].encoding, g.encoding) << where << " at " << i;
        }
    }
    for (size_t i = 0; i < font.unencoded.size(); ++i)
        ASSERT_EQ(font.unencoded[i].encoding, long(i)) << where;
    for (const auto* area : {&font.glyphs, &font.unencoded})
        for (const BdfGlyph& g : *area) {
            // The row length comes from the font's depth, so changing `bpp` without converting
            // every bitmap, unencoded glyphs included, fails here.
            ASSERT_EQ(g.bitmap.size(), size_t(bdfRowBytes(g.bbx.width, font.bpp)) * g.bbx.height)
                << where << " glyph " << g.encoding;
            // Ascent and descent are stored beside the fields they derive from, so an edit to the
            // box must update them too: height 10 at offset -2 needs 8 and 2.
            ASSERT_EQ(g.bbx.ascent, g.bbx.height + g.bbx.y_offset) << where;
            ASSERT_EQ(g.bbx.descent, -g.bbx.y_offset) << where;
        }
}

// True when the font box encloses the glyph box.
inline bool encloses(const BdfBBX& f, const BdfBBX& g) {
    // Touching edges count as enclosed. In a font box of width 8 at offset 0, a glyph of width 3
    // fits at offset 5 but not at 6, where it ends at 9. The vertical test reads the derived
    // ascent and descent, so both boxes must have them up to date.
    return f.x_offset <= g.x_offset && f.x_offset + f.width >= g.x_offset + g.width &&
           f.ascent >= g.ascent && f.descent >= g.descent;
}

// Everything undo promises to give back, compared field by field so that a
// failure names what differs.
inline void expectSameFont(const BdfFont& a, const BdfFont& b, const std::string& where) {
    SCOPED_TRACE(where);
    // In a lambda a failed size check leaves just this comparison, so the other glyph list and the
    // font's fields are still compared.
    auto expectSameGlyphs = [](const std::vector<BdfGlyph>& x, const std::vector<BdfGlyph>& y) {
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            SCOPED_TRACE("glyph " + std::to_string(i));
            EXPECT_EQ(x[i].encoding, y[i].encoding);
            EXPECT_EQ(x[i].name, y[i].name);
            EXPECT_EQ(x[i].swidth, y[i].swidth);
            EXPECT_EQ(x[i].dwidth, y[i].dwidth);
            EXPECT_EQ(x[i].bbx, y[i].bbx);
            EXPECT_EQ(x[i].bitmap, y[i].bitmap);
            EXPECT_EQ(x[i].unicode, y[i].unicode);
            EXPECT_EQ(x[i].wide_code, y[i].wide_code);
            EXPECT_EQ(x[i].alternate_code, y[i].alternate_code);
        }
    };
    expectSameGlyphs(a.glyphs, b.glyphs);
    expectSameGlyphs(a.unencoded, b.unencoded);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.bbx, b.bbx);
    EXPECT_EQ(a.spacing, b.spacing);
    EXPECT_EQ(a.monowidth, b.monowidth);
    EXPECT_EQ(a.default_code, b.default_code);
    EXPECT_EQ(a.point_size, b.point_size);
    EXPECT_EQ(a.logical_ascent, b.logical_ascent);
    EXPECT_EQ(a.comments, b.comments);
    // Ends the function on a mismatch, because the loop indexes both lists by the same position.
    ASSERT_EQ(a.props.size(), b.props.size());
    for (size_t i = 0; i < a.props.size(); ++i) {
        EXPECT_EQ(a.props[i].name, b.props[i].name);
        EXPECT_EQ(a.props[i].value.atom, b.props[i].value.atom);
        EXPECT_EQ(a.props[i].value.int32, b.props[i].value.int32);
        EXPECT_EQ(a.props[i].value.card32, b.props[i].value.card32);
    }
    EXPECT_EQ(a.property_index, b.property_index);
    // The modification marks are part of the comparison, so a font whose contents match but whose
    // marks differ does not count as the same.
    EXPECT_EQ(a.encoded_modified, b.encoded_modified);
    EXPECT_EQ(a.unencoded_modified, b.unencoded_modified);
    EXPECT_EQ(a.modified, b.modified);
}

}  // namespace edit_test
