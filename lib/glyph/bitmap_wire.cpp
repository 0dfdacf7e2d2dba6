// The glyph editors' clipboard format: a 6-byte header (bits per pixel,
// width, height; 16 bits each in the writing host's byte order) followed by
// the pixel rows of the selection.  Other programs put this data on the
// display, so the reader checks every length.
#include <algorithm>
#include <string>

#include "core/io.h"
#include "glyph/glyph_grid.h"
#include "glyph/glyph_grid_pixels.h"

std::vector<uint8_t> bdfGridClipboardData(const BdfGlyphGrid* grid) {
    std::vector<uint8_t> data;
    if (!grid || !bdfgrid_detail::hasSelection(*grid)) return data;
    const BdfBitmap& sel = grid->selection;
    const bool little = bdfLittleEndian();
    auto put16 = [&](uint16_t v) {
        uint8_t lo = static_cast<uint8_t>(v & 0xff), hi = static_cast<uint8_t>(v >> 8);
        data.push_back(little ? lo : hi);
        data.push_back(little ? hi : lo);
    };
    put16(grid->bpp);
    put16(sel.width);
    put16(sel.height);
    // Half of the storage goes out; readers take only the pixel rows from it.
    size_t rows = static_cast<size_t>(bdfRowBytes(sel.width, grid->bpp)) * sel.height;
    size_t half = std::max(sel.bitmap.size() / 2, rows);
    half = std::min(half, sel.bitmap.size());
    data.insert(data.end(), sel.bitmap.begin(), sel.bitmap.begin() + static_cast<long>(half));
    return data;
}

BdfResult<BdfBitmap> bdfParseClipboardBitmap(std::span<const uint8_t> data) {
    BdfByteReader reader(data);
    const bool little = bdfLittleEndian();
    uint16_t bpp = little ? reader.u16le() : reader.u16be();
    uint16_t width = little ? reader.u16le() : reader.u16be();
    uint16_t height = little ? reader.u16le() : reader.u16be();
    if (!reader.ok())
        return bdfFailure("clipboard bitmap shorter than its header (" +
                          std::to_string(data.size()) + " bytes)");
    if (bpp != 1 && bpp != 2 && bpp != 4)
        return bdfFailure("clipboard bitmap has " + std::to_string(bpp) + " bits per pixel");
    if (width == 0 || height == 0)
        return bdfFailure("clipboard bitmap of " + std::to_string(width) + "x" +
                          std::to_string(height) + " pixels holds no pixels");
    size_t need = static_cast<size_t>(bdfRowBytes(width, bpp)) * height;
    std::span<const uint8_t> rows = reader.bytes(need);
    if (!reader.ok())
        return bdfFailure("clipboard bitmap of " + std::to_string(width) + "x" +
                          std::to_string(height) + " pixels needs " + std::to_string(need) +
                          " bytes of rows but holds " + std::to_string(data.size() - 6));
    BdfBitmap bitmap;
    bitmap.bpp = bpp;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitmap.assign(rows.begin(), rows.end());
    return bitmap;
}
