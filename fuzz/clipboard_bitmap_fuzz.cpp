// The glyph editor's clipboard decoder (GLYPHEDIT_BITMAP data, which any X
// client may put on the display) on arbitrary bytes, and what the editor
// does with an accepted bitmap: paste it into a grid of each depth, merge
// it, take the glyph out and put the selection back on the clipboard.
#include "bdf.h"
#include "fuzz_check.h"
#include "glyph/glyph_grid.h"

namespace clipboard_bitmap_fuzz {

void pasteInto(const BdfBitmap& bitmap, uint16_t bpp) {
    BdfFontPtr font = bdfNewFont(nullptr, 16, 72, 72, BDF_SPACING_PROPORTIONAL, bpp);
    FUZZ_CHECK(font != nullptr);
    if (!font) return;
    BdfGlyphGridPtr grid = bdfMakeGlyphGrid(font.get(), 65, false).take();
    FUZZ_CHECK(grid != nullptr);
    if (!grid) return;
    bdfGridPasteSelection(grid.get(), bitmap);
    int16_t x = 0, y = 0, width = 0, height = 0;
    FUZZ_CHECK(bdfGridGetSelection(grid.get(), &x, &y, &width, &height));
    FUZZ_CHECK(x >= 0 && y >= 0 && width > 0 && height > 0);
    FUZZ_CHECK(x + width <= grid->grid_width && y + height <= grid->grid_height);
    FUZZ_CHECK(width == std::min<int>(bitmap.width, grid->grid_width));
    FUZZ_CHECK(height == std::min<int>(bitmap.height, grid->grid_height));
    // Same depth: the pasted pixels are the bitmap's top-left corner.
    if (bitmap.bpp == bpp) {
        const uint32_t src = bdfRowBytes(bitmap.width, bpp);
        const uint32_t dst = bdfRowBytes(grid->selection.width, bpp);
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col)
                FUZZ_CHECK(bdfGetPixel(bitmap.bitmap.data(), src, bpp, col, row) ==
                           bdfGetPixel(grid->selection.bitmap.data(), dst, bpp, col, row));
    }
    // The selection goes back out as clipboard data the decoder accepts.
    std::vector<uint8_t> data = bdfGridClipboardData(grid.get());
    BdfResult<BdfBitmap> again = bdfParseClipboardBitmap(data);
    FUZZ_CHECK(again.ok());
    if (again) FUZZ_CHECK(again->bpp == bpp && again->width == width && again->height == height);
    bdfGridMergeSelection(grid.get());
    BdfGlyphPtr glyph = bdfGetGridGlyph(grid.get()).take();
    FUZZ_CHECK(glyph != nullptr);
    if (glyph) FUZZ_CHECK(fuzz_check::bitmapFitsBox(*glyph, bpp));
}

}  // namespace clipboard_bitmap_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfResult<BdfBitmap> parsed = bdfParseClipboardBitmap({data, size});
    if (!parsed) {
        FUZZ_CHECK(!parsed.error().empty());
        return 0;
    }
    const BdfBitmap& bitmap = parsed.value();
    FUZZ_CHECK(bitmap.x == 0 && bitmap.y == 0);
    FUZZ_CHECK(bitmap.bpp == 1 || bitmap.bpp == 2 || bitmap.bpp == 4);
    FUZZ_CHECK(bitmap.width > 0 && bitmap.height > 0);
    const size_t rows = size_t(bdfRowBytes(bitmap.width, bitmap.bpp)) * bitmap.height;
    FUZZ_CHECK(bitmap.bitmap.size() == rows && rows + 6 <= size);
    for (uint16_t bpp : {1, 2, 4}) clipboard_bitmap_fuzz::pasteInto(bitmap, bpp);
    return 0;
}
