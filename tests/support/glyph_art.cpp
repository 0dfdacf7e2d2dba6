/*
 * Turns text pictures into glyphs and glyphs back into text or into ink positions. The text form
 * keeps the box, while artInk and inkPositions shift each pixel by the box offsets to the glyph
 * origin, so they ignore blank margins. The readers check the bitmap's length before each row and
 * so cope with data shorter than the box.
 */
#include "glyph_art.h"

#include <algorithm>

BdfGlyph makeArtGlyph(int32_t encoding, const std::vector<std::string>& rows, int16_t x_offset,
                      int16_t y_offset, uint16_t bpp, uint16_t dwidth) {
    BdfGlyph g;
    g.encoding = encoding;
    g.bbx.height = static_cast<uint16_t>(rows.size());
    g.bbx.width = static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size());
    g.bbx.x_offset = x_offset;
    g.bbx.y_offset = y_offset;
    bdfUpdateBBXDerived(&g.bbx);
    // A dwidth of 0 stands for "as wide as the box", so a zero advance cannot be requested here.
    g.dwidth = dwidth ? dwidth : g.bbx.width;
    uint32_t rb = bdfRowBytes(g.bbx.width, bpp);
    g.bitmap.assign(static_cast<size_t>(rb) * g.bbx.height, 0);
    int full = (1 << bpp) - 1;
    // The first row sets the width; longer rows are cut to it and shorter ones end in background.
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size() && x < g.bbx.width; ++x) {
            char c = rows[y][x];
            int v = c == '#'               ? full
                    : c >= '0' && c <= '9' ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : 0;
            // Values above the depth become full ink: '9' at 2 bits is stored as 3.
            if (v) bdfSetPixel(g.bitmap.data(), rb, bpp, x, y, std::min(v, full));
        }
    return g;
}

std::vector<std::string> glyphArt(const BdfGlyph& glyph, uint16_t bpp) {
    std::vector<std::string> rows;
    uint32_t rb = bdfRowBytes(glyph.bbx.width, bpp);
    int full = (1 << bpp) - 1;
    for (uint32_t y = 0; y < glyph.bbx.height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < glyph.bbx.width; ++x) {
            // A row the bitmap does not wholly contain shows as '?', so a short bitmap is visible
            // in the picture instead of being read past its end.
            if ((y + 1) * size_t(rb) > glyph.bitmap.size()) {
                row += '?';
                continue;
            }
            int v = bdfGetPixel(glyph.bitmap.data(), rb, bpp, x, y);
            row += v == 0 ? '.' : v == full ? '#' : "0123456789abcdef"[v];
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<int64_t> artInk(const BdfGlyph& glyph, uint16_t bpp) {
    std::vector<int64_t> ink;
    uint32_t rb = bdfRowBytes(glyph.bbx.width, bpp);
    // One above the highest row: height 10 at y_offset -2 gives 8, so the rows run from y = 7 down
    // to -2.
    int top = glyph.bbx.height + glyph.bbx.y_offset;
    for (uint32_t y = 0; y < glyph.bbx.height; ++y) {
        if ((y + 1) * size_t(rb) > glyph.bitmap.size()) break;
        for (uint32_t x = 0; x < glyph.bbx.width; ++x)
            if (int v = bdfGetPixel(glyph.bitmap.data(), rb, bpp, x, y))
                ink.push_back(artInkPoint(glyph.bbx.x_offset + int(x), top - 1 - int(y), v));
    }
    // Pixels were collected row by row, but the packed numbers order by x first, so they need
    // sorting before lists can be compared.
    std::sort(ink.begin(), ink.end());
    return ink;
}

std::set<std::pair<int, int>> inkPositions(const BdfGlyph& glyph, uint16_t bpp) {
    std::set<std::pair<int, int>> ink;
    uint32_t rb = bdfRowBytes(glyph.bbx.width, bpp);
    int top = glyph.bbx.height + glyph.bbx.y_offset;
    for (uint32_t y = 0; y < glyph.bbx.height; ++y) {
        if ((y + 1) * size_t(rb) > glyph.bitmap.size()) break;
        for (uint32_t x = 0; x < glyph.bbx.width; ++x)
            if (bdfGetPixel(glyph.bitmap.data(), rb, bpp, x, y))
                ink.insert({glyph.bbx.x_offset + int(x), top - 1 - int(y)});
    }
    return ink;
}
