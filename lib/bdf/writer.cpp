// The BDF writer and the two bitmap helpers it shares with the HEX and PSF
// writers: cropping a glyph to its ink and padding it to the font box.
//
// The whole text is formatted by hand into one large buffer that goes to the
// file in big chunks: fonts of 60,000 glyphs are normal, and a formatted
// print per line would dominate the time of a save.
#include "bdf/writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "bdf/mapping_comments.h"
#include "core/model.h"

namespace {

uint32_t validBpp(const BdfFont* font) {
    uint32_t bpp = font ? font->bpp : 1;
    return bpp == 2 || bpp == 4 ? bpp : 1;
}

// Mask of the bits of a row's last byte that belong to pixels inside the
// width; the remaining low bits are padding and are ignored.
uint8_t lastByteMask(uint32_t width, uint32_t bpp) {
    uint32_t used = (width * bpp) % 8;
    return used == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - used));
}

// Rows of the glyph's bitmap that really exist: a bitmap shorter than its
// box claims is read only as far as it goes.
uint32_t availableRows(const BdfGlyph& glyph, uint32_t row_bytes) {
    if (row_bytes == 0) return 0;
    size_t rows = glyph.bitmap.size() / row_bytes;
    return static_cast<uint32_t>(std::min<size_t>(rows, glyph.bbx.height));
}

// Copies `width` pixels of a row starting at pixel `first` into `out`,
// left-aligned, with the padding bits of the last byte cleared.
void shiftRow(const uint8_t* src, uint32_t src_bytes, uint32_t first, uint32_t width, uint32_t bpp,
              uint8_t* out) {
    uint32_t out_bytes = bdfRowBytes(width, bpp);
    uint32_t bit = first * bpp;
    uint32_t byte = bit / 8;
    uint32_t shift = bit % 8;
    if (shift == 0 && byte + out_bytes <= src_bytes) {
        // Whole bytes: a plain move (the regions may overlap when cropping
        // in place).
        std::memmove(out, src + byte, out_bytes);
        if (out_bytes) out[out_bytes - 1] &= lastByteMask(width, bpp);
        return;
    }
    for (uint32_t j = 0; j < out_bytes; ++j) {
        uint32_t hi = byte + j < src_bytes ? src[byte + j] : 0;
        uint32_t lo = byte + j + 1 < src_bytes ? src[byte + j + 1] : 0;
        out[j] = static_cast<uint8_t>(shift ? (hi << shift) | (lo >> (8 - shift)) : hi);
    }
    if (out_bytes) out[out_bytes - 1] &= lastByteMask(width, bpp);
}

// ---------------------------------------------------------------------------
// Output buffer

constexpr size_t kChunk = size_t(1) << 18;  // stays in the L2 cache

// Two upper-case hex digits for every byte value.
struct HexPairs {
    char pair[256][2];
    constexpr HexPairs() : pair() {
        const char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i) {
            pair[i][0] = digits[i >> 4];
            pair[i][1] = digits[i & 15];
        }
    }
};
constexpr HexPairs kHex;

// Writers into a claimed stretch of the output buffer; each returns the
// position after what it wrote.  Callers claim enough room first.
template <size_t N>
inline char* putLiteral(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

inline char* putNumber(char* p, int64_t value) {
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (value < 0) *p++ = '-';
    size_t n = 1;
    for (uint64_t t = v; t >= 10; t /= 10) ++n;
    char* end = p + n;
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    return p + n;
}
constexpr size_t kNumberRoom = 21;

// Text that came from outside (names, comments, atoms): a line end or a
// NUL inside it would break the file's line structure, so those become
// blanks.  Texts enter a font within the text limit; one that did not is
// cut here rather than written as a line the reader would skip.
inline char* putText(char* p, std::string_view s) {
    if (s.size() > BDF_MAX_TEXT_LENGTH) [[unlikely]]
        s = s.substr(0, bdfFitTextLength(s));
    for (char c : s) *p++ = (c == '\n' || c == '\r' || c == '\0') ? ' ' : c;
    return p;
}

class Output {
public:
    Output(std::FILE* file, int32_t eol) : file_(file), buffer_(kChunk) {
        switch (eol) {
            case BDF_EOL_DOS:
                eol_ = "\r\n";
                break;
            case BDF_EOL_MAC:
                eol_ = "\r";
                break;
            default:
                eol_ = "\n";
                break;
        }
        eol_len_ = std::strlen(eol_);  // eol_[1] is then the terminating NUL
    }

    // Writes what is buffered; true when every write and the flush succeeded.
    bool finish() {
        flush();
        if (std::fflush(file_) != 0) ok_ = false;
        if (std::ferror(file_)) ok_ = false;
        return ok_;
    }

    // Room for `length` bytes at the returned position; commit() the end.
    char* claim(size_t length) {
        length += 1;  // slack for putEol
        if (length > buffer_.size() - used_) {
            flush();
            // Only a pathologically long name or row needs more than a chunk.
            if (length > buffer_.size()) buffer_.resize(length);
        }
        return buffer_.data() + used_;
    }
    void commit(char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }

    // Both bytes are stored whatever the line end's length (claims leave a
    // byte of slack), so that no variable-length copy is needed per line.
    char* putEol(char* p) const {
        p[0] = eol_[0];
        p[1] = eol_[1];
        return p + eol_len_;
    }
    size_t eolLength() const { return eol_len_; }

    // One line: the literal, an optional text, a line end.
    template <size_t N>
    void line(const char (&keyword)[N], std::string_view text = {}) {
        char* p = claim(N + text.size() + 2);
        p = putText(putLiteral(p, keyword), text);
        commit(putEol(p));
    }

private:
    void flush() {
        if (used_ && ok_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_) ok_ = false;
        used_ = 0;
    }

    std::FILE* file_;
    const char* eol_ = "\n";
    size_t eol_len_ = 1;
    std::vector<char> buffer_;
    size_t used_ = 0;
    bool ok_ = true;
};

// An unencoded glyph that keeps a code past 65535 is written with it, so
// that other programs find it there, and one that keeps an alternate code
// as `ENCODING -1 N`; its mappings follow as comments.
void writeGlyph(Output& out, const BdfGlyph& g, bool unencoded, long index, uint32_t bpp,
                const std::vector<uint8_t>& mapping) {
    const bool wide = unencoded && bdfIsWideCode(g.wide_code);
    const long code = !unencoded ? g.encoding : wide ? g.wide_code : -1;
    const long alternate = code == -1 && g.alternate_code >= 0 ? g.alternate_code : -1;
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    const size_t eol = out.eolLength();
    // The keywords and numbers of the seven fixed lines; rows are claimed
    // one by one below, so a box can never size the buffer.
    char* p = out.claim(g.name.size() + 80 + 9 * kNumberRoom + 8 * eol);

    p = putLiteral(p, "STARTCHAR ");
    if (!g.name.empty()) {
        p = putText(p, g.name);
    } else {
        p = code < 0 ? putLiteral(p, "unencoded") : putLiteral(p, "char");
        p = putNumber(p, code < 0 ? index : code);
    }
    p = putLiteral(out.putEol(p), "ENCODING ");
    p = putNumber(p, code);
    if (alternate >= 0) p = putNumber(putLiteral(p, " "), alternate);
    out.commit(out.putEol(p));
    if (!mapping.empty())
        for (const std::string& text : bdfMappingCommentLines(mapping)) out.line("COMMENT ", text);
    p = out.claim(80 + 7 * kNumberRoom + 6 * eol);
    p = putLiteral(p, "SWIDTH ");
    // Widths and box sizes are unsigned 16-bit values and are written so:
    // printed as signed, those above 32767 would read back as invalid.
    p = putLiteral(putNumber(p, g.swidth), " 0");
    p = putLiteral(out.putEol(p), "DWIDTH ");
    p = putLiteral(putNumber(p, g.dwidth), " 0");
    p = putLiteral(out.putEol(p), "BBX ");
    p = putLiteral(putNumber(p, g.bbx.width), " ");
    p = putLiteral(putNumber(p, g.bbx.height), " ");
    p = putLiteral(putNumber(p, g.bbx.x_offset), " ");
    p = putNumber(p, g.bbx.y_offset);
    p = putLiteral(out.putEol(p), "BITMAP");
    p = out.putEol(p);
    if (row_bytes == 0 && g.bbx.height != 0) p = out.putEol(p);
    out.commit(p);

    if (row_bytes != 0) {
        // Exactly `height` rows; rows a short bitmap lacks are written as 0.
        const uint8_t* data = g.bitmap.data();
        const uint32_t complete_rows = availableRows(g, row_bytes);
        const size_t line = 2 * static_cast<size_t>(row_bytes) + eol;
        // Bits right of the width are padding and are always written as 0.
        const uint8_t last_mask = lastByteMask(g.bbx.width, bpp);
        for (uint32_t r = 0; r < g.bbx.height; ++r) {
            p = out.claim(line);
            if (r < complete_rows) {
                const uint8_t* row = data + static_cast<size_t>(r) * row_bytes;
                for (uint32_t j = 0; j + 1 < row_bytes; ++j, p += 2)
                    std::memcpy(p, kHex.pair[row[j]], 2);
                std::memcpy(p, kHex.pair[row[row_bytes - 1] & last_mask], 2);
                p += 2;
            } else {
                const size_t offset = static_cast<size_t>(r) * row_bytes;
                for (uint32_t j = 0; j < row_bytes; ++j, p += 2) {
                    uint8_t b = offset + j < g.bitmap.size() ? data[offset + j] : 0;
                    if (j + 1 == row_bytes) b &= last_mask;
                    std::memcpy(p, kHex.pair[b], 2);
                }
            }
            out.commit(out.putEol(p));
        }
    }
    p = out.claim(8 + eol);
    p = putLiteral(p, "ENDCHAR");
    out.commit(out.putEol(p));
}

}  // namespace

void bdfCropGlyph(const BdfFont* font, BdfGlyph* glyph) {
    if (!glyph) return;
    const uint32_t bpp = validBpp(font);
    const BdfBBX old = glyph->bbx;
    const uint32_t row_bytes = bdfRowBytes(old.width, bpp);
    const uint32_t rows = availableRows(*glyph, row_bytes);
    const uint32_t pixels_per_byte = 8 / bpp;
    const uint8_t last_mask = lastByteMask(old.width, bpp);

    // Rows with ink give the vertical extent; the OR of all rows gives the
    // horizontal one.
    uint32_t min_x = UINT32_MAX, max_x = 0, min_y = UINT32_MAX, max_y = 0;
    uint8_t* bitmap = glyph->bitmap.data();
    uint8_t small[64];
    std::vector<uint8_t> large;
    uint8_t* ink = small;
    if (row_bytes > sizeof small) {
        large.resize(row_bytes);
        ink = large.data();
    }
    std::fill_n(ink, row_bytes, 0);
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* row = bitmap + static_cast<size_t>(y) * row_bytes;
        uint8_t any = 0;
        for (uint32_t j = 0; j + 1 < row_bytes; ++j) {
            ink[j] |= row[j];
            any |= row[j];
        }
        const uint8_t last_byte = row[row_bytes - 1] & last_mask;
        ink[row_bytes - 1] |= last_byte;
        if (!(any | last_byte)) continue;
        if (min_y == UINT32_MAX) min_y = y;
        max_y = y;
    }
    if (min_y != UINT32_MAX) {
        uint32_t first = 0;
        while (!ink[first]) ++first;
        uint32_t last = row_bytes - 1;
        while (!ink[last]) --last;
        min_x = first * pixels_per_byte + static_cast<uint32_t>(std::countl_zero(ink[first])) / bpp;
        max_x = last * pixels_per_byte +
                (7 - static_cast<uint32_t>(std::countr_zero(ink[last]))) / bpp;
    }

    if (min_y == UINT32_MAX) {
        glyph->bitmap.clear();
        glyph->bitmap.shrink_to_fit();
        glyph->bbx = BdfBBX{};
        return;
    }

    BdfBBX box = old;
    // The ascent is taken from height and y offset so that a stale derived
    // field cannot misplace the cropped box.
    int32_t ascent = old.height + old.y_offset;
    if (min_x) box.x_offset = static_cast<int16_t>(old.x_offset + static_cast<int32_t>(min_x));
    box.width = static_cast<uint16_t>(max_x + 1 - min_x);
    if (min_y) ascent -= static_cast<int32_t>(min_y);
    box.height = static_cast<uint16_t>(max_y + 1 - min_y);
    box.ascent = static_cast<int16_t>(ascent);
    box.descent = static_cast<int16_t>(box.height - ascent);
    box.y_offset = static_cast<int16_t>(-box.descent);

    if (box == old) return;
    const uint32_t new_row_bytes = bdfRowBytes(box.width, bpp);
    if (new_row_bytes == row_bytes && box.height == old.height) return;

    // Rows move up and left, so the crop is built in place: every byte is
    // written at or before the position it is read from, and each row's
    // bytes are read before they can be overwritten.
    const uint32_t bit = min_x * bpp;
    const uint32_t byte = bit / 8;
    const uint32_t shift = bit % 8;
    const uint8_t new_mask = lastByteMask(box.width, bpp);
    for (uint32_t y = 0; y < box.height; ++y) {
        const uint8_t* src = bitmap + static_cast<size_t>(y + min_y) * row_bytes + byte;
        uint8_t* dst = bitmap + static_cast<size_t>(y) * new_row_bytes;
        if (shift == 0) {
            for (uint32_t j = 0; j < new_row_bytes; ++j) dst[j] = src[j];
        } else {
            for (uint32_t j = 0; j < new_row_bytes; ++j) {
                const uint32_t hi = src[j];
                const uint32_t lo = byte + j + 1 < row_bytes ? src[j + 1] : 0;
                dst[j] = static_cast<uint8_t>((hi << shift) | (lo >> (8 - shift)));
            }
        }
        dst[new_row_bytes - 1] &= new_mask;
    }
    glyph->bitmap.resize(static_cast<size_t>(new_row_bytes) * box.height);
    glyph->bbx = box;
}

void bdfWrittenWidths(const BdfFont* font, const BdfGlyph& glyph, uint16_t* dwidth,
                      uint16_t* swidth) {
    *dwidth = glyph.dwidth;
    *swidth = glyph.swidth;
    // Glyphs of a font that keeps several widths are written with their own
    // advances.  A non-proportional font without a common width (possible
    // for fonts built in memory) uses its box width rather than writing zero
    // widths.
    if (!font || !bdfSharesMonowidth(font)) return;
    const uint16_t monowidth = font->monowidth ? font->monowidth : font->bbx.width;
    if (glyph.dwidth == monowidth) return;
    *dwidth = monowidth;
    *swidth = bdfComputeSwidth(monowidth, font->point_size, font->resolution_x);
}

void bdfPadGlyph(const BdfFont* font, const BdfGlyph* glyph, BdfGlyph* cell) {
    if (!font) return;
    bdfPadGlyphToBox(validBpp(font), font->bbx, glyph, cell);
}

void bdfPadGlyphToBox(uint32_t bpp, const BdfBBX& fb, const BdfGlyph* glyph, BdfGlyph* cell) {
    if (!glyph || !cell) return;
    bpp = bpp == 2 || bpp == 4 ? bpp : 1;
    const BdfBBX& gb = glyph->bbx;
    std::fill(cell->bitmap.begin(), cell->bitmap.end(), 0);

    const uint32_t cell_row_bytes = bdfRowBytes(fb.width, bpp);
    const uint32_t cell_rows = static_cast<uint32_t>(
        cell_row_bytes ? std::min<size_t>(cell->bitmap.size() / cell_row_bytes, fb.height) : 0);
    const uint32_t glyph_row_bytes = bdfRowBytes(gb.width, bpp);
    const uint32_t glyph_rows = availableRows(*glyph, glyph_row_bytes);

    // A glyph that already occupies exactly the font box is copied as it is.
    if (gb.width == fb.width && gb.height == fb.height && gb.x_offset == fb.x_offset &&
        gb.y_offset == fb.y_offset) {
        size_t n = std::min<size_t>(static_cast<size_t>(glyph_rows) * glyph_row_bytes,
                                    static_cast<size_t>(cell_rows) * cell_row_bytes);
        std::copy_n(glyph->bitmap.begin(), n, cell->bitmap.begin());
        return;
    }

    // Placement relative to the font box: columns right of its left edge,
    // rows below its top.  Pixels outside the cell are dropped.
    const int32_t column = static_cast<int32_t>(gb.x_offset) - fb.x_offset;
    const int32_t first_row = (static_cast<int32_t>(fb.height) + fb.y_offset) -
                              (static_cast<int32_t>(gb.height) + gb.y_offset);
    const uint32_t src_first = column < 0 ? static_cast<uint32_t>(-column) : 0;
    const uint32_t dst_first = column < 0 ? 0 : static_cast<uint32_t>(column);
    if (src_first >= gb.width || dst_first >= fb.width) return;
    const uint32_t count = std::min<uint32_t>(gb.width - src_first, fb.width - dst_first);

    // Each row's visible pixels are first gathered left-aligned, then OR-ed
    // into the cell row at the destination bit position.
    const uint32_t span_bytes = bdfRowBytes(count, bpp);
    uint8_t small[256];
    std::vector<uint8_t> large;
    uint8_t* span = small;
    if (span_bytes > sizeof small) {
        large.resize(span_bytes);
        span = large.data();
    }
    const uint32_t dst_bit = dst_first * bpp;
    const uint32_t dst_byte = dst_bit / 8;
    const uint32_t shift = dst_bit % 8;
    for (uint32_t y = 0; y < glyph_rows; ++y) {
        int32_t row = first_row + static_cast<int32_t>(y);
        if (row < 0 || row >= static_cast<int32_t>(cell_rows)) continue;
        const uint8_t* src = glyph->bitmap.data() + static_cast<size_t>(y) * glyph_row_bytes;
        uint8_t* dst = cell->bitmap.data() + static_cast<size_t>(row) * cell_row_bytes;
        shiftRow(src, glyph_row_bytes, src_first, count, bpp, span);
        for (uint32_t j = 0; j < span_bytes; ++j) {
            const uint32_t v = span[j];
            if (!v) continue;
            dst[dst_byte + j] |= static_cast<uint8_t>(v >> shift);
            if (shift && dst_byte + j + 1 < cell_row_bytes)
                dst[dst_byte + j + 1] |= static_cast<uint8_t>(v << (8 - shift));
        }
    }
}

BdfStatus bdfSaveFont(std::FILE* file, BdfFont* font, const BdfOptions* options,
                      BdfCallback callback, void* client_data) {
    if (!font) return BdfStatus();
    if (!file) return bdfFailure("no file to write the font to");
    errno = 0;  // what a failed write leaves here is the reason
    BdfOptions defaults = bdfDefaultOptions();
    if (!options) options = &defaults;
    const uint32_t bpp = validBpp(font);
    Output out(file, options->eol);

    out.line("STARTFONT 2.1");

    // Comments: one line each; a last line without a newline is written too.
    std::string_view comments = font->comments;
    while (!comments.empty()) {
        size_t nl = comments.find('\n');
        out.line("COMMENT ", comments.substr(0, nl));
        if (nl == std::string_view::npos) break;
        comments.remove_prefix(nl + 1);
    }
    out.line("FONT ", font->name);

    char* p = out.claim(128);
    p = putLiteral(p, "SIZE ");
    p = putLiteral(putNumber(p, font->point_size), " ");
    p = putLiteral(putNumber(p, font->resolution_x), " ");
    p = putNumber(p, font->resolution_y);
    if (bpp != 1) p = putNumber(putLiteral(p, " "), bpp);
    p = putLiteral(out.putEol(p), "FONTBOUNDINGBOX ");
    p = putLiteral(putNumber(p, font->bbx.width), " ");
    p = putLiteral(putNumber(p, font->bbx.height), " ");
    p = putLiteral(putNumber(p, font->bbx.x_offset), " ");
    p = putNumber(p, font->bbx.y_offset);
    out.commit(out.putEol(p));

    long counted = 0;
    for (const auto& prop : font->props)
        if (prop.name != "COMMENT") ++counted;
    p = out.claim(64);
    p = putNumber(putLiteral(p, "STARTPROPERTIES "), counted);
    out.commit(out.putEol(p));
    for (const auto& prop : font->props) {
        p = out.claim(prop.name.size() + prop.value.atom.size() + kNumberRoom + 8);
        p = putLiteral(putText(p, prop.name), " ");
        switch (prop.format) {
            case BDF_PROPERTY_INTEGER:
                p = putNumber(p, prop.value.int32);
                break;
            case BDF_PROPERTY_CARDINAL:
                // Unsigned, so that values above 2^31 read back unchanged.
                p = putNumber(p, prop.value.card32);
                break;
            default:
                if (prop.name == "COMMENT") {
                    // Read back as the text after the keyword: quotes here
                    // would be added again on every save.
                    p = putText(p, prop.value.atom);
                } else {
                    p = putLiteral(putText(putLiteral(p, "\""), prop.value.atom), "\"");
                }
                break;
        }
        out.commit(out.putEol(p));
    }
    out.line("ENDPROPERTIES");

    const size_t total = font->glyphs.size() + font->unencoded.size();
    const int32_t maximum = static_cast<int32_t>(std::min<size_t>(total, INT32_MAX));
    p = out.claim(64);
    p = putNumber(putLiteral(p, "CHARS "), static_cast<int64_t>(total));
    out.commit(out.putEol(p));
    bdfReport(callback, client_data, BDF_SAVE_START, 0, maximum);

    // Character-cell fonts are padded to the font box from one cell buffer
    // allocated for the whole save; a box too large for a glyph bitmap is
    // not padded (its glyphs are cropped like those of other fonts).
    const uint32_t cell_row_bytes = bdfRowBytes(font->bbx.width, bpp);
    const size_t cell_size = static_cast<size_t>(cell_row_bytes) * font->bbx.height;
    const bool pad = font->spacing == BDF_SPACING_CHARCELL && options->pad_cells &&
                     cell_size <= BDF_MAX_BITMAP_SIZE;
    BdfGlyph cell;
    if (pad) {
        cell.bitmap.assign(cell_size, 0);
        cell.bbx = font->bbx;
    }
    int32_t current = 0;
    auto writeOne = [&](BdfGlyph& glyph, bool unencoded, long index) {
        BdfGlyph* record = &glyph;
        if (pad) {
            cell.name = glyph.name;
            cell.encoding = glyph.encoding;
            cell.wide_code = glyph.wide_code;
            cell.alternate_code = glyph.alternate_code;
            bdfPadGlyph(font, &glyph, &cell);
            record = &cell;
        } else {
            bdfCropGlyph(font, &glyph);
        }
        // Without padding the widths change in the font as well.
        bdfWrittenWidths(font, glyph, &record->dwidth, &record->swidth);
        writeGlyph(out, *record, unencoded, index, bpp, glyph.unicode);
        if (current < INT32_MAX) ++current;
        bdfReport(callback, client_data, BDF_SAVING, current, maximum);
    };
    for (size_t i = 0; i < font->unencoded.size(); ++i)
        writeOne(font->unencoded[i], true, static_cast<long>(i));
    for (auto& glyph : font->glyphs) writeOne(glyph, false, glyph.encoding);

    out.line("ENDFONT");
    bdfReport(callback, client_data, BDF_SAVING, maximum, maximum);
    if (out.finish()) return BdfStatus();
    return bdfWriteFailure();
}
