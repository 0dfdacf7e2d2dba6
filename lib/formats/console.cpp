// Console font files: recognition, raw VGA/EGA and CP fonts, Sun vfont, and
// the size properties every console font gets.
#include "formats/console.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/io.h"
#include "core/properties.h"
#include "core/xlfd.h"
#include "formats/psf.h"

namespace {

// Turns the bytes of a console font file into BDF fonts. The kind is decided first, from magic
// bytes and then from the file size, and that decision picks a reader: the PSF loader, the vfont
// reader, or the raw reader, which a CP file runs three times. The readers share a bounds-tolerant
// byte reader and fill in box, metrics and glyphs. The size properties are added last, because
// they are computed from those finished fields and because that step also resets the modified
// flag. A CP file's three progress runs pass through an adapter that joins them.
constexpr uint32_t kConsoleResolution = 72;
// Raw and CP data store no glyph count; 256 is assumed, and a glyph's index becomes its code.
constexpr int32_t kGlyphsPerFont = 256;
// At 8 pixels a row is exactly one byte, so a glyph takes as many bytes as it has rows.
constexpr uint32_t kRawWidth = 8;

// Turns the reports of the three CP fonts into one bar over 768 glyphs.
struct CombinedProgress {
    BdfCallback callback = nullptr;
    void* client_data = nullptr;
    int32_t total = 3 * kGlyphsPerFont;
    // Glyphs reported so far over all fonts; this is what the caller sees as the current value.
    int32_t running = 0;
    // The last value the present font reported, so that only the increase is added to the sum.
    int32_t last_current = 0;
    // Set by the first report; from then on a report of 0 means that another font begins.
    bool counting = false;
};

// Adds up differences, since each font counts from 0 to 256 again. After the first font the sum is
// 256; the second font's 1 then gives 257, and the third ends at 768. The combined callback is
// called unchecked, so this function may be installed only when there is one.
void reportCombined(BdfCallbackRecord* record, void* data) {
    auto* combined = static_cast<CombinedProgress*>(data);
    // The start reports of the second and third fonts are swallowed: forwarding them would restart
    // the caller's bar. The very first 0 passes, as counting is still false.
    if (record->current == 0 && combined->counting) {
        combined->last_current = 0;
        return;
    }
    combined->counting = true;
    combined->running += record->current - combined->last_current;
    combined->last_current = record->current;
    BdfCallbackRecord out = *record;
    out.current = combined->running;
    out.maximum = combined->total;
    combined->callback(&out, combined->client_data);
}

// High byte first, whatever the byte order of the machine.
uint16_t be16(const BdfByteReader& in, size_t offset) {
    return uint16_t((in.at(offset) << 8) | in.at(offset + 1));
}

// 256 glyphs of 8 x height from `offset` on; bytes beyond the end read as 0.
BdfFontPtr loadRawFont(const BdfByteReader& in, size_t offset, uint32_t height,
                       BdfCallback callback, void* client_data) {
    // The row count doubles as the point size: at 72 dots per inch one point is one pixel.
    BdfFontPtr font = bdfNewFont(nullptr, int32_t(height), kConsoleResolution, kConsoleResolution,
                                 BDF_SPACING_CHARCELL, 1);
    if (!font) return nullptr;
    // A quarter of the height lies below the baseline: 16 rows give 4, 14 give 3 - 1 = 2, and 8
    // give 2 - 1 = 1. At the minimum height of 4 the result is 0; anything lower would go
    // negative.
    int32_t descent = int32_t(height / 4);
    // Only the 16-row fonts keep the default baseline; the others sit one
    // row lower in their cell.
    if (height != 16) descent -= 1;
    font->bbx.width = kRawWidth;
    font->bbx.height = uint16_t(height);
    font->bbx.x_offset = 0;
    font->bbx.y_offset = int16_t(-descent);
    // Must follow the box fields and precede the two logical metrics, which are copied from the
    // derived ascent and descent.
    bdfUpdateBBXDerived(&font->bbx);
    font->monowidth = kRawWidth;
    font->logical_ascent = font->bbx.ascent;
    font->logical_descent = font->bbx.descent;
    const uint16_t swidth = bdfComputeSwidth(kRawWidth, int32_t(height), kConsoleResolution);

    bdfReport(callback, client_data, BDF_LOAD_START, 0, kGlyphsPerFont);
    font->glyphs.resize(kGlyphsPerFont);
    for (int32_t i = 0; i < kGlyphsPerFont; ++i) {
        BdfGlyph& glyph = font->glyphs[size_t(i)];
        glyph.encoding = i;
        glyph.dwidth = kRawWidth;
        glyph.swidth = swidth;
        glyph.bbx = font->bbx;
        glyph.bitmap.resize(height);
        // Glyphs lie back to back without padding: with 16 rows, code 65 starts 65 * 16 = 1040
        // bytes after the offset.
        const size_t start = offset + size_t(i) * height;
        for (uint32_t row = 0; row < height; ++row) glyph.bitmap[row] = in.at(start + row);
        bdfReport(callback, client_data, BDF_LOADING, i + 1, kGlyphsPerFont);
    }
    return font;
}

// One dispatch entry. The four extents are distances from the glyph origin and are signed: a
// negative left puts the box wholly to the right of the origin. The box is left + right wide and
// up + down high, while width is the advance and may differ from it.
struct VfontEntry {
    uint16_t address;
    uint16_t byte_count;
    int8_t up, down, left, right;
    uint16_t width;
};

// Needs two passes over the decoded entries, because the font box, the spacing and the progress
// maximum must be known before the first glyph is built. Returns null only when no font could be
// created; short data yields a font with a message instead.
BdfFontPtr loadVfont(const BdfByteReader& in, BdfCallback callback, void* client_data,
                     int32_t* average_width) {
    const uint16_t max_height = be16(in, 6);
    BdfFontPtr font = bdfNewFont(nullptr, max_height, kConsoleResolution, kConsoleResolution,
                                 BDF_SPACING_PROPORTIONAL, 1);
    if (!font) return nullptr;
    // A file that ends inside the header or the dispatch table counts as truncated even if no
    // glyph reaches past the end: entries read as 0 have no bytes and are skipped.
    bool truncated = in.size() < BDF_VFONT_BITMAP_OFFSET;

    VfontEntry entries[256];
    for (size_t code = 0; code < 256; ++code) {
        // Entry 255 starts at 2560 and ends at 2569, right before the bitmap area at 2570.
        const size_t at = 10 + code * 10;
        entries[code] = {be16(in, at),          be16(in, at + 2),      int8_t(in.at(at + 4)),
                         int8_t(in.at(at + 5)), int8_t(in.at(at + 6)), int8_t(in.at(at + 7)),
                         be16(in, at + 8)};
    }

    // First pass: count, the largest extents, the box widths, and whether
    // every glyph shares the first one's box and escapement.
    int32_t count = 0, max_up = 0, max_down = 0, max_left = 0, max_right = 0;
    int64_t width_total = 0;
    bool monowidth = true;
    const VfontEntry* first = nullptr;
    for (const VfontEntry& e : entries) {
        if (e.byte_count == 0) continue;
        ++count;
        max_up = std::max<int32_t>(max_up, e.up);
        max_down = std::max<int32_t>(max_down, e.down);
        max_left = std::max<int32_t>(max_left, e.left);
        max_right = std::max<int32_t>(max_right, e.right);
        // An inverted box adds 0 instead of lowering the sum, but its glyph still counts in the
        // divisor of the average.
        width_total += std::max(0, e.left + e.right);
        if (!first) {
            first = &e;
        } else if (e.up != first->up || e.down != first->down || e.left != first->left ||
                   e.right != first->right || e.width != first->width) {
            monowidth = false;
        }
    }
    // The box encloses all glyphs, so it can be larger than each of them: up 10, down 2 and up 8,
    // down 4 give a height of 10 + 4 = 14.
    font->bbx.width = uint16_t(max_left + max_right);
    font->bbx.height = uint16_t(max_up + max_down);
    font->bbx.x_offset = int16_t(-max_left);
    font->bbx.y_offset = int16_t(-max_down);
    bdfUpdateBBXDerived(&font->bbx);
    font->logical_ascent = font->bbx.ascent;
    font->logical_descent = font->bbx.descent;
    // Without this the font stays proportional, as it was created. A single glyph counts as
    // monowidth; a font without glyphs has no first entry to take a width from.
    if (first && monowidth) {
        font->spacing = BDF_SPACING_MONOWIDTH;
        font->monowidth = first->width;
    }
    *average_width = count ? int32_t(width_total / count) : 0;

    bdfReport(callback, client_data, BDF_LOAD_START, 0, count);
    font->glyphs.reserve(size_t(count));
    int32_t done = 0;
    for (size_t code = 0; code < 256; ++code) {
        const VfontEntry& e = entries[code];
        if (e.byte_count == 0) continue;
        BdfGlyph glyph;
        glyph.encoding = int32_t(code);
        glyph.dwidth = e.width;
        glyph.swidth = bdfComputeSwidth(e.width, font->point_size, kConsoleResolution);
        const int32_t width = e.left + e.right;
        const int32_t height = e.up + e.down;
        // A glyph with an empty box is still added below, so its code and advance survive without
        // a bitmap.
        if (width > 0 && height > 0) {
            glyph.bbx.width = uint16_t(width);
            glyph.bbx.height = uint16_t(height);
            glyph.bbx.x_offset = int16_t(-e.left);
            glyph.bbx.y_offset = int16_t(-e.down);
            bdfUpdateBBXDerived(&glyph.bbx);
            const size_t size = size_t(bdfRowBytes(uint32_t(width), 1)) * size_t(height);
            const size_t start = BDF_VFONT_BITMAP_OFFSET + e.address;
            // The box decides the bitmap size, not the entry. If 24 bytes are needed and the entry
            // states 20, the last 4 stay 0; if it states 30, the surplus 6 are ignored.
            const size_t take = std::min<size_t>(size, e.byte_count);
            // Only noted here, so that many cut glyphs lead to one message after the loop.
            if (start + take > in.size()) truncated = true;
            glyph.bitmap.assign(size, 0);
            for (size_t k = 0; k < take; ++k) glyph.bitmap[k] = in.at(start + k);
        } else {
            bdfAppendMessageF(font.get(),
                              "Sun vfont glyph %ld has an empty box (%d x %d); its bitmap is "
                              "dropped.",
                              long(code), int(width), int(height));
        }
        font->glyphs.push_back(std::move(glyph));
        bdfReport(callback, client_data, BDF_LOADING, ++done, count);
    }
    if (truncated)
        bdfAppendMessage(font.get(), "Sun vfont file is truncated; missing bytes read as 0.");
    static constexpr char kConverted[] = "Font converted from VF to BDF.";
    bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
    bdfAppendMessage(font.get(), kConverted);
    return font;
}

// Expects final metrics and resolution. Point size and average width are stored in tenths: 16
// points become 160, a width of 8 pixels becomes 80.
void addSizeProperties(BdfFont* font, int32_t average_width) {
    const int32_t point_size = font->point_size;
    bdfAddFontPropertyInteger(font, "POINT_SIZE", point_size * 10);
    bdfAddFontPropertyInteger(font, "PIXEL_SIZE",
                              bdfComputePixelSize(point_size, font->resolution_y));
    bdfAddFontPropertyCardinal(font, "RESOLUTION_X", font->resolution_x);
    bdfAddFontPropertyCardinal(font, "RESOLUTION_Y", font->resolution_y);
    bdfAddFontPropertyInteger(font, "FONT_ASCENT", font->logical_ascent);
    bdfAddFontPropertyInteger(font, "FONT_DESCENT", font->logical_descent);
    bdfAddFontPropertyInteger(font, "AVERAGE_WIDTH", average_width * 10);
    const char* spacing = font->spacing == BDF_SPACING_CHARCELL    ? "C"
                          : font->spacing == BDF_SPACING_MONOWIDTH ? "M"
                                                                   : "P";
    bdfAddFontPropertyAtom(font, "SPACING", spacing);
    // A font just read is unmodified; the additions above set the flag.
    font->modified = 0;
}

}  // namespace

// Magic bytes go before sizes, since a PSF or vfont file may happen to have a length that also
// fits a raw dump. Each length check guards the byte access after it.
BdfConsoleKind bdfConsoleFontKind(std::span<const uint8_t> bytes) {
    const size_t size = bytes.size();
    if (size >= 4 && std::memcmp(bytes.data(), "# co", 4) == 0) return BDF_CONSOLE_KIND_COMBINED;
    switch (bdfPsfVersion(bytes)) {
        case 1:
            return BDF_CONSOLE_KIND_PSF1;
        case 2:
            return BDF_CONSOLE_KIND_PSF2;
        default:
            break;
    }
    if (size >= 2 && bytes[0] == 0x01 && bytes[1] == 0x1E) return BDF_CONSOLE_KIND_VFONT;
    if (size == BDF_CP_FILE_SIZE) return BDF_CONSOLE_KIND_CP;
    // Accepts multiples of 256 from 4 * 256 = 1024 to 32 * 256 = 8192 bytes; 4096 bytes mean 16
    // rows. An empty file passes the remainder test but fails on its height of 0.
    if (size % kGlyphsPerFont == 0) {
        const size_t height = size / kGlyphsPerFont;
        if (height >= BDF_RAW_MIN_HEIGHT && height <= BDF_RAW_MAX_HEIGHT)
            return BDF_CONSOLE_KIND_RAW;
    }
    return BDF_CONSOLE_KIND_NONE;
}

// Each readable kind has its own branch, which ends by adding the size properties and handing the
// fonts over. On failure no fonts are returned, not even those of a CP file that were already
// read.
BdfResult<std::vector<BdfFontPtr>> bdfLoadConsoleFont(std::span<const uint8_t> bytes,
                                                      const BdfOptions* options,
                                                      BdfCallback callback, void* client_data) {
    std::vector<BdfFontPtr> fonts;
    const BdfByteReader in(bytes);
    switch (bdfConsoleFontKind(bytes)) {
        case BDF_CONSOLE_KIND_NONE:
            return bdfFailure("not a recognised console font format");
        case BDF_CONSOLE_KIND_COMBINED:
            return bdfFailure("a combined-font description file");
        case BDF_CONSOLE_KIND_PSF1:
        case BDF_CONSOLE_KIND_PSF2: {
            int32_t cell_width = 0;
            // The PSF loader supplies the cell width, which serves as the average width; its error
            // text is passed on as it is.
            BdfResult<BdfFontPtr> psf = bdfLoadPsfFont(bytes, callback, client_data, &cell_width);
            if (!psf) return bdfFailure(psf.error());
            addSizeProperties(psf->get(), cell_width);
            fonts.push_back(psf.take());
            return fonts;
        }
        case BDF_CONSOLE_KIND_VFONT: {
            int32_t average_width = 0;
            BdfFontPtr font = loadVfont(in, callback, client_data, &average_width);
            if (!font) return bdfFailure("cannot create a font");
            addSizeProperties(font.get(), average_width);
            fonts.push_back(std::move(font));
            return fonts;
        }
        case BDF_CONSOLE_KIND_CP: {
            CombinedProgress combined;
            combined.callback = callback;
            combined.client_data = client_data;
            // The blocks fit the fixed file size: the last font starts at 7732 and takes 256 * 8 =
            // 2048 bytes, ending at 9780. The progress state lives outside the loop so that it
            // carries over from font to font.
            for (size_t k = 0; k < 3; ++k) {
                BdfFontPtr font = loadRawFont(in, BDF_CP_FONT_OFFSETS[k], BDF_CP_FONT_HEIGHTS[k],
                                              callback ? reportCombined : nullptr, &combined);
                if (!font) return bdfFailure("cannot create a font");
                // One note speaks for all three fonts and is kept on the last, the 8-row one.
                if (k == 2) {
                    static constexpr char kConverted[] = "Fonts converted from CP to BDF.";
                    bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
                    bdfAppendMessage(font.get(), kConverted);
                }
                addSizeProperties(font.get(), kRawWidth);
                fonts.push_back(std::move(font));
            }
            return fonts;
        }
        case BDF_CONSOLE_KIND_RAW: {
            // Exact, as recognition has already required a multiple of 256 and a height from 4 to
            // 32.
            const uint32_t height = uint32_t(bytes.size() / kGlyphsPerFont);
            BdfFontPtr font = loadRawFont(in, 0, height, callback, client_data);
            if (!font) return bdfFailure("cannot create a font");
            static constexpr char kConverted[] = "Font converted from VGA/EGA to BDF.";
            bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
            bdfAppendMessage(font.get(), kConverted);
            addSizeProperties(font.get(), kRawWidth);
            fonts.push_back(std::move(font));
            return fonts;
        }
    }
    (void)options;
    return bdfFailure("not a recognised console font format");
}
