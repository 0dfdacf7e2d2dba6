// The comparison's picture: sizes worked out in 64 bits and checked
// against the limits before the image is allocated.
#include "formats/png_diff.h"

#include <algorithm>
#include <string>
#include <vector>

#include "edit/glyph_picture.h"
#include "formats/png_chart.h"
#include "formats/png_drawing.h"

namespace {

// Margins and gaps, in label pixels.
constexpr int64_t kMargin = 3;
constexpr int64_t kGap = 3;

// A glyph in which only other things than pixels changed gets no row, while an added or removed
// one gets a row whatever its change bits say.
bool pictured(const BdfGlyphDiff& d) {
    return d.kind == BDF_GLYPH_ADDED || d.kind == BDF_GLYPH_REMOVED ||
           (d.changes & BDF_DIFF_PIXELS);
}

// Any depth but 2 or 4 counts as 1, so the highest level that bdfPngLevelColour divides by is 1, 3
// or 15, never zero.
int depthOf(uint16_t bpp) { return bpp == 2 || bpp == 4 ? bpp : 1; }

// One side of a glyph in its cell, whose top left font pixel (x = left,
// y = top) is at (cell_x, cell_y).
struct Side {
    const BdfGlyph* glyph;  // null: the glyph is not on this side
    int bpp;
    uint32_t ink, blank;  // the colours of the pixels that differ
};

// Runs twice a row with the two sides swapped. Each run paints only its own cell and reads the
// other glyph just to tell which pixels differ.
void drawSide(BdfImage& image, const Side& side, const Side& other, const BdfCellBox& frame,
              int64_t cell_x, int64_t cell_y, int64_t scale) {
    const int64_t width = frame.width(), height = frame.height();
    if (!side.glyph) {
        bdfPngFillRect(image, cell_x, cell_y, width * scale, height * scale, BDF_PNG_NO_GLYPH);
        return;
    }
    // Row y = 0 stands directly on the baseline and y grows upwards: with ascent 8 and descent 3
    // the loop goes from 7 down to -3, eleven rows.
    for (int32_t y = frame.ascent - 1; y >= -frame.descent; --y)
        for (int32_t x = frame.left; x < frame.right; ++x) {
            const int value = bdfGlyphPixelAt(*side.glyph, uint16_t(side.bpp), x, y);
            const int theirs =
                other.glyph ? bdfGlyphPixelAt(*other.glyph, uint16_t(other.bpp), x, y) : 0;
            // The sides may have different depths, so levels are compared, not raw values: 3 at
            // two bits and 15 at four are both black. Without a glyph opposite, every pixel with
            // ink differs and blank ones stay paper.
            const bool differs = !other.glyph ? value != 0
                                              : bdfPixelLevel(value, uint16_t(side.bpp)) !=
                                                    bdfPixelLevel(theirs, uint16_t(other.bpp));
            uint32_t colour;
            // Ink here means any value above 0, so two different grays at the same place come out
            // dark on both sides. The light colour marks ink that only the other side has.
            if (differs)
                colour = value ? side.ink : side.blank;
            else if (value)
                colour = bdfPngLevelColour(value, side.bpp);
            else
                continue;
            bdfPngFillRect(image, cell_x + (x - frame.left) * scale,
                           cell_y + (frame.ascent - 1 - y) * scale, scale, scale, colour);
        }
}

}  // namespace

// Works in two passes: the first gathers the rows, their labels and one frame common to all
// glyphs, the second draws. The sizes between them depend on the finished frame and the longest
// label.
BdfResult<BdfImage> bdfRenderPngDiff(const BdfFontDiff& diff, int32_t scale) {
    if (scale < 1 || scale > BDF_PNG_MAX_SCALE)
        return bdfFailure("the scale of a PNG picture is 1 to " +
                          std::to_string(BDF_PNG_MAX_SCALE) + ", not " + std::to_string(scale));
    // Points into diff.glyphs, which must stay unchanged during the call; rows[i] and labels[i]
    // belong together.
    std::vector<const BdfGlyphDiff*> rows;
    std::vector<std::string> labels;
    BdfCellBox frame;
    size_t longest = 0;
    for (const BdfGlyphDiff& d : diff.glyphs) {
        if (!pictured(d)) continue;
        rows.push_back(&d);
        if (d.hasOld()) frame = bdfUniteCellBoxes(frame, bdfGlyphFrame(d.old_glyph, diff.old_bpp));
        if (d.hasNew()) frame = bdfUniteCellBoxes(frame, bdfGlyphFrame(d.new_glyph, diff.new_bpp));
        // A glyph with an old side is labelled by its old place, even if its new place is another.
        labels.push_back(d.hasOld() ? bdfGlyphPlaceText(diff.unicode, d.old_place, d.old_glyph)
                                    : bdfGlyphPlaceText(diff.unicode, d.new_place, d.new_glyph));
        longest = std::max(longest, labels.back().size());
    }
    // The baseline rows, and a pixel of paper all round.
    if (frame.empty()) frame = {0, 1, 1, 0};
    // A frame with ascent 7, descent 2, left 0 and right 5 becomes 8, 3, -1 and 6.
    frame.ascent = std::max(frame.ascent, 1) + 1;
    frame.descent = std::max(frame.descent, 0) + 1;
    frame.left -= 1;
    frame.right += 1;

    // Labels are drawn at half the scale, rounded down but at least 1: scale 5 gives 2, scale 1
    // gives 1.
    const int64_t s = scale, ls = std::max(1, scale / 2);
    const int64_t margin = kMargin * ls, gap = kGap * ls;
    const int64_t cell_x = int64_t{frame.width()} * s, cell_y = int64_t{frame.height()} * s;
    // The extra pixel is a grid line: where the cell is at least as tall as the label, the bottom
    // line of one row is also the top line of the next.
    const int64_t row_pixels = std::max(cell_y, BDF_PNG_LABEL_HEIGHT * ls) + 1;
    // At scale 2 with labels of 6 letters and cells 14 pixels wide, this is 3 + 23 + 3 + 1 = 30,
    // and new_left is 30 + 14 + 1 + 3 + 1 = 49. The single pixels are the cells' side lines.
    const int64_t old_left = margin + (longest ? bdfPngLabelWidth(longest, ls) + gap : 0) + 1;
    const int64_t new_left = old_left + cell_x + 1 + gap + 1;
    const int64_t grid_top = margin + BDF_PNG_LABEL_HEIGHT * ls + gap + 1;
    const std::string title = rows.empty() ? "NO GLYPH'S PIXELS DIFFER" : "OLD LEFT, NEW RIGHT";
    // The title may be wider than the cells: in that example they need 67 pixels, but its 19
    // letters need 6 + 75 = 81.
    const int64_t width = std::max(rows.empty() ? 0 : new_left + cell_x + 1 + margin,
                                   2 * margin + bdfPngLabelWidth(title.size(), ls));
    // Without glyphs, the title alone.
    const int64_t height = rows.empty() ? margin + BDF_PNG_LABEL_HEIGHT * ls + margin
                                        : grid_top + int64_t(rows.size()) * row_pixels + margin;
    // The sides are tested first, so the product is at most 16384 * 16384 and cannot overflow; the
    // image's 32-bit width and height hold them too.
    if (width > BDF_PNG_MAX_SIDE || height > BDF_PNG_MAX_SIDE ||
        width * height > BDF_PNG_MAX_PIXELS)
        return bdfFailure("a picture of the " + std::to_string(rows.size()) +
                          " glyphs that differ would be " + std::to_string(width) + " by " +
                          std::to_string(height) + " pixels, more than one PNG picture holds (" +
                          std::to_string(BDF_PNG_MAX_SIDE) + " on a side, " +
                          std::to_string(BDF_PNG_MAX_PIXELS) + " pixels)");

    BdfImage image = bdfPngBlankImage(width, height);
    bdfPngDrawLabel(image, title, margin, margin, ls, width - margin);
    const int old_bpp = depthOf(diff.old_bpp), new_bpp = depthOf(diff.new_bpp);
    // The baseline lies below the row of y = 0.
    const int64_t baseline = int64_t{frame.ascent} * s;
    for (size_t i = 0; i < rows.size(); ++i) {
        const BdfGlyphDiff& d = *rows[i];
        const int64_t top = grid_top + static_cast<int64_t>(i) * row_pixels;
        // Centres the label on the cell's height; a label taller than the cell starts at the row's
        // top instead of reaching into the row above.
        bdfPngDrawLabel(image, labels[i], margin,
                        top + std::max<int64_t>(0, (cell_y - BDF_PNG_LABEL_HEIGHT * ls) / 2), ls,
                        old_left - gap);
        // The lines lie one pixel outside the cell, so the glyph drawn later does not cover them.
        for (int64_t left : {old_left, new_left}) {
            bdfPngFillRect(image, left - 1, top - 1, cell_x + 2, 1, BDF_PNG_GRID_LINE);
            bdfPngFillRect(image, left - 1, top + cell_y, cell_x + 2, 1, BDF_PNG_GRID_LINE);
            bdfPngFillRect(image, left - 1, top - 1, 1, cell_y + 2, BDF_PNG_GRID_LINE);
            bdfPngFillRect(image, left + cell_x, top - 1, 1, cell_y + 2, BDF_PNG_GRID_LINE);
        }
        // Ticks at the baseline, outside both cells.
        bdfPngFillRect(image, old_left - 1 - gap / 2, top + baseline, gap / 2, 1, BDF_PNG_LABEL);
        bdfPngFillRect(image, new_left + cell_x + 1, top + baseline, gap / 2, 1, BDF_PNG_LABEL);
        const Side old_side{d.hasOld() ? &d.old_glyph : nullptr, old_bpp, BDF_PNG_DIFF_OLD_INK,
                            BDF_PNG_DIFF_OLD_BLANK};
        const Side new_side{d.hasNew() ? &d.new_glyph : nullptr, new_bpp, BDF_PNG_DIFF_NEW_INK,
                            BDF_PNG_DIFF_NEW_BLANK};
        drawSide(image, old_side, new_side, frame, old_left, top, s);
        drawSide(image, new_side, old_side, frame, new_left, top, s);
    }
    return image;
}
