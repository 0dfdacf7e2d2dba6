// Reading a PCF font.  Every table is reached through the directory's
// offset and size, checked against the file, and read through
// BdfByteReader; counts are checked against the bytes their arrays need
// before anything is allocated for them, and glyph records are read in
// place by index, so that a hostile count costs nothing.
//
// A file cut short, or whose tables disagree (counts, offsets, sizes),
// gives the glyphs that could be read in a font marked partial, with a
// message for each part missing: writing it over the file would lose the
// rest.  Only a file without a directory, metrics or bitmaps to read is a
// failure.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "bdf/reader.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/properties.h"
#include "formats/pcf.h"
#include "formats/pcf_format.h"

namespace {

using pcf::Metrics;

// One directory entry as the file states it, unchecked. open() later clips size and offset to the
// file, and the format that governs decoding is the word at the table's own start.
struct TableEntry {
    uint32_t type = 0;
    uint32_t format = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
};

// One table's bytes after its format word, read in the table's byte order.
class TableReader {
public:
    TableReader() = default;
    TableReader(BdfByteReader bytes, uint32_t format) : r_(bytes), format_(format) {}

    uint32_t format() const { return format_; }
    bool ok() const { return r_.ok(); }
    size_t remaining() const { return r_.remaining(); }
    size_t tell() const { return r_.tell(); }
    bool seek(size_t offset) { return r_.seek(offset); }
    bool skip(size_t count) { return r_.skip(count); }
    std::span<const uint8_t> bytes(size_t count) { return r_.bytes(count); }

    uint8_t u8() { return r_.u8(); }
    // The table's format word picks the byte order for every multi-byte read, so code that uses
    // this class never tests it. A default-constructed reader has format 0, which means least
    // significant byte first.
    uint16_t u16() { return pcf::bigEndian(format_) ? r_.u16be() : r_.u16le(); }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() { return pcf::bigEndian(format_) ? r_.u32be() : r_.u32le(); }
    int32_t s32() { return static_cast<int32_t>(u32()); }

    // An uncompressed metrics record (the accelerators' bounds).
    Metrics metrics() {
        // Twelve bytes in file order; the reads advance the cursor, so these statements must not
        // be rearranged.
        Metrics m;
        m.left = s16();
        m.right = s16();
        m.width = s16();
        m.ascent = s16();
        m.descent = s16();
        m.attributes = u16();
        return m;
    }

private:
    BdfByteReader r_;
    uint32_t format_ = 0;
};

// A NUL-terminated string at `offset` of a string pool; empty (and false)
// when the offset lies outside it.  A string that runs to the end of the
// pool ends there.
bool poolString(std::span<const uint8_t> pool, int64_t offset, std::string* out) {
    out->clear();
    // The sign is tested before the cast, because a negative offset would become a huge unsigned
    // one. An offset equal to the pool size is refused too, so an empty pool has no strings at
    // all.
    if (offset < 0 || static_cast<uint64_t>(offset) >= pool.size()) return false;
    const uint8_t* begin = pool.data() + offset;
    const size_t left = pool.size() - static_cast<size_t>(offset);
    // The search is bounded by the bytes left in the pool. With a pool of 10 bytes, offset 7 and
    // no NUL after it, the string is the last 3 bytes.
    const void* nul = std::memchr(begin, 0, left);
    const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - begin)
                              : left;
    out->assign(reinterpret_cast<const char*>(begin), length);
    bdfFitText(out);
    return true;
}

// Line breaks inside a name or value would end its BDF line early.
bool cleanLineText(std::string* text) {
    // Each break is replaced one for one, so the length stays the same and a CR LF pair becomes
    // two spaces. The result lets readProperties() count altered values; makeGlyph() has no use
    // for it.
    bool changed = false;
    for (char& c : *text)
        if (c == '\n' || c == '\r') {
            c = ' ';
            changed = true;
        }
    return changed;
}

// Loads a 16- or 32-bit value from a record whose bytes were checked as a
// whole: the hot per-glyph reads need no check of their own.
uint16_t load16(const uint8_t* p, bool big_endian) {
    // The bytes 01 02 give 0x0102 (258) most significant byte first and 0x0201 (513) the other
    // way.
    return big_endian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                      : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t load32(const uint8_t* p, bool big_endian) {
    // The casts come before the shifts: a plain byte promotes to int, and one of 0x80 or more
    // shifted by 24 would run into the sign bit.
    return big_endian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                      : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The glyph metrics records, taken from the table once their whole range
// was checked, and read by index.
struct MetricsTable {
    // A view of bytes owned elsewhere, so the input must outlive the reader that uses this table.
    std::span<const uint8_t> records;  // count records
    uint32_t count = 0;
    bool compressed = false;
    bool big_endian = false;
    bool present = false;

    bool at(uint32_t index, Metrics* m) const {
        // The only check before the raw reads below. It suffices because readMetricsTable() sets
        // count to the number of whole records that records holds.
        if (!present || index >= count) return false;
        if (compressed) {
            const uint8_t* p = records.data() +
                               static_cast<size_t>(index) * pcf::kCompressedMetricsSize;
            // Removing the bias turns 0x80 into 0, 0x8A into 10 and 0x7E into -2, which gives a
            // range of -128 to 127.
            m->left = static_cast<int16_t>(int(p[0]) - 0x80);
            m->right = static_cast<int16_t>(int(p[1]) - 0x80);
            m->width = static_cast<int16_t>(int(p[2]) - 0x80);
            m->ascent = static_cast<int16_t>(int(p[3]) - 0x80);
            m->descent = static_cast<int16_t>(int(p[4]) - 0x80);
            // The five-byte record has no attributes field, so zero stands in and both variants
            // fill the whole struct.
            m->attributes = 0;
        } else {
            const uint8_t* p = records.data() + static_cast<size_t>(index) * pcf::kMetricsSize;
            m->left = static_cast<int16_t>(load16(p, big_endian));
            m->right = static_cast<int16_t>(load16(p + 2, big_endian));
            m->width = static_cast<int16_t>(load16(p + 4, big_endian));
            m->ascent = static_cast<int16_t>(load16(p + 6, big_endian));
            m->descent = static_cast<int16_t>(load16(p + 8, big_endian));
            m->attributes = load16(p + 10, big_endian);
        }
        return true;
    }
};

// An array of 32-bit values whose count precedes it (bitmap offsets,
// scalable widths, glyph name offsets), checked as a whole and read by
// index.
struct WordArray {
    std::span<const uint8_t> words;  // count words
    uint32_t count = 0;
    bool big_endian = false;

    // Takes `count` words from `table`; false (and empty) when fewer remain.
    bool take(TableReader& table, uint32_t word_count) {
        // The multiplication is done in size_t so that a large count does not wrap at 32 bits. The
        // count is set only after the read is known to have worked, which makes at() refuse every
        // index of a failed array.
        words = table.bytes(static_cast<size_t>(word_count) * 4);
        big_endian = pcf::bigEndian(table.format());
        count = table.ok() ? word_count : 0;
        return table.ok();
    }

    bool at(uint32_t index, int32_t* value) const {
        // A refused index leaves *value untouched. makeGlyph() uses the result to tell a glyph
        // without a stored width or name from one that has it.
        if (index >= count) return false;
        *value =
            static_cast<int32_t>(load32(words.data() + static_cast<size_t>(index) * 4, big_endian));
        return true;
    }
};

class PcfReader {
public:
    PcfReader(std::span<const uint8_t> bytes, const BdfOptions& options, BdfCallback callback,
              void* client_data)
        : file_(bytes), options_(options), callback_(callback), client_data_(client_data) {}

    BdfResult<BdfFontPtr> read();

private:
    BdfStatus readDirectory();
    const TableEntry* find(uint32_t type) const;
    // Why the metrics or bitmaps, which every font needs, cannot be read.
    std::string unusable(uint32_t type, const char* what) const;
    // The table of `type`, positioned after its format word; false when the
    // file has none or it cannot be used (with a message then).
    bool open(uint32_t type, const char* what, TableReader* table);
    bool knownFormat(const TableReader& table, uint32_t variant, const char* what);

    void readProperties();
    void addProperty(const std::string& name, bool is_string, uint32_t value,
                     const std::string& text);
    void readAccelerators();
    // `glyphs`: the bitmaps' count, which a wrapped compressed count
    // stands for.
    bool readMetricsTable(uint32_t type, const char* what, uint32_t glyphs, MetricsTable* table);
    BdfStatus readBitmaps();
    void readEncodings();
    void readSwidths();
    void readGlyphNames();
    void checkInkMetrics();

    // Makes glyph `index` into `glyph`; false (counted) when it is left out.
    bool makeGlyph(uint32_t index, BdfGlyph* glyph);
    void buildGlyphs();
    void finishFont();

    // A part of the font is missing: the message says which, and the font
    // is partial.
    template <typename... Args>
    void damaged(const char* format, Args... args) {
        if constexpr (sizeof...(Args) == 0)
            bdfAppendMessage(font_.get(), format);
        else
            bdfAppendMessageF(font_.get(), format, args...);
        font_->partial = true;
    }

    std::span<const uint8_t> file_;
    BdfOptions options_;
    BdfCallback callback_;
    void* client_data_;
    BdfFontPtr font_;
    std::vector<TableEntry> tables_;

    MetricsTable metrics_;
    uint32_t glyph_count_ = 0;
    uint32_t bitmap_format_ = 0;
    uint32_t bitmap_glyphs_ = 0;  // as the bitmaps table states it
    WordArray bitmap_offsets_;
    // The bitmap area in most significant bit and byte order: the file's
    // own bytes, or a reordered copy of them.
    std::span<const uint8_t> bitmap_data_;
    // bitmap_data_ may point into this vector, so it must not be resized or reassigned once
    // readBitmaps() has set the view.
    std::vector<uint8_t> reordered_;
    WordArray swidths_;
    WordArray name_offsets_;
    std::span<const uint8_t> name_pool_;

    // Encoding table: code -> glyph index, in code order.
    std::vector<std::pair<int32_t, uint32_t>> encoded_;
    // A character code, not a glyph index; -1 when the font names no default.
    int32_t encoding_default_ = -1;

    // Guards the accelerator values below: they may be partly filled from a table that was cut
    // short, and count only when this is true.
    bool have_accelerators_ = false;
    int32_t accel_ascent_ = 0, accel_descent_ = 0;
    Metrics accel_min_, accel_max_;

    // The box of the glyphs kept so far, gathered as they are made.
    struct Extent {
        // Separates "no glyph yet" from a box at the origin. Without it the initial zeros would
        // join the minimum, and a font whose glyphs all start at x = 2 would get min_x 0.
        bool any = false;
        int min_x = 0, max_right = 0, max_ascent = 0, max_descent = 0;

        void add(const BdfBBX& b) {
            // The right edge is exclusive: an x_offset of -2 and a width of 8 give 6.
            const int right = b.x_offset + static_cast<int>(b.width);
            min_x = any ? std::min<int>(min_x, b.x_offset) : b.x_offset;
            max_right = any ? std::max(max_right, right) : right;
            max_ascent = any ? std::max<int>(max_ascent, b.ascent) : b.ascent;
            max_descent = any ? std::max<int>(max_descent, b.descent) : b.descent;
            any = true;
        }
    } extent_;

    long too_large_ = 0, out_of_range_ = 0, outside_ = 0, nameless_ = 0;
    size_t bitmap_bytes_ = 0;
    BdfGlyphArena arena_;  // every bitmap of the font
    std::string name_;     // the glyph name being read
    bool over_limit_ = false;
};

// Four 32-bit words: type, format, size and offset.
constexpr size_t kDirectoryEntrySize = 16;

BdfStatus PcfReader::readDirectory() {
    BdfByteReader r(file_);
    // read() has already matched the four magic bytes.
    r.skip(4);
    const uint32_t count = r.u32le();
    if (!r.ok()) return bdfFailure("truncated PCF header");
    if (count == 0) return bdfFailure("the PCF file has no tables");
    // Dividing the bytes left avoids a product that could overflow. A 40-byte file has 32 bytes
    // after the header, so it can state at most 2 tables, and the reserve below is bounded by the
    // file's size.
    if (count > r.remaining() / kDirectoryEntrySize)
        return bdfFailure("the PCF table directory runs past the end of the file");
    tables_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        TableEntry e;
        e.type = r.u32le();
        e.format = r.u32le();
        e.size = r.u32le();
        e.offset = r.u32le();
        tables_.push_back(e);
    }
    return BdfStatus();
}

std::string PcfReader::unusable(uint32_t type, const char* what) const {
    const std::string reason = std::string("the PCF file has no usable ") + what;
    const TableEntry* e = find(type);
    if (e && uint64_t(e->offset) + 4 > file_.size())
        return reason + ": the file ends before them (at " + std::to_string(file_.size()) +
               " bytes, they start at " + std::to_string(e->offset) + ")";
    return reason;
}

const TableEntry* PcfReader::find(uint32_t type) const {
    // The first entry of a type wins; later duplicates are ignored.
    for (const TableEntry& e : tables_)
        if (e.type == type) return &e;
    return nullptr;
}

bool PcfReader::open(uint32_t type, const char* what, TableReader* table) {
    const TableEntry* e = find(type);
    if (!e) return false;
    BdfByteReader whole(file_);
    // bdftopcf states a larger size for its accelerator tables than it
    // writes, so that the last table may run past the end of the file: a
    // table ends at the file's end.
    const size_t size =
        e->offset < file_.size() ? std::min<size_t>(e->size, file_.size() - e->offset) : 0;
    BdfByteReader bytes = whole.sub(e->offset, size);
    if (!bytes.ok() || bytes.size() < 4) {
        damaged("The %s table lies past the end of the file; it is missing.", what);
        return false;
    }
    const uint32_t format = bytes.u32le();
    *table = TableReader(bytes, format);
    return true;
}

bool PcfReader::knownFormat(const TableReader& table, uint32_t variant, const char* what) {
    const uint32_t kind = table.format() & pcf::kFormatMask;
    if (kind == pcf::kDefaultFormat || (variant && kind == variant)) return true;
    damaged("The %s table has an unknown format (0x%08X); it is ignored.", what,
            static_cast<unsigned>(table.format()));
    return false;
}

// ---------------------------------------------------------------------------
// Properties

void PcfReader::addProperty(const std::string& name, bool is_string, uint32_t value,
                            const std::string& text) {
    BdfFont* font = font_.get();
    // The string goes to the font's name and not into the property list. A FONT with an integer
    // value falls through and is stored like other properties.
    if (name == "FONT" && is_string) {
        font->name = text;
        return;
    }
    // bdftopcf adds RESOLUTION (hundredths of a point per pixel, derived
    // from RESOLUTION_Y) to every font; it is left out, as pcf2bdf does.
    if (name == "RESOLUTION" && !is_string) return;
    BdfProperty p;
    p.name = name;
    const BdfProperty* definition = bdfGetProperty(name.c_str());
    // A standard property keeps its own format, as the BDF reader gives it.
    const int32_t format = definition && definition->is_standard
                               ? definition->format
                               : (is_string ? BDF_PROPERTY_ATOM : BDF_PROPERTY_INTEGER);
    p.format = format;
    if (format == BDF_PROPERTY_ATOM) {
        // An integer stored for a property that is text by definition becomes its signed decimal
        // form, so 0xFFFFFFFF gives "-1".
        p.value.atom = is_string ? bdfAtomValueOfText(text)
                                 : std::to_string(static_cast<int32_t>(value));
    } else {
        // The opposite case: a string stored for a numeric property is parsed as decimal. A
        // cardinal given as an integer takes the raw 32 bits, so 0xFFFFFFFF stays 4294967295 there
        // but becomes -1 in an integer property.
        const int64_t number = is_string ? bdfParseSigned(text.c_str(), nullptr, 10)
                                         : static_cast<int64_t>(static_cast<int32_t>(value));
        if (format == BDF_PROPERTY_CARDINAL)
            p.value.card32 = is_string ? static_cast<uint32_t>(number) : value;
        else
            p.value.int32 = static_cast<int32_t>(number);
    }
    bdfAddFontProperty(font, &p);
}

void PcfReader::readProperties() {
    TableReader t;
    if (!open(pcf::kProperties, "properties", &t) || !knownFormat(t, 0, "properties")) return;
    constexpr size_t kEntrySize = 9;
    const int32_t count = t.s32();
    if (!t.ok() || count < 0 || static_cast<size_t>(count) > t.remaining() / kEntrySize) {
        damaged("The properties table is cut short; the properties are missing.");
        return;
    }
    const size_t entries = t.tell();
    t.skip(static_cast<size_t>(count) * kEntrySize);
    if (count & 3) t.skip(4 - (count & 3));
    const uint32_t pool_size = t.u32();
    std::span<const uint8_t> pool;
    if (t.ok()) pool = t.bytes(std::min<size_t>(pool_size, t.remaining()));
    if (!t.ok() || pool.size() < pool_size) damaged("The property strings are cut short.");

    long outside = 0, bad = 0, cleaned = 0;
    std::string name, text;
    TableReader e = t;
    e.seek(entries);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t name_offset = e.u32();
        const bool is_string = e.u8() != 0;
        const uint32_t value = e.u32();
        if (!poolString(pool, name_offset, &name) ||
            (is_string && !poolString(pool, value, &text))) {
            ++outside;
            continue;
        }
        if (name.empty() || name.find_first_of(" \t\n\r") != std::string::npos) {
            ++bad;
            continue;
        }
        if (!is_string) text.clear();
        if (cleanLineText(&text)) ++cleaned;
        addProperty(name, is_string, value, text);
    }
    if (outside)
        damaged("%ld properties with a name or value outside the string table are missing.",
                outside);
    if (bad)
        bdfAppendMessageF(font_.get(), "%ld properties without a name of one word skipped.", bad);
    if (cleaned)
        bdfAppendMessageF(font_.get(), "%ld property values held line breaks; they are spaces now.",
                          cleaned);
}

// ---------------------------------------------------------------------------
// Accelerators, metrics, bitmaps

// The BDF accelerators where they can be read, else the others (the same
// table but for the server's own rounding).
void PcfReader::readAccelerators() {
    for (const auto& [type, what] : {std::pair{pcf::kBdfAccelerators, "BDF accelerators"},
                                     std::pair{pcf::kAccelerators, "accelerators"}}) {
        TableReader t;
        if (!open(type, what, &t) || !knownFormat(t, pcf::kAccelWithInkBounds, what)) continue;
        t.skip(8);  // the flags: the glyphs say all of it
        const int32_t ascent = t.s32();
        const int32_t descent = t.s32();
        t.s32();  // maximum overlap
        const Metrics min = t.metrics();
        const Metrics max = t.metrics();
        // The ink bounds are not kept (the writer computes them), but a
        // table without them is cut all the same.
        if ((t.format() & pcf::kFormatMask) == pcf::kAccelWithInkBounds)
            t.skip(2 * pcf::kMetricsSize);
        if (!t.ok()) {
            damaged("The %s table is cut short; it is ignored.", what);
            continue;
        }
        accel_ascent_ = ascent;
        accel_descent_ = descent;
        accel_min_ = min;
        accel_max_ = max;
        have_accelerators_ = true;
        return;
    }
}

bool PcfReader::readMetricsTable(uint32_t type, const char* what, uint32_t glyphs,
                                 MetricsTable* table) {
    TableReader t;
    if (!open(type, what, &t) || !knownFormat(t, pcf::kCompressedMetrics, what)) return false;
    table->compressed = (t.format() & pcf::kFormatMask) == pcf::kCompressedMetrics;
    // The compressed count is unsigned: bdftopcf writes Unifont's 57,000
    // glyphs so.
    int64_t count = table->compressed ? int64_t(t.u16()) : int64_t(t.s32());
    const size_t size = table->compressed ? pcf::kCompressedMetricsSize : pcf::kMetricsSize;
    if (!t.ok() || count < 0) {
        damaged("The %s table is corrupt; it is ignored.", what);
        return false;
    }
    // bdftopcf writes the 16-bit count of a font of 65,536 glyphs (or
    // more) as it wraps: the table then holds the bitmaps' count of
    // records.
    if (table->compressed && glyphs > count && (glyphs - count) % 65536 == 0 &&
        t.remaining() / size >= glyphs)
        count = glyphs;
    const size_t fits = t.remaining() / size;
    table->count = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(count), fits));
    if (table->count < count)
        damaged("The %s table is cut short: %u of %ld glyphs.", what,
                static_cast<unsigned>(table->count), static_cast<long>(count));
    table->records = t.bytes(static_cast<size_t>(table->count) * size);
    table->big_endian = pcf::bigEndian(t.format());
    table->present = t.ok();
    return table->present;
}

// Puts the bitmaps in the model's order: most significant bit first, and
// the bytes of every scan unit in file order.
void normaliseBitmaps(std::vector<uint8_t>* data, uint32_t format) {
    if (!pcf::msbFirst(format)) {
        // Built once, on the first font that needs it. Bit 0 trades places with bit 7 and so on,
        // so 0x01 maps to 0x80 and 0x06 to 0x60.
        static const std::array<uint8_t, 256> reversed = [] {
            std::array<uint8_t, 256> table{};
            for (int b = 0; b < 256; ++b) {
                int r = 0;
                for (int i = 0; i < 8; ++i)
                    if (b & (1 << i)) r |= 0x80 >> i;
                table[static_cast<size_t>(b)] = static_cast<uint8_t>(r);
            }
            return table;
        }();
        for (uint8_t& b : *data) b = reversed[b];
    }
    // A scan unit stored in the other byte order than its bits read has
    // its bytes reversed.
    const uint32_t unit = pcf::scanUnitBytes(format);
    // With a unit of 4 the bytes 0 1 2 3 become 3 2 1 0. One-byte units have nothing to swap.
    if (unit > 1 && pcf::bigEndian(format) != pcf::msbFirst(format)) {
        // Bytes after the last whole unit stay as they are; of 10 bytes with a unit of 4, the
        // first 8 are swapped. This keeps the reversal inside the vector.
        const size_t whole = data->size() / unit * unit;
        for (size_t i = 0; i < whole; i += unit)
            std::reverse(data->data() + i, data->data() + i + unit);
    }
}

BdfStatus PcfReader::readBitmaps() {
    TableReader t;
    if (!open(pcf::kBitmaps, "bitmaps", &t)) return bdfFailure(unusable(pcf::kBitmaps, "bitmaps"));
    if (!knownFormat(t, 0, "bitmaps")) return bdfFailure("the PCF bitmaps have an unknown format");
    bitmap_format_ = t.format();
    const int32_t count = t.s32();
    if (!t.ok() || count < 0) return bdfFailure("the PCF bitmap table is corrupt");
    bitmap_glyphs_ = static_cast<uint32_t>(count);
    // Cut short, the table gives the offsets that are there; the glyphs
    // whose bitmaps are missing are left out.
    const size_t offsets = std::min<size_t>(bitmap_glyphs_, t.remaining() / 4);
    bitmap_offsets_.take(t, static_cast<uint32_t>(offsets));
    uint32_t sizes[4];
    for (uint32_t& s : sizes) s = t.u32();
    if (!t.ok()) {
        damaged("The bitmaps table is cut short: %zu of %u glyph offsets, no bitmap data.", offsets,
                static_cast<unsigned>(bitmap_glyphs_));
        return BdfStatus();
    }
    const uint32_t size = sizes[bitmap_format_ & pcf::kGlyphPadMask];
    std::span<const uint8_t> data = t.bytes(std::min<size_t>(size, t.remaining()));
    if (data.size() < size)
        damaged("The bitmap data is cut short: %zu of %u bytes.", data.size(),
                static_cast<unsigned>(size));
    const bool reorder = !pcf::msbFirst(bitmap_format_) ||
                         (pcf::scanUnitBytes(bitmap_format_) > 1 &&
                          pcf::bigEndian(bitmap_format_) != pcf::msbFirst(bitmap_format_));
    if (reorder) {
        reordered_.assign(data.begin(), data.end());
        normaliseBitmaps(&reordered_, bitmap_format_);
        bitmap_data_ = reordered_;
    } else {
        bitmap_data_ = data;
    }
    return BdfStatus();
}

void PcfReader::checkInkMetrics() {
    // BDF keeps no ink boxes (the writer computes them from the bitmaps),
    // so the table is only checked against the glyphs.
    MetricsTable ink;
    if (!readMetricsTable(pcf::kInkMetrics, "ink metrics", bitmap_glyphs_, &ink)) return;
    if (ink.count != bitmap_glyphs_)
        damaged("The ink metrics cover %u glyphs, the bitmaps %u.",
                static_cast<unsigned>(ink.count), static_cast<unsigned>(bitmap_glyphs_));
}

// ---------------------------------------------------------------------------
// Encodings, widths, names

void PcfReader::readEncodings() {
    TableReader t;
    if (!open(pcf::kBdfEncodings, "encodings", &t) || !knownFormat(t, 0, "encodings")) return;
    const uint16_t min2 = t.u16(), max2 = t.u16(), min1 = t.u16(), max1 = t.u16();
    const uint16_t default_char = t.u16();
    if (!t.ok() || max2 > 255 || max1 > 255) {
        damaged("The encodings table is corrupt; all glyphs are unencoded.");
        return;
    }
    encoding_default_ = default_char == pcf::kNoGlyph ? -1 : default_char;
    if (min2 > max2 || min1 > max1) return;  // no codes at all
    const uint32_t columns = uint32_t(max2) - min2 + 1, rows = uint32_t(max1) - min1 + 1;
    const size_t entries = static_cast<size_t>(columns) * rows;
    const size_t present = std::min(entries, t.remaining() / 2);
    if (present < entries)
        damaged("The encodings table is cut short: %zu of %zu codes.", present, entries);
    long missing = 0;
    encoded_.reserve(present);
    const std::span<const uint8_t> indices = t.bytes(present * 2);
    const bool big_endian = pcf::bigEndian(t.format());
    for (size_t i = 0; i < indices.size() / 2; ++i) {
        const uint16_t index = load16(indices.data() + i * 2, big_endian);
        if (index == pcf::kNoGlyph) continue;
        if (index >= glyph_count_) {
            ++missing;
            continue;
        }
        const uint32_t byte1 = min1 + static_cast<uint32_t>(i / columns);
        const uint32_t byte2 = min2 + static_cast<uint32_t>(i % columns);
        encoded_.emplace_back(static_cast<int32_t>(byte1 * 256 + byte2), index);
    }
    if (missing) damaged("%ld codes name glyphs the font does not have; skipped.", missing);
}

void PcfReader::readSwidths() {
    TableReader t;
    if (!open(pcf::kSwidths, "scalable widths", &t) || !knownFormat(t, 0, "scalable widths"))
        return;
    const int32_t count = t.s32();
    if (!t.ok() || count < 0) {
        damaged("The scalable widths table is corrupt; the widths are computed.");
        return;
    }
    const size_t present = std::min<size_t>(static_cast<size_t>(count), t.remaining() / 4);
    swidths_.take(t, static_cast<uint32_t>(present));
    if (present < static_cast<size_t>(count))
        damaged("The scalable widths table is cut short: %zu of %d widths.", present, count);
    else if (swidths_.count != bitmap_glyphs_)
        damaged("The scalable widths cover %u glyphs, the bitmaps %u.",
                static_cast<unsigned>(swidths_.count), static_cast<unsigned>(bitmap_glyphs_));
}

void PcfReader::readGlyphNames() {
    TableReader t;
    if (!open(pcf::kGlyphNames, "glyph names", &t) || !knownFormat(t, 0, "glyph names")) return;
    const int32_t count = t.s32();
    if (!t.ok() || count < 0 || static_cast<size_t>(count) > t.remaining() / 4) {
        damaged("The glyph names table is cut short or corrupt; the names are missing.");
        return;
    }
    name_offsets_.take(t, static_cast<uint32_t>(count));
    const uint32_t pool_size = t.u32();
    if (t.ok()) name_pool_ = t.bytes(std::min<size_t>(pool_size, t.remaining()));
    if (!t.ok() || name_pool_.size() < pool_size)
        damaged("The glyph names are cut short: %zu of %u bytes.", name_pool_.size(),
                static_cast<unsigned>(pool_size));
    if (name_offsets_.count != bitmap_glyphs_)
        damaged("The glyph names cover %u glyphs, the bitmaps %u.",
                static_cast<unsigned>(name_offsets_.count), static_cast<unsigned>(bitmap_glyphs_));
}

// ---------------------------------------------------------------------------
// Glyphs

bool PcfReader::makeGlyph(uint32_t index, BdfGlyph* glyph) {
    Metrics m;
    if (!metrics_.at(index, &m)) {
        ++out_of_range_;
        return false;
    }
    const int32_t width = int32_t(m.right) - m.left;
    const int32_t height = int32_t(m.ascent) + m.descent;
    if (width < 0 || height < 0 || m.descent == INT16_MIN || m.width < 0) {
        ++out_of_range_;
        return false;
    }
    const uint32_t row_bytes = bdfRowBytes(static_cast<uint32_t>(width), 1);
    const size_t size = static_cast<size_t>(row_bytes) * static_cast<uint32_t>(height);
    if (size > BDF_MAX_BITMAP_SIZE) {
        ++too_large_;
        return false;
    }
    if (bitmap_bytes_ + size > BDF_MAX_INPUT_SIZE) {
        over_limit_ = true;
        return false;
    }
    const uint32_t pad = pcf::glyphPadBytes(bitmap_format_);
    const size_t stride = (static_cast<size_t>(row_bytes) + pad - 1) / pad * pad;
    int32_t offset = 0;
    if (size != 0) {
        const size_t last_row_end = stride * static_cast<uint32_t>(height - 1) + row_bytes;
        if (!bitmap_offsets_.at(index, &offset) || offset < 0 ||
            static_cast<size_t>(offset) > bitmap_data_.size() ||
            bitmap_data_.size() - static_cast<size_t>(offset) < last_row_end) {
            ++outside_;
            return false;
        }
    }
    glyph->dwidth = static_cast<uint16_t>(m.width);
    glyph->bbx.width = static_cast<uint16_t>(width);
    glyph->bbx.height = static_cast<uint16_t>(height);
    glyph->bbx.x_offset = m.left;
    glyph->bbx.y_offset = static_cast<int16_t>(-m.descent);
    bdfUpdateBBXDerived(&glyph->bbx);
    if (size != 0) {
        const uint8_t* src = bitmap_data_.data() + offset;
        const int spare = static_cast<int>(row_bytes * 8 - static_cast<uint32_t>(width));
        const uint8_t last_mask = static_cast<uint8_t>(0xFF << spare);
        uint8_t* dst = arena_.place(&glyph->bitmap, size);
        if (stride == row_bytes) {
            std::memcpy(dst, src, size);
            if (last_mask != 0xFF)
                for (size_t end = row_bytes; end <= size; end += row_bytes)
                    dst[end - 1] &= last_mask;
        } else {
            // Rows are a few bytes: copied byte by byte, which beats a
            // call for each.
            for (int32_t y = 0; y < height; ++y, src += stride, dst += row_bytes) {
                for (uint32_t x = 0; x < row_bytes; ++x) dst[x] = src[x];
                dst[row_bytes - 1] &= last_mask;
            }
        }
    }
    bitmap_bytes_ += size;
    extent_.add(glyph->bbx);
    int32_t swidth = 0;
    if (swidths_.at(index, &swidth))
        glyph->swidth = static_cast<uint16_t>(std::clamp<int32_t>(swidth, 0, 65535));
    else
        glyph->swidth = bdfComputeSwidth(glyph->dwidth, font_->point_size, font_->resolution_x);
    int32_t name_offset = 0;
    if (name_offsets_.at(index, &name_offset)) {
        if (poolString(name_pool_, name_offset, &name_)) {
            cleanLineText(&name_);
            glyph->name = name_;
        } else {
            ++nameless_;
        }
    }
    return true;
}

void PcfReader::buildGlyphs() {
    BdfFont* font = font_.get();
    // Marks the glyphs that some code names; those left false are the unencoded ones.
    std::vector<bool> referenced(glyph_count_, false);
    for (const auto& [code, index] : encoded_) referenced[index] = true;
    size_t unencoded = 0;
    if (options_.keep_unencoded)
        unencoded = static_cast<size_t>(std::count(referenced.begin(), referenced.end(), false));
    const size_t kept_unencoded = std::min<size_t>(unencoded, BDF_CODE_COUNT);
    const size_t total = encoded_.size() + kept_unencoded;
    const int32_t maximum = static_cast<int32_t>(total);
    bdfReport(callback_, client_data_, BDF_LOAD_START, 0, maximum);

    int32_t done = 0;
    auto reported = [&] { bdfReport(callback_, client_data_, BDF_LOADING, ++done, maximum); };
    // Each glyph is made in its place in the font, taken back when it is
    // left out.
    font->glyphs.reserve(encoded_.size());
    bdfAdviseHugePages(font->glyphs.data(), font->glyphs.capacity() * sizeof(BdfGlyph));
    // A glyph named by several codes is made once for each of them. The list is in code order, so
    // the font's glyphs are too.
    for (const auto& [code, index] : encoded_) {
        BdfGlyph& g = font->glyphs.emplace_back();
        if (makeGlyph(index, &g))
            g.encoding = code;
        else
            font->glyphs.pop_back();
        reported();
    }
    if (kept_unencoded) {
        font->unencoded.reserve(kept_unencoded);
        bdfAdviseHugePages(font->unencoded.data(), font->unencoded.capacity() * sizeof(BdfGlyph));
        // `done` counts attempts, including glyphs left out, so the second condition ends the loop
        // after kept_unencoded of them.
        for (uint32_t i = 0; i < glyph_count_ && done < maximum; ++i) {
            if (referenced[i]) continue;
            BdfGlyph& g = font->unencoded.emplace_back();
            // An unencoded glyph's number is its position in this list. Taking it from the size
            // keeps the numbers consecutive when a glyph before it was left out.
            if (makeGlyph(i, &g))
                g.encoding = static_cast<int32_t>(font->unencoded.size() - 1);
            else
                font->unencoded.pop_back();
            reported();
        }
    }
    if (unencoded > kept_unencoded)
        bdfAppendMessageF(font, "%lu unencoded glyphs past the first %u were left out.",
                          static_cast<unsigned long>(unencoded - kept_unencoded),
                          static_cast<unsigned>(BDF_CODE_COUNT));
    // Nothing was attempted, so the loops reported no progress; the callback still gets one
    // BDF_LOADING call.
    if (done == 0) bdfReport(callback_, client_data_, BDF_LOADING, 0, 0);
}

void PcfReader::finishFont() {
    BdfFont* font = font_.get();
    bdfAppendLeftOutMessages(font, too_large_, out_of_range_);
    if (outside_) damaged("%ld glyphs are missing: their bitmaps lie outside the data.", outside_);
    if (nameless_) damaged("%ld glyph names lie outside the names' strings.", nameless_);
    if (over_limit_)
        damaged("Glyphs past %zu MB of bitmaps are missing.", BDF_MAX_INPUT_SIZE >> 20);

    // The font box covers the glyphs; without glyphs the accelerators'
    // bounds stand for it.
    int min_x = extent_.min_x, max_right = extent_.max_right;
    int max_ascent = extent_.max_ascent, max_descent = extent_.max_descent;
    if (!extent_.any && have_accelerators_) {
        min_x = accel_min_.left;
        max_right = accel_max_.right;
        max_ascent = accel_max_.ascent;
        max_descent = accel_max_.descent;
    }
    BdfBBX& box = font->bbx;
    box.width = static_cast<uint16_t>(std::clamp(max_right - min_x, 0, 65535));
    box.height = static_cast<uint16_t>(std::clamp(max_ascent + max_descent, 0, 65535));
    box.x_offset = static_cast<int16_t>(std::clamp(min_x, -32768, 32767));
    box.y_offset = static_cast<int16_t>(std::clamp(-max_descent, -32768, 32767));
    bdfUpdateBBXDerived(&box);

    // What a BDF font always states, from the tables that hold it.
    if (!font->property_index.count("DEFAULT_CHAR") && encoding_default_ >= 0)
        bdfAddFontPropertyCardinal(font, "DEFAULT_CHAR", static_cast<uint32_t>(encoding_default_));
    if (!font->property_index.count("FONT_DESCENT"))
        bdfAddFontPropertyInteger(font, "FONT_DESCENT",
                                  have_accelerators_ ? accel_descent_ : box.descent);
    if (!font->property_index.count("FONT_ASCENT"))
        bdfAddFontPropertyInteger(font, "FONT_ASCENT",
                                  have_accelerators_ ? accel_ascent_ : box.ascent);

    bdfSettleMonowidth(font);
    font->modified = 0;
}

BdfResult<BdfFontPtr> PcfReader::read() {
    if (!bdfIsPcf(file_)) return bdfFailure("not a PCF font (no PCF magic number)");
    if (file_.size() > BDF_MAX_INPUT_SIZE) return bdfFailure(bdfInputLimitError());
    BdfStatus status = readDirectory();
    if (!status) return bdfFailure(status.error());
    font_ = std::make_unique<BdfFont>();
    BdfFont* font = font_.get();
    font->bpp = 1;
    font->spacing = options_.font_spacing;
    font->default_code = -1;

    readProperties();
    if (!font->property_index.count("SPACING"))
        font->spacing = bdfSpacingFromName(font->name, font->spacing);
    readAccelerators();
    // The bitmaps first: their count stands where the metrics' wrapped.
    status = readBitmaps();
    if (!status) return bdfFailure(status.error());
    if (!readMetricsTable(pcf::kMetrics, "metrics", bitmap_glyphs_, &metrics_))
        return bdfFailure(unusable(pcf::kMetrics, "metrics"));
    glyph_count_ = std::min(metrics_.count, bitmap_offsets_.count);
    if (metrics_.count != bitmap_glyphs_)
        damaged("The metrics name %u glyphs, the bitmaps %u; %u are read.",
                static_cast<unsigned>(metrics_.count), static_cast<unsigned>(bitmap_glyphs_),
                static_cast<unsigned>(glyph_count_));
    checkInkMetrics();
    readEncodings();
    readSwidths();
    readGlyphNames();
    buildGlyphs();
    finishFont();
    return std::move(font_);
}

}  // namespace

bool bdfIsPcf(std::span<const uint8_t> bytes) {
    // The size test guards the comparison, which would otherwise read past an input shorter than 4
    // bytes.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), pcf::kMagic, 4) == 0;
}

BdfResult<BdfFontPtr> bdfLoadPcfFont(std::span<const uint8_t> bytes, const BdfOptions* options,
                                     BdfCallback callback, void* client_data) {
    // Null options mean the defaults. The reader works on a copy of the choice made here.
    BdfOptions o = options ? *options : bdfDefaultOptions();
    PcfReader reader(bytes, o, callback, client_data);
    return reader.read();
}

namespace {

int probePcf(std::span<const uint8_t> bytes) { return bdfIsPcf(bytes) ? 100 : 0; }

BdfResult<BdfLoadedFonts> loadPcfFormat(std::span<const uint8_t> bytes,
                                        const BdfFormatOptions& options, BdfCallback callback,
                                        void* client_data) {
    BdfResult<BdfFontPtr> font = bdfLoadPcfFont(bytes, &options.font, callback, client_data);
    if (!font) return bdfFailure(font.error());
    BdfLoadedFonts loaded;
    loaded.fonts.push_back(BdfLoadedFont{font.take(), std::string()});
    return loaded;
}

BdfStatus savePcfFormat(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                        BdfCallback, void*, std::vector<std::string>* notes) {
    BdfStatus written = bdfSavePcfFont(file, &font, &options.font);
    if (written && notes)
        for (std::string& note : bdfPcfExportNotes(font)) notes->push_back(std::move(note));
    return written;
}

}  // namespace

const BdfFormat BDF_FORMAT_PCF = {
    .name = "PCF",
    .description = "PCF font (X11 Portable Compiled Format)",
    .save_extensions = {".pcf"},
    .save_description = "PCF font for the X server (1-bit fonts; .pcf.gz compressed)",
    .probe = probePcf,
    .load = loadPcfFormat,
    .save = savePcfFormat,
    .check = bdfCheckPcfFont,
    .failure_noun = "font",
    .export_entry = {.label = "PCF",
                     .mnemonic = 'C',
                     .rank = 4,
                     .dialog_title = "Export PCF Font",
                     .pattern = "*.[Pp][Cc][Ff]*",
                     .extension = ".pcf"},
};
