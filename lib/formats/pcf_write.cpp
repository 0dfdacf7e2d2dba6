// Writing a PCF font: the tables bdftopcf writes, in its order and its
// default layout (glyph rows padded to 4 bytes, most significant byte and
// bit first, scan unit 1), with metrics compressed where they fit.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "bdf/writer.h"
#include "core/memory.h"
#include "core/properties.h"
#include "formats/pcf.h"
#include "formats/pcf_format.h"

namespace {

using pcf::Metrics;

// Glyph rows are padded to 4 bytes (pad index 2); tables are big-endian.
constexpr uint32_t kPadIndex = 2;
// Goes into the format word of the tables below, beside the flags for compressed metrics or ink
// bounds, so a reader learns the padding and the byte and bit order from each table itself.
constexpr uint32_t kLayout = kPadIndex | pcf::kByteMask | pcf::kBitMask;

// A growing byte buffer in the file's byte order. u16 and u32 put the high byte first, as kLayout
// declares for table contents; u32le is for the format words, which are least significant byte
// first whatever layout they announce.
class Buffer {
public:
    std::vector<uint8_t> bytes;

    size_t size() const { return bytes.size(); }
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    }
    void s16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    void s32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u32le(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    void append(const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); }
    // Pads by the length of this buffer, not by a position in the file. That comes to the same in
    // out_, because the bitmaps placed between its two halves are a multiple of 4 bytes long.
    void align4() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    // Compressed metrics take 5 bytes, uncompressed ones 12. The compressed form adds 0x80 to each
    // value, so -3 is stored as 125, and drops the attributes. A value outside the byte range
    // would wrap silently here, so callers must have asked allCompressible first.
    void metrics(const Metrics& m, bool compressed) {
        if (compressed) {
            for (int v : {int(m.left), int(m.right), int(m.width), int(m.ascent), int(m.descent)})
                u8(static_cast<uint8_t>(v + 0x80));
            return;
        }
        s16(m.left);
        s16(m.right);
        s16(m.width);
        s16(m.ascent);
        s16(m.descent);
        u16(m.attributes);
    }
};

// One glyph as it goes into the file.
struct OutGlyph {
    Metrics metrics;
    Metrics ink;
    int32_t code = -1;  // -1: no encoding
    int32_t swidth = 0;
    // A view, not a copy: the font's glyph names must stay in place until namesTable has written
    // them.
    std::string_view name;
    // Where the glyph's first row starts, counted from the start of bitmaps_ and not from the
    // start of the file.
    uint32_t bitmap_offset = 0;
};

// Takes 64 bits so that callers can add or negate 32-bit values before the test without overflow.
bool fitsShort(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// The box of the glyph's set pixels as PCF metrics; a glyph without ink
// has an empty box at the origin.  Only the first and last byte with ink
// of each row can hold the row's outermost pixels.
Metrics inkMetrics(const BdfGlyph& g, const Metrics& m) {
    Metrics ink;
    // Width and attributes are copied so that comparing ink with the glyph's metrics tells the
    // boxes apart and nothing else, and so that a blank glyph keeps its advance.
    ink.width = m.width;
    ink.attributes = m.attributes;
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, 1);
    // first_row stays -1 until a row with ink is found; the column limits start outside the box so
    // that the first such row replaces both.
    int first_row = -1, last_row = -1, first_col = g.bbx.width, last_col = -1;
    for (uint32_t y = 0; y < g.bbx.height; ++y) {
        const uint8_t* row = g.bitmap.data() + static_cast<size_t>(y) * row_bytes;
        uint32_t first = 0;
        while (first < row_bytes && !row[first]) ++first;
        // Skipping blank rows here also guarantees that the backward search below stops at a byte
        // with ink.
        if (first == row_bytes) continue;
        uint32_t last = row_bytes - 1;
        while (!row[last]) --last;
        if (first_row < 0) first_row = static_cast<int>(y);
        last_row = static_cast<int>(y);
        // The leftmost pixel is the highest bit. With row[1] = 0x18 as the row's one inked byte,
        // the first column is 8 + 3 = 11 and the last is 8 + 7 - 3 = 12.
        first_col = std::min(first_col, static_cast<int>(first * 8) + std::countl_zero(row[first]));
        last_col = std::max(last_col, static_cast<int>(last * 8) + 7 - std::countr_zero(row[last]));
    }
    if (first_row < 0) return ink;
    // The right edge is one past the last inked column: columns 11 to 12 in a glyph with left 1
    // give left 12 and right 14.
    ink.left = static_cast<int16_t>(m.left + first_col);
    ink.right = static_cast<int16_t>(m.left + last_col + 1);
    // Blank rows at the top reduce the ascent, those at the bottom the descent. For 12 rows with
    // ascent 10 and descent 2 and ink in rows 2 to 9, the ink has ascent 8 and descent 0.
    ink.ascent = static_cast<int16_t>(m.ascent - first_row);
    ink.descent = static_cast<int16_t>(m.descent - (static_cast<int>(g.bbx.height) - 1 - last_row));
    return ink;
}

// Bounds over the glyphs, as the X server states them for a font: glyphs
// whose metrics are all zero take no part.
struct Bounds {
    // Each field is bounded on its own, so min and max need not equal the metrics of one real
    // glyph. Without a counted glyph both keep their default values.
    Metrics min, max;
    bool any = false;

    void add(const Metrics& m) {
        if (!m.left && !m.right && !m.width && !m.ascent && !m.descent) return;
        // The first counted glyph seeds both bounds; starting from default metrics would pull
        // zeros into the minimum or maximum.
        if (!any) {
            min = max = m;
            any = true;
            return;
        }
        min.left = std::min(min.left, m.left);
        max.left = std::max(max.left, m.left);
        min.right = std::min(min.right, m.right);
        max.right = std::max(max.right, m.right);
        min.width = std::min(min.width, m.width);
        max.width = std::max(max.width, m.width);
        min.ascent = std::min(min.ascent, m.ascent);
        max.ascent = std::max(max.ascent, m.ascent);
        min.descent = std::min(min.descent, m.descent);
        max.descent = std::max(max.descent, m.descent);
        min.attributes = std::min(min.attributes, m.attributes);
        max.attributes = std::max(max.attributes, m.attributes);
    }
};

// The entries of a metrics table share one size, set by its format word, so a single value out of
// range makes the whole table uncompressed. Without glyphs the answer is true.
bool allCompressible(const std::vector<OutGlyph>& glyphs, bool ink) {
    for (const OutGlyph& g : glyphs) {
        const Metrics& m = ink ? g.ink : g.metrics;
        for (int v : {int(m.left), int(m.right), int(m.width), int(m.ascent), int(m.descent)})
            if (!pcf::fitsCompressed(v)) return false;
    }
    return true;
}

// Builds the file in two buffers. write() first turns the font's glyphs into glyphs_ and bitmaps_,
// then has each table method append to out_, then fills in the directory. The table methods depend
// on what prepareGlyphs left behind, and nothing is reset, so one object serves for one write().
class PcfWriter {
public:
    // The font is held by pointer and must outlive the writer; the options are copied.
    PcfWriter(BdfFont* font, const BdfOptions& options) : font_(font), options_(options) {}
    // Lays the file out; its bytes are then before(), bitmaps(), after().
    BdfStatus write();
    // Ends right behind the offsets and sizes of the bitmaps table, where its pixel data has to
    // follow. The spans point into the writer's own buffers and must not be used after it is gone.
    std::span<const uint8_t> before() const {
        return std::span<const uint8_t>(out_.bytes).first(bitmaps_at_);
    }
    std::span<const uint8_t> bitmaps() const { return bitmaps_.bytes; }
    std::span<const uint8_t> after() const {
        return std::span<const uint8_t>(out_.bytes).subspan(bitmaps_at_);
    }

private:
    BdfStatus prepareGlyphs();
    BdfStatus addGlyph(const BdfGlyph& glyph, int32_t code, std::string_view name);
    void propertiesTable(Buffer& b);
    void acceleratorsTable(Buffer& b);
    void metricsTable(Buffer& b, bool ink);
    void glyphMetricsTable(Buffer& b) { metricsTable(b, false); }
    void inkMetricsTable(Buffer& b) { metricsTable(b, true); }
    void bitmapsTable(Buffer& b);
    void encodingsTable(Buffer& b);
    void swidthsTable(Buffer& b);
    void namesTable(Buffer& b);

    BdfFont* font_;
    BdfOptions options_;
    std::vector<OutGlyph> glyphs_;
    Buffer bitmaps_;                     // rows padded to 4 bytes
    // Entry i is the total for rows padded to 1 << i bytes, so 1, 2, 4 and 8.
    uint64_t pad_sizes_[4] = {};         // bitmap sizes for each padding
    // Settled at the end of prepareGlyphs. It decides whether there is an ink metrics table and
    // whether the accelerators carry ink bounds, so it must not change once tables are being
    // written.
    bool with_ink_ = false;              // some glyph's ink box is not its box
    std::vector<uint8_t> accelerators_;  // the accelerators table once written
    // The file but for the glyph bitmaps, which go at bitmaps_at_: they are
    // written from where they were built, not copied into it.
    Buffer out_;
    // Zero also means that the bitmaps table has not been written yet. A real position cannot be
    // zero, since the directory comes first.
    size_t bitmaps_at_ = 0;
};

BdfStatus PcfWriter::addGlyph(const BdfGlyph& g, int32_t code, std::string_view name) {
    Metrics m;
    // PCF measures from the origin where BDF gives a box and its offset: 12 rows with y_offset -3
    // become ascent 9 and descent 3.
    const int64_t right = int64_t(g.bbx.x_offset) + g.bbx.width;
    const int64_t ascent = int64_t(g.bbx.height) + g.bbx.y_offset;
    // The negated offset needs a test of its own: -32768 fits 16 bits, but the descent made from
    // it, 32768, does not. Passing these tests is what makes the narrowing casts below exact.
    if (!fitsShort(right) || !fitsShort(ascent) || !fitsShort(-int64_t(g.bbx.y_offset)) ||
        g.dwidth > INT16_MAX)
        return bdfFailure("glyph " + std::to_string(code >= 0 ? code : g.encoding) +
                          " has metrics beyond what PCF holds (16-bit bearings and widths)");
    m.left = g.bbx.x_offset;
    m.right = static_cast<int16_t>(right);
    m.width = static_cast<int16_t>(g.dwidth);
    m.ascent = static_cast<int16_t>(ascent);
    m.descent = static_cast<int16_t>(-g.bbx.y_offset);

    OutGlyph out;
    out.metrics = m;
    out.ink = inkMetrics(g, m);
    out.code = code;
    out.swidth = g.swidth;
    out.name = name;
    // Taken before the buffer grows for this glyph. The cast is covered by the size limit in
    // prepareGlyphs and by the check of pad_sizes_[3] in write().
    out.bitmap_offset = static_cast<uint32_t>(bitmaps_.size());

    // Rows padded to 4 bytes with zeros; bits past the width are 0 too.
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, 1);
    // Rounds up to whole words: a row of 5 bytes takes 8.
    const uint32_t stride = (row_bytes + 3) / 4 * 4;
    const size_t start = bitmaps_.size();
    // resize fills the new bytes with zeros, which provides the row padding. It may also move the
    // buffer, so dst is taken afterwards.
    bitmaps_.bytes.resize(start + static_cast<size_t>(stride) * g.bbx.height);
    uint8_t* dst = bitmaps_.bytes.data() + start;
    // Keeps the used bits of a row's last byte: width 10 leaves 2 bits there, and the mask is
    // 0xC0. For a multiple of 8 the whole byte counts; the shift would give 0 there after the
    // cast.
    const uint8_t last_mask = g.bbx.width % 8 ? static_cast<uint8_t>(0xFF << (8 - g.bbx.width % 8))
                                              : 0xFF;
    for (uint32_t y = 0; y < g.bbx.height && row_bytes; ++y, dst += stride) {
        const size_t at = static_cast<size_t>(y) * row_bytes;
        if (at >= g.bitmap.size()) break;
        const size_t have = std::min<size_t>(row_bytes, g.bitmap.size() - at);
        std::memcpy(dst, g.bitmap.data() + at, have);
        if (have == row_bytes) dst[row_bytes - 1] &= last_mask;
    }
    // The table states its size under each of the four paddings, though the data is stored with
    // one. A row of 2 bytes counts as 2, 2, 4 and 8, so 12 such rows add 24, 24, 48 and 96.
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t pad = 1u << i;
        pad_sizes_[i] += uint64_t((row_bytes + pad - 1) / pad * pad) * g.bbx.height;
    }
    glyphs_.push_back(out);
    return BdfStatus();
}

BdfStatus PcfWriter::prepareGlyphs() {
    BdfFont* font = font_;
    const size_t total = font->glyphs.size() + font->unencoded.size();
    // Glyph index 0xFFFF marks a code without a glyph.
    const bool any_code = !font->glyphs.empty() ||
                          std::any_of(font->unencoded.begin(), font->unencoded.end(),
                                      [](const BdfGlyph& g) { return g.alternate_code >= 0; });
    // Indexes go into the encodings table as 16-bit numbers, which is why the limit applies just
    // to fonts with codes. Without codes that table has no index to hold, and the other tables can
    // count glyphs in 32 bits.
    if (total >= pcf::kNoGlyph && any_code)
        return bdfFailure("PCF holds at most 65534 glyphs with codes; the font has " +
                          std::to_string(total) + " glyphs");
    // The bitmaps are built in memory: a font whose glyphs would take more
    // than the input limit (a huge cell repeated, from a hostile file) is
    // refused before anything is allocated for them.
    uint64_t planned = 0;
    // Sums the glyphs at their own size with the stride addGlyph uses, so the two roundings must
    // stay the same.
    for (const auto* area : {&font->glyphs, &font->unencoded})
        for (const BdfGlyph& g : *area)
            planned += uint64_t((bdfRowBytes(g.bbx.width, 1) + 3) / 4 * 4) * g.bbx.height;
    const uint64_t cell_stride = (uint64_t(bdfRowBytes(font->bbx.width, 1)) + 3) / 4 * 4;
    // Padding gives each glyph the font's whole box, so the estimate becomes at least that: 1000
    // glyphs in an 8x16 cell take 4 * 16 * 1000 = 64000 bytes, however small their own boxes are.
    if (font->spacing == BDF_SPACING_CHARCELL && options_.pad_cells)
        planned = std::max<uint64_t>(planned, cell_stride * font->bbx.height * total);
    if (planned > BDF_MAX_INPUT_SIZE)
        return bdfFailure("the glyphs' bitmaps would take more than " +
                          std::to_string(BDF_MAX_INPUT_SIZE >> 20) + " MB in a PCF file");
    // Reserving up front avoids moving the arrays as glyphs are added, and the huge page advice is
    // given before the memory is filled.
    glyphs_.reserve(total);
    bdfAdviseHugePages(glyphs_.data(), glyphs_.capacity() * sizeof(OutGlyph));
    bitmaps_.bytes.reserve(planned);
    bdfAdviseHugePages(bitmaps_.bytes.data(), bitmaps_.bytes.capacity());
    // Glyphs are prepared as the BDF writer prepares them.
    const uint32_t cell_row_bytes = bdfRowBytes(font->bbx.width, 1);
    const size_t cell_size = static_cast<size_t>(cell_row_bytes) * font->bbx.height;
    const bool pad = font->spacing == BDF_SPACING_CHARCELL && options_.pad_cells &&
                     cell_size <= BDF_MAX_BITMAP_SIZE;
    // One scratch glyph serves the whole font, so that its bitmap storage can be reused. addGlyph
    // must therefore copy what it keeps from it.
    BdfGlyph work;
    if (pad) {
        work.bitmap.assign(cell_size, 0);
        work.bbx = font->bbx;
    }
    // The name is passed from the font's glyph and not through work, because OutGlyph keeps a view
    // of it that has to outlast this function.
    auto one = [&](const BdfGlyph& glyph, int32_t code) {
        if (pad) {
            bdfPadGlyph(font, &glyph, &work);
        } else {
            work.bbx = glyph.bbx;
            work.bitmap = glyph.bitmap;
            bdfCropGlyph(font, &work);
        }
        work.encoding = glyph.encoding;
        bdfWrittenWidths(font, glyph, &work.dwidth, &work.swidth);
        return addGlyph(work, code, glyph.name);
    };
    // In the order of a BDF save, the unencoded glyphs first.  One with an
    // alternate code (ENCODING -1 N) is written at N, as bdftopcf places it,
    // when no other glyph holds that code.
    std::vector<bool> taken;
    // Codes of the encoded glyphs are marked first and win, although those glyphs are written
    // later. Of two unencoded glyphs with the same free alternate code, the first gets it and the
    // second stays at -1.
    for (const BdfGlyph& g : font->unencoded) {
        int32_t code = -1;
        if (g.alternate_code >= 0 && g.alternate_code <= BDF_MAX_CODE) {
            // The map of used codes is built when the first usable alternate code turns up, so
            // fonts without one do not pay for it.
            if (taken.empty()) {
                taken.assign(BDF_CODE_COUNT, false);
                for (const BdfGlyph& e : font->glyphs)
                    if (e.encoding >= 0 && e.encoding <= BDF_MAX_CODE)
                        taken[size_t(e.encoding)] = true;
            }
            if (!taken[size_t(g.alternate_code)]) {
                code = g.alternate_code;
                taken[size_t(code)] = true;
            }
        }
        BdfStatus s = one(g, code);
        if (!s) return s;
    }
    for (const BdfGlyph& g : font->glyphs) {
        BdfStatus s = one(g, g.encoding);
        if (!s) return s;
    }
    // A single glyph whose ink differs from its box is enough to turn on the ink tables for the
    // whole font.
    for (const OutGlyph& g : glyphs_) with_ink_ |= !(g.ink == g.metrics);
    return BdfStatus();
}

void PcfWriter::propertiesTable(Buffer& b) {
    // Points at strings in the font or at the static names below, none of which change while the
    // table is built.
    struct Entry {
        const std::string* name;
        bool is_string;
        int32_t value;
        const std::string* text;
    };
    std::vector<Entry> entries;
    bool has_font = false;
    for (const BdfProperty& p : font_->props) {
        // The accelerators and the encodings hold these, as bdftopcf
        // writes them.
        if (p.name == "COMMENT" || p.name == "FONT_ASCENT" || p.name == "FONT_DESCENT" ||
            p.name == "DEFAULT_CHAR")
            continue;
        has_font |= p.name == "FONT";
        const bool is_string = p.format == BDF_PROPERTY_ATOM;
        // Signed and unsigned numbers end up as the same 32 bits. For an atom this value is a
        // placeholder that the offset of its text replaces below.
        const int32_t value = p.format == BDF_PROPERTY_CARDINAL
                                  ? static_cast<int32_t>(p.value.card32)
                                  : p.value.int32;
        entries.push_back({&p.name, is_string, value, &p.value.atom});
    }
    // Static, so that the entries can point at them. RESOLUTION is cut to a whole number: 75 dpi
    // gives 75 * 100 / 72.27, stored as 103.
    static const std::string kFont = "FONT", kResolution = "RESOLUTION";
    // The font's name fills in for a missing FONT property; an existing one is kept, so the table
    // does not gain a second.
    if (!has_font && !font_->name.empty()) entries.push_back({&kFont, true, 0, &font_->name});
    // bdftopcf states the vertical resolution also in hundredths of a
    // point per pixel.
    if (!font_->property_index.count(kResolution) && font_->resolution_y)
        entries.push_back(
            {&kResolution, false,
             static_cast<int32_t>(std::min<double>(font_->resolution_y * 100.0 / 72.27, INT32_MAX)),
             nullptr});

    // Names and string values share one pool of zero-terminated text, and entries refer to it by
    // offset. It is built first because the entries, which precede it in the file, need those
    // offsets.
    Buffer pool;
    std::vector<std::pair<uint32_t, uint32_t>> offsets;  // name, value
    for (const Entry& e : entries) {
        // For FONT as the first entry the name is at 0 and takes 5 bytes with its zero, so its
        // value starts at 5.
        const uint32_t name_at = static_cast<uint32_t>(pool.size());
        pool.append(reinterpret_cast<const uint8_t*>(e.name->data()), e.name->size());
        pool.u8(0);
        uint32_t value = static_cast<uint32_t>(e.value);
        if (e.is_string && e.text) {
            value = static_cast<uint32_t>(pool.size());
            // The font name is no atom: only atoms have their quotes doubled.
            const std::string text = *e.name == kFont ? *e.text : bdfAtomTextOfValue(*e.text);
            pool.append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
            pool.u8(0);
        }
        offsets.emplace_back(name_at, value);
    }
    b.u32le(kLayout);
    b.u32(static_cast<uint32_t>(entries.size()));
    // An entry is 4 + 1 + 4 = 9 bytes, so the array seldom ends on a word: 3 entries take 27 bytes
    // and need one of padding before the pool's size. That size leaves out the padding after the
    // pool.
    for (size_t i = 0; i < entries.size(); ++i) {
        b.u32(offsets[i].first);
        b.u8(entries[i].is_string ? 1 : 0);
        b.u32(offsets[i].second);
    }
    b.align4();
    b.u32(static_cast<uint32_t>(pool.size()));
    b.append(pool.bytes.data(), pool.size());
    b.align4();
}

void PcfWriter::acceleratorsTable(Buffer& b) {
    // The file holds the same table twice (the BDF accelerators last).
    if (!accelerators_.empty()) {
        b.append(accelerators_.data(), accelerators_.size());
        return;
    }
    // The buffer already holds earlier tables; this marks where the part to keep for the second
    // copy begins.
    const size_t start = b.size();
    Bounds bounds, ink;
    int32_t max_overlap = INT16_MIN;
    for (const OutGlyph& g : glyphs_) {
        bounds.add(g.metrics);
        ink.add(g.ink);
    }
    for (const OutGlyph& g : glyphs_) {
        const Metrics& m = g.metrics;
        // The same glyphs that Bounds::add passes over, so that the overlap and the bounds
        // describe one set.
        if (!m.left && !m.right && !m.width && !m.ascent && !m.descent) continue;
        // How far a glyph reaches past its advance: right 9 with width 8 gives 1, and a negative
        // number means space is left over.
        max_overlap = std::max<int32_t>(max_overlap, int32_t(m.right) - m.width);
    }
    // With no glyph counted, the starting value must not reach the file.
    if (!bounds.any) max_overlap = 0;
    const Metrics& lo = bounds.min;
    const Metrics& hi = bounds.max;
    // The font's logical ascent is used when the property states it, else the tallest glyph's;
    // descent works the same way.
    const int32_t ascent = font_->property_index.count("FONT_ASCENT") ? font_->logical_ascent
                                                                      : hi.ascent;
    const int32_t descent = font_->property_index.count("FONT_DESCENT") ? font_->logical_descent
                                                                        : hi.descent;
    // Compares the furthest reach past an advance with the smallest left bearing. An overlap of 1
    // and a left bearing of 0 can collide, -1 and 0 cannot.
    const bool no_overlap = max_overlap <= lo.left;
    const bool constant_metrics = lo == hi;
    // Terminal asks for more than equal metrics: the common box must fill the cell exactly, from
    // origin to advance and from font ascent to descent.
    const bool terminal = constant_metrics && hi.left == 0 && hi.right == hi.width &&
                          hi.ascent == ascent && hi.descent == descent;
    const bool constant_width = lo.width == hi.width;
    // In 64 bits: the logical ascent and descent are any 32-bit numbers.
    const int64_t a = ascent, d = descent;
    // True when the glyph boxes stay between origin and advance and between the font's ascent and
    // descent. Negating a descent of INT32_MIN would overflow in 32 bits.
    const bool ink_inside = lo.left >= 0 && max_overlap <= 0 && lo.ascent >= -d && hi.ascent <= a &&
                            -int64_t(lo.descent) <= a && hi.descent <= d;

    // The format has to agree with the block under with_ink_ below: it tells a reader whether two
    // more metrics follow.
    b.u32le((with_ink_ ? pcf::kAccelWithInkBounds : pcf::kDefaultFormat) | kLayout);
    b.u8(no_overlap);
    b.u8(constant_metrics);
    b.u8(terminal);
    b.u8(constant_width);
    b.u8(ink_inside);
    b.u8(with_ink_);
    b.u8(0);  // left to right
    b.u8(0);
    b.s32(ascent);
    b.s32(descent);
    b.s32(max_overlap);
    b.metrics(lo, false);
    b.metrics(hi, false);
    if (with_ink_) {
        b.metrics(ink.min, false);
        b.metrics(ink.max, false);
    }
    // The table holds no offsets, so the same bytes are valid wherever the second copy lands.
    accelerators_.assign(b.bytes.begin() + static_cast<std::ptrdiff_t>(start), b.bytes.end());
}

void PcfWriter::metricsTable(Buffer& b, bool ink) {
    // The compressed form has a 16-bit count, so more than 65535 glyphs force the long form even
    // if their values fit. Three compressed glyphs make 4 + 2 + 15 = 21 bytes, padded to 24.
    const bool compressed = allCompressible(glyphs_, ink) && glyphs_.size() <= UINT16_MAX;
    b.u32le((compressed ? pcf::kCompressedMetrics : pcf::kDefaultFormat) | kLayout);
    if (compressed)
        b.u16(static_cast<uint16_t>(glyphs_.size()));
    else
        b.u32(static_cast<uint32_t>(glyphs_.size()));
    for (const OutGlyph& g : glyphs_) b.metrics(ink ? g.ink : g.metrics, compressed);
    b.align4();
}

// Writes the head of the table and records where the pixel data belongs; the data itself stays in
// bitmaps_. write() relies on bitmaps_at_ changing during this call.
void PcfWriter::bitmapsTable(Buffer& b) {
    b.u32le(kLayout);
    b.u32(static_cast<uint32_t>(glyphs_.size()));
    for (const OutGlyph& g : glyphs_) b.u32(g.bitmap_offset);
    // The casts are exact because write() has checked the 8-byte total, and rounding to smaller
    // units cannot give more.
    for (uint64_t size : pad_sizes_) b.u32(static_cast<uint32_t>(size));
    // Rows of whole words: the bitmaps keep the tables after them aligned.
    bitmaps_at_ = b.size();
}

void PcfWriter::encodingsTable(Buffer& b) {
    // The starting values are crossed over, so lowest stays above highest exactly when no glyph
    // has a code.
    int32_t lowest = 0xFFFF, highest = 0, low2 = 0xFF, high2 = 0;
    for (const OutGlyph& g : glyphs_) {
        if (g.code < 0) continue;
        lowest = std::min(lowest, g.code);
        highest = std::max(highest, g.code);
        low2 = std::min(low2, g.code & 0xFF);
        high2 = std::max(high2, g.code & 0xFF);
    }
    uint16_t min1 = 0, max1 = 0, min2 = 0, max2 = 0;
    if (lowest > highest) {
        // No codes: one column of nothing.
    } else if (highest < 256) {
        // Codes below 256 need a single row, so the first byte's range stays 0 to 0.
        min2 = static_cast<uint16_t>(lowest);
        max2 = static_cast<uint16_t>(highest);
    } else {
        // The table is a rectangle over high and low bytes. Codes 0x0041 and 0x2010 span rows 0 to
        // 0x20 and columns 0x10 to 0x41: 33 rows of 50, or 1650 entries, mostly without a glyph.
        min1 = static_cast<uint16_t>(lowest >> 8);
        max1 = static_cast<uint16_t>(highest >> 8);
        min2 = static_cast<uint16_t>(low2);
        max2 = static_cast<uint16_t>(high2);
    }
    const uint32_t columns = uint32_t(max2) - min2 + 1;
    const uint32_t rows = uint32_t(max1) - min1 + 1;
    std::vector<uint16_t> table(static_cast<size_t>(columns) * rows, pcf::kNoGlyph);
    // The index is the glyph's place in glyphs_, the order the metrics, bitmaps, swidths and names
    // tables share. Code 0x2010 from the example goes to 32 * 50 + 0 = 1600. If two glyphs had one
    // code, the later would stand.
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const int32_t code = glyphs_[i].code;
        if (code < 0) continue;
        const uint32_t row = (static_cast<uint32_t>(code) >> 8) - min1;
        const uint32_t column = (static_cast<uint32_t>(code) & 0xFF) - min2;
        table[static_cast<size_t>(row) * columns + column] = static_cast<uint16_t>(i);
    }
    const int32_t dc = font_->default_code;
    b.u32le(kLayout);
    // The column range comes before the row range.
    b.u16(min2);
    b.u16(max2);
    b.u16(min1);
    b.u16(max1);
    // This is a character code, not a glyph index; a code out of range is written as 0xFFFF.
    b.u16(dc >= 0 && dc <= BDF_MAX_CODE ? static_cast<uint16_t>(dc) : pcf::kNoGlyph);
    for (uint16_t index : table) b.u16(index);
    // The header has 14 bytes, so an even number of entries leaves the table 2 bytes short of a
    // word.
    b.align4();
}

void PcfWriter::swidthsTable(Buffer& b) {
    b.u32le(kLayout);
    b.u32(static_cast<uint32_t>(glyphs_.size()));
    for (const OutGlyph& g : glyphs_) b.s32(g.swidth);
}

// Writes the offsets, the pool's size, then the pool. Names "A" and "space" give offsets 0 and 2
// and size 8. Both loops must count the closing zero alike, or later offsets drift.
void PcfWriter::namesTable(Buffer& b) {
    b.u32le(kLayout);
    b.u32(static_cast<uint32_t>(glyphs_.size()));
    uint32_t offset = 0;
    for (const OutGlyph& g : glyphs_) {
        b.u32(offset);
        offset += static_cast<uint32_t>(g.name.size()) + 1;
    }
    b.u32(offset);
    for (const OutGlyph& g : glyphs_) {
        b.append(reinterpret_cast<const uint8_t*>(g.name.data()), g.name.size());
        b.u8(0);
    }
    b.align4();
}

BdfStatus PcfWriter::write() {
    if (BdfStatus holds = bdfCheckPcfFont(*font_); !holds) return holds;
    BdfStatus prepared = prepareGlyphs();
    if (!prepared) return prepared;
    // The largest of the four totals, so one test covers them all. It comes before any table is
    // written.
    if (pad_sizes_[3] > UINT32_MAX) return bdfFailure("the font is too large for a PCF file");

    using Fill = void (PcfWriter::*)(Buffer&);
    struct Table {
        uint32_t type;
        Fill fill;
    };
    // This order is the order in the file and in the directory. The list can be made only after
    // prepareGlyphs, which decides on the ink table.
    std::vector<Table> tables = {{pcf::kProperties, &PcfWriter::propertiesTable},
                                 {pcf::kAccelerators, &PcfWriter::acceleratorsTable},
                                 {pcf::kMetrics, &PcfWriter::glyphMetricsTable},
                                 {pcf::kBitmaps, &PcfWriter::bitmapsTable}};
    if (with_ink_) tables.push_back({pcf::kInkMetrics, &PcfWriter::inkMetricsTable});
    tables.push_back({pcf::kBdfEncodings, &PcfWriter::encodingsTable});
    tables.push_back({pcf::kSwidths, &PcfWriter::swidthsTable});
    tables.push_back({pcf::kGlyphNames, &PcfWriter::namesTable});
    tables.push_back({pcf::kBdfAccelerators, &PcfWriter::acceleratorsTable});

    // The tables are written one after another after room for the
    // directory, which is filled in last.  The room reserved is what the
    // tables take at most but for the properties, the names and the
    // encodings.
    Buffer& out = out_;
    // Magic and count take 8 bytes and each table 16 for type, format, size and offset: 136 bytes
    // for 8 tables, 152 with ink metrics.
    const size_t directory = 8 + tables.size() * 16;
    out.bytes.reserve(directory + glyphs_.size() * (2 * pcf::kMetricsSize + 12) + (2u << 20));
    bdfAdviseHugePages(out.bytes.data(), out.bytes.capacity());
    out.bytes.resize(directory);
    // Offsets and sizes in the file, where the bitmaps come between.
    std::vector<std::pair<size_t, size_t>> placed;
    placed.reserve(tables.size());
    for (const Table& t : tables) {
        const size_t start = out.size();
        // Read before the table is written: for the bitmaps table the shift is still 0 here but
        // counts at its end, so its size includes the pixels. If it starts at 1000 with a 100-byte
        // head and 4000 bytes of bitmaps, its size is 4100, and the next table sits at 1100 in
        // out_ and 5100 in the file.
        const size_t shift = bitmaps_at_ ? bitmaps_.size() : 0;
        (this->*t.fill)(out);
        const size_t end = out.size() + (bitmaps_at_ ? bitmaps_.size() : 0);
        if (end > UINT32_MAX) return bdfFailure("the font is too large for a PCF file");
        placed.emplace_back(start + shift, end - (start + shift));
    }
    // Taken after the last table, since appending may move the buffer. put32 advances this
    // pointer, and the directory is written least significant byte first.
    uint8_t* entry = out.bytes.data();
    auto put32 = [&entry](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) *entry++ = static_cast<uint8_t>(v >> shift);
    };
    std::memcpy(entry, pcf::kMagic, 4);
    entry += 4;
    put32(static_cast<uint32_t>(tables.size()));
    for (size_t i = 0; i < tables.size(); ++i) {
        const size_t at = placed[i].first;
        // Turns a file offset back into a place in out_, to read the format word there: 5100 in
        // the example becomes 1100 again. The bitmaps table itself starts before bitmaps_at_ and
        // needs no correction.
        const uint8_t* table = out.bytes.data() + (at > bitmaps_at_ ? at - bitmaps_.size() : at);
        put32(tables[i].type);
        // Each table's format word is its first word.
        put32(table[0] | uint32_t(table[1]) << 8 | uint32_t(table[2]) << 16 |
              uint32_t(table[3]) << 24);
        put32(static_cast<uint32_t>(placed[i].second));
        put32(static_cast<uint32_t>(placed[i].first));
    }
    return BdfStatus();
}

}  // namespace

// Looks at the depth alone, so it can be asked before a save; write() runs it again before it
// prepares glyphs.
BdfStatus bdfCheckPcfFont(const BdfFont& font) {
    if (font.bpp != 1)
        return bdfFailure("PCF fonts hold 1-bit glyphs only; this font has " +
                          std::to_string(font.bpp) + " bits per pixel");
    return {};
}

// Joins the three parts into one vector, which copies the bitmaps once more; bdfSavePcfFont avoids
// that. Null options mean the defaults, a null font is an error.
BdfResult<std::vector<uint8_t>> bdfMakePcfFont(BdfFont* font, const BdfOptions* options) {
    if (!font) return bdfFailure("no font");
    BdfOptions o = options ? *options : bdfDefaultOptions();
    PcfWriter writer(font, o);
    if (BdfStatus written = writer.write(); !written) return bdfFailure(written.error());
    std::vector<uint8_t> bytes;
    bytes.reserve(writer.before().size() + writer.bitmaps().size() + writer.after().size());
    for (std::span<const uint8_t> part : {writer.before(), writer.bitmaps(), writer.after()})
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

BdfStatus bdfSavePcfFont(std::FILE* file, BdfFont* font, const BdfOptions* options) {
    if (!file) return bdfFailure("no file to write");
    if (!font) return bdfFailure("no font");
    BdfOptions o = options ? *options : bdfDefaultOptions();
    PcfWriter writer(font, o);
    if (BdfStatus written = writer.write(); !written) return written;
    // The layout is complete before the first byte goes out, so a font that cannot be stored
    // writes nothing. A failed write stops here and may leave part of the file behind; closing it
    // is left to the caller.
    for (std::span<const uint8_t> part : {writer.before(), writer.bitmaps(), writer.after()})
        if (BdfStatus s = bdfWriteFileBytes(file, part); !s) return s;
    return BdfStatus();
}

// Works from the font alone and needs no export to have run. The list is empty when there is
// nothing to report.
std::vector<std::string> bdfPcfExportNotes(const BdfFont& font) {
    std::vector<std::string> notes;
    const auto wide = std::count_if(font.unencoded.begin(), font.unencoded.end(),
                                    [](const BdfGlyph& g) { return bdfIsWideCode(g.wide_code); });
    if (wide > 0)
        notes.push_back(std::to_string(wide) +
                        " glyphs with codes above 65535 were written without a code: PCF codes "
                        "have two bytes.");
    return notes;
}
