// The glyph editing model: one glyph of a font expanded into a square,
// editable pixel grid (BdfGlyphGrid), the floating selection and the bitmaps
// that carry pixels between editors (BdfBitmap), and the geometric transforms
// on a grid.  Plain records and free functions, no display dependency, used
// from one thread.
//
// Coordinates are grid coordinates: x to the right, y downwards, (0, 0) the
// top-left pixel.  The glyph origin is at column base_x; row base_y is the
// first row below the base line.
//
// Size limits.  The grid side is limited to BDF_GRID_MAX_SIDE pixels at every
// depth (the bitmap size is held in 32 bits, so gray grids are not smaller
// than 1-bit ones).  Operations that would need a larger grid refuse and leave
// the grid unchanged, failing with the reason.  A glyph taken back out with
// bdfGetGridGlyph must fit a BdfGlyph bitmap (BDF_MAX_BITMAP_SIZE bytes); a
// larger one is refused with the reason, never cropped.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"

// Largest grid side in pixels, at every depth.  Grid coordinates are 16-bit
// and the fitting scans start at 16384, so the side must stay well below that;
// 4096 holds every glyph a BdfGlyph can carry at 45 degrees of rotation.
constexpr int BDF_GRID_MAX_SIDE = 4096;

// A free-standing bitmap: the floating selection, the glyph editor's
// clipboard content, the toolbox preview and imported X bitmaps.
struct BdfBitmap {
    int16_t x = 0;        // left column when placed on a grid
    int16_t y = 0;        // top row when placed on a grid
    uint16_t width = 0;   // pixels
    uint16_t height = 0;  // pixels
    uint16_t bpp = 1;     // 1, 2 or 4
    // Rows of (bpp * width + 7) / 8 bytes from the start.  As a grid's
    // selection the buffer is larger (room for rotating it) and its pixels
    // have the grid's depth.
    std::vector<uint8_t> bitmap;

    uint32_t bitmap_size() const { return static_cast<uint32_t>(bitmap.size()); }
};

struct BdfGlyphGrid {
    std::string name;  // never empty once built
    int32_t encoding = 0;
    uint16_t unencoded = 0;
    uint16_t bpp = 1;
    int32_t spacing = BDF_SPACING_PROPORTIONAL;
    uint32_t resolution_x = 0;
    uint32_t resolution_y = 0;
    int32_t point_size = 0;
    uint16_t dwidth = 0;
    BdfBBX font_bbx;   // grows when editing needs more room
    BdfBBX glyph_bbx;  // the ink's box
    // 2 * grid_height rows of bdfGridRowBytes() bytes: the image, then the
    // scratch rows the transforms work in.
    std::vector<uint8_t> bitmap;
    int16_t grid_width = 0;
    int16_t grid_height = 0;
    int16_t base_x = 0;   // column of the glyph origin
    int16_t base_y = 0;   // first row below the base line
    int16_t glyph_x = 0;  // base_x + glyph_bbx.x_offset
    int16_t glyph_y = 0;  // base_y - glyph_bbx.ascent
    uint16_t modified = 0;
    int16_t cap_height = 0;        // CAP_HEIGHT of the font, 0 when none
    int16_t x_height = 0;          // X_HEIGHT of the font, 0 when none
    BdfBitmap selection;           // none while width and height are 0
    std::vector<uint8_t> unicode;  // copy of the glyph's PSF mapping bytes
    int32_t wide_code = -1;        // the glyph's code past 65535, if it keeps one
    int32_t alternate_code = -1;   // the glyph's alternate code, if it keeps one
    // The glyph's SWIDTH and the advance it belongs to: kept while the
    // advance stays.
    uint16_t swidth = 0;
    uint16_t swidth_dwidth = 0;

    uint32_t bitmap_size() const { return static_cast<uint32_t>(bitmap.size()); }
    uint32_t unicode_used() const { return static_cast<uint32_t>(unicode.size()); }
};

using BdfGlyphGridPtr = std::unique_ptr<BdfGlyphGrid>;
using BdfGlyphPtr = std::unique_ptr<BdfGlyph>;

// Bytes of one grid row.
inline uint32_t bdfGridRowBytes(const BdfGlyphGrid* grid) {
    return grid ? bdfRowBytes(static_cast<uint32_t>(grid->grid_width), grid->bpp) : 0;
}

// ---------------------------------------------------------------------------
// Building and taking back (glyph/glyph_grid.cpp)

// Grid for glyph `code` of the encoded array, or of the unencoded array
// (by index) when `unencoded` is set; a missing glyph gives an empty grid.
// Fails with the reason for a null font, a font whose depth is not 1, 2 or
// 4, and a grid that would be larger than BDF_GRID_MAX_SIDE.
BdfResult<BdfGlyphGridPtr> bdfMakeGlyphGrid(const BdfFont* font, long code, bool unencoded);
void bdfFreeGlyphGrid(BdfGlyphGrid* grid);

// New glyph from the grid (the floating selection is not part of it).  Fails
// with the reason for a null grid and when its bitmap would exceed
// BDF_MAX_BITMAP_SIZE bytes.
BdfResult<BdfGlyphPtr> bdfGetGridGlyph(const BdfGlyphGrid* grid);

// The grid image with the floating selection laid over it.
void bdfGetGridImage(const BdfGlyphGrid* grid, BdfBitmap* image);

// ---------------------------------------------------------------------------
// Pixels and fitting (glyph/glyph_grid.cpp)

bool bdfGridSetPixel(BdfGlyphGrid* grid, int x, int y, int color);
bool bdfGridClearPixel(BdfGlyphGrid* grid, int x, int y);
bool bdfGridInvertPixel(BdfGlyphGrid* grid, int x, int y, int color);
// The pixel's value at 2 and 4 bpp; -1 for a 1-bpp grid.
int bdfGridPixelColor(const BdfGlyphGrid* grid, int x, int y);

// Fits glyph_bbx to the ink of the image; true when the box changed.
bool bdfGridFitGlyphBBX(BdfGlyphGrid* grid, bool mark);
// Applies a new font box (only metrics->bbx is used); true when the grid grew.
// Refused with the reason, the grid unchanged, when the grid would exceed
// BDF_GRID_MAX_SIDE.
BdfResult<bool> bdfGridSetFontMetrics(BdfGlyphGrid* grid, const BdfMetrics* metrics);

// ---------------------------------------------------------------------------
// The floating selection (glyph/glyph_grid.cpp)

bool bdfGridGetSelection(const BdfGlyphGrid* grid, int16_t* x, int16_t* y, int16_t* width,
                         int16_t* height);
// Lifts a copy of the rectangle (cut to the grid) into the selection; a
// rectangle without area leaves no selection.
void bdfGridSetSelection(BdfGlyphGrid* grid, int x, int y, int width, int height);
void bdfGridEraseSelection(BdfGlyphGrid* grid);
void bdfGridMergeSelection(BdfGlyphGrid* grid);
void bdfGridClearSelection(BdfGlyphGrid* grid);
void bdfGridCutSelection(BdfGlyphGrid* grid);
bool bdfGridInSelection(const BdfGlyphGrid* grid, int x, int y);
// Installs `bitmap` (converted to the grid's depth, cut to the grid and moved
// inside it) as the floating selection.
void bdfGridPasteSelection(BdfGlyphGrid* grid, BdfBitmap bitmap);
// Bounds of the selection's ink in grid coordinates; false (sizes 0) when it
// has none.
bool bdfGridSelectionInk(const BdfGlyphGrid* grid, int16_t* x, int16_t* y, int16_t* width,
                         int16_t* height);

// Converts the pixels to `bpp` bits (1, 2 or 4); the buffer becomes exactly
// height rows long.
void bdfConvertBitmapDepth(BdfBitmap* bitmap, uint16_t bpp);

// ---------------------------------------------------------------------------
// Transforms (glyph/glyph_grid_transform.cpp).  Shift, flip and rotate act on the
// floating selection when there is one, on the glyph otherwise; shear and
// embolden always act on the glyph.  Each returns true when it changed
// something.

bool bdfGridShift(BdfGlyphGrid* grid, int dx, int dy);
// Negative direction: horizontal mirror; otherwise vertical mirror.
bool bdfGridFlip(BdfGlyphGrid* grid, int direction);
// Clockwise on the screen for positive degrees; whether a pixel moved.
// `resized` (when given) tells whether the font box grew.  Fails with the
// reason, the grid unchanged, when the font box would need a grid larger
// than BDF_GRID_MAX_SIDE.
BdfResult<bool> bdfGridRotate(BdfGlyphGrid* grid, int degrees, bool* resized);
// Slant by -45..45 degrees (other angles change nothing), as rotation.
BdfResult<bool> bdfGridShear(BdfGlyphGrid* grid, int degrees, bool* resized);
bool bdfGridEmbolden(BdfGlyphGrid* grid);

// ---------------------------------------------------------------------------
// The glyph editors' clipboard data (property type GLYPHEDIT_BITMAP) built
// from the floating selection (glyph/bitmap_wire.cpp): bits per pixel, width
// and height as 16-bit values in the host's byte order, then half of the
// selection storage, which holds at least the pixel rows.

// Clipboard bytes of the grid's selection; empty when there is none.
std::vector<uint8_t> bdfGridClipboardData(const BdfGlyphGrid* grid);
// Decodes clipboard bytes into a bitmap placed at (0, 0) with exactly its
// pixel rows, or says why they are none: the data is too short, its depth
// is not 1, 2 or 4, or it has no pixels.
BdfResult<BdfBitmap> bdfParseClipboardBitmap(std::span<const uint8_t> data);
