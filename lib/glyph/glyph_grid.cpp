// The glyph grid model: building a grid from a font's glyph and a glyph from
// a grid, pixel editing with the glyph box kept around the ink, changing the
// font box, and the floating selection.
#include "glyph/glyph_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "glyph/glyph_grid_pixels.h"

using namespace bdfgrid_detail;

namespace {

// Keeps one glyph as pixels on a square edit grid, from opening it out of a font to handing it
// back as a glyph. bdfMakeGlyphGrid places the glyph relative to an origin (base_x, base_y)
// derived from the font box, and bdfGetGridGlyph cuts the glyph box out again. The grid's bitmap
// has two halves, the image and a scratch area. Edits change the image first and then bring
// glyph_bbx, glyph_x and glyph_y into line with the ink, step by step or by a rescan in
// fitGlyphBox. The selection is a bitmap of its own that floats above the image until it is
// merged.
bool validDepth(int bpp) { return bpp == 1 || bpp == 2 || bpp == 4; }

// Origin of a W x H grid for the font box `box`: the box is centred, the
// base line follows from its ascent and descent.
void originFor(int W, int H, const BdfBBX& box, int* base_x, int* base_y) {
    // base_y is the first row below the base line, so a glyph's top row is base_y - ascent. On a
    // 16 x 16 grid a box 8 wide and 16 high with ascent 14 and descent 2 gives base_y = 8 - 8 + 16
    // - 2 = 14 and base_x = 4; an x offset of -1 moves base_x to 5. When ascent plus descent
    // exceed the height, their sum is centred instead.
    int h = box.height, a = box.ascent, d = box.descent;
    if (h < a + d)
        *base_y = H / 2 - (a + d) / 2 + a;
    else
        *base_y = H / 2 - h / 2 + h - d;
    *base_x = W / 2 - box.width / 2 + (box.x_offset < 0 ? -box.x_offset : 0);
}

// How many pixels the glyph box (placed at the origin) and the origin itself
// stick out of a side x side grid, on the worst side; 0 when all is inside.
int overflow(int side, int base_x, int base_y, const BdfBBX& glyph) {
    // The right and bottom edges are exclusive, so an origin or box edge equal to side still fits.
    // With base_x 4 and an x offset of -6 the box starts at column -2 and the result is at least
    // 2. Callers add twice the result to the side: the box is centred, so half of the growth lands
    // on each side.
    int gx = base_x + glyph.x_offset;
    int gy = base_y - glyph.ascent;
    int worst = 0;
    worst = std::max(worst, -base_x);
    worst = std::max(worst, -base_y);
    worst = std::max(worst, base_x - side);
    worst = std::max(worst, base_y - side);
    worst = std::max(worst, -gx);
    worst = std::max(worst, -gy);
    worst = std::max(worst, gx + glyph.width - side);
    worst = std::max(worst, gy + glyph.height - side);
    return worst;
}

void allocateBitmap(BdfGlyphGrid& g, int side) {
    g.grid_width = g.grid_height = static_cast<int16_t>(side);
    // Twice the image's size: the first half is the image, the second the scratch area that
    // bdfGridSetFontMetrics draws into when the grid keeps its size.
    g.bitmap.assign(2 * static_cast<size_t>(rowBytes(g)) * static_cast<size_t>(side), 0);
}

const BdfProperty* findProperty(const BdfFont* font, const char* name) {
    auto it = font->property_index.find(name);
    // An index entry that points past the property list counts as a missing property.
    if (it == font->property_index.end() || it->second >= font->props.size()) return nullptr;
    return &font->props[it->second];
}

int16_t propertyShort(const BdfFont* font, const char* name) {
    const BdfProperty* p = findProperty(font, name);
    if (!p) return 0;
    // The format decides which member of the value is read. A missing property gives 0, and a
    // value outside 16 bits is clamped.
    long v = p->format == BDF_PROPERTY_CARDINAL ? static_cast<long>(p->value.card32)
                                                : static_cast<long>(p->value.int32);
    return clampShort(v);
}

const BdfGlyph* findExact(const BdfFont* font, long code, bool unencoded) {
    const auto& glyphs = unencoded ? font->unencoded : font->glyphs;
    // The lower bound may land on the next higher code: with glyphs 65 and 67, a search for 66
    // finds 67. The comparison turns that into "not found". The list has to be sorted by encoding.
    size_t i = bdfLowerBound(glyphs, code);
    if (i < glyphs.size() && glyphs[i].encoding == code) return &glyphs[i];
    return nullptr;
}

bool isProportional(const BdfGlyphGrid& g) { return g.spacing == BDF_SPACING_PROPORTIONAL; }

// A grid beyond BDF_GRID_MAX_SIDE.
BdfFailure gridTooLarge() {
    return bdfFailure("the glyph needs an edit grid larger than " +
                      std::to_string(BDF_GRID_MAX_SIDE) + " x " +
                      std::to_string(BDF_GRID_MAX_SIDE) + " pixels");
}

// Bounds of the ink of the image (whole rows skipped byte-wise).
bool imageInkBounds(const BdfGlyphGrid& g, int* left, int* right, int* top, int* bottom) {
    // The starting values lie outside the grid on the opposite side, so the first ink found
    // replaces them. An image without ink returns false and leaves the outputs unset; callers must
    // test the result before using them.
    const uint32_t rb = rowBytes(g);
    int L = g.grid_width, R = -1, T = g.grid_height, B = -1;
    for (int y = 0; y < g.grid_height; y++) {
        const uint8_t* row = g.bitmap.data() + static_cast<size_t>(y) * rb;
        uint32_t first = 0;
        while (first < rb && row[first] == 0) first++;
        if (first == rb) continue;
        // This search needs no lower limit, because the row is known to hold a byte that is not
        // zero.
        uint32_t last = rb - 1;
        while (row[last] == 0) last--;
        T = std::min(T, y);
        B = y;
        // The first and last inked bytes are enough to find the row's edges. At 2 bits per pixel a
        // byte holds 4 pixels, so byte 3 covers columns 12 to 15, and only those are tested one by
        // one.
        int per_byte = 8 / g.bpp;
        int x0 = static_cast<int>(first) * per_byte;
        for (int x = x0; x < x0 + per_byte && x < g.grid_width; x++)
            if (imagePixel(g, x, y)) {
                L = std::min(L, x);
                break;
            }
        // Cut to the grid width, because the last byte of a row may hold padding beyond the last
        // column.
        int x1 = std::min<int>(static_cast<int>(last) * per_byte + per_byte, g.grid_width) - 1;
        for (int x = x1; x >= static_cast<int>(last) * per_byte; x--)
            if (imagePixel(g, x, y)) {
                R = std::max(R, x);
                break;
            }
    }
    if (B < 0) return false;
    *left = L;
    *right = R;
    *top = T;
    *bottom = B;
    return true;
}

// An empty glyph has a box of size zero sitting at the origin. The advance is left to the caller.
void emptyGlyphBox(BdfGlyphGrid& g) {
    g.glyph_bbx = BdfBBX{};
    g.glyph_x = g.base_x;
    g.glyph_y = g.base_y;
}

}  // namespace

namespace bdfgrid_detail {

// Sets the glyph box to the ink in the image and tells whether it moved or changed size. mark
// decides whether such a change counts as an edit; track_dwidth lets the advance of a proportional
// glyph follow the box's width. An image without ink gets the empty box and keeps its advance.
bool fitGlyphBox(BdfGlyphGrid& g, bool mark, bool track_dwidth) {
    bool changed = false;
    int L, R, T, B;
    if (!imageInkBounds(g, &L, &R, &T, &B)) {
        changed = g.glyph_bbx.width != 0 || g.glyph_bbx.height != 0;
        emptyGlyphBox(g);
    } else {
        BdfBBX& box = g.glyph_bbx;
        if (g.glyph_x != L) {
            // The offset moves by as much as the left edge does, so the two stay in step with the
            // origin.
            box.x_offset = static_cast<int16_t>(box.x_offset + (L - g.glyph_x));
            g.glyph_x = static_cast<int16_t>(L);
            changed = true;
        }
        int width = R + 1 - L;
        if (width != box.width) {
            // The advance changes by the difference in width, which keeps the blank space around
            // the ink: an advance of 8 with a box growing from 6 to 7 becomes 9. This must run
            // before box.width is overwritten.
            if (track_dwidth && isProportional(g))
                g.dwidth = clampWidth(static_cast<long>(g.dwidth) + (width - box.width));
            box.width = static_cast<uint16_t>(width);
            changed = true;
        }
        int height = B + 1 - T;
        if (g.glyph_y != T || height != box.height) {
            g.glyph_y = static_cast<int16_t>(T);
            box.height = static_cast<uint16_t>(height);
            // With base_y 14 and the lowest ink in row 15 the offset is 14 - 16 = -2. Ascent and
            // descent are derived from height and offset, so both must be set before the call
            // below.
            box.y_offset = static_cast<int16_t>(g.base_y - (B + 1));
            bdfUpdateBBXDerived(&box);
            changed = true;
        }
    }
    if (changed && mark) g.modified = 1;
    return changed;
}

// Recomputes the box from the origin alone, without relying on the old one, which no longer fits
// once the pixels have been moved about. The advance is left alone. Without ink it returns false
// and changes nothing, not even the modified flag.
bool refitAfterTransform(BdfGlyphGrid& g) {
    int L, R, T, B;
    if (!imageInkBounds(g, &L, &R, &T, &B)) return false;
    BdfBBX& box = g.glyph_bbx;
    g.glyph_x = static_cast<int16_t>(L);
    g.glyph_y = static_cast<int16_t>(T);
    box.width = static_cast<uint16_t>(R - L + 1);
    box.x_offset = static_cast<int16_t>(L - g.base_x);
    box.height = static_cast<uint16_t>(B - T + 1);
    // With base_y 14 and ink in rows 4 to 15, the height is 12, the ascent 10, the descent 2 and
    // the y offset -2.
    box.ascent = static_cast<int16_t>(g.base_y - T);
    box.descent = static_cast<int16_t>(box.height - box.ascent);
    box.y_offset = static_cast<int16_t>(-box.descent);
    g.modified = 1;
    return true;
}

// Stretches the glyph box so that it takes in the ink of the floating selection, although those
// pixels are not in the image yet. The box does not shrink here; a later fitGlyphBox brings it
// back to the image's ink. The glyph counts as modified even when the selection holds no ink.
void followSelection(BdfGlyphGrid& g) {
    int16_t ix, iy, iw, ih;
    if (bdfGridSelectionInk(&g, &ix, &iy, &iw, &ih)) {
        BdfBBX& box = g.glyph_bbx;
        const bool prop = isProportional(g);
        if (ix < g.glyph_x) {
            // Moving the left edge out by d widens the box and lowers its offset by the same
            // amount, so the right edge stays where it was.
            int d = g.glyph_x - ix;
            box.width = static_cast<uint16_t>(box.width + d);
            box.x_offset = static_cast<int16_t>(box.x_offset - d);
            g.glyph_x = static_cast<int16_t>(g.glyph_x - d);
            if (prop) g.dwidth = clampWidth(static_cast<long>(g.dwidth) + d);
        } else if (ix + iw > g.glyph_x + box.width) {
            int d = ix + iw - (g.glyph_x + box.width);
            box.width = static_cast<uint16_t>(box.width + d);
            if (prop) g.dwidth = clampWidth(static_cast<long>(g.dwidth) + d);
        }
        if (iy < g.glyph_y) {
            // Growth at the top adds to height and ascent; the bottom edge, and with it y_offset,
            // stays. Growth at the bottom, below, changes y_offset and descent instead.
            int d = g.glyph_y - iy;
            box.height = static_cast<uint16_t>(box.height + d);
            box.ascent = static_cast<int16_t>(box.ascent + d);
            g.glyph_y = iy;
        } else if (iy + ih > g.glyph_y + box.height) {
            int d = iy + ih - (g.glyph_y + box.height);
            box.height = static_cast<uint16_t>(box.height + d);
            box.y_offset = static_cast<int16_t>(box.y_offset - d);
            box.descent = static_cast<int16_t>(box.descent + d);
        }
    }
    g.modified = 1;
}

}  // namespace bdfgrid_detail

// ---------------------------------------------------------------------------
// Building and taking back

BdfResult<BdfGlyphGridPtr> bdfMakeGlyphGrid(const BdfFont* font, long code, bool unencoded) {
    // Builds the grid in a fixed order: metrics first, then a side large enough for font box,
    // glyph and origin, then the bitmap, then the pixels. The bitmap cannot be allocated earlier
    // because the side may still grow.
    if (!font) return bdfFailure("no font");
    if (!validDepth(font->bpp))
        return bdfFailure("the font has " + std::to_string(font->bpp) +
                          " bits per pixel; glyphs of 1, 2 or 4 can be edited");
    auto g = std::make_unique<BdfGlyphGrid>();
    g->bpp = font->bpp;
    g->spacing = font->spacing;
    g->point_size = font->point_size;
    g->resolution_x = font->resolution_x;
    g->resolution_y = font->resolution_y;
    g->font_bbx = font->bbx;
    g->encoding = static_cast<int32_t>(code);
    g->unencoded = unencoded ? 1 : 0;
    g->cap_height = propertyShort(font, "CAP_HEIGHT");
    g->x_height = propertyShort(font, "X_HEIGHT");

    // A negative code is not looked up and gives a blank grid, as does a code without a glyph.
    const BdfGlyph* glyph = code >= 0 ? findExact(font, code, unencoded) : nullptr;
    int side = std::max<int>(g->font_bbx.width, g->font_bbx.height);
    char name[48];
    if (glyph) {
        if (glyph->name.empty()) {
            std::snprintf(name, sizeof name, "char%ld", code);
            g->name = name;
        } else {
            g->name = glyph->name;
        }
        g->dwidth = glyph->dwidth;
        g->glyph_bbx = glyph->bbx;
        // The box's ascent and descent follow from height and y offset.
        bdfUpdateBBXDerived(&g->glyph_bbx);
        // Takes the larger of the height and of ascent plus descent, so that the grid has room for
        // the vertical extent by either measure.
        int gh = std::max<int>(g->glyph_bbx.height, g->glyph_bbx.ascent + g->glyph_bbx.descent);
        side = std::max(side, std::max<int>(gh, g->glyph_bbx.width));
    } else {
        std::snprintf(name, sizeof name, unencoded ? "unencoded%ld" : "char%ld", code);
        g->name = name;
    }
    // A font that keeps several widths edits each glyph at its own advance;
    // a new glyph starts at the common one.
    if (bdfSharesMonowidth(font) || (!glyph && font->spacing != BDF_SPACING_PROPORTIONAL))
        g->dwidth = font->monowidth;

    int base_x, base_y;
    originFor(side, side, g->font_bbx, &base_x, &base_y);
    // A descent reaching below the grid grows it; the base line stays.
    if (side < base_y + g->glyph_bbx.descent) {
        side = base_y + g->glyph_bbx.descent;
        int unused;
        // Only base_x is taken from the larger grid. base_y keeps its old value, so the added rows
        // all lie below the base line.
        originFor(side, side, g->font_bbx, &base_x, &unused);
    }
    // A glyph box outside the font box (metrics not corrected) would stick
    // out of the grid: grow the grid until the glyph and its origin fit.
    for (int o; (o = overflow(side, base_x, base_y, g->glyph_bbx)) > 0;) {
        // An overhang of 2 adds 4 to the side, which moves the centre by 2. The overhang is
        // measured again after each step, as the origin moves too.
        side += 2 * o;
        if (side > BDF_GRID_MAX_SIDE) break;
        originFor(side, side, g->font_bbx, &base_x, &base_y);
    }
    // The limit is tested before the casts to 16 bits and before memory is reserved.
    if (side > BDF_GRID_MAX_SIDE) return gridTooLarge();
    g->base_x = static_cast<int16_t>(base_x);
    g->base_y = static_cast<int16_t>(base_y);
    allocateBitmap(*g, side);
    g->glyph_x = static_cast<int16_t>(g->base_x + g->glyph_bbx.x_offset);
    g->glyph_y = static_cast<int16_t>(g->base_y - g->glyph_bbx.ascent);

    if (glyph) {
        // Row bytes come from the font's own glyph, since the source bitmap is laid out by that
        // box and not by the grid's width.
        const uint32_t rb = bdfRowBytes(glyph->bbx.width, g->bpp);
        for (uint32_t row = 0; row < glyph->bbx.height; row++) {
            for (uint32_t col = 0; col < glyph->bbx.width; col++) {
                // A bitmap shorter than its box promises is read as background from there on.
                if (row * rb + col * g->bpp / 8 >= glyph->bitmap.size()) break;
                int v = bdfGetPixel(glyph->bitmap.data(), rb, g->bpp, col, row);
                if (v)
                    setImagePixel(*g, g->glyph_x + static_cast<int>(col),
                                  g->glyph_y + static_cast<int>(row), v);
            }
        }
        // Opening a glyph must not change its advance: the fit keeps dwidth.
        fitGlyphBox(*g, false, false);
        g->unicode = glyph->unicode;
        g->wide_code = glyph->wide_code;
        g->alternate_code = glyph->alternate_code;
        g->swidth = glyph->swidth;
        // Remembers the advance to which swidth belongs. It is the glyph's own, not g->dwidth,
        // which may have been replaced by the common width above; bdfGetGridGlyph compares the two
        // and recomputes swidth when they differ.
        g->swidth_dwidth = glyph->dwidth;
    }
    return g;
}

void bdfFreeGlyphGrid(BdfGlyphGrid* grid) { delete grid; }

namespace {

// Column where the glyph's bitmap starts and its box, after the
// character-cell rule that drops columns left of the origin and right of
// the font box.
void outputBox(const BdfGlyphGrid& g, BdfBBX* bbx, int* start_x) {
    *bbx = g.glyph_bbx;
    *start_x = g.glyph_x;
    if (g.spacing == BDF_SPACING_CHARCELL) {
        if (g.glyph_x < g.base_x) {
            // With the origin in column 4 and a box 8 wide starting in column 2, two columns go:
            // the width becomes 6 and the copy starts in column 4. A box wholly left of the origin
            // ends with width 0.
            int cut = g.base_x - g.glyph_x;
            bbx->x_offset = 0;
            bbx->width = static_cast<uint16_t>(std::max(0, bbx->width - cut));
            *start_x = g.base_x;
        }
        // Limits the width after the left cut, so columns are dropped on the right. The height is
        // not limited.
        if (bbx->width > g.font_bbx.width) bbx->width = g.font_bbx.width;
    }
}

}  // namespace

// Makes a new glyph from the image and leaves the grid as it is. Pixels of a floating selection
// are not included; they have to be merged first.
BdfResult<BdfGlyphPtr> bdfGetGridGlyph(const BdfGlyphGrid* grid) {
    if (!grid) return bdfFailure("no glyph grid");
    const BdfGlyphGrid& g = *grid;
    BdfBBX bbx;
    int start_x;
    outputBox(g, &bbx, &start_x);
    const uint32_t rb = bdfRowBytes(bbx.width, g.bpp);
    // Multiplied in 64 bits and tested before the bitmap is allocated.
    if (static_cast<uint64_t>(rb) * bbx.height > BDF_MAX_BITMAP_SIZE)
        return bdfFailure("the glyph bitmap would be larger than " +
                          std::to_string(BDF_MAX_BITMAP_SIZE) + " bytes");
    auto glyph = std::make_unique<BdfGlyph>();
    glyph->bbx = bbx;
    glyph->bitmap.assign(static_cast<size_t>(rb) * bbx.height, 0);
    for (int row = 0; row < bbx.height; row++) {
        for (int col = 0; col < bbx.width; col++) {
            int x = start_x + col, y = g.glyph_y + row;
            // The box can reach beyond the grid; such pixels stay background.
            if (!inGrid(g, x, y)) continue;
            int v = imagePixel(g, x, y);
            if (v) bdfSetPixel(glyph->bitmap.data(), rb, g.bpp, col, row, v);
        }
    }
    glyph->name = g.name;
    glyph->encoding = g.encoding;
    glyph->dwidth = g.dwidth;
    // A glyph whose advance was not changed keeps its SWIDTH.
    glyph->swidth = g.swidth && g.dwidth == g.swidth_dwidth
                        ? g.swidth
                        : bdfComputeSwidth(g.dwidth, g.point_size, g.resolution_x);
    glyph->unicode = g.unicode;
    glyph->wide_code = g.wide_code;
    glyph->alternate_code = g.alternate_code;
    return glyph;
}

// Copies the image half and lays the selection over it, so the caller sees what a merge would give
// while the grid stays unchanged.
void bdfGetGridImage(const BdfGlyphGrid* grid, BdfBitmap* image) {
    if (!grid || !image) return;
    const BdfGlyphGrid& g = *grid;
    image->x = image->y = 0;
    image->width = static_cast<uint16_t>(g.grid_width);
    image->height = static_cast<uint16_t>(g.grid_height);
    image->bpp = g.bpp;
    image->bitmap.assign(g.bitmap.begin(), g.bitmap.begin() + static_cast<long>(halfBytes(g)));
    if (!hasSelection(g)) return;
    const uint32_t rb = rowBytes(g);
    for (int row = 0; row < g.selection.height; row++)
        for (int col = 0; col < g.selection.width; col++) {
            int v = selectionPixel(g, col, row);
            int x = g.selection.x + col, y = g.selection.y + row;
            if (!v || !inGrid(g, x, y)) continue;
            // Selection and image are combined bit by bit, as in bdfGridMergeSelection: at 2 bits
            // per pixel, 1 over 2 shows as 3.
            int old = bdfGetPixel(image->bitmap.data(), rb, g.bpp, x, y);
            bdfSetPixel(image->bitmap.data(), rb, g.bpp, x, y, old | v);
        }
}

// ---------------------------------------------------------------------------
// Pixels

bool bdfGridSetPixel(BdfGlyphGrid* grid, int x, int y, int color) {
    // Sets one pixel and moves the box edges it lies beyond, without scanning the image. Returns
    // false when the position is outside the grid or the pixel already has that value.
    if (!grid || !inGrid(*grid, x, y)) return false;
    BdfGlyphGrid& g = *grid;
    // Keeps the bits that the depth can hold: at 2 bits per pixel color 5 becomes 1.
    int value = color & ((1 << g.bpp) - 1);
    if (imagePixel(g, x, y) == value) return false;
    setImagePixel(g, x, y, value);
    BdfBBX& box = g.glyph_bbx;
    const bool prop = isProportional(g);
    if (box.width == 0 && box.height == 0) {
        // The first ink of an empty glyph: the box is that pixel.
        if (value) {
            g.glyph_x = static_cast<int16_t>(x);
            g.glyph_y = static_cast<int16_t>(y);
            box.width = box.height = 1;
            box.x_offset = static_cast<int16_t>(x - g.base_x);
            box.y_offset = static_cast<int16_t>(g.base_y - y - 1);
            bdfUpdateBBXDerived(&box);
            // When a pixel widens the box here, the advance becomes the distance from the origin
            // to the right edge of the ink. fitGlyphBox works differently and adds the change in
            // width to the old advance.
            if (prop) g.dwidth = clampWidth(box.width + box.x_offset);
        }
        g.modified = 1;
        return true;
    }
    if (x < g.glyph_x) {
        // With the box starting in column 5 and a pixel in column 3, the width grows by 2 and the
        // offset drops by 2.
        int d = g.glyph_x - x;
        box.width = static_cast<uint16_t>(box.width + d);
        box.x_offset = static_cast<int16_t>(box.x_offset - d);
        g.glyph_x = static_cast<int16_t>(x);
        if (prop) g.dwidth = clampWidth(box.width + box.x_offset);
    } else if (x >= g.glyph_x + box.width) {
        box.width = static_cast<uint16_t>(x - g.glyph_x + 1);
        if (prop) g.dwidth = clampWidth(box.x_offset + box.width);
    }
    if (y < g.glyph_y) {
        int d = g.glyph_y - y;
        box.ascent = static_cast<int16_t>(box.ascent + d);
        box.height = static_cast<uint16_t>(box.height + d);
        g.glyph_y = static_cast<int16_t>(y);
    } else if (y >= g.glyph_y + box.height) {
        // Uses the old height, so it must come before the next line. A box in rows 4 to 13 that
        // gets a pixel in row 15 gains 15 - 14 + 1 = 2 rows of descent, and its height becomes 12.
        box.descent = static_cast<int16_t>(box.descent + (y - (g.glyph_y + box.height) + 1));
        box.height = static_cast<uint16_t>(y - g.glyph_y + 1);
        box.y_offset = static_cast<int16_t>(-box.descent);
    }
    g.modified = 1;
    return true;
}

// Clears one pixel and shrinks the box if that pixel was the last ink on an edge. Returns false
// when the position is outside the grid or the pixel was blank already.
bool bdfGridClearPixel(BdfGlyphGrid* grid, int x, int y) {
    if (!grid || !inGrid(*grid, x, y)) return false;
    BdfGlyphGrid& g = *grid;
    if (imagePixel(g, x, y) == 0) return false;
    setImagePixel(g, x, y, 0);
    g.modified = 1;

    BdfBBX& box = g.glyph_bbx;
    const bool prop = isProportional(g);
    int L = g.grid_width, R = -1, T = g.grid_height, B = -1;
    // The scan covers the old box, cut to the grid, instead of the whole image, because clearing a
    // pixel can only move edges inwards.
    int x0 = std::max<int>(0, g.glyph_x), y0 = std::max<int>(0, g.glyph_y);
    int x1 = std::min<int>(g.grid_width, g.glyph_x + box.width);
    int y1 = std::min<int>(g.grid_height, g.glyph_y + box.height);
    for (int yy = y0; yy < y1; yy++)
        for (int xx = x0; xx < x1; xx++)
            if (imagePixel(g, xx, yy)) {
                L = std::min(L, xx);
                R = std::max(R, xx);
                T = std::min(T, yy);
                B = std::max(B, yy);
            }
    if (B < 0) {
        emptyGlyphBox(g);
        // A proportional glyph that has lost its last ink gets advance 0; with other spacings the
        // advance stays.
        if (prop) g.dwidth = 0;
        return true;
    }
    // In a tight box one cleared pixel can free the left edge or the right edge but not both while
    // ink remains, so one branch is enough; the same holds for top and bottom.
    if (L > g.glyph_x) {
        int d = L - g.glyph_x;
        box.width = static_cast<uint16_t>(box.width - d);
        box.x_offset = static_cast<int16_t>(box.x_offset + d);
        g.glyph_x = static_cast<int16_t>(L);
        if (prop) g.dwidth = clampWidth(box.width + box.x_offset);
    } else if (R < g.glyph_x + box.width - 1) {
        box.width = static_cast<uint16_t>(R - g.glyph_x + 1);
        if (prop) g.dwidth = clampWidth(box.width + box.x_offset);
    }
    if (T > g.glyph_y) {
        int d = T - g.glyph_y;
        box.ascent = static_cast<int16_t>(box.ascent - d);
        box.height = static_cast<uint16_t>(box.height - d);
        g.glyph_y = static_cast<int16_t>(T);
    } else if (B < g.glyph_y + box.height - 1) {
        // For a box in rows 4 to 15 whose lowest ink is now in row 13, d is 2: descent and height
        // lose 2 and y_offset rises by 2.
        int d = g.glyph_y + box.height - 1 - B;
        box.descent = static_cast<int16_t>(box.descent - d);
        box.height = static_cast<uint16_t>(box.height - d);
        box.y_offset = static_cast<int16_t>(-box.descent);
    }
    return true;
}

// Any ink, whatever its gray value, is cleared; color matters only when the pixel was blank.
bool bdfGridInvertPixel(BdfGlyphGrid* grid, int x, int y, int color) {
    if (!grid || !inGrid(*grid, x, y)) return false;
    if (imagePixel(*grid, x, y)) return bdfGridClearPixel(grid, x, y);
    return bdfGridSetPixel(grid, x, y, color);
}

int bdfGridPixelColor(const BdfGlyphGrid* grid, int x, int y) {
    if (!grid) return 0;
    // A 1-bit grid has no gray value to tell and answers -1, even for positions outside the grid,
    // as this test comes first.
    if (grid->bpp == 1) return -1;
    if (!inGrid(*grid, x, y)) return 0;
    return imagePixel(*grid, x, y);
}

// Fits the box after changes made elsewhere, with the advance of a proportional glyph following
// the width. Returns whether the box changed.
bool bdfGridFitGlyphBBX(BdfGlyphGrid* grid, bool mark) {
    if (!grid) return false;
    return fitGlyphBox(*grid, mark, true);
}

// Gives the grid a new font box and redraws the glyph around the origin that follows from it. The
// result is true when the grid grew, which tells the caller that its size has changed; null
// arguments give false.
BdfResult<bool> bdfGridSetFontMetrics(BdfGlyphGrid* grid, const BdfMetrics* metrics) {
    if (!grid || !metrics) return false;
    BdfGlyphGrid& g = *grid;
    const BdfBBX& box = metrics->bbx;
    int W = g.grid_width, H = g.grid_height;
    bool grow = box.width > W || box.height > H;
    if (grow) {
        W = std::max<int>(W, box.width);
        H = std::max<int>(H, box.height);
    }
    int side = std::max(W, H);
    int base_x, base_y;
    originFor(W, H, box, &base_x, &base_y);
    // A box that leaves the glyph (or its origin) outside the grid makes the
    // grid grow, so that no ink is lost.
    for (int o; (o = overflow(side, base_x, base_y, g.glyph_bbx)) > 0;) {
        // The same growth as in bdfMakeGlyphGrid: twice the overhang, because the box is centred.
        side += 2 * o;
        W = H = side;
        grow = true;
        if (side > BDF_GRID_MAX_SIDE) break;
        originFor(W, H, box, &base_x, &base_y);
    }
    // Nothing in the grid has been written so far, so a refusal leaves the glyph as it was.
    if (side > BDF_GRID_MAX_SIDE) return gridTooLarge();

    // Target pixels: a new zeroed bitmap, or the cleared scratch half.
    std::vector<uint8_t> grown;
    uint32_t target_rb;
    uint8_t* target;
    if (grow) {
        target_rb = bdfRowBytes(static_cast<uint32_t>(side), g.bpp);
        grown.assign(2 * static_cast<size_t>(target_rb) * side, 0);
        target = grown.data();
    } else {
        // Source and target would overlap within the image, so a grid that keeps its size is drawn
        // in the scratch half first and copied back below.
        clearScratch(g);
        target_rb = rowBytes(g);
        target = g.bitmap.data() + halfBytes(g);
    }
    const BdfBBX& gb = g.glyph_bbx;
    for (int row = 0; row < gb.height; row++)
        for (int col = 0; col < gb.width; col++) {
            int sx = g.glyph_x + col, sy = g.glyph_y + row;
            if (!inGrid(g, sx, sy)) continue;
            int v = imagePixel(g, sx, sy);
            if (!v) continue;
            // Each pixel keeps its distance from the origin, which is why glyph_bbx needs no
            // change.
            int tx = base_x + gb.x_offset + col, ty = base_y - gb.ascent + row;
            bdfSetPixel(target, target_rb, g.bpp, tx, ty, v);
        }
    // The new positions are stored only after the copy, since the loop above still reads the image
    // through the old glyph_x and glyph_y.
    g.base_x = static_cast<int16_t>(base_x);
    g.base_y = static_cast<int16_t>(base_y);
    g.glyph_x = static_cast<int16_t>(base_x + gb.x_offset);
    g.glyph_y = static_cast<int16_t>(base_y - gb.ascent);
    if (grow) {
        g.bitmap = std::move(grown);
        g.grid_width = g.grid_height = static_cast<int16_t>(side);
    } else {
        scratchToImage(g);
    }
    g.font_bbx = box;
    // When the grid grows, a glyph that is not proportional takes the new font box's width as its
    // advance.
    if (grow && !isProportional(g)) g.dwidth = box.width;
    g.modified = 1;
    return grow;
}

// ---------------------------------------------------------------------------
// The floating selection

bool bdfGridGetSelection(const BdfGlyphGrid* grid, int16_t* x, int16_t* y, int16_t* width,
                         int16_t* height) {
    // Null outputs are skipped. Without a selection the outputs stay untouched.
    if (!grid || !hasSelection(*grid)) return false;
    if (x) *x = grid->selection.x;
    if (y) *y = grid->selection.y;
    if (width) *width = static_cast<int16_t>(grid->selection.width);
    if (height) *height = static_cast<int16_t>(grid->selection.height);
    return true;
}

// Copies a rectangle of the image into the floating selection and leaves the image unchanged. An
// empty rectangle removes the selection.
void bdfGridSetSelection(BdfGlyphGrid* grid, int x, int y, int width, int height) {
    if (!grid) return;
    BdfGlyphGrid& g = *grid;
    // A start outside the grid goes to 0, and only then is the size cut to what is left: on a
    // 16-wide grid x 12 with width 10 gives width 4.
    if (x < 0 || x >= g.grid_width) x = 0;
    if (y < 0 || y >= g.grid_height) y = 0;
    width = std::clamp(width, 0, g.grid_width - x);
    height = std::clamp(height, 0, g.grid_height - y);
    if (width == 0 || height == 0) {
        bdfGridClearSelection(grid);
        return;
    }
    reserveSelection(g, width, height);
    // The loop below writes only inked pixels, so the buffer must start out blank.
    std::fill(g.selection.bitmap.begin(), g.selection.bitmap.end(), 0);
    g.selection.x = static_cast<int16_t>(x);
    g.selection.y = static_cast<int16_t>(y);
    g.selection.width = static_cast<uint16_t>(width);
    g.selection.height = static_cast<uint16_t>(height);
    g.selection.bpp = g.bpp;
    const uint32_t srb = selectionRowBytes(g);
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++) {
            int v = imagePixel(g, x + col, y + row);
            if (v) bdfSetPixel(g.selection.bitmap.data(), srb, g.bpp, col, row, v);
        }
}

// Blanks the image wherever the selection has ink. Blank pixels in the selection leave the image
// alone, and the selection itself stays.
void bdfGridEraseSelection(BdfGlyphGrid* grid) {
    if (!grid || !hasSelection(*grid)) return;
    BdfGlyphGrid& g = *grid;
    bool changed = false;
    for (int row = 0; row < g.selection.height; row++)
        for (int col = 0; col < g.selection.width; col++) {
            int x = g.selection.x + col, y = g.selection.y + row;
            if (!inGrid(g, x, y) || !selectionPixel(g, col, row) || !imagePixel(g, x, y)) continue;
            setImagePixel(g, x, y, 0);
            changed = true;
        }
    if (changed) g.modified = 1;
    // Runs even when no pixel changed, because followSelection may have stretched the box beyond
    // the image's ink.
    fitGlyphBox(g, true, true);
}

// Draws the selection into the image. The selection remains, so it can be moved on and merged
// again.
void bdfGridMergeSelection(BdfGlyphGrid* grid) {
    if (!grid || !hasSelection(*grid)) return;
    BdfGlyphGrid& g = *grid;
    bool changed = false;
    for (int row = 0; row < g.selection.height; row++)
        for (int col = 0; col < g.selection.width; col++) {
            int x = g.selection.x + col, y = g.selection.y + row;
            int v = selectionPixel(g, col, row);
            if (!v || !inGrid(g, x, y)) continue;
            int old = imagePixel(g, x, y);
            // Skips pixels that gain no bits, so merging twice in the same place does not count as
            // a second change.
            if ((old | v) == old) continue;
            setImagePixel(g, x, y, old | v);
            changed = true;
        }
    if (changed) g.modified = 1;
    fitGlyphBox(g, true, true);
}

void bdfGridClearSelection(BdfGlyphGrid* grid) {
    if (!grid) return;
    // A size of zero stands for "no selection"; the buffer is not released.
    grid->selection.width = grid->selection.height = 0;
}

void bdfGridCutSelection(BdfGlyphGrid* grid) {
    // Erasing reads the selection's size and pixels, so it has to come before the selection is
    // cleared.
    bdfGridEraseSelection(grid);
    bdfGridClearSelection(grid);
}

bool bdfGridInSelection(const BdfGlyphGrid* grid, int x, int y) {
    if (!grid || !hasSelection(*grid)) return false;
    const BdfBitmap& s = grid->selection;
    // Tests the rectangle, not the ink; the right and bottom edges lie outside it.
    return s.x <= x && x < s.x + s.width && s.y <= y && y < s.y + s.height;
}

bool bdfGridSelectionInk(const BdfGlyphGrid* grid, int16_t* x, int16_t* y, int16_t* width,
                         int16_t* height) {
    auto put = [&](int xv, int yv, int wv, int hv) {
        if (x) *x = static_cast<int16_t>(xv);
        if (y) *y = static_cast<int16_t>(yv);
        if (width) *width = static_cast<int16_t>(wv);
        if (height) *height = static_cast<int16_t>(hv);
    };
    // Unlike bdfGridGetSelection, this sets the outputs to 0 when there is nothing to report, be
    // it no selection or one without ink.
    if (!grid || !hasSelection(*grid)) {
        put(0, 0, 0, 0);
        return false;
    }
    const BdfGlyphGrid& g = *grid;
    int L = g.selection.width, R = -1, T = g.selection.height, B = -1;
    for (int row = 0; row < g.selection.height; row++)
        for (int col = 0; col < g.selection.width; col++)
            if (selectionPixel(g, col, row)) {
                L = std::min(L, col);
                R = std::max(R, col);
                T = std::min(T, row);
                B = std::max(B, row);
            }
    if (B < 0) {
        put(0, 0, 0, 0);
        return false;
    }
    // The bounds were found in the selection's own coordinates and are given out in those of the
    // grid.
    put(g.selection.x + L, g.selection.y + T, R - L + 1, B - T + 1);
    return true;
}

// Makes the bitmap the floating selection, converted to the grid's depth, cut to the grid's size
// and moved inside it. It is taken by value because the conversion works in place. The image does
// not change until the selection is merged.
void bdfGridPasteSelection(BdfGlyphGrid* grid, BdfBitmap bitmap) {
    if (!grid) return;
    BdfGlyphGrid& g = *grid;
    if (bitmap.width == 0 || bitmap.height == 0 || bitmap.bitmap.empty()) return;
    if (!validDepth(bitmap.bpp)) return;
    if (bitmap.bpp != g.bpp) bdfConvertBitmapDepth(&bitmap, g.bpp);
    int width = std::min<int>(bitmap.width, g.grid_width);
    int height = std::min<int>(bitmap.height, g.grid_height);
    if (width == 0 || height == 0) return;
    int x = bitmap.x, y = bitmap.y;
    // A bitmap reaching over the right edge is moved, not cut: 6 wide at column 13 of a 16-wide
    // grid goes to column 10.
    if (x + width > g.grid_width) x = g.grid_width - width;
    if (y + height > g.grid_height) y = g.grid_height - height;
    x = std::max(x, 0);
    y = std::max(y, 0);

    reserveSelection(g, width, height);
    std::fill(g.selection.bitmap.begin(), g.selection.bitmap.end(), 0);
    g.selection.x = static_cast<int16_t>(x);
    g.selection.y = static_cast<int16_t>(y);
    g.selection.width = static_cast<uint16_t>(width);
    g.selection.height = static_cast<uint16_t>(height);
    g.selection.bpp = g.bpp;
    // Taken from the bitmap's full width, not the cut one, so that each row starts at the right
    // byte.
    const uint32_t src_rb = bdfRowBytes(bitmap.width, g.bpp);
    const uint32_t srb = selectionRowBytes(g);
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++) {
            // A short buffer (untrusted clipboard data) reads as background.
            size_t byte = static_cast<size_t>(row) * src_rb + static_cast<size_t>(col) * g.bpp / 8;
            if (byte >= bitmap.bitmap.size()) continue;
            int v = bdfGetPixel(bitmap.bitmap.data(), src_rb, g.bpp, col, row);
            if (v) bdfSetPixel(g.selection.bitmap.data(), srb, g.bpp, col, row, v);
        }
    fitGlyphBox(g, true, true);
}

// Converts in place. An unknown depth, or one the bitmap already has, leaves it unchanged.
void bdfConvertBitmapDepth(BdfBitmap* bitmap, uint16_t bpp) {
    if (!bitmap || bitmap->width == 0 || bitmap->height == 0) return;
    const int from = bitmap->bpp;
    if (from == bpp || !validDepth(from) || !validDepth(bpp)) return;
    const uint32_t src_rb = bdfRowBytes(bitmap->width, from);
    const uint32_t dst_rb = bdfRowBytes(bitmap->width, bpp);
    std::vector<uint8_t> out(static_cast<size_t>(dst_rb) * bitmap->height, 0);
    for (uint32_t row = 0; row < bitmap->height; row++)
        for (uint32_t col = 0; col < bitmap->width; col++) {
            size_t byte = static_cast<size_t>(row) * src_rb + col * from / 8;
            if (byte >= bitmap->bitmap.size()) continue;
            int v = bdfGetPixel(bitmap->bitmap.data(), src_rb, from, col, row);
            if (!v) continue;
            int nv;
            // From 1 bit, ink becomes the darkest value, 3 or 15. From 2 to 4 bits 1, 2, 3 become
            // 7, 11, 15, and back again 7 / 4 = 1, 11 / 4 = 2, 15 / 4 = 3, so that round trip
            // loses nothing. From 4 to 2 bits the values 1 to 3 become background, while going to
            // 1 bit keeps every inked pixel.
            if (from == 1)
                nv = (1 << bpp) - 1;
            else if (bpp == 1)
                nv = 1;
            else if (from == 2)  // to 4
                nv = 4 * v + 3;
            else  // 4 to 2
                nv = v / 4;
            if (nv) bdfSetPixel(out.data(), dst_rb, bpp, col, row, nv);
        }
    // Pixels and depth change together, since the row length is computed from the depth.
    bitmap->bitmap = std::move(out);
    bitmap->bpp = bpp;
}
