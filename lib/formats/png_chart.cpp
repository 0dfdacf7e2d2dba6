// Charts and specimens.  Sizes are worked out in 64 bits and checked
// against BDF_PNG_MAX_SIDE before any image is allocated, so that no box a
// font claims can ask for more.
#include "formats/png_chart.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "core/psf_mappings.h"
#include "formats/otb_charset.h"
#include "formats/png_drawing.h"

namespace {

// The rows of a glyph's bitmap that it really holds: a bitmap shorter than
// its box (which the model should not allow) draws no more than it has.
uint32_t drawableRows(const BdfGlyph& glyph, int bpp) {
    // A glyph of width zero has no bytes in a row; returning 0 for it keeps the division below
    // from dividing by zero. That division rounds down, so a last row the bitmap holds only in
    // part is not drawn.
    const uint32_t row_bytes = bdfRowBytes(glyph.bbx.width, bpp);
    if (row_bytes == 0) return 0;
    return std::min<uint32_t>(glyph.bbx.height, glyph.bitmap.size() / row_bytes);
}

// Draws the glyph's ink with its origin at (x, y) in image pixels (the
// baseline is the row below y).  Where glyphs overlap the darker level
// stays.
void drawGlyph(BdfImage& image, const BdfGlyph& glyph, int bpp, int64_t x, int64_t y,
               int64_t scale) {
    const uint32_t row_bytes = bdfRowBytes(glyph.bbx.width, bpp);
    const uint32_t rows = drawableRows(glyph, bpp);
    const int64_t left = x + int64_t{glyph.bbx.x_offset} * scale;
    // y_offset is the box's lower edge measured up from the baseline, while image rows count
    // downward. With y = 100, scale 2, y_offset -2 and height 10, top is 100 - 8 * 2 = 84 and the
    // glyph covers rows 84 to 103, the last four of them below the baseline.
    const int64_t top = y - (int64_t{glyph.bbx.y_offset} + glyph.bbx.height) * scale;
    for (uint32_t gy = 0; gy < rows; ++gy)
        for (uint32_t gx = 0; gx < glyph.bbx.width; ++gx) {
            const int value = bdfGetPixel(glyph.bitmap.data(), row_bytes, bpp, gx, gy);
            if (value == 0) continue;
            const int64_t px = left + gx * scale, py = top + gy * scale;
            // Only the block's top left corner is tested, and this must come before the image is
            // read below, since px and py index the rgba array directly.
            if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
            const uint32_t colour = bdfPngLevelColour(value, bpp);
            const uint8_t* now = &image.rgba[(static_cast<size_t>(py) * image.width + px) * 4];
            // One pixel stands for the whole block: callers place origins a multiple of scale
            // apart, so the blocks of overlapping glyphs coincide. Only a grey darker than the new
            // level is kept; coloured pixels are painted over.
            if (now[0] == now[1] && now[1] == now[2] && now[0] < (colour & 0xFF)) continue;
            bdfPngFillRect(image, px, py, scale, scale, colour);
        }
}

// The extent of glyph boxes around their origin, in font pixels: x to the
// right, y upward.
struct Extent {
    int64_t left = 0, right = 0, bottom = 0, top = 0;
    bool empty = true;

    void add(int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
        // The first box replaces the zeros instead of being merged with them; otherwise an extent
        // that lies wholly off the origin would be stretched to reach it.
        if (empty) {
            *this = {x0, x1, y0, y1, false};
            return;
        }
        left = std::min(left, x0);
        right = std::max(right, x1);
        bottom = std::min(bottom, y0);
        top = std::max(top, y1);
    }
    // pen moves the box right by the advances before it. The right and top edges are exclusive:
    // x_offset -1 and width 8 at pen 10 give 9 to 17, so right - left is the width.
    void addBox(const BdfBBX& box, int64_t pen = 0) {
        add(pen + box.x_offset, pen + box.x_offset + box.width, box.y_offset,
            int64_t{box.y_offset} + box.height);
    }
};

// Any other depth is drawn as one bit per pixel, so the drawing code has only 1, 2, 4 and 8 to
// deal with.
int bppOf(const BdfFont& font) {
    return font.bpp == 2 || font.bpp == 4 || font.bpp == 8 ? font.bpp : 1;
}

// Both the chart layout and the specimen call this before they multiply anything by the scale.
BdfStatus checkScale(const BdfFormatOptions& options) {
    if (options.png.scale < 1 || options.png.scale > BDF_PNG_MAX_SCALE)
        return bdfFailure("the scale of a PNG picture is 1 to " +
                          std::to_string(BDF_PNG_MAX_SCALE) + ", not " +
                          std::to_string(options.png.scale));
    return {};
}

// Both ends of the range are included, and without a range every glyph passes.
bool inRange(const BdfGlyph& glyph, const BdfFormatOptions& options) {
    return !options.psf.has_range ||
           (glyph.encoding >= options.psf.first && glyph.encoding <= options.psf.last);
}

// Unicode fonts label their codes U+XXXX, others 0xXXXX.
bool codesAreUnicode(const BdfFont& font) {
    std::string name = BdfCharsetMapper(font).charset().name;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.starts_with("ISO10646") || name.starts_with("UNICODE");
}

std::string codeLabel(uint32_t code, bool unicode) {
    // The longest label is the prefix, eight hex digits and the final zero, 11 bytes in all. Codes
    // below 0x1000 are padded to four digits.
    char text[16];
    std::snprintf(text, sizeof text, unicode ? "U+%04X" : "0x%04X", code);
    return text;
}

// The font's name (else the file's), in the labels' capitals, and which
// page this is when there are several.
std::string titleOf(const BdfFont& font, const BdfFormatOptions& options, size_t page,
                    size_t pages) {
    // The layout measures this same string to set the chart's width, so a change to the title's
    // wording changes the size of the chart too.
    std::string title = font.name.empty() ? options.file_name : font.name;
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (pages > 1) title += "  PAGE " + std::to_string(page + 1) + " OF " + std::to_string(pages);
    return title;
}

std::string tooLarge(const char* what, int64_t width, int64_t height) {
    std::string text = std::string(what) + " would be " + std::to_string(width) + " by " +
                       std::to_string(height) + " pixels, more than ";
    // Two limits can fail, the side and the total area. The side is named when either side exceeds
    // it, and otherwise the area must have been the cause.
    if (width > BDF_PNG_MAX_SIDE || height > BDF_PNG_MAX_SIDE)
        return text + std::to_string(BDF_PNG_MAX_SIDE) + " on a side";
    return text + "the " + std::to_string(BDF_PNG_MAX_PIXELS) + " pixels a picture may have";
}

// Margins and gaps of a chart, in label pixels.
constexpr int64_t kMargin = 3;
constexpr int64_t kGap = 3;

}  // namespace

// This must agree with the sums in bdfPngChartLayout: grid_top plus the lower margin is its
// fixed_height, and each row adds its cell and one pixel of grid line. A cell 18 high at scale 2
// adds 37.
uint32_t BdfPngChartLayout::heightFor(uint32_t rows) const {
    const int64_t row_pixels = int64_t{cell_height} * scale + 1;
    return static_cast<uint32_t>(grid_top + rows * row_pixels + kMargin * label_scale);
}

// Measures the glyphs in range, derives the cell from them, and then fits as many rows on a page
// as the limits allow. bdfRenderPngChart calls it again for every page, so equal font and options
// must give an equal layout.
BdfResult<BdfPngChartLayout> bdfPngChartLayout(BdfFont& font, const BdfFormatOptions& options) {
    if (BdfStatus scale = checkScale(options); !scale) return bdfFailure(scale.error());
    BdfPngChartLayout layout;
    layout.scale = options.png.scale;
    // Labels grow at half the pace of the glyphs but keep at least their natural size: scales 1 to
    // 3 give 1, scale 4 gives 2.
    layout.label_scale = std::max(1, layout.scale / 2);
    const int64_t s = layout.scale, ls = layout.label_scale;

    // The drawn glyphs' boxes and their origin: a range of small glyphs
    // gets small cells, whatever else the font holds.
    Extent extent;
    // Puts the origin itself in the extent, so left is at most 0 and top at least 0; origin_x and
    // ascent below are therefore at least 1.
    extent.add(0, 0, 0, 0);
    for (const BdfGlyph& glyph : font.glyphs) {
        if (!inRange(glyph, options)) continue;
        extent.addBox(glyph.bbx);
        // Clearing the low four bits gives the code of the row's first cell: 0x4A belongs to row
        // 0x40. Comparing with the last row alone is enough because the glyphs are sorted by code.
        // Rows without a drawn glyph are not listed and take no space.
        const uint32_t row = static_cast<uint32_t>(glyph.encoding) & ~0xFu;
        if (layout.row_codes.empty() || layout.row_codes.back() != row)
            layout.row_codes.push_back(row);
    }
    if (layout.row_codes.empty())
        return bdfFailure(options.psf.has_range ? "the font has no glyphs in the range to draw"
                                                : "the font has no encoded glyphs to draw");
    // A pixel of paper around the largest box.
    const int64_t cell_width = extent.right - extent.left + 2;
    const int64_t cell_height = extent.top - extent.bottom + 2;
    // The extra pixel is the grid line that goes with each cell. An extent of -1 to 8 across and
    // -4 to 12 up gives a cell of 11 by 18, which at scale 2 takes 23 by 37 image pixels.
    const int64_t cell_pixels_x = cell_width * s + 1, cell_pixels_y = cell_height * s + 1;

    const int64_t margin = kMargin * ls;
    // Six characters are the prefix and four digits of a row's label. The final 1 leaves room for
    // the grid line at grid_left - 1.
    const int64_t grid_left = margin + bdfPngLabelWidth(6, ls) + kGap * ls + 1;
    // Two lines of labels stand above the grid, the title and the column digits, each followed by
    // a gap; the last pixel is for the top grid line.
    const int64_t grid_top = margin + 2 * (BDF_PNG_LABEL_HEIGHT + kGap) * ls + 1;
    const int64_t grid_right = grid_left + 16 * cell_pixels_x;
    const int64_t width = grid_right + margin;
    const int64_t fixed_height = grid_top + margin;
    // At least one row has to fit. This is checked on the 64-bit values, before they are narrowed
    // to the layout's fields below.
    if (width > BDF_PNG_MAX_SIDE || fixed_height + cell_pixels_y > BDF_PNG_MAX_SIDE)
        return bdfFailure(tooLarge("a chart of this font", width, fixed_height + cell_pixels_y));

    layout.cell_width = static_cast<uint32_t>(cell_width);
    layout.cell_height = static_cast<uint32_t>(cell_height);
    layout.origin_x = static_cast<int32_t>(1 - extent.left);
    // Distance from the cell's top to the baseline, in font pixels: the blank row plus the rows
    // above the baseline, 13 when top is 12.
    layout.ascent = static_cast<int32_t>(1 + extent.top);
    layout.grid_left = static_cast<uint32_t>(grid_left);
    layout.grid_top = static_cast<uint32_t>(grid_top);
    // The title may widen the chart, up to the limit (and is cut there);
    // with pages it says which, which may make it wider and the pages
    // shorter: a second pass settles that.
    layout.pages = 1;
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass assumes one page and so has no page text. The second measures the last
        // page's title, whose number has the most digits.
        const std::string title = titleOf(font, options, layout.pages - 1, layout.pages);
        const int64_t title_width = bdfPngLabelWidth(title.size(), ls) + 2 * margin;
        layout.width = static_cast<uint32_t>(
            std::max(width, std::min<int64_t>(title_width, BDF_PNG_MAX_SIDE)));
        // The area limit makes the height depend on the width: a title that widens the chart can
        // lower the page and with it the rows it holds.
        const int64_t page_height = std::min<int64_t>(BDF_PNG_MAX_SIDE,
                                                      BDF_PNG_MAX_PIXELS / layout.width);
        layout.rows_per_page =
            static_cast<uint32_t>(std::min<int64_t>((page_height - fixed_height) / cell_pixels_y,
                                                    static_cast<int64_t>(layout.row_codes.size())));
        // The earlier check looked at the sides only, so the area limit may still leave no room
        // for a whole row. Stopping here also keeps the page count below from dividing by zero.
        if (layout.rows_per_page == 0)
            return bdfFailure(
                tooLarge("a chart of this font", layout.width, fixed_height + cell_pixels_y));
        // Rounds up, so that a remainder gets its own page: 40 rows at 16 a page give (40 + 15) /
        // 16 = 3.
        layout.pages = (layout.row_codes.size() + layout.rows_per_page - 1) / layout.rows_per_page;
        if (layout.pages == 1) break;
    }
    return layout;
}

BdfResult<BdfImage> bdfRenderPngChart(BdfFont& font, const BdfFormatOptions& options, size_t page) {
    BdfResult<BdfPngChartLayout> laid_out = bdfPngChartLayout(font, options);
    if (!laid_out) return bdfFailure(laid_out.error());
    const BdfPngChartLayout& layout = laid_out.value();
    // Pages count from 0 here and from 1 in messages and titles. The check also keeps first_row
    // below the number of rows, without which the subtraction for rows would wrap.
    if (page >= layout.pages)
        return bdfFailure("the chart has " + std::to_string(layout.pages) + " pages, not " +
                          std::to_string(page + 1));
    const int64_t s = layout.scale, ls = layout.label_scale;
    const size_t first_row = page * layout.rows_per_page;
    // The last page holds only what is left: of 40 rows at 16 a page, page 2 starts at row 32 and
    // has 8. The image is made just high enough for them.
    const size_t rows = std::min<size_t>(layout.rows_per_page, layout.row_codes.size() - first_row);
    BdfImage image = bdfPngBlankImage(layout.width, layout.heightFor(static_cast<uint32_t>(rows)));

    const int64_t margin = kMargin * ls;
    bdfPngDrawLabel(image, titleOf(font, options, page, layout.pages), margin, margin, ls,
                    image.width - margin);

    const int64_t cell_x = int64_t{layout.cell_width} * s, cell_y = int64_t{layout.cell_height} * s;
    const int64_t grid_left = layout.grid_left, grid_top = layout.grid_top;
    // Sixteen columns have seventeen vertical lines, hence the final 1; the height counts its
    // horizontal lines the same way.
    const int64_t grid_width = 16 * (cell_x + 1) + 1;
    const int64_t grid_height = static_cast<int64_t>(rows) * (cell_y + 1) + 1;
    const int64_t header_y = margin + (BDF_PNG_LABEL_HEIGHT + kGap) * ls;
    for (int column = 0; column < 16; ++column) {
        const int64_t x = grid_left + column * (cell_x + 1);
        bdfPngDrawLabel(image, std::string(1, "0123456789ABCDEF"[column]),
                        x + (cell_x - 3 * ls) / 2, header_y, ls, image.width);
        // Each column draws the line to its left, in the pixel before the cell. The right edge of
        // the grid is closed by one more line after the loop.
        bdfPngFillRect(image, x - 1, grid_top - 1, 1, grid_height, BDF_PNG_GRID_LINE);
    }
    bdfPngFillRect(image, grid_left - 1 + 16 * (cell_x + 1), grid_top - 1, 1, grid_height,
                   BDF_PNG_GRID_LINE);

    const bool unicode = codesAreUnicode(font);
    const int bpp = bppOf(font);
    // Glyphs are sorted by code: one pass finds each row's glyphs.
    auto glyph = std::lower_bound(
        font.glyphs.begin(), font.glyphs.end(), layout.row_codes[first_row],
        [](const BdfGlyph& g, uint32_t code) { return static_cast<uint32_t>(g.encoding) < code; });
    for (size_t r = 0; r < rows; ++r) {
        const uint32_t row_code = layout.row_codes[first_row + r];
        const int64_t y = grid_top + static_cast<int64_t>(r) * (cell_y + 1);
        bdfPngFillRect(image, grid_left - 1, y - 1, grid_width, 1, BDF_PNG_GRID_LINE);
        // The label is centred on the cell's height, or starts at its top when the cell is lower
        // than the label.
        bdfPngDrawLabel(image, codeLabel(row_code, unicode), margin,
                        y + std::max<int64_t>(0, (cell_y - BDF_PNG_LABEL_HEIGHT * ls) / 2), ls,
                        grid_left);
        for (int column = 0; column < 16; ++column) {
            const uint32_t code = row_code + column;
            const int64_t x = grid_left + column * (cell_x + 1);
            // The iterator only moves forward, which works because row codes and columns both
            // ascend. Of several glyphs with one code the first is drawn, and the rest are passed
            // over on the way to the next code.
            while (glyph != font.glyphs.end() && static_cast<uint32_t>(glyph->encoding) < code)
                ++glyph;
            if (glyph == font.glyphs.end() || static_cast<uint32_t>(glyph->encoding) != code ||
                !inRange(*glyph, options)) {
                // The fill covers just the inside of the cell, so the grid lines around it stay. A
                // glyph outside the range is shown like a missing one when its row is drawn for
                // the sake of others.
                bdfPngFillRect(image, x, y, cell_x, cell_y, BDF_PNG_NO_GLYPH);
                continue;
            }
            drawGlyph(image, *glyph, bpp, x + int64_t{layout.origin_x} * s,
                      y + int64_t{layout.ascent} * s, s);
        }
    }
    bdfPngFillRect(image, grid_left - 1, grid_top - 1 + static_cast<int64_t>(rows) * (cell_y + 1),
                   grid_width, 1, BDF_PNG_GRID_LINE);
    return image;
}

// Fails at the first bad sequence and returns no partial text. An empty text is valid and gives no
// codes.
BdfResult<std::vector<uint32_t>> bdfDecodeUtf8Text(const std::string& text) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    std::vector<uint32_t> codes;
    for (size_t pos = 0; pos < bytes.size();) {
        uint32_t code = 0;
        const size_t length = bdfPsfDecodeCharacter(bytes, pos, &code);
        // The shortest form only, and only the code points of Unicode.
        std::vector<uint8_t> shortest;
        // Encoding the code again and comparing lengths rejects overlong forms: a two-byte
        // sequence that decodes to 0x41 fails, as one byte is enough for it. Demanding a length
        // above 0 also ensures that the loop moves on.
        const bool valid = length > 0 && bdfPsfAppendUtf8(&shortest, code) &&
                           shortest.size() == length && code <= 0x10FFFF &&
                           !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid)
            return bdfFailure("the text is not valid UTF-8 (at byte " + std::to_string(pos + 1) +
                              ")");
        codes.push_back(code);
        pos += length;
    }
    return codes;
}

// Maps characters to glyphs, lines up one glyph per character, measures that line and then draws
// it. The maps and the line hold pointers into the font, so its glyph lists must not change until
// the image is done.
BdfResult<BdfImage> bdfRenderPngSpecimen(BdfFont& font, const BdfFormatOptions& options,
                                         std::vector<std::string>* notes) {
    if (BdfStatus scale = checkScale(options); !scale) return bdfFailure(scale.error());
    BdfResult<std::vector<uint32_t>> decoded = bdfDecodeUtf8Text(options.png.text);
    if (!decoded) return bdfFailure(decoded.error());

    const BdfCharsetMapper mapper(font);
    std::unordered_map<uint32_t, const BdfGlyph*> by_character;
    for (const BdfGlyph& glyph : font.glyphs) {
        const int64_t character = mapper.map(static_cast<uint32_t>(glyph.encoding));
        // emplace keeps an existing entry, so the first glyph for a character wins, and encoded
        // glyphs win over the unencoded ones added below. A negative result means the code has no
        // character.
        if (character >= 0) by_character.emplace(static_cast<uint32_t>(character), &glyph);
    }
    if (mapper.charset().kind == BdfCharsetKind::Unicode)
        for (const BdfGlyph& glyph : font.unencoded)
            if (glyph.wide_code >= 0)
                by_character.emplace(static_cast<uint32_t>(glyph.wide_code), &glyph);
    const BdfGlyph* fallback = nullptr;
    // The glyph's own code is compared as well, so that a lookup result with another code is not
    // taken for the default glyph.
    if (font.default_code >= 0)
        if (const BdfGlyph* g = bdfFindGlyph(&font, font.default_code, false);
            g && g->encoding == font.default_code)
            fallback = g;

    // A missing character without a default glyph: an outlined box of the
    // font's size, its advance the font box's width.
    BdfGlyph box;
    box.bbx = font.bbx;
    // At least 2 by 2, so that the box has distinct opposite edges even when the font's own box is
    // empty. The line may hold its address, so it has to live until the drawing below is finished.
    box.bbx.width = std::max<uint16_t>(font.bbx.width, 2);
    box.bbx.height = std::max<uint16_t>(font.bbx.height, 2);
    box.dwidth = box.bbx.width;
    {
        const int bpp = bppOf(font);
        const uint32_t row_bytes = bdfRowBytes(box.bbx.width, bpp);
        box.bitmap.assign(size_t{row_bytes} * box.bbx.height, 0);
        // The darkest level the depth can hold: 1 for one bit, 15 for four.
        const int ink = (1 << bpp) - 1;
        for (uint32_t y = 0; y < box.bbx.height; ++y)
            for (uint32_t x = 0; x < box.bbx.width; ++x)
                if (y == 0 || x == 0 || y + 1 == box.bbx.height || x + 1 == box.bbx.width)
                    bdfSetPixel(box.bitmap.data(), row_bytes, bpp, x, y, ink);
    }

    std::vector<const BdfGlyph*> line;
    std::unordered_map<uint32_t, bool> noted;
    for (uint32_t character : decoded.value()) {
        auto found = by_character.find(character);
        if (found != by_character.end()) {
            line.push_back(found->second);
            continue;
        }
        line.push_back(fallback ? fallback : &box);
        // A missing character is drawn each time it occurs but noted once; looking it up in noted
        // adds it as false.
        if (notes && !noted[character]) {
            noted[character] = true;
            char text[96];
            std::snprintf(text, sizeof text, "U+%04X is not in the font: drawn as %s", character,
                          fallback ? "its default glyph" : "a box (the font has no default glyph)");
            notes->push_back(text);
        }
    }

    // The line's extent around the first origin, the font's own box
    // included so that an empty or blank text still shows the line.
    Extent extent;
    extent.add(0, 0, font.bbx.y_offset, int64_t{font.bbx.y_offset} + font.bbx.height);
    int64_t pen = 0;
    for (const BdfGlyph* glyph : line) {
        // Boxes are measured as well as advances because ink may reach left of the first origin or
        // beyond the last advance.
        extent.addBox(glyph->bbx, pen);
        pen += glyph->dwidth;
    }
    // The end of the last advance counts too, so trailing blanks keep their room. Passing the
    // present bottom and top leaves the height as it is.
    extent.add(pen, pen, extent.bottom, extent.top);
    const int64_t s = options.png.scale, margin = 2 * s;
    const int64_t width = (extent.right - extent.left) * s + 2 * margin;
    const int64_t height = (extent.top - extent.bottom) * s + 2 * margin;
    // The sides are tested first, so the product is computed only for sides within the limit and
    // cannot overflow.
    if (width > BDF_PNG_MAX_SIDE || height > BDF_PNG_MAX_SIDE ||
        width * height > BDF_PNG_MAX_PIXELS)
        return bdfFailure(tooLarge("the specimen", width, height));

    BdfImage image = bdfPngBlankImage(width, height);
    const int bpp = bppOf(font);
    pen = 0;
    // Moves the extent's left edge and top to the margin. For an extent from -4 to 12 in height at
    // scale 2, the margin is 4 and the baseline 4 + 24 = 28, in an image 40 high.
    const int64_t origin_x = margin - extent.left * s, baseline = margin + extent.top * s;
    for (const BdfGlyph* glyph : line) {
        drawGlyph(image, *glyph, bpp, origin_x + pen * s, baseline, s);
        // The pen has to advance exactly as in the measuring loop above, or glyphs would leave the
        // space computed for them.
        pen += glyph->dwidth;
    }
    return image;
}

namespace {

// A specimen is one picture whatever its length. For a chart the whole layout is computed, so a
// font that cannot be charted already fails here.
BdfResult<size_t> pngFileCount(BdfFont& font, const BdfFormatOptions& options) {
    if (options.png.has_text) return size_t{1};
    BdfResult<BdfPngChartLayout> layout = bdfPngChartLayout(font, options);
    if (!layout) return bdfFailure(layout.error());
    return layout->pages;
}

// file_index is the page of the chart, counted from 0, and a specimen ignores it. The picture is
// complete before anything is written, so a failed rendering leaves the file untouched.
BdfStatus savePng(std::FILE* file, BdfFont& font, const BdfFormatOptions& options, BdfCallback,
                  void*, std::vector<std::string>* notes) {
    BdfResult<BdfImage> image = options.png.has_text
                                    ? bdfRenderPngSpecimen(font, options, notes)
                                    : bdfRenderPngChart(font, options, options.file_index);
    if (!image) return bdfFailure(image.error());
    return bdfWritePng(file, image.value());
}

}  // namespace

const BdfFormat BDF_FORMAT_PNG = {
    .name = "PNG",
    .description = "PNG picture",
    .save_extensions = {".png"},
    .save_description =
        "PNG picture: a chart of the encoded glyphs (or --range), 16 codes a row, split into "
        "numbered pages (NAME-1.png, ...) when taller than 16384 pixels; with --text a "
        "specimen of the text; --scale enlarges the pixels",
    .save = savePng,
    .file_count = pngFileCount,
};
