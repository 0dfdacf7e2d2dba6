// Windows FNT fonts and NE font resources.
#include "formats/fnt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/io.h"
#include "core/properties.h"
#include "core/xlfd.h"

namespace {

constexpr uint16_t kMzSignature = 0x5A4D;  // "MZ", little-endian
constexpr uint16_t kNeSignature = 0x454E;  // "NE"
constexpr uint16_t kFontResourceType = 0x8008;
// Header sizes: version 0x0200 headers end at 118, version 0x0300 at 148;
// the glyph table starts right after.
constexpr uint32_t kHeaderSize2 = 118;
constexpr uint32_t kHeaderSize3 = 148;

bool isFntVersion(uint16_t v) { return v == 0x0200 || v == 0x0300; }

// The fonts a file holds: where each starts, and what its container says
// of its length.
struct FontList {
    std::vector<uint32_t> offsets;
    std::vector<uint64_t> lengths;  // 0: not stated (bare FNT)
    uint64_t alignment = 1;
};

// Fonts of an NE executable: the offsets of its 0x8008 resources that start
// with a known FNT version, and those that lie past the end of the file.
// False when the NE structure cannot be read.
bool scanNeResources(std::span<const uint8_t> bytes, FontList* fonts, std::string* error) {
    BdfByteReader r(bytes);
    // The 32-bit new-header offset; a value that does not fit the file is
    // rejected by the seek below.
    r.seek(60);
    uint32_t ne = r.u32le();
    if (!r.ok() || !r.seek(ne) || !r.has(64)) {
        *error = "no NE header";
        return false;
    }
    if (r.u16le() != kNeSignature) {
        *error = "not an NE executable";
        return false;
    }
    r.seek(size_t(ne) + 36);
    uint16_t table = r.u16le();
    if (!r.ok() || !r.seek(size_t(ne) + table)) {
        *error = "resource table outside the file";
        return false;
    }
    uint16_t shift = r.u16le();
    // Every step below consumes bytes, so the walk ends with the file.
    for (;;) {
        uint16_t type = r.u16le();
        uint16_t count = r.u16le();
        r.skip(4);
        if (!r.ok()) {
            *error = "truncated resource table";
            return false;
        }
        if (type == 0) break;
        if (type != kFontResourceType) {
            if (!r.skip(size_t(count) * 12)) {
                *error = "truncated resource table";
                return false;
            }
            continue;
        }
        if (!r.has(size_t(count) * 12)) {
            *error = "truncated font resource entries";
            return false;
        }
        // Shifts of 32 or more cannot address a byte of any file we read.
        if (shift < 32) fonts->alignment = uint64_t(1) << shift;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t unit = r.u16le();
            uint16_t length = r.u16le();
            r.skip(8);
            if (shift >= 32) continue;
            uint64_t offset = uint64_t(unit) << shift;
            // A resource whose version word is not in the file is damage,
            // whatever it held; one that is there must be a bitmap font.
            if (offset + 2 <= bytes.size()) {
                BdfByteReader peek(bytes);
                peek.seek(size_t(offset));
                if (!isFntVersion(peek.u16le())) continue;
            }
            fonts->offsets.push_back(static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX)));
            fonts->lengths.push_back(uint64_t(length) << shift);
        }
        break;
    }
    return true;
}

bool scanFonts(std::span<const uint8_t> bytes, FontList* fonts, std::string* error) {
    *fonts = FontList{};
    if (bytes.size() < 62) {
        *error = "file too short for a Windows font";
        return false;
    }
    BdfByteReader r(bytes);
    uint16_t magic = r.u16le();
    if (magic == kMzSignature) {
        if (!scanNeResources(bytes, fonts, error)) return false;
        if (fonts->offsets.empty()) {
            *error = "no font resources";
            return false;
        }
        return true;
    }
    if (isFntVersion(magic)) {
        fonts->offsets.push_back(0);
        fonts->lengths.push_back(0);
        return true;
    }
    *error = "not a Windows font file";
    return false;
}

// Parses the header at `offset`; false when it does not fit the file.
bool parseHeader(std::span<const uint8_t> bytes, uint32_t offset, BdfFntHeader* h) {
    BdfByteReader all(bytes);
    if (!all.seek(offset)) return false;
    BdfByteReader r = all.sub(offset, all.remaining());
    h->version = r.u16le();
    if (!r.ok() || !isFntVersion(h->version)) return false;
    if (!r.has((h->version == 0x0200 ? kHeaderSize2 : kHeaderSize3) - 2)) return false;
    h->size = r.u32le();
    auto notice = r.bytes(60);
    h->notice.assign(notice.begin(), std::find(notice.begin(), notice.end(), uint8_t(0)));
    h->type = r.u16le();
    h->point_size = r.u16le();
    h->vertical_resolution = r.u16le();
    h->horizontal_resolution = r.u16le();
    h->ascent = r.u16le();
    h->internal_leading = r.u16le();
    h->external_leading = r.u16le();
    h->italic = r.u8();
    h->underline = r.u8();
    h->strike_out = r.u8();
    h->weight = r.s16le();
    h->charset = r.u8();
    h->pixel_width = r.u16le();
    h->pixel_height = r.u16le();
    h->pitch_and_family = r.u8();
    h->average_width = r.u16le();
    h->maximum_width = r.u16le();
    h->first_char = r.u8();
    h->last_char = r.u8();
    h->default_char = r.u8();
    h->break_char = r.u8();
    h->bytes_per_row = r.u16le();
    h->device_offset = r.u32le();
    h->face_offset = r.u32le();
    h->bits_pointer = r.u32le();
    h->bits_offset = r.u32le();
    r.u8();  // reserved
    if (h->version == 0x0300) {
        h->flags = r.u32le();
        h->a_space = r.s16le();
        h->b_space = r.s16le();
        h->c_space = r.s16le();
        h->color_table_offset = r.u32le();
    } else {
        h->flags = 0;
        h->a_space = h->b_space = h->c_space = 0;
        h->color_table_offset = 0;
    }
    return r.ok();
}

bool validIndex(const BdfFntFile* handle, long index) {
    return handle && index >= 0 && static_cast<size_t>(index) < handle->font_offsets.size();
}

// The face name: NUL-terminated text at font offset + face offset, cut at
// the end of the file.  Empty when the offset lies outside.
std::string faceName(const BdfFntFile* handle, long index) {
    uint64_t at = uint64_t(handle->font_offsets[index]) + handle->header.face_offset;
    const auto& bytes = handle->bytes;
    if (at >= bytes.size()) return {};
    auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    return std::string(begin, std::find(begin, bytes.end(), uint8_t(0)));
}

std::string hyphensToSpaces(std::string text) {
    std::replace(text.begin(), text.end(), '-', ' ');
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------

const char* bdfFntWeightName(int16_t weight) {
    if (weight == 0 || (weight >= 301 && weight <= 500)) return "Medium";
    if (weight >= 1 && weight <= 100) return "Thin";
    if (weight >= 101 && weight <= 200) return "UltraLight";
    if (weight >= 201 && weight <= 300) return "Light";
    if (weight >= 501 && weight <= 600) return "DemiBold";
    if (weight >= 601 && weight <= 700) return "Bold";
    if (weight >= 701 && weight <= 800) return "UltraBold";
    return "Black";
}

const char* bdfFntCharsetRegistry(uint8_t charset, int* encoding) {
    struct Entry {
        uint8_t charset;
        const char* registry;
        int encoding;
    };
    static const Entry kTable[] = {
        {0, "ISO8859", 1},         {1, "WinDefault", 0}, {2, "Symbol", 0},
        {128, "JISX0208.1983", 0}, {129, "MSHangul", 0}, {134, "GB2312.1980", 0},
        {136, "Big5", 0},          {161, "CP1253", 1},   {162, "CP1254", 1},
        {177, "CP1255", 1},        {178, "CP1256", 1},   {186, "CP1257", 1},
        {163, "CP1258", 1},        {204, "CP1251", 1},   {222, "CP874", 1},
        {238, "CP1250", 1},        {255, "OEM", 0},
    };
    for (const auto& e : kTable)
        if (e.charset == charset) {
            if (encoding) *encoding = e.encoding;
            return e.registry;
        }
    if (encoding) *encoding = 0;
    return "Unknown";
}

const char* bdfFntFamilyStyle(uint8_t pitch_and_family) {
    if (pitch_and_family <= 15) return nullptr;
    switch (pitch_and_family & 0xF0) {
        case 0x20:
            return "Swiss";
        case 0x30:
            return "Modern";
        case 0x40:
            return "Script";
        case 0x50:
            return "Decorative";
        default:
            return nullptr;
    }
}

uint32_t bdfFntScanBytes(std::span<const uint8_t> bytes) {
    FontList fonts;
    std::string error;
    if (!scanFonts(bytes, &fonts, &error)) return 0;
    return static_cast<uint32_t>(fonts.offsets.size());
}

BdfResult<BdfFntFilePtr> bdfOpenFntBytes(std::span<const uint8_t> bytes) {
    std::string why;
    FontList fonts;
    if (!scanFonts(bytes, &fonts, &why)) return bdfFailure(why);
    auto file = std::make_unique<BdfFntFile>();
    file->bytes.assign(bytes.begin(), bytes.end());
    file->font_offsets = std::move(fonts.offsets);
    file->resource_lengths = std::move(fonts.lengths);
    file->alignment = fonts.alignment;
    return file;
}

uint32_t bdfFntFontCount(const BdfFntFile* handle) {
    return handle ? static_cast<uint32_t>(handle->font_offsets.size()) : 0;
}

BdfStatus bdfFntReadHeader(BdfFntFile* handle, long index) {
    if (!validIndex(handle, index)) return bdfFailure("no such font");
    if (handle->header_index == index) return {};
    handle->header_index = -1;
    const uint32_t offset = handle->font_offsets[index];
    if (!parseHeader(handle->bytes, offset, &handle->header)) {
        char text[160];
        if (offset >= handle->bytes.size())
            std::snprintf(text, sizeof text,
                          "font %ld: its resource at offset %u lies past the end of the file "
                          "(%zu bytes)",
                          index, offset, handle->bytes.size());
        else
            std::snprintf(text, sizeof text, "font %ld: the file ends inside its header", index);
        return bdfFailure(text);
    }
    handle->header_index = index;
    return {};
}

BdfResult<std::string> bdfFntFontName(BdfFntFile* handle, long index, bool forFamily) {
    if (BdfStatus header = bdfFntReadHeader(handle, index); !header)
        return bdfFailure(header.error());
    std::string face = faceName(handle, index);
    std::string out;
    if (forFamily) {
        out = hyphensToSpaces(face);
    } else {
        char size[16];
        std::snprintf(size, sizeof size, "%hdpt", static_cast<short>(handle->header.point_size));
        out = face + " ";
        if (handle->header.italic & 1) out += "Italic ";
        out += bdfFntWeightName(handle->header.weight);
        out += " ";
        out += size;
    }
    return out;
}

BdfResult<long> bdfFntGlyphCount(BdfFntFile* handle, long index) {
    if (BdfStatus header = bdfFntReadHeader(handle, index); !header)
        return bdfFailure(header.error());
    const auto& h = handle->header;
    // A last character below the first leaves no glyphs (the font loads
    // empty and partial, see bdfLoadFntFont).
    if (h.last_char < h.first_char) return 0;
    return long(h.last_char) - h.first_char + 1;
}

namespace {

// Heights beyond 16 signed bits cannot be shown: such a header is of no
// use.
BdfStatus checkHeight(const BdfFntHeader& h, long index) {
    if (h.pixel_height > 32767 || h.ascent > 32767) {
        char text[160];
        std::snprintf(text, sizeof text, "font %ld: implausible pixel height %u or ascent %u",
                      index, h.pixel_height, h.ascent);
        return bdfFailure(text);
    }
    return {};
}

// What one font may read: its bytes from its start to the end of the file.
// Offsets in the font are relative to its start.
struct FontBytes {
    std::span<const uint8_t> bytes;
    uint64_t start = 0;  // file offset of the font
    uint64_t end = 0;    // file offset past the last byte read, for loaded_end
    void used(uint64_t font_offset, uint64_t length) {
        end = std::max(end, start + font_offset + length);
    }
};

// Glyph table of `n` entries: entries that lie outside the file are lost.
void readGlyphTable(BdfFntFile* handle, FontBytes& in, uint32_t n, bool v3) {
    handle->table.clear();
    const uint32_t at = v3 ? kHeaderSize3 : kHeaderSize2;
    const uint32_t entry = v3 ? 6 : 4;
    BdfByteReader r(in.bytes);
    r.seek(at);
    for (uint32_t i = 0; i < n; ++i) {
        BdfFntGlyphEntry e;
        e.width = r.u16le();
        e.offset = v3 ? r.u32le() : r.u16le();
        if (!r.ok()) break;
        handle->table.push_back(e);
    }
    in.used(at, uint64_t(n) * entry);
}

// The vertical metrics every glyph shares and the font's spacing.
struct FntLayout {
    int16_t ascent = 0;
    int16_t descent = 0;
    bool charcell = false;
    uint16_t cell_width = 0;
};

FntLayout chooseLayout(const BdfFntHeader& h, const std::vector<BdfFntGlyphEntry>& table) {
    FntLayout layout;
    const int16_t height = static_cast<int16_t>(h.pixel_height);
    layout.ascent = static_cast<int16_t>(h.ascent);
    layout.descent = static_cast<int16_t>(height - layout.ascent);

    // Spacing.  Version 0x0300 headers say it in bit 0 of their flags.
    // Version 0x0200 headers have no flags word (the bytes at 118 already
    // belong to the glyph table), so the table decides: a font whose glyphs
    // all have one width is a character-cell font, any other proportional.
    // The cell is that common width when there is one: fixed-pitch fonts of
    // double-byte sets state a maximum width twice their glyphs' width, and
    // a cell of that width would double every advance.
    bool uniform = !table.empty();
    for (const auto& e : table)
        if (e.width != table.front().width) uniform = false;
    layout.charcell = h.version == 0x0300 ? (h.flags & 1) != 0 : uniform;
    layout.cell_width = uniform ? table.front().width : h.maximum_width;
    return layout;
}

// The font record's sizes, spacing and box.
void setFontRecord(const BdfFntHeader& h, const FntLayout& layout, BdfFont* font) {
    font->point_size = h.point_size;
    font->resolution_x = h.horizontal_resolution;
    font->resolution_y = h.vertical_resolution;
    font->default_code = int32_t(h.first_char) + h.default_char;
    font->spacing = layout.charcell ? BDF_SPACING_CHARCELL : BDF_SPACING_PROPORTIONAL;
    if (layout.charcell) font->monowidth = layout.cell_width;
    font->logical_ascent = layout.ascent;
    font->logical_descent = layout.descent;
    font->bbx.width = layout.charcell ? layout.cell_width : h.maximum_width;
    font->bbx.height = h.pixel_height;
    font->bbx.ascent = layout.ascent;
    font->bbx.descent = layout.descent;
    font->bbx.x_offset = 0;
    font->bbx.y_offset = static_cast<int16_t>(-layout.descent);
}

// The first glyph that could not be read and why, for the message.
struct MissingGlyphs {
    uint32_t count = 0;
    long first = -1;  // index of the first one
    enum Why { kTable, kCut, kOutside } why = kTable;
    void add(uint32_t index, Why reason) {
        if (first < 0) {
            first = index;
            why = reason;
        }
        ++count;
    }
};

// Converts the glyphs of the table.  A glyph whose bitmap the file does not
// hold (cut short, or an offset past its end) is not made: a blank glyph in
// its place would pass for one the font has.  Glyphs too large are dropped.
void convertGlyphs(const BdfFntHeader& h, const std::vector<BdfFntGlyphEntry>& table, FontBytes& in,
                   const FntLayout& layout, uint32_t n, BdfFont* font, MissingGlyphs* missing,
                   BdfCallback callback, void* client_data) {
    BdfGlyphArena arena;
    for (uint32_t i = 0; i < table.size(); ++i) {
        const BdfFntGlyphEntry& e = table[i];
        const uint32_t strips = (uint32_t(e.width) + 7) / 8;
        const uint32_t size = strips * h.pixel_height;
        if (size > BDF_MAX_BITMAP_SIZE) {
            // A glyph the model cannot hold, not damage of the file.
            bdfAppendMessageF(font, "Glyph 0x%02X: %ux%u bitmap too large, dropped.",
                              h.first_char + i, e.width, h.pixel_height);
            continue;
        }
        BdfByteReader r(in.bytes);
        if (size && !(r.seek(e.offset) && r.has(size))) {
            missing->add(
                i, e.offset < in.bytes.size() ? MissingGlyphs::kCut : MissingGlyphs::kOutside);
            continue;
        }
        if (size) in.used(e.offset, size);
        BdfGlyph g;
        g.encoding = static_cast<int32_t>(h.first_char + i);
        g.dwidth = e.width;
        g.swidth = bdfComputeSwidth(e.width, font->point_size, font->resolution_x);
        g.bbx.width = e.width;
        g.bbx.height = h.pixel_height;
        g.bbx.ascent = layout.ascent;
        g.bbx.descent = layout.descent;
        g.bbx.x_offset = 0;
        g.bbx.y_offset = static_cast<int16_t>(-layout.descent);
        arena.place(&g.bitmap, size);
        // Column strips of 8 pixels, each pixel_height bytes, left to right:
        // row r of strip s is byte s * height + r.
        if (size) {
            auto src = r.bytes(size);
            for (uint32_t s = 0; s < strips; ++s)
                for (uint32_t row = 0; row < h.pixel_height; ++row)
                    g.bitmap[row * strips + s] = src[s * h.pixel_height + row];
            // Bits beyond the width are padding in the file; keep rows clean.
            if (e.width % 8) {
                uint8_t mask = static_cast<uint8_t>(0xFF << (8 - e.width % 8));
                for (uint32_t row = 0; row < h.pixel_height; ++row)
                    g.bitmap[row * strips + strips - 1] &= mask;
            }
        }
        font->glyphs.push_back(std::move(g));
        bdfReport(callback, client_data, BDF_LOADING, static_cast<int32_t>(i),
                  static_cast<int32_t>(n));
    }
    for (uint32_t i = static_cast<uint32_t>(table.size()); i < n; ++i)
        missing->add(i, MissingGlyphs::kTable);
}

// Says what of the font the file does not hold, and marks it partial.  The
// first message names the first glyph lost; the size and resource checks
// catch a file cut after the last glyph (in the face name or the padding).
void reportDamage(const BdfFntFile* handle, long index, const BdfFntHeader& h, const FontBytes& in,
                  const MissingGlyphs& missing, uint32_t n, BdfFont* font) {
    if (missing.count) {
        const unsigned code = h.first_char + static_cast<unsigned>(missing.first);
        const char* format = missing.why == MissingGlyphs::kTable
                                 ? "The file ends inside the glyph table, at glyph 0x%02X: %u of "
                                   "%u glyphs missing."
                             : missing.why == MissingGlyphs::kCut
                                 ? "The file ends inside glyph 0x%02X: %u of %u glyphs missing."
                                 : "The file ends before the bitmap of glyph 0x%02X: %u of %u "
                                   "glyphs missing.";
        bdfAppendMessageF(font, format, code, missing.count, n);
        font->partial = true;
    }
    const uint64_t available = in.bytes.size();
    if (h.size > available && !missing.count) {
        bdfAppendMessageF(font,
                          "The font's header gives its size as %u bytes; the file ends %llu bytes "
                          "after its start: %llu bytes missing.",
                          h.size, static_cast<unsigned long long>(available),
                          static_cast<unsigned long long>(h.size - available));
        font->partial = true;
    }
    const uint64_t length = handle->resource_lengths[index];
    const uint64_t over =
        in.start + length > handle->bytes.size() ? in.start + length - handle->bytes.size() : 0;
    if (over >= handle->alignment && !font->partial) {
        bdfAppendMessageF(font, "The font's resource runs %llu bytes past the end of the file.",
                          static_cast<unsigned long long>(over));
        font->partial = true;
    }
}

// The face name: NUL-terminated text at the face offset.  Marks the font
// partial when the file ends before the name does.
std::string readFaceName(const BdfFntFile* handle, long index, FontBytes& in, BdfFont* font) {
    const uint32_t at = handle->header.face_offset;
    std::string face = faceName(handle, index);
    const bool whole = at < in.bytes.size() && at + face.size() < in.bytes.size();
    in.used(at, face.size() + 1);
    if (!whole) {
        bdfAppendMessage(font, "The file ends before the end of the font's face name.");
        font->partial = true;
    }
    return face;
}

void addProperties(const BdfFntHeader& h, const std::string& face, const FntLayout& layout,
                   BdfFont* f) {
    int encoding = 0;
    const char* registry = bdfFntCharsetRegistry(h.charset, &encoding);
    char number[16];
    std::snprintf(number, sizeof number, "%d", encoding);
    bdfAddFontPropertyAtom(f, "FOUNDRY", "Windows");
    bdfAddFontPropertyAtom(f, "FAMILY_NAME", hyphensToSpaces(face));
    bdfAddFontPropertyAtom(f, "WEIGHT_NAME", bdfFntWeightName(h.weight));
    bdfAddFontPropertyAtom(f, "SLANT", (h.italic & 1) ? "I" : "R");
    bdfAddFontPropertyAtom(f, "SETWIDTH_NAME", "Normal");
    if (const char* style = bdfFntFamilyStyle(h.pitch_and_family))
        bdfAddFontPropertyAtom(f, "ADD_STYLE_NAME", style);
    bdfAddFontPropertyInteger(f, "PIXEL_SIZE",
                              bdfComputePixelSize(h.point_size, h.vertical_resolution));
    bdfAddFontPropertyInteger(f, "POINT_SIZE", int32_t(h.point_size) * 10);
    bdfAddFontPropertyCardinal(f, "RESOLUTION_X", h.horizontal_resolution);
    bdfAddFontPropertyCardinal(f, "RESOLUTION_Y", h.vertical_resolution);
    bdfAddFontPropertyInteger(f, "FONT_ASCENT", layout.ascent);
    bdfAddFontPropertyInteger(f, "FONT_DESCENT", layout.descent);
    bdfAddFontPropertyInteger(f, "AVERAGE_WIDTH", int32_t(h.average_width) * 10);
    bdfAddFontPropertyAtom(f, "SPACING", layout.charcell ? "C" : "P");
    bdfAddFontPropertyAtom(f, "CHARSET_REGISTRY", registry);
    bdfAddFontPropertyAtom(f, "CHARSET_ENCODING", number);
    // The property operations keep these fields; restate the ones we chose.
    f->spacing = layout.charcell ? BDF_SPACING_CHARCELL : BDF_SPACING_PROPORTIONAL;
    f->monowidth = layout.charcell ? layout.cell_width : 0;
    f->default_code = int32_t(h.first_char) + h.default_char;
}

}  // namespace

BdfResult<BdfFontPtr> bdfLoadFntFont(BdfFntFile* handle, long index, BdfCallback callback,
                                     void* client_data) {
    if (!validIndex(handle, index)) return bdfFailure("no such font");
    handle->loaded_end = 0;
    if (BdfStatus header = bdfFntReadHeader(handle, index); !header)
        return bdfFailure(header.error());
    const BdfFntHeader& h = handle->header;
    if (BdfStatus height = checkHeight(h, index); !height) return bdfFailure(height.error());

    FontBytes in;
    in.start = handle->font_offsets[index];
    in.bytes = std::span<const uint8_t>(handle->bytes).subspan(static_cast<size_t>(in.start));
    in.used(0, std::max<uint64_t>(h.size, h.version == 0x0300 ? kHeaderSize3 : kHeaderSize2));
    // Settled: a last character below the first states no glyph range, so
    // none of the glyphs the file may hold can be told apart; the font is
    // kept with its header's metrics and properties, but it is partial.
    const bool inverted = h.last_char < h.first_char;
    const uint32_t n = inverted ? 0 : uint32_t(h.last_char) - h.first_char + 1;  // 0..256

    auto font = std::make_unique<BdfFont>();
    font->bpp = 1;
    readGlyphTable(handle, in, n, h.version == 0x0300);
    const FntLayout layout = chooseLayout(h, handle->table);
    setFontRecord(h, layout, font.get());

    bdfReport(callback, client_data, BDF_LOAD_START, 0, static_cast<int32_t>(n));
    MissingGlyphs missing;
    convertGlyphs(h, handle->table, in, layout, n, font.get(), &missing, callback, client_data);
    bdfReport(callback, client_data, BDF_LOADING, static_cast<int32_t>(n), static_cast<int32_t>(n));
    if (inverted) {
        bdfAppendMessageF(font.get(),
                          "The last character 0x%02X lies below the first 0x%02X: no glyph "
                          "range, no glyphs read.",
                          h.last_char, h.first_char);
        font->partial = true;
    }
    reportDamage(handle, index, h, in, missing, n, font.get());

    addProperties(h, readFaceName(handle, index, in, font.get()), layout, font.get());
    font->name = bdfMakeXlfdName(font.get(), "", "");

    static const char kConverted[] = "Font converted from FNT/FON to BDF.";
    bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
    bdfAppendMessage(font.get(), kConverted, sizeof kConverted - 1);
    font->modified = 1;
    handle->loaded_end = in.end;
    return font;
}

namespace {

int probeFnt(std::span<const uint8_t> bytes) {
    if (bdfFntScanBytes(bytes) == 0) return 0;
    const bool executable = bytes[0] == 'M' && bytes[1] == 'Z';
    if (executable) return 90;
    BdfResult<BdfFntFilePtr> file = bdfOpenFntBytes(bytes);
    if (!file || !bdfFntReadHeader(file->get(), 0)) return 0;
    return 55;
}

BdfResult<BdfLoadedFonts> loadFntFormat(std::span<const uint8_t> bytes,
                                        const BdfFormatOptions& options, BdfCallback callback,
                                        void* client_data) {
    const std::string name = options.file_name.empty() ? "standard input" : options.file_name;
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    if (!opened) return bdfFailure("Unable to open font '" + name + "': " + opened.error());
    BdfFntFile* file = opened->get();
    const long count = bdfFntFontCount(file);
    const long choice = options.fnt.font_index;
    if (choice >= count)
        return bdfFailure("there is no font " + std::to_string(choice) + "; the file has " +
                          std::to_string(count) + " (--list shows them)");
    BdfLoadedFonts loaded;
    if (choice >= 0) {
        if (count > 1 && !options.fnt.chosen) {
            loaded.messages.push_back(name + " holds " + std::to_string(count) +
                                      " fonts; converting font 0 (--font N or --font all "
                                      "choose others)");
            // Not asked for by number, the others are what the file was
            // converted without: say when they are not whole.
            for (long i = 1; i < count; ++i) {
                BdfResult<BdfFontPtr> other = bdfLoadFntFont(file, i, nullptr, nullptr);
                if (!other || other.value()->partial)
                    loaded.messages.push_back(
                        name + ": font " + std::to_string(i) + " is damaged (" +
                        (other ? std::string("read only in part") : other.error()) + ")");
            }
        }
        BdfResult<BdfFontPtr> font = bdfLoadFntFont(file, choice, callback, client_data);
        if (!font) return bdfFailure("Problem loading font '" + name + "': " + font.error());
        loaded.fonts.push_back(BdfLoadedFont{font.take(), std::string()});
        return loaded;
    }
    // A font that cannot be read makes the set incomplete: that fails as a
    // font read in part does, unless the others are to be kept.
    for (long i = 0; i < count; ++i) {
        BdfResult<BdfFontPtr> font = bdfLoadFntFont(file, i, callback, client_data);
        if (!font) {
            if (!options.keep_partial)
                return bdfFailure("Problem loading font '" + name + "': font " + std::to_string(i) +
                                  " of " + std::to_string(count) + " cannot be read: " +
                                  font.error() + "; --partial converts the others");
            loaded.messages.push_back(name + ": font " + std::to_string(i) +
                                      " skipped: " + font.error() + " (--partial)");
            continue;
        }
        BdfFontPtr read = font.take();
        std::string suffix = std::to_string(read->point_size);
        loaded.fonts.push_back(BdfLoadedFont{std::move(read), suffix});
    }
    if (loaded.fonts.empty())
        return bdfFailure("Problem loading font '" + name + "': none of its " +
                          std::to_string(count) + " fonts can be read.");
    return loaded;
}

// The fonts as the Windows font selection dialog lists them; a font whose
// header cannot be read is listed with the reason (it fails to load).
BdfResult<std::vector<BdfFontChoice>> fntChoices(std::span<const uint8_t> bytes) {
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    if (!opened) return bdfFailure(opened.error());
    BdfFntFile* file = opened->get();
    std::vector<BdfFontChoice> choices;
    for (long i = 0; i < long(bdfFntFontCount(file)); ++i) {
        BdfFontChoice choice;
        BdfResult<std::string> font_name = bdfFntFontName(file, i, false);
        choice.name = font_name ? font_name.value() : "(unreadable: " + font_name.error() + ")";
        if (bdfFntReadHeader(file, i)) choice.suffix = std::to_string(file->header.point_size);
        choice.glyph_count = bdfFntGlyphCount(file, i).take();
        choices.push_back(std::move(choice));
    }
    return choices;
}

BdfResult<std::string> listFntFormat(std::span<const uint8_t> bytes,
                                     const BdfFormatOptions& options) {
    const std::string name = options.file_name.empty() ? "standard input" : options.file_name;
    BdfResult<std::vector<BdfFontChoice>> choices = fntChoices(bytes);
    if (!choices) return bdfFailure("Unable to open font '" + name + "': " + choices.error());
    std::string out = "Fonts: " + std::to_string(choices->size()) + "\n";
    for (size_t i = 0; i < choices->size(); ++i)
        out += "Font " + std::to_string(i) + ": " + choices.value()[i].name + "\n";
    return out;
}

}  // namespace

const BdfFormat BDF_FORMAT_FNT = {
    .name = "FNT",
    .description = "Windows FNT/FON",
    .save_extensions = {".fon", ".fnt"},
    .save_description =
        "Windows font resource file (version 3.0 FNT, 1 bit); a bare FNT when "
        "the name ends in .fnt",
    .probe = probeFnt,
    .load = loadFntFormat,
    .save = bdfSaveFonFormat,
    .list = listFntFormat,
    .choices = fntChoices,
    .choice_title = "Windows",
    .import_entry = {.label = "Windows Font",
                     .mnemonic = 'W',
                     .accelerator = "Ctrl<Key>b",
                     .accelerator_text = "Ctrl+B",
                     .rank = 3,
                     .dialog_title = "Import Windows Font",
                     .pattern = "*.[FfEeDd][OoNnXxLl][NnTtEeLl]"},
    .export_entry = {.label = "Windows Font",
                     .mnemonic = 'W',
                     .rank = 7,
                     .dialog_title = "Export Windows Font",
                     .pattern = "*.[Ff][Oo][Nn]",
                     .extension = ".fon"},
};
