#include "edit/glyph_list_wire.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/io.h"

namespace {

// Rows of a box as sent on the wire; negative when the box is inconsistent.
long wireHeight(const BdfBBX& bbx) { return long(bbx.ascent) + long(bbx.descent); }

// Returns -1 for a negative height, so that callers can tell a bad box from an empty one, whose
// size is 0.
long wireBitmapSize(const BdfBBX& bbx, uint32_t bpp) {
    long height = wireHeight(bbx);
    if (height < 0) return -1;
    return long(bdfRowBytes(bbx.width, bpp)) * height;
}

// Record tags of the glyph fields sent after the name (see the header).
constexpr uint8_t kSwidthTag = 'S';
constexpr uint8_t kAlternateCodeTag = 'A';

// The name as readers take it: up to its first NUL.
std::string_view wireName(const BdfGlyph& g) {
    std::string_view name = g.name;
    return name.substr(0, std::min(name.size(), name.find('\0')));
}

// Bytes of the records a glyph sends after its name.
size_t recordsSize(const BdfGlyph& g) {
    return (g.swidth ? 2 + 2 : 0) + (g.alternate_code >= 0 ? 2 + 4 : 0);
}

// L: name, NUL, and when there are records, the records and a final NUL.
size_t wireNameLength(const BdfGlyph& g) {
    const size_t name = wireName(g).size(), records = recordsSize(g);
    if (records) return name + 1 + records + 1;
    return name ? name + 1 : 0;
}

class Writer {
public:
    explicit Writer(std::vector<uint8_t>* out) : out_(out) {}
    void u8(uint32_t v) { out_->push_back(uint8_t(v)); }
    void u16(uint32_t v) {
        out_->push_back(uint8_t(v >> 8));
        out_->push_back(uint8_t(v));
    }
    void s16(int32_t v) { u16(uint16_t(int16_t(v))); }
    void s32(int32_t v) {
        uint32_t u = uint32_t(v);
        out_->push_back(uint8_t(u >> 24));
        out_->push_back(uint8_t(u >> 16));
        out_->push_back(uint8_t(u >> 8));
        out_->push_back(uint8_t(u));
    }
    void bytes(const uint8_t* data, size_t n) { out_->insert(out_->end(), data, data + n); }
    void zeros(size_t n) { out_->insert(out_->end(), n, 0); }

private:
    std::vector<uint8_t>* out_;
};

}  // namespace

BdfResult<size_t> bdfGlyphListEncodedSize(const BdfGlyphList& list) {
    if (list.glyphs.size() > 0xFFFF)
        return bdfFailure("too many glyphs for the clipboard (" +
                          std::to_string(list.glyphs.size()) + ", at most 65535)");
    if (list.bpp != 1 && list.bpp != 2 && list.bpp != 4)
        return bdfFailure("bits per pixel " + std::to_string(list.bpp) + " cannot be sent");
    size_t total = BDF_CLIPLIST_HEADER_SIZE;
    for (const BdfGlyph& g : list.glyphs) {
        size_t name_length = wireNameLength(g);
        if (name_length > 0xFFFF)
            return bdfFailure("glyph " + std::to_string(g.encoding) + ": name too long");
        long bitmap_size = wireBitmapSize(g.bbx, list.bpp);
        if (bitmap_size < 0 || bitmap_size > long(BDF_MAX_BITMAP_SIZE))
            return bdfFailure("glyph " + std::to_string(g.encoding) + ": bitmap does not fit");
        if (g.unicode.size() > 0xFFFF)
            return bdfFailure("glyph " + std::to_string(g.encoding) + ": mapping too long");
        total += BDF_CLIPLIST_GLYPH_HEAD_SIZE + name_length + size_t(bitmap_size) + 2 +
                 g.unicode.size();
    }
    return total;
}

BdfResult<std::vector<uint8_t>> bdfEncodeGlyphList(const BdfGlyphList& list) {
    BdfResult<size_t> total = bdfGlyphListEncodedSize(list);
    if (!total) return bdfFailure(total.error());
    std::vector<uint8_t> out;
    out.reserve(total.value());
    Writer w(&out);
    w.u16(list.bpp);
    w.s32(list.start);
    w.s32(list.end);
    w.u16(uint32_t(list.glyphs.size()));
    w.u16(list.bbx.width);
    w.s16(list.bbx.x_offset);
    w.s16(list.bbx.ascent);
    w.s16(list.bbx.descent);
    for (const BdfGlyph& g : list.glyphs) {
        size_t name_length = wireNameLength(g);
        size_t bitmap_size = size_t(wireBitmapSize(g.bbx, list.bpp));
        // A glyph that keeps a code past the grid sends that code; its
        // place in the list is implied (see the decoder).
        w.s32(bdfIsWideCode(g.wide_code) ? g.wide_code : g.encoding);
        w.u16(g.dwidth);
        w.u16(uint32_t(name_length));
        w.u16(g.bbx.width);
        w.s16(g.bbx.x_offset);
        w.s16(g.bbx.ascent);
        w.s16(g.bbx.descent);
        if (name_length) {
            const std::string_view name = wireName(g);
            w.bytes(reinterpret_cast<const uint8_t*>(name.data()), name.size());
            w.zeros(1);
        }
        if (recordsSize(g)) {
            if (g.swidth) {
                w.u8(kSwidthTag);
                w.u8(2);
                w.u16(g.swidth);
            }
            if (g.alternate_code >= 0) {
                w.u8(kAlternateCodeTag);
                w.u8(4);
                w.s32(g.alternate_code);
            }
            w.zeros(1);
        }
        size_t have = std::min(bitmap_size, g.bitmap.size());
        w.bytes(g.bitmap.data(), have);
        w.zeros(bitmap_size - have);
        w.u16(uint32_t(g.unicode.size()));
        w.bytes(g.unicode.data(), g.unicode.size());
    }
    return out;
}

namespace {

// Reads the four box fields the format carries and derives the other two.
// False when the derived values do not fit the model's 16-bit fields.
bool readBox(BdfByteReader& r, BdfBBX* bbx) {
    bbx->width = r.u16be();
    bbx->x_offset = r.s16be();
    bbx->ascent = r.s16be();
    bbx->descent = r.s16be();
    long height = long(bbx->ascent) + long(bbx->descent);
    // A descent of -32768 is refused because its negation, 32768, does not fit the 16-bit y
    // offset. Ascent 10 with descent -3 passes and gives height 7 and y offset 3.
    if (height < 0 || height > 0xFFFF || bbx->descent == INT16_MIN) return false;
    bbx->height = uint16_t(height);
    bbx->y_offset = int16_t(-bbx->descent);
    return true;
}

// The records between the NUL that ends the name and the final NUL of the
// name field.  Applied only when they fill that stretch exactly; otherwise
// the bytes are not records (an older writer's name may have held a NUL)
// and are ignored, as readers that know no records ignore them.
void readRecords(std::span<const uint8_t> tail, BdfGlyph* g) {
    size_t pos = 0;
    while (pos < tail.size()) {
        if (tail[pos] == 0 || tail.size() - pos < 2 || tail.size() - pos - 2 < tail[pos + 1])
            return;
        pos += 2 + tail[pos + 1];
    }
    for (pos = 0; pos < tail.size(); pos += 2 + tail[pos + 1]) {
        const uint8_t tag = tail[pos], length = tail[pos + 1];
        const uint8_t* data = tail.data() + pos + 2;
        if (tag == kSwidthTag && length == 2) {
            g->swidth = uint16_t((data[0] << 8) | data[1]);
        } else if (tag == kAlternateCodeTag && length == 4) {
            const int32_t code = int32_t((uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) |
                                         (uint32_t(data[2]) << 8) | data[3]);
            g->alternate_code = code >= 0 ? code : -1;
        }
        // Records of other tags (or lengths) belong to newer writers.
    }
}

}  // namespace

BdfResult<BdfGlyphList> bdfDecodeGlyphList(std::span<const uint8_t> bytes) {
    BdfByteReader r(bytes);
    if (!r.has(BDF_CLIPLIST_HEADER_SIZE))
        return bdfFailure("clipboard data shorter than its header (" +
                          std::to_string(bytes.size()) + " bytes)");
    BdfGlyphList decoded;
    decoded.bpp = r.u16be();
    decoded.start = r.s32be();
    decoded.end = r.s32be();
    uint32_t count = r.u16be();
    if (!readBox(r, &decoded.bbx)) return bdfFailure("clipboard list box is inconsistent");
    if (decoded.bpp != 1 && decoded.bpp != 2 && decoded.bpp != 4)
        return bdfFailure("clipboard list has " + std::to_string(decoded.bpp) + " bits per pixel");
    if (decoded.start < 0 || decoded.end < decoded.start || decoded.end > BDF_MAX_CODE)
        return bdfFailure("clipboard range " + std::to_string(decoded.start) + ".." +
                          std::to_string(decoded.end) + " is not inside 0..65535");
    if (count > uint32_t(decoded.end - decoded.start) + 1)
        return bdfFailure("clipboard holds more glyphs than its range has codes");
    // Every glyph takes at least its head and the mapping length, so the
    // count can be checked against the size before anything is allocated.
    if (size_t(count) * (BDF_CLIPLIST_GLYPH_HEAD_SIZE + 2) > r.remaining())
        return bdfFailure("clipboard announces " + std::to_string(count) +
                          " glyphs but is too short for them");
    decoded.glyphs.resize(count);
    long previous = long(decoded.start) - 1;
    for (uint32_t i = 0; i < count; ++i) {
        BdfGlyph& g = decoded.glyphs[i];
        if (!r.has(BDF_CLIPLIST_GLYPH_HEAD_SIZE))
            return bdfFailure("clipboard glyph " + std::to_string(i) + " is cut short");
        g.encoding = r.s32be();
        g.dwidth = r.u16be();
        uint32_t name_length = r.u16be();
        if (!readBox(r, &g.bbx))
            return bdfFailure("clipboard glyph " + std::to_string(i) + " has an inconsistent box");
        // A code past the grid only comes with unencoded glyphs, whose
        // indexes follow one another: the glyph takes the next index.
        if (bdfIsWideCode(g.encoding) && previous < long(decoded.end)) {
            g.wide_code = g.encoding;
            g.encoding = static_cast<int32_t>(previous + 1);
        }
        if (g.encoding <= previous || g.encoding > decoded.end)
            return bdfFailure("clipboard glyph code " + std::to_string(g.encoding) +
                              " is out of order or outside the range");
        previous = g.encoding;
        if (name_length > 0) {
            auto name = r.bytes(name_length);
            if (!r.ok())
                return bdfFailure("clipboard glyph " + std::to_string(g.encoding) +
                                  ": name runs past the end");
            if (name[name_length - 1] != 0)
                return bdfFailure("clipboard glyph " + std::to_string(g.encoding) +
                                  ": name is not terminated");
            // A name stops at its first NUL, as a C string would; records
            // may follow it.
            size_t n = 0;
            while (name[n] != 0) ++n;
            g.name.assign(reinterpret_cast<const char*>(name.data()), n);
            if (n + 1 < name_length) readRecords(name.subspan(n + 1, name_length - n - 2), &g);
            // A glyph keeps a code past the grid or an alternate code, not both.
            if (g.wide_code >= 0) g.alternate_code = -1;
        }
        size_t bitmap_size = size_t(bdfRowBytes(g.bbx.width, decoded.bpp)) * g.bbx.height;
        if (bitmap_size > BDF_MAX_BITMAP_SIZE)
            return bdfFailure("clipboard glyph " + std::to_string(g.encoding) +
                              ": bitmap larger than 65535 bytes");
        auto bitmap = r.bytes(bitmap_size);
        uint32_t mapping_length = r.u16be();
        auto mapping = r.bytes(mapping_length);
        if (!r.ok())
            return bdfFailure("clipboard glyph " + std::to_string(g.encoding) +
                              ": data runs past the end");
        g.bitmap.assign(bitmap.begin(), bitmap.end());
        g.unicode.assign(mapping.begin(), mapping.end());
    }
    if (r.remaining() != 0)
        return bdfFailure("clipboard data has " + std::to_string(r.remaining()) +
                          " bytes after its last glyph");
    return decoded;
}
