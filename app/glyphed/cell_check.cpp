// The cell of a character-cell or monowidth font at a glyph editor's
// Update: ink outside the cell (a character cell's every side, a monowidth
// font's advance) is cut to the cell, or the cell of the whole font is
// widened to hold it, as the user answers; nothing else changes the cell.
#include <X11/Intrinsic.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <memory>
#include <string>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "GlyphEditToolbox/GlyphEditToolbox.h"
#include "glyph/glyph_grid.h"
#include "glyphed/glyph_dialogs.h"
#include "glyphed/glyph_editor.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

namespace {

int gridPixel(const BdfGlyphGrid& g, int x, int y) {
    return bdfGetPixel(g.bitmap.data(), bdfGridRowBytes(&g), g.bpp, uint32_t(x), uint32_t(y));
}

// The ink of the grid's image relative to the glyph origin (y up).
BdfCellBox gridInk(const BdfGlyphGrid& g) {
    BdfCellBox ink;
    int min_x = g.grid_width, max_x = -1, min_y = g.grid_height, max_y = -1;
    for (int y = 0; y < g.grid_height; ++y)
        for (int x = 0; x < g.grid_width; ++x)
            if (gridPixel(g, x, y)) {
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
            }
    if (max_x < 0) return ink;
    ink.left = min_x - g.base_x;
    ink.right = max_x + 1 - g.base_x;
    ink.ascent = g.base_y - min_y;
    ink.descent = max_y + 1 - g.base_y;
    return ink;
}

// Whether grid pixel (x, y) lies in the cell (only the advance counts in a
// monowidth font).
bool inCell(const BdfGlyphGrid& g, int32_t spacing, const BdfCellBox& cell, int x, int y) {
    const int cx = x - g.base_x, cy = g.base_y - 1 - y;
    if (spacing != BDF_SPACING_CHARCELL) return cx < cell.right;
    return cx >= cell.left && cx < cell.right && cy >= -cell.descent && cy < cell.ascent;
}

// Gives the editor a changed copy of its grid, with the toolbox's preview.
void replaceGrid(GlyphEditor* ge, BdfGlyphGridPtr grid) {
    XtVaSetValues(ge->editor, XvorlNglyphGrid, grid.release(), nullptr);
    BdfBitmap image;
    XvorlGlyphEditGetImage(ge->editor, &image);
    XtVaSetValues(ge->toolbox, XvorlNglyphImage, &image, nullptr);
}

void cutToCell(GlyphEditor* ge, int32_t spacing, const BdfCellBox& cell) {
    auto grid = std::make_unique<BdfGlyphGrid>(*XvorlGlyphEditGetGrid(ge->editor));
    for (int y = 0; y < grid->grid_height; ++y)
        for (int x = 0; x < grid->grid_width; ++x)
            if (gridPixel(*grid, x, y) && !inCell(*grid, spacing, cell, x, y))
                bdfGridClearPixel(grid.get(), x, y);
    bdfGridFitGlyphBBX(grid.get(), true);
    grid->modified = 1;
    replaceGrid(ge, std::move(grid));
}

// The editor's glyph in the widened font: its box that of the font, its
// ink moved right by `shift` when the cell grew to the left, its advance
// the new one.  The glyph keeps its modified state.
void followWidenedCell(GlyphEditor* ge, const BdfFont* font, int32_t shift) {
    PutDownSelection(ge);
    const bool modified = XvorlGlyphEditModified(ge->editor) != False;
    const bool pending = XtIsSensitive(ge->update) != False;
    auto grid = std::make_unique<BdfGlyphGrid>(*XvorlGlyphEditGetGrid(ge->editor));
    bdfGridFitGlyphBBX(grid.get(), false);
    BdfMetrics metrics;
    metrics.font_spacing = font->spacing;
    metrics.dwidth = font->monowidth;
    metrics.bbx = font->bbx;
    if (font->spacing == BDF_SPACING_MONOWIDTH) metrics.bbx = grid->font_bbx;
    // A cell wider than the grid can be keeps the grid's box; the glyph
    // still moves with the cell.
    if (BdfResult<bool> held = bdfGridSetFontMetrics(grid.get(), &metrics); !held)
        ShowGlyphEditorError(
            ge, "The glyph editor cannot hold the widened cell: " + held.error() + ".");
    if (shift > 0) {
        const uint32_t row_bytes = bdfGridRowBytes(grid.get());
        const size_t half = size_t(row_bytes) * grid->grid_height;
        std::vector<uint8_t> moved(half, 0);
        for (int y = 0; y < grid->grid_height; ++y)
            for (int x = grid->grid_width - 1; x >= 0; --x)
                if (int v = gridPixel(*grid, x, y); v && x + shift < grid->grid_width)
                    bdfSetPixel(moved.data(), row_bytes, grid->bpp, uint32_t(x + shift),
                                uint32_t(y), v);
        std::copy(moved.begin(), moved.end(), grid->bitmap.begin());
        bdfGridFitGlyphBBX(grid.get(), false);
    }
    grid->dwidth = font->monowidth;
    grid->modified = modified ? 1 : 0;
    replaceGrid(ge, std::move(grid));
    SetUpdateItems(ge, pending);
    ge->fields_armed = false;
    XmTextFieldSetString(ge->dwidth_field, STR(Format("%hd", short(font->monowidth)).c_str()));
    ge->fields_armed = true;
}

std::string cellQuestion(int32_t spacing, const BdfCellBox& cell, const BdfCellBox& wide) {
    if (spacing == BDF_SPACING_CHARCELL)
        return Format(
            "The glyph's ink leaves the character cell of the font (%d x %d).\n\n"
            "Cut: the ink outside the cell is cut off.\n"
            "Widen the cell: every glyph of the font gets the cell of %d x %d.",
            cell.width(), cell.height(), wide.width(), wide.height());
    return Format(
        "The glyph's ink reaches past the common advance of the font (%d).\n\n"
        "Cut: the ink past the advance is cut off.\n"
        "Widen the cell: every glyph of the font advances by %d.",
        cell.right, wide.right);
}

// The cell the font has, and the one that would hold the editor's ink
// (and, in a character-cell font, every glyph's ink).
struct CellState {
    int32_t spacing = BDF_SPACING_PROPORTIONAL;
    BdfCellBox cell, ink, wide;
    int32_t shift = 0;
};

CellState cellState(const BdfFont* font, const BdfGlyphGrid& grid) {
    CellState s;
    s.spacing = font->spacing;
    s.cell = bdfCellOfBox(font->bbx, font->spacing, font->monowidth);
    s.ink = gridInk(grid);
    BdfCellBox hold = s.ink;
    if (s.spacing == BDF_SPACING_CHARCELL) hold = bdfUniteCellBoxes(hold, bdfFontInk(font));
    s.wide = bdfCellHolding(s.spacing, s.cell, hold, &s.shift);
    return s;
}

}  // namespace

bool SettleGlyphCell(GlyphEditor* ge, FontEditor* fe) {
    const BdfFont* font = XvorlFontGridFont(fe->font_grid);
    if (!bdfFontKeepsCell(font)) return true;
    CellState s = cellState(font, *XvorlGlyphEditGetGrid(ge->editor));
    if (!bdfInkLeavesCell(s.spacing, s.cell, s.ink)) return true;

    const GlyphEditorId id = ge->id;
    const EditorId owner = ge->font_editor;
    const unsigned long opening = ge->opening;
    SetDialogEditor(fe->id);
    QuestionAnswer a = AskQuestionWithCancel(cellQuestion(s.spacing, s.cell, s.wide), "Cut",
                                             "Widen the cell");
    // The question waited in a nested loop: the editors may have changed.
    ge = GlyphEditorAt(id);
    if (a == QuestionAnswer::Cancel || !ge || ge->font_editor != owner || ge->opening != opening ||
        !(fe = FontEditorOf(ge)) || fe->busy || !GlyphFontIsCurrent(ge, fe))
        return false;
    font = XvorlFontGridFont(fe->font_grid);
    if (!bdfFontKeepsCell(font)) return true;
    s = cellState(font, *XvorlGlyphEditGetGrid(ge->editor));
    if (!bdfInkLeavesCell(s.spacing, s.cell, s.ink)) return true;

    if (a == QuestionAnswer::Yes) {
        cutToCell(ge, s.spacing, s.cell);
        return true;
    }
    BdfStatus widened;
    XvorlFontGridChangeWholeFont(fe->font_grid, [&](BdfFont* f) {
        widened = bdfWidenCell(f, s.wide, s.shift);
        return widened.ok();
    });
    if (!widened.ok()) {
        ShowErrorDialog("The cell cannot be widened: " + widened.error() + ".");
        return false;
    }
    // Every glyph editor of the font shows its glyph in the new cell, so
    // that a later Update puts it where the widening moved the others.
    for (auto& other : glyphEditors)
        if (other->font_editor == ge->font_editor && other->editor)
            followWidenedCell(other.get(), XvorlFontGridFont(fe->font_grid), s.shift);
    return true;
}
