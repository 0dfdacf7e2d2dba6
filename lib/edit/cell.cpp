// The cell of character-cell and monowidth fonts: ink against the cell, the
// widened cell, and widening every glyph of a font to it.
#include "edit/cell.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/properties.h"
#include "core/xlfd.h"

namespace {

// The box of a glyph's inked pixels relative to its origin; empty for a
// glyph without ink.
BdfCellBox glyphInk(const BdfGlyph& g, uint32_t bpp) {
    BdfCellBox ink;
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    // A box zero columns wide has no bytes per row; leaving here also keeps the division below
    // from dividing by zero.
    if (row_bytes == 0) return ink;
    // A bitmap shorter than its box promises is read only as far as it goes: 20 bytes at 2 bytes
    // per row give 10 rows, even if the box is 12 high.
    const uint32_t rows = std::min<uint32_t>(g.bbx.height, uint32_t(g.bitmap.size() / row_bytes));
    int32_t first_col = std::numeric_limits<int32_t>::max(), last_col = -1;
    int32_t first_row = -1, last_row = -1;
    for (uint32_t row = 0; row < rows; ++row) {
        const uint8_t* bits = g.bitmap.data() + size_t(row) * row_bytes;
        if (std::all_of(bits, bits + row_bytes, [](uint8_t b) { return b == 0; })) continue;
        for (uint32_t col = 0; col < g.bbx.width; ++col) {
            if (!bdfGetPixel(g.bitmap.data(), row_bytes, bpp, col, row)) continue;
            first_col = std::min<int32_t>(first_col, int32_t(col));
            last_col = std::max<int32_t>(last_col, int32_t(col));
        }
        if (first_row < 0) first_row = int32_t(row);
        last_row = int32_t(row);
    }
    // last_col is still -1 when no pixel was set, and first_col then holds its start value, which
    // must not reach the sums below.
    if (last_col < 0) return ink;
    const int32_t top = int32_t(g.bbx.height) + g.bbx.y_offset;  // ascent of the box
    // Left and right are column edges, not pixel indexes, hence the + 1. With x_offset -1 and ink
    // in columns 2 to 5, left is 1 and right is 5, four pixels wide.
    ink.left = g.bbx.x_offset + first_col;
    ink.right = g.bbx.x_offset + last_col + 1;
    // Rows count downwards, ascent upwards from the baseline. For height 10 and y_offset -2, top
    // is 8; ink in rows 1 to 9 gives ascent 7 and descent 2.
    ink.ascent = top - first_row;
    ink.descent = last_row + 1 - top;
    return ink;
}

// An empty box is neutral: its coordinates mean nothing and must not enter the minima and maxima.
BdfCellBox unite(const BdfCellBox& a, const BdfCellBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::max(a.right, b.right), std::max(a.ascent, b.ascent),
            std::max(a.descent, b.descent)};
}

// Touching an edge still counts as inside, and a glyph without ink fits whatever the cell.
bool inside(const BdfCellBox& ink, const BdfCellBox& cell) {
    return ink.empty() || (ink.left >= cell.left && ink.right <= cell.right &&
                           ink.ascent <= cell.ascent && ink.descent <= cell.descent);
}

// Narrows to the 16-bit box fields without a check, so the cell must be in range already;
// bdfWidenCell tests the limits before it gets here.
BdfBBX boxOf(const BdfCellBox& cell) {
    BdfBBX box;
    box.width = uint16_t(cell.width());
    box.height = uint16_t(cell.height());
    box.x_offset = int16_t(cell.left);
    box.y_offset = int16_t(-cell.descent);
    bdfUpdateBBXDerived(&box);
    return box;
}

// The glyph placed in the cell, its ink moved right by `shift`.
void padToCell(BdfGlyph* g, const BdfCellBox& cell, int32_t shift, uint32_t bpp) {
    const BdfBBX box = boxOf(cell);
    const uint32_t row_bytes = bdfRowBytes(box.width, bpp);
    std::vector<uint8_t> bitmap(size_t(row_bytes) * box.height, 0);
    const uint32_t old_row_bytes = bdfRowBytes(g->bbx.width, bpp);
    const uint32_t old_rows = old_row_bytes
                                  ? std::min<uint32_t>(g->bbx.height,
                                                       uint32_t(g->bitmap.size() / old_row_bytes))
                                  : 0;
    // Columns and rows of the old box within the new one.
    const int32_t column = g->bbx.x_offset + shift - cell.left;
    // With cell.ascent 12 and an old box of height 10 and y_offset -2, whose top is at 8, the old
    // first row lands in row 4 and the baseline stays put.
    const int32_t row0 = cell.ascent - (int32_t(g->bbx.height) + g->bbx.y_offset);
    for (uint32_t row = 0; row < old_rows; ++row)
        for (uint32_t col = 0; col < g->bbx.width; ++col) {
            int v = bdfGetPixel(g->bitmap.data(), old_row_bytes, bpp, col, row);
            if (!v) continue;
            const int32_t x = column + int32_t(col), y = row0 + int32_t(row);
            // Pixels outside the new box are dropped. bdfWidenCell has by then checked that the
            // moved ink of every glyph fits, so its calls lose none.
            if (x < 0 || y < 0 || x >= box.width || y >= box.height) continue;
            bdfSetPixel(bitmap.data(), row_bytes, bpp, uint32_t(x), uint32_t(y), v);
        }
    // Replaced only now, because the loop reads the old box and the old bitmap throughout.
    g->bbx = box;
    g->bitmap = std::move(bitmap);
}

// FONT_ASCENT or FONT_DESCENT raised to at least `value`.
void raiseProperty(BdfFont* font, const char* name, int32_t value) {
    const BdfProperty* p = bdfGetFontProperty(font, name);
    if (!p || bdfPropertyNumber(*p) < value) bdfAddFontPropertyInteger(font, name, value);
}

}  // namespace

bool bdfFontKeepsCell(const BdfFont* font) {
    return font && font->spacing != BDF_SPACING_PROPORTIONAL && bdfSharesMonowidth(font);
}

// A character cell is the box itself and ignores `advance`; for other spacings the cell runs from
// the origin to the advance. A box 8 wide and 16 high with offsets -1 and -4 gives left -1, right
// 7, ascent 12, descent 4 as a character cell, but left 0 and right `advance` otherwise.
BdfCellBox bdfCellOfBox(const BdfBBX& box, int32_t spacing, uint16_t advance) {
    BdfCellBox cell;
    if (spacing == BDF_SPACING_CHARCELL) {
        cell.left = box.x_offset;
        cell.right = box.x_offset + int32_t(box.width);
        cell.ascent = int32_t(box.height) + box.y_offset;
        cell.descent = -box.y_offset;
    } else {
        cell.left = 0;
        cell.right = advance;
        cell.ascent = int32_t(box.height) + box.y_offset;
        cell.descent = -box.y_offset;
    }
    return cell;
}

// In a monowidth font only ink beyond the advance leaves the cell; ink left of the origin, or
// above or below the box, is accepted. Proportional fonts have no cell to leave.
bool bdfInkLeavesCell(int32_t spacing, const BdfCellBox& cell, const BdfCellBox& ink) {
    if (ink.empty()) return false;
    if (spacing == BDF_SPACING_CHARCELL) return !inside(ink, cell);
    if (spacing == BDF_SPACING_MONOWIDTH) return ink.right > cell.right;
    return false;
}

// The left edge stays where it is. Ink beyond it is handled by moving all glyphs right by `shift`,
// so the right edge must grow by the same amount to hold what was already there. A character cell
// from 0 to 8 with ink from -2 to 9 gives shift 2 and right edge 11. A monowidth cell only grows
// to the right, with shift 0.
BdfCellBox bdfCellHolding(int32_t spacing, const BdfCellBox& cell, const BdfCellBox& ink,
                          int32_t* shift) {
    int32_t s = 0;
    BdfCellBox wide = cell;
    if (!ink.empty()) {
        if (spacing == BDF_SPACING_CHARCELL) {
            s = std::max(0, cell.left - ink.left);
            wide.right = std::max(cell.right, ink.right) + s;
            wide.ascent = std::max(cell.ascent, ink.ascent);
            wide.descent = std::max(cell.descent, ink.descent);
        } else if (spacing == BDF_SPACING_MONOWIDTH) {
            wide.right = std::max(cell.right, ink.right);
        }
    }
    if (shift) *shift = s;
    return wide;
}

// Every check comes before the first change, so a failure leaves the font as it was.
// Character-cell glyphs are redrawn into the new cell; monowidth glyphs keep their bitmaps and
// boxes and get only the new advance.
BdfStatus bdfWidenCell(BdfFont* font, const BdfCellBox& cell, int32_t shift) {
    if (!bdfFontKeepsCell(font)) return bdfFailure("the font has no common cell");
    const bool charcell = font->spacing == BDF_SPACING_CHARCELL;
    const uint32_t bpp = font->bpp == 2 || font->bpp == 4 ? font->bpp : 1;
    const BdfCellBox old = bdfCellOfBox(font->bbx, font->spacing, font->monowidth);
    // The old cell is compared after the move: with old.right 8 and shift 2, the new right edge
    // must be at least 10.
    if (shift < 0 || cell.left > old.left || cell.right < old.right + shift ||
        (charcell && (cell.ascent < old.ascent || cell.descent < old.descent)))
        return bdfFailure("the cell would not hold the font's cell");
    const int32_t advance = charcell ? cell.width() : cell.right;
    // These bounds are what let the casts to 16-bit fields, here and in boxOf, keep their values.
    if (advance <= 0 || advance > 0xFFFF || cell.left < INT16_MIN || cell.left > INT16_MAX ||
        cell.ascent > INT16_MAX || cell.descent > INT16_MAX || cell.height() > 0xFFFF ||
        -cell.descent < INT16_MIN)
        return bdfFailure("the widened cell is too large for a glyph's metrics");
    if (charcell) {
        // Multiplied in 64 bits so that a large cell cannot wrap round and slip under the limit.
        const uint64_t bytes = uint64_t(bdfRowBytes(uint32_t(cell.width()), bpp)) * cell.height();
        if (bytes > BDF_MAX_BITMAP_SIZE)
            return bdfFailure("the glyphs of the widened cell would exceed " +
                              std::to_string(BDF_MAX_BITMAP_SIZE) + " bytes");
        // No ink is given up: every glyph must fit the cell once moved.
        for (const auto* glyphs : {&font->glyphs, &font->unencoded})
            for (const BdfGlyph& g : *glyphs) {
                BdfCellBox ink = glyphInk(g, bpp);
                ink.left += shift;
                ink.right += shift;
                if (!inside(ink, cell))
                    return bdfFailure("the ink of a glyph lies outside the widened cell");
            }
    }

    const uint16_t dwidth = uint16_t(advance);
    const uint16_t swidth = bdfComputeSwidth(dwidth, font->point_size, font->resolution_x);
    for (bool unencoded : {false, true}) {
        auto& glyphs = unencoded ? font->unencoded : font->glyphs;
        for (BdfGlyph& g : glyphs) {
            if (charcell) padToCell(&g, cell, shift, bpp);
            g.dwidth = dwidth;
            g.swidth = swidth;
            // Glyphs with an encoding outside 0 to BDF_MAX_CODE are changed too, but not marked.
            if (g.encoding >= 0 && g.encoding <= BDF_MAX_CODE)
                bdfMarkGlyphModified(font, g.encoding, unencoded);
        }
    }
    if (charcell) {
        font->bbx = boxOf(cell);
        raiseProperty(font, "FONT_ASCENT", cell.ascent);
        raiseProperty(font, "FONT_DESCENT", cell.descent);
    } else {
        // The font box of a monowidth font holds the ink, which now may
        // reach the new advance.
        const int32_t right = std::max<int32_t>(font->bbx.x_offset + font->bbx.width, advance);
        // The left edge of the box stays. With x_offset -1, width 9 and advance 10, the right edge
        // goes from 8 to 10 and the width becomes 11.
        font->bbx.width = uint16_t(std::min<int32_t>(right - font->bbx.x_offset, 0xFFFF));
    }
    font->monowidth = dwidth;
    font->several_widths = false;
    // Must follow the glyph loop, since the average is summed from the advances just set.
    bdfUpdateAverageWidth(font);
    font->modified = 1;
    return BdfStatus();
}

// A depth other than 2 or 4 is read as 1, the same rule as in bdfWidenCell.
BdfCellBox bdfGlyphInk(const BdfGlyph& glyph, uint16_t bpp) {
    return glyphInk(glyph, bpp == 2 || bpp == 4 ? bpp : 1);
}

BdfCellBox bdfFontInk(const BdfFont* font) {
    BdfCellBox ink;
    if (!font) return ink;
    for (const auto* glyphs : {&font->glyphs, &font->unencoded})
        for (const BdfGlyph& g : *glyphs) ink = unite(ink, bdfGlyphInk(g, font->bpp));
    return ink;
}

BdfCellBox bdfUniteCellBoxes(const BdfCellBox& a, const BdfCellBox& b) { return unite(a, b); }

bool bdfKeepsCharacterCell(const BdfFont* font) {
    return font && font->spacing == BDF_SPACING_CHARCELL && bdfFontKeepsCell(font);
}

// Called after an operation has changed glyphs, with the font box from before it. Either the ink
// still fits the old cell and box and advances are put back, or the cell is widened for the whole
// font. Fonts without a character cell are left alone and count as success.
BdfStatus bdfKeepCharacterCell(BdfFont* font, const BdfBBX& before) {
    if (!bdfKeepsCharacterCell(font)) return BdfStatus();
    const BdfCellBox cell = bdfCellOfBox(before, font->spacing, font->monowidth);
    const BdfCellBox ink = bdfFontInk(font);
    if (!bdfInkLeavesCell(font->spacing, cell, ink)) {
        // The ink stays in the cell: the font box the operation grew (a
        // turned box has blank corners) and advances it gave pasted glyphs
        // go back to the cell's.  Boxes are padded to it when written.
        font->bbx = before;
        const uint16_t advance = uint16_t(cell.width());
        for (bool unencoded : {false, true})
            for (BdfGlyph& g : unencoded ? font->unencoded : font->glyphs) {
                // Glyphs already at the cell's advance are skipped so that they are not marked
                // modified.
                if (g.dwidth == advance) continue;
                g.dwidth = advance;
                g.swidth = bdfComputeSwidth(advance, font->point_size, font->resolution_x);
                if (g.encoding >= 0 && g.encoding <= BDF_MAX_CODE)
                    bdfMarkGlyphModified(font, g.encoding, unencoded);
            }
        font->monowidth = advance;
        return BdfStatus();
    }
    int32_t shift = 0;
    const BdfCellBox target = bdfCellHolding(font->spacing, cell, ink, &shift);
    // Widened from the cell as it was: the operation's own growth of the
    // font box is what this replaces.
    const BdfBBX grown = font->bbx;
    // bdfWidenCell takes the old cell from font->bbx, so the earlier box must be back in place
    // before the call.
    font->bbx = before;
    BdfStatus kept = bdfWidenCell(font, target, shift);
    if (!kept) {
        // A failed bdfWidenCell has changed nothing, so restoring the box leaves the font as the
        // operation left it.
        font->bbx = grown;
        bdfAppendMessageF(font, "The glyphs no longer share one character cell: %s.",
                          kept.error().c_str());
        return kept;
    }
    bdfAppendMessageF(font,
                      "The character cell grew from %d x %d to %d x %d pixels to hold the ink "
                      "the operation moved out of it.",
                      int(cell.width()), int(cell.height()), int(target.width()),
                      int(target.height()));
    return kept;
}
