// HEX font output (one line per encoded glyph: code, colon, cell bitmap in
// hex) and the SBIT metrics file written beside a BDF font.
#include "bdf/hex_sbit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bdf/writer.h"
#include "core/model.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

void appendHex(std::string* out, uint32_t value, int min_digits) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = kHexDigits[value & 15];
        value >>= 4;
    } while (value && n < 8);
    for (int i = n; i < min_digits; ++i) out->push_back('0');
    while (n) out->push_back(digits[--n]);
}

bool writeAll(std::FILE* file, const std::string& text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size())
        return false;
    return true;
}

// A glyph takes the whole cell when its advance passes the half cell (HEX
// widths are advances), or when its ink reaches past the columns a half
// row holds (a narrow line would cut it off).  Only a glyph without an
// advance is judged by its box.
bool isWide(const BdfGlyph& glyph, uint32_t width, const uint8_t* cell, uint32_t rows,
            uint32_t row_bytes, uint32_t half_row_bytes) {
    if ((glyph.dwidth ? glyph.dwidth : glyph.bbx.width) > width / 2) return true;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* row = cell + static_cast<size_t>(y) * row_bytes;
        for (uint32_t j = half_row_bytes; j < row_bytes; ++j)
            if (row[j]) return true;
    }
    return false;
}

// In a 1-bit cell 24 or 32 pixels wide (Unifont's wide glyphs beside its
// narrow ones) a glyph takes the bytes of its advance or of its ink,
// whichever is more: 8, 16, 24 or 32 pixels.
bool widthsInSteps(uint32_t width, uint32_t bpp) {
    return bpp == 1 && (width == 24 || width == 32);
}

uint32_t stepRowBytes(const BdfGlyph& glyph, const uint8_t* cell, uint32_t rows,
                      uint32_t row_bytes) {
    const uint32_t advance = glyph.dwidth ? glyph.dwidth : glyph.bbx.width;
    uint32_t bytes = std::max<uint32_t>((advance + 7) / 8, 1);
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* row = cell + static_cast<size_t>(y) * row_bytes;
        for (uint32_t j = row_bytes; j > bytes; --j)
            if (row[j - 1]) {
                bytes = j;
                break;
            }
    }
    return std::min(bytes, row_bytes);
}

// The rows of a glyph's ink above and below its baseline.
struct InkRows {
    bool any = false;
    int above = 0;  // rows of ink above the baseline
    int below = 0;  // rows of ink below it
};

InkRows inkRows(const BdfGlyph& glyph, uint32_t bpp) {
    InkRows ink;
    const uint32_t row_bytes = bdfRowBytes(glyph.bbx.width, bpp);
    if (row_bytes == 0) return ink;
    const uint32_t rows =
        static_cast<uint32_t>(std::min<size_t>(glyph.bitmap.size() / row_bytes, glyph.bbx.height));
    const uint32_t used = (uint32_t(glyph.bbx.width) * bpp) % 8;
    const uint8_t last_mask = used ? static_cast<uint8_t>(0xFF << (8 - used)) : 0xFF;
    const int ascent = int(glyph.bbx.height) + glyph.bbx.y_offset;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* row = glyph.bitmap.data() + static_cast<size_t>(y) * row_bytes;
        uint8_t bits = row[row_bytes - 1] & last_mask;
        for (uint32_t j = 0; j + 1 < row_bytes && !bits; ++j) bits |= row[j];
        if (!bits) continue;
        // Row y lies between ascent - y and ascent - y - 1 above the baseline.
        const int top = ascent - int(y), bottom = ascent - int(y) - 1;
        if (!ink.any) {
            ink.above = top;
            ink.any = true;
        }
        ink.below = -bottom;
    }
    return ink;
}

// The cell the glyphs are drawn into: the font box when it is 16 rows
// high, otherwise 16 rows on Unifont's baseline, when the glyphs' ink fits
// there.
BdfResult<BdfBBX> hexCell(const BdfFont& font, uint32_t bpp) {
    BdfBBX cell = font.bbx;
    if (cell.height == BDF_HEX_ROWS) return cell;
    // Ink only above the baseline (or only below it) reaches 0 rows on the
    // other side.
    int above = 0, below = 0;
    for (const BdfGlyph& g : font.glyphs) {
        const InkRows ink = inkRows(g, bpp);
        if (!ink.any) continue;
        above = std::max(above, ink.above);
        below = std::max(below, ink.below);
    }
    if (above > BDF_HEX_ASCENT || below > BDF_HEX_DESCENT)
        return bdfFailure(
            "HEX glyphs are " + std::to_string(BDF_HEX_ROWS) + " rows high, at most " +
            std::to_string(BDF_HEX_ASCENT) + " above the baseline and " +
            std::to_string(BDF_HEX_DESCENT) + " below it, but the glyphs of this font (" +
            std::to_string(font.bbx.height) + " rows high) reach " + std::to_string(above) +
            " rows above and " + std::to_string(below) + " below");
    cell.height = BDF_HEX_ROWS;
    cell.ascent = BDF_HEX_ASCENT;
    cell.descent = BDF_HEX_DESCENT;
    cell.y_offset = -BDF_HEX_DESCENT;
    return cell;
}

}  // namespace

namespace {

// hexdraw draws each row in '-' and '#', the first after the code and a
// tab, the others on lines of their own after a tab, and ends each glyph
// with an empty line, as Unifont's hexdraw does.
void appendDrawRow(std::string* out, const uint8_t* row, uint32_t bytes) {
    out->push_back('\t');
    for (uint32_t j = 0; j < bytes; ++j)
        for (int bit = 7; bit >= 0; --bit) out->push_back((row[j] >> bit) & 1 ? '#' : '-');
    out->push_back('\n');
}

// The glyphs written: the encoded ones, then the unencoded ones that keep
// a code past 65535, in code order.
std::vector<std::pair<uint32_t, const BdfGlyph*>> codedGlyphs(const BdfFont& font) {
    std::vector<std::pair<uint32_t, const BdfGlyph*>> coded;
    coded.reserve(font.glyphs.size());
    for (const BdfGlyph& g : font.glyphs)
        coded.emplace_back(static_cast<uint32_t>(g.encoding) & 0xFFFF, &g);
    const size_t encoded = coded.size();
    for (const BdfGlyph& g : font.unencoded)
        if (bdfIsWideCode(g.wide_code)) coded.emplace_back(static_cast<uint32_t>(g.wide_code), &g);
    std::sort(coded.begin() + static_cast<ptrdiff_t>(encoded), coded.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return coded;
}

BdfStatus exportCells(std::FILE* file, BdfFont* font, bool draw, BdfCallback callback,
                      void* client_data) {
    if (!file) return bdfFailure("no file to write");
    if (!font) return bdfFailure("no font to export");
    const auto coded = codedGlyphs(*font);
    if (coded.empty()) return BdfStatus();
    const uint32_t bpp = font->bpp == 2 || font->bpp == 4 ? font->bpp : 1;
    BdfResult<BdfBBX> fitted = hexCell(*font, bpp);
    if (!fitted) return fitted.status();
    const BdfBBX cell_box = fitted.value();
    const uint32_t width = cell_box.width;
    const uint32_t height = cell_box.height;
    const uint32_t row_bytes = bdfRowBytes(width, bpp);
    const uint32_t half_row_bytes = bdfRowBytes(width / 2, bpp);
    const size_t cell_size = static_cast<size_t>(row_bytes) * height;
    // The cell is a glyph bitmap; a font box too large for one is refused
    // rather than allocated from an unchecked size.
    if (cell_size > BDF_MAX_BITMAP_SIZE)
        return bdfFailure("the font bounding box (" + std::to_string(font->bbx.width) + " x " +
                          std::to_string(font->bbx.height) +
                          ") is too large for HEX output: a cell holds at most " +
                          std::to_string(BDF_MAX_BITMAP_SIZE) + " bytes");

    const bool steps = widthsInSteps(width, bpp);
    const int32_t maximum = static_cast<int32_t>(std::min<size_t>(coded.size(), INT32_MAX));
    bdfReport(callback, client_data, BDF_EXPORT_START, 0, maximum);

    BdfGlyph cell;
    cell.bitmap.assign(cell_size, 0);
    cell.bbx = cell_box;
    std::string out;
    out.reserve(size_t(1) << 20);
    errno = 0;
    bool ok = true;
    int32_t current = 0;
    for (const auto& [code, glyph] : coded) {
        bdfPadGlyphToBox(bpp, cell_box, glyph, &cell);
        // Four digits in the BMP, six past it, as Unifont's files have them.
        appendHex(&out, code, code > 0xFFFF ? 6 : 4);
        out.push_back(':');
        const uint8_t* bitmap = cell.bitmap.data();
        const uint32_t n = steps ? stepRowBytes(*glyph, bitmap, height, row_bytes)
                           : isWide(*glyph, width, bitmap, height, row_bytes, half_row_bytes)
                               ? row_bytes
                               : half_row_bytes;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = bitmap + static_cast<size_t>(y) * row_bytes;
            if (draw) {
                appendDrawRow(&out, row, n);
                continue;
            }
            for (uint32_t j = 0; j < n; ++j) {
                out.push_back(kHexDigits[row[j] >> 4]);
                out.push_back(kHexDigits[row[j] & 15]);
            }
        }
        // Every glyph gets its own line, also when the cell is empty.
        out.push_back('\n');
        if (out.size() >= (size_t(1) << 20)) {
            ok = ok && writeAll(file, out);
            out.clear();
        }
        if (current < INT32_MAX) ++current;
        bdfReport(callback, client_data, BDF_EXPORTING, current, maximum);
    }
    ok = ok && writeAll(file, out);
    bdfReport(callback, client_data, BDF_EXPORTING, maximum, maximum);
    if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
    if (!ok) return bdfWriteFailure();
    return BdfStatus();
}

}  // namespace

BdfStatus bdfExportHex(std::FILE* file, BdfFont* font, const BdfOptions* options,
                       BdfCallback callback, void* client_data) {
    (void)options;  // HEX lines always end with LF
    return exportCells(file, font, false, callback, client_data);
}

BdfStatus bdfExportHexdraw(std::FILE* file, BdfFont* font, const BdfOptions* options,
                           BdfCallback callback, void* client_data) {
    (void)options;  // as Unifont's tools write it, with LF
    return exportCells(file, font, true, callback, client_data);
}

BdfStatus bdfSaveSbitMetrics(std::FILE* file, const BdfFont* font, const BdfOptions* options,
                             const char* generator) {
    if (!file || !font) return bdfFailure("no file or font to write the metrics of");
    errno = 0;  // what a failed write leaves here is the reason
    const int32_t eol_type = options ? options->eol : BDF_EOL_UNIX;
    const char* eol = eol_type == BDF_EOL_DOS ? "\r\n" : eol_type == BDF_EOL_MAC ? "\r" : "\n";
    std::string out;
    auto line = [&](const std::string& text) {
        out += text;
        out += eol;
    };
    auto section = [&](const char* title) {
        line(";");
        line(std::string("; ") + title);
        line(";");
    };
    auto s16 = [](int v) { return std::to_string(static_cast<int16_t>(v)); };

    if (generator) {
        line(";");
        line(std::string("; SBIT metrics file generated by \"") + generator + "\".");
        line(";");
        line("");
    }
    section("Pixels Per Em.");
    line("PPEM " + std::to_string(font->point_size));
    line("");
    if (font->spacing == BDF_SPACING_PROPORTIONAL) {
        section("Font is proportional, so do not use mono advance.");
        line("FORCECONSTANTMETRICS FALSE");
    } else {
        section("Font is not proportional, so use mono advance.");
        line("FORCECONSTANTMETRICS TRUE");
    }
    line("");
    const BdfBBX& b = font->bbx;
    section("Horizontal line metrics.");
    line("H_ASCENDER " + std::to_string(font->logical_ascent));
    line("H_DESCENDER " + std::to_string(font->logical_descent));
    line("H_WIDTHMAX " + s16(b.width));
    line("H_MINORIGINSB " + s16(b.x_offset));
    line("H_MINADVANCEBL " + s16(b.width + b.x_offset));
    line("H_MAXBEFOREBL " + s16(b.ascent));
    line("H_MINAFTERBL " + s16(b.y_offset));
    line("");
    section("Caret slope and offset info.");
    line("CARETSLOPENUMERATOR 1");
    line("CARETSLOPEDENOMINATOR 0");
    line("CARETOFFSET 0");
    line("");
    section("Bitmap options.");
    line("DIRECTION H");
    line("STORAGE FAST");
    line("");
    section("Scaled bitmap info (Not Yet Implemented).");

    bool ok = writeAll(file, out);
    if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
    if (ok) return BdfStatus();
    return bdfWriteFailure();
}
