// The one cell of a character-cell font and the one advance of a monowidth
// font: whether a glyph's ink stays inside it, the cell that would hold the
// ink, and widening the whole font to that cell, so that every glyph keeps
// the font's cell (the advance, the boxes, the font box, AVERAGE_WIDTH and
// the XLFD name's average width all follow).
#pragma once

#include <cstdint>

#include "core/model.h"
#include "core/result.h"

// Extents relative to a glyph origin, x to the right and y up: columns
// left .. right - 1 and rows -descent .. ascent - 1.  An ink box with
// right <= left or ascent + descent <= 0 holds no ink.
struct BdfCellBox {
    int32_t left = 0;
    int32_t right = 0;
    int32_t ascent = 0;
    int32_t descent = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return ascent + descent; }
    bool empty() const { return right <= left || ascent + descent <= 0; }
    friend bool operator==(const BdfCellBox&, const BdfCellBox&) = default;
};

// The box of a glyph's inked pixels relative to its origin (empty without
// ink), of the union of all glyphs' ink, and the union of two boxes.
BdfCellBox bdfGlyphInk(const BdfGlyph& glyph, uint16_t bpp);
BdfCellBox bdfFontInk(const BdfFont* font);
BdfCellBox bdfUniteCellBoxes(const BdfCellBox& a, const BdfCellBox& b);

// Whether the font keeps one cell (character cell) or one advance
// (monowidth) for all its glyphs; not for a font that keeps several widths.
bool bdfFontKeepsCell(const BdfFont* font);

// The cell of a character-cell font whose font box is `box`: the box, its
// width being the advance.  For a monowidth font only `left` (0) and
// `right` (the advance) count.
BdfCellBox bdfCellOfBox(const BdfBBX& box, int32_t spacing, uint16_t advance);

// Whether ink leaves the cell: any side in a character-cell font, past the
// advance in a monowidth font.  Empty ink never does.
bool bdfInkLeavesCell(int32_t spacing, const BdfCellBox& cell, const BdfCellBox& ink);

// The smallest widening of `cell` that holds `ink`.  In a character-cell
// font the cell keeps its left edge at the origin's place: ink left of it
// makes the cell wider by as much and moves every glyph right within it by
// `shift` columns.  A monowidth font widens its advance only (shift 0).
BdfCellBox bdfCellHolding(int32_t spacing, const BdfCellBox& cell, const BdfCellBox& ink,
                          int32_t* shift);

// Gives every glyph (encoded and unencoded) of a character-cell or
// monowidth font the wider `cell`: its advance (DWIDTH, SWIDTH after it),
// in a character-cell font also its box, the ink moved right by `shift`;
// then the font box, the common advance, FONT_ASCENT and FONT_DESCENT where
// the cell grew past them, AVERAGE_WIDTH and the average width of an XLFD
// name.  Every glyph is marked modified.  Refused, the font unchanged, for
// a cell narrower or lower than the font's, outside the 16-bit metrics, or
// whose glyph bitmaps would exceed BDF_MAX_BITMAP_SIZE.
BdfStatus bdfWidenCell(BdfFont* font, const BdfCellBox& cell, int32_t shift);

// A character-cell font that keeps one cell for all its glyphs: the
// operations on some of its glyphs are followed by bdfKeepCharacterCell.
bool bdfKeepsCharacterCell(const BdfFont* font);

// After an operation on glyphs of a character-cell font (a transform, a
// paste), gives the font its cell again: the cell `before` (the font box
// before the operation) when the ink stays inside it (the font box and every
// advance are the cell's again), else that cell widened as bdfWidenCell
// widens it, so that no ink is lost and every advance and box is the new
// cell's; a widening is told in the font's messages.  Nothing for other
// fonts.  Fails, the font as the operation left it and a message added,
// only when no cell can hold the ink (bdfWidenCell's limits).
BdfStatus bdfKeepCharacterCell(BdfFont* font, const BdfBBX& before);
