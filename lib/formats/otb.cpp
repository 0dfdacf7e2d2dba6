// Writing OpenType bitmap fonts.  The tables are built in memory with the
// byte writer, then laid out behind the table directory with their
// checksums; head.checkSumAdjustment is patched in last.
#include "formats/otb.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <span>

#include "core/byte_writer.h"
#include "core/properties.h"
#include "core/psf_mappings.h"

namespace {

// ---------------------------------------------------------------------------
// The glyphs as the strike holds them

// The ink of a glyph relative to its origin, in pixels: the box's left
// column and bottom row, and its size (0 x 0 for a blank glyph).
struct Box {
    int left = 0;
    int bottom = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width == 0 || height == 0; }
    int right() const { return left + width; }
    int top() const { return bottom + height; }
};

Box unite(const Box& a, const Box& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    Box u;
    u.left = std::min(a.left, b.left);
    u.bottom = std::min(a.bottom, b.bottom);
    u.width = std::max(a.right(), b.right()) - u.left;
    u.height = std::max(a.top(), b.top()) - u.bottom;
    return u;
}

struct StrikeGlyph {
    const BdfGlyph* glyph = nullptr;  // null: a blank .notdef
    uint32_t code = 0;                // in the character map
    int advance = 0;
    Box ink;
};

// The rows of the glyph's bitmap that it really holds (a bitmap shorter
// than its box counts as blank below its end).
uint32_t heldRows(const BdfGlyph& g, uint32_t bpp) {
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    if (row_bytes == 0) return 0;
    return std::min<uint32_t>(g.bbx.height, static_cast<uint32_t>(g.bitmap.size() / row_bytes));
}

// Byte `b` of a row with the bits past the row's `bits` cleared (the pad
// bits of a row are zero in a well-formed bitmap, but need not be).
uint8_t rowByte(const uint8_t* row, uint32_t b, uint32_t bits) {
    const uint32_t end = (b + 1) * 8;
    if (end <= bits) return row[b];
    return static_cast<uint8_t>(row[b] & (0xFF00u >> (bits - b * 8)));
}

Box inkOf(const BdfGlyph& g, uint32_t bpp) {
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    const uint32_t row_bits = g.bbx.width * bpp;
    const uint32_t rows = heldRows(g, bpp);
    int min_x = g.bbx.width, max_x = -1, min_y = -1, max_y = -1;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* row = g.bitmap.data() + size_t(y) * row_bytes;
        uint32_t first = 0;
        while (first < row_bytes && !rowByte(row, first, row_bits)) ++first;
        if (first == row_bytes) continue;
        uint32_t last = row_bytes - 1;
        while (!rowByte(row, last, row_bits)) --last;
        // The first and last set bit, then the pixels they belong to.
        const uint32_t lead = uint32_t(__builtin_clz(uint32_t(rowByte(row, first, row_bits)))) - 24;
        const uint32_t trail = uint32_t(__builtin_ctz(uint32_t(rowByte(row, last, row_bits))));
        min_x = std::min<int>(min_x, int((first * 8 + lead) / bpp));
        max_x = std::max<int>(max_x, int((last * 8 + 7 - trail) / bpp));
        if (min_y < 0) min_y = int(y);
        max_y = int(y);
    }
    Box box;
    if (max_x < 0) return box;
    box.left = g.bbx.x_offset + min_x;
    box.width = max_x - min_x + 1;
    box.height = max_y - min_y + 1;
    // Row y of the bitmap lies at height - 1 - y + y_offset above the baseline.
    box.bottom = g.bbx.y_offset + int(g.bbx.height) - 1 - max_y;
    return box;
}

// `count` bits (at most 24) of a row from bit `bit` on, as a number.
uint32_t bitsAt(const uint8_t* row, uint32_t bit, uint32_t count) {
    const uint32_t first = bit / 8, last = (bit + count - 1) / 8;
    uint32_t word = 0;
    for (uint32_t b = first; b <= last; ++b) word = (word << 8) | row[b];
    const uint32_t spare = (last + 1) * 8 - (bit + count);
    return (word >> spare) & ((1u << count) - 1);
}

// How a strike stores its images: bit-aligned (rows run on without
// padding) for 1-bit fonts, where that saves most; byte-aligned (each row
// padded to a byte) for gray ones, because FreeType misreads some
// bit-aligned gray images (2-bit rows of 6 bits).
struct ImageForm {
    uint32_t bpp = 1;
    bool byte_aligned = false;

    uint32_t bytes(const Box& box) const {
        if (byte_aligned) return bdfRowBytes(uint32_t(box.width), bpp) * uint32_t(box.height);
        return (uint32_t(box.width) * uint32_t(box.height) * bpp + 7) / 8;
    }
    // Whether images of this box may share metrics (the constant-metrics
    // image format is bit-aligned, so byte-aligned strikes need whole-byte
    // rows for it).
    bool sharable(const Box& box) const {
        return !byte_aligned || (uint32_t(box.width) * bpp) % 8 == 0;
    }
};

// Appends the pixels of `box` (rows top first), taken from the glyph where
// it has them, zero elsewhere.
void packImage(const StrikeGlyph& sg, const Box& box, const ImageForm& form,
               std::vector<uint8_t>* out) {
    const uint32_t bpp = form.bpp;
    BdfBitPacker packer(out);
    const BdfGlyph* g = sg.glyph;
    const uint32_t row_bytes = g ? bdfRowBytes(g->bbx.width, bpp) : 0;
    const int rows = g ? int(heldRows(*g, bpp)) : 0;
    // The box's columns that the glyph's bitmap covers.
    const int from = g ? std::max(box.left, int(g->bbx.x_offset)) : 0;
    const int to = g ? std::min(box.right(), g->bbx.x_offset + int(g->bbx.width)) : 0;
    auto zeros = [&packer, bpp](int pixels) {
        for (uint32_t bits = uint32_t(std::max(pixels, 0)) * bpp; bits > 0;) {
            const uint32_t n = std::min<uint32_t>(bits, 24);
            packer.put(0, n);
            bits -= n;
        }
    };
    for (int r = 0; r < box.height; ++r) {
        const int y = box.top() - 1 - r;  // above the baseline
        const int gy = g ? int(g->bbx.height) + g->bbx.y_offset - 1 - y : -1;
        if (gy < 0 || gy >= rows || from >= to) {
            zeros(box.width);
        } else {
            const uint8_t* row = g->bitmap.data() + size_t(gy) * row_bytes;
            zeros(from - box.left);
            uint32_t bit = uint32_t(from - g->bbx.x_offset) * bpp;
            for (uint32_t bits = uint32_t(to - from) * bpp; bits > 0;) {
                const uint32_t n = std::min<uint32_t>(bits, 24);
                packer.put(bitsAt(row, bit, n), n);
                bit += n;
                bits -= n;
            }
            zeros(box.right() - to);
        }
        if (form.byte_aligned) packer.finish();
    }
}

// Whether a box and advance fit the 8-bit glyph metrics of a strike.
bool fitsMetrics(const Box& box, int advance) {
    if (advance < 0 || advance > 255) return false;
    if (box.empty()) return true;
    return box.width <= 255 && box.height <= 255 && box.left >= -128 && box.left <= 127 &&
           box.top() >= -128 && box.top() <= 127;
}

// ---------------------------------------------------------------------------
// Properties

const BdfProperty* propertyOf(const BdfFont& font, const char* name) {
    return bdfGetFontProperty(const_cast<BdfFont*>(&font), name);
}

std::string atomOf(const BdfFont& font, const char* name) {
    const BdfProperty* p = propertyOf(font, name);
    return p && p->format == BDF_PROPERTY_ATOM ? bdfAtomTextOfValue(p->value.atom) : std::string();
}

// A numeric property, or `fallback` when the font has none.
int64_t numberOf(const BdfFont& font, const char* name, int64_t fallback) {
    const BdfProperty* p = propertyOf(font, name);
    return p && p->format != BDF_PROPERTY_ATOM ? bdfPropertyNumber(*p) : fallback;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// usWeightClass of an XLFD weight name.  XLFD's "Medium" is the normal
// weight of X fonts; it is kept as medium (500) as font matchers read it.
int weightClassOf(const std::string& weight_name) {
    const std::string w = lower(weight_name);
    std::string squeezed;
    for (char c : w)
        if (c != ' ' && c != '-') squeezed += c;
    static const std::pair<const char*, int> weights[] = {
        {"thin", 100},      {"hairline", 100},  {"extralight", 200}, {"ultralight", 200},
        {"light", 300},     {"book", 400},      {"regular", 400},    {"normal", 400},
        {"medium", 500},    {"demibold", 600},  {"semibold", 600},   {"demi", 600},
        {"extrabold", 800}, {"ultrabold", 800}, {"bold", 700},       {"black", 900},
        {"heavy", 900},
    };
    for (const auto& [name, value] : weights)
        if (squeezed == name) return value;
    return 400;
}

int widthClassOf(const std::string& setwidth_name) {
    const std::string s = lower(setwidth_name);
    if (s.find("ultracondensed") != std::string::npos) return 1;
    if (s.find("extracondensed") != std::string::npos) return 2;
    if (s.find("semicondensed") != std::string::npos) return 4;
    if (s.find("condensed") != std::string::npos || s.find("narrow") != std::string::npos) return 3;
    if (s.find("semiexpanded") != std::string::npos) return 6;
    if (s.find("extraexpanded") != std::string::npos) return 8;
    if (s.find("ultraexpanded") != std::string::npos) return 9;
    if (s.find("expanded") != std::string::npos || s.find("wide") != std::string::npos) return 7;
    return 5;
}

// A property text as UTF-16BE: UTF-8 when it is well formed, else Latin-1.
std::vector<uint8_t> utf16Of(const std::string& text) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < bytes.size();) {
        uint32_t code = 0;
        const size_t length = bdfPsfDecodeCharacter(bytes, i, &code);
        if (length == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            codes.assign(bytes.begin(), bytes.end());
            break;
        }
        codes.push_back(code);
        i += length;
    }
    std::vector<uint8_t> out;
    auto unit = [&out](uint32_t u) {
        out.push_back(uint8_t(u >> 8));
        out.push_back(uint8_t(u));
    };
    for (uint32_t code : codes) {
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 | (code >> 10));
            unit(0xDC00 | (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

// A PostScript name: printable ASCII without the characters PostScript
// reserves, at most 63 of them.
std::string postScriptNameOf(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 33 || u > 126 || std::strchr("[](){}<>/%", c)) continue;
        out += c;
        if (out.size() == 63) break;
    }
    return out.empty() ? std::string("Unnamed") : out;
}

// ---------------------------------------------------------------------------
// The font as the tables need it

struct Layout {
    ImageForm form;
    int ppem_x = 0;
    int ppem_y = 0;
    int scale = 1;  // font units per pixel
    int ascent = 0;
    int descent = 0;
    bool fixed_pitch = false;
    std::vector<StrikeGlyph> glyphs;  // by glyph index; 0 is .notdef
    bool has_wide = false;            // codes past U+FFFF
    BdfCharsetKind kind = BdfCharsetKind::Unicode;
};

int pixelSizeOf(const BdfFont& font) {
    int64_t size = numberOf(font, "PIXEL_SIZE", 0);
    if (size <= 0 && font.point_size > 0 && font.resolution_y > 0)
        size = bdfComputePixelSize(font.point_size, font.resolution_y);
    if (size <= 0) size = int64_t(font.bbx.ascent) + font.bbx.descent;
    return int(std::clamp<int64_t>(size, -1, 100000));
}

// The numbers of the font that the tables hold beside the glyphs.
struct FontNumbers {
    int64_t ascent = 0;   // pixels above the baseline
    int64_t descent = 0;  // pixels below it
    int64_t x_height = 0;
    int64_t cap_height = 0;
    int64_t underline_position = 0;  // pixels, up from the baseline
    int64_t underline_thickness = 1;
    int64_t italic_angle = 0;  // XLFD's, 1/64 degree
};

// XLFD: 1/64 degree from the three o'clock position; post: degrees from
// the vertical, counter-clockwise, as 16.16.
int64_t postItalicAngle(int64_t xlfd_angle) { return (xlfd_angle - 90 * 64) * 65536 / 64; }

// Why a number of the font does not fit the field that holds it, or empty
// when all of them fit.  The strike's line metrics hold the ascent and
// descent in 8 bits; the other tables hold pixels times `scale` font units
// in 16 bits, the italic angle as a 16.16 number of degrees.
std::string unfitNumber(const FontNumbers& n, bool box_metrics, int scale) {
    const int64_t low16 = -(32768 / scale), high16 = 32767 / scale;
    // The angle that gives INT32_MIN and INT32_MAX in 16.16.
    const int64_t angle_low = 90 * 64 - (int64_t(1) << 31) / 1024;
    const int64_t angle_high = 90 * 64 + ((int64_t(1) << 31) - 1) / 1024;
    struct Limit {
        const char* name;
        int64_t value, lowest, highest;
        const char* unit;
    };
    const Limit limits[] = {
        {box_metrics ? "font box ascent" : "FONT_ASCENT", n.ascent, -128, 127, "pixels"},
        {box_metrics ? "font box descent" : "FONT_DESCENT", n.descent, -127, 128, "pixels"},
        {"X_HEIGHT", n.x_height, low16, high16, "pixels"},
        {"CAP_HEIGHT", n.cap_height, low16, high16, "pixels"},
        // Written negated, as the distance down to the underline.
        {"UNDERLINE_POSITION", n.underline_position, -high16, -low16, "pixels"},
        {"UNDERLINE_THICKNESS", n.underline_thickness, 1, high16, "pixels"},
        {"ITALIC_ANGLE", n.italic_angle, angle_low, angle_high, "64ths of a degree"},
    };
    for (const Limit& l : limits)
        if (l.value < l.lowest || l.value > l.highest)
            return "its " + std::string(l.name) + " " + std::to_string(l.value) +
                   " is outside the " + std::to_string(l.lowest) + " to " +
                   std::to_string(l.highest) + " " + l.unit + " an OpenType bitmap font holds";
    return std::string();
}

// ---------------------------------------------------------------------------
// EBLC and EBDT

// One index subtable: a run of glyph indices with one image format.
struct IndexRun {
    uint32_t first = 0;
    uint32_t last = 0;
    bool constant = false;  // index format 2 / image format 5
    Box box;                // constant: the shared image box
};

void smallMetrics(BdfByteWriter& w, const Box& box, int advance) {
    w.u8(box.height);
    w.u8(box.width);
    w.i8(box.empty() ? 0 : box.left);
    w.i8(box.empty() ? 0 : box.top());
    w.u8(advance);
}

// Splits the glyphs into runs: each run of one advance is stored with
// constant metrics when that is smaller than separate metrics; runs of
// separate metrics next to each other are joined, and split again where
// 16-bit image offsets would overflow.
std::vector<IndexRun> planRuns(const Layout& L) {
    std::vector<IndexRun> plan;
    const uint32_t n = uint32_t(L.glyphs.size());
    for (uint32_t start = 0; start < n;) {
        uint32_t end = start;
        Box box;
        uint64_t separate = 0;
        while (end < n && L.glyphs[end].advance == L.glyphs[start].advance) {
            box = unite(box, L.glyphs[end].ink);
            separate += 5 + 2 + L.form.bytes(L.glyphs[end].ink);
            ++end;
        }
        const uint64_t count = end - start;
        const bool can_share = !box.empty() && L.form.sharable(box) &&
                               fitsMetrics(box, L.glyphs[start].advance);
        const uint64_t shared = 8 + 20 + count * L.form.bytes(box);
        if (can_share && shared < separate) {
            plan.push_back({start, end - 1, true, box});
        } else if (!plan.empty() && !plan.back().constant) {
            plan.back().last = end - 1;
        } else {
            plan.push_back({start, end - 1, false, {}});
        }
        start = end;
    }
    // 16-bit offsets reach 65535 bytes of images per subtable.
    std::vector<IndexRun> split;
    for (const IndexRun& run : plan) {
        if (run.constant) {
            split.push_back(run);
            continue;
        }
        IndexRun piece = run;
        uint64_t bytes = 0;
        for (uint32_t g = run.first; g <= run.last; ++g) {
            const uint64_t size = 5 + L.form.bytes(L.glyphs[g].ink);
            if (bytes + size > 0xFFFF) {
                piece.last = g - 1;
                split.push_back(piece);
                piece.first = g;
                bytes = 0;
            }
            bytes += size;
        }
        piece.last = run.last;
        split.push_back(piece);
    }
    return split;
}

struct LineMetrics {
    int ascender, descender, width_max, min_origin_sb, min_advance_sb, max_before_bl, min_after_bl;
};

int clamp8(int v) { return std::clamp(v, -128, 127); }

void lineMetrics(BdfByteWriter& w, const LineMetrics& m) {
    w.i8(clamp8(m.ascender));
    w.i8(clamp8(m.descender));
    w.u8(std::clamp(m.width_max, 0, 255));
    w.i8(1);  // caret slope: upright
    w.i8(0);
    w.i8(0);  // caret offset
    w.i8(clamp8(m.min_origin_sb));
    w.i8(clamp8(m.min_advance_sb));
    w.i8(clamp8(m.max_before_bl));
    w.i8(clamp8(m.min_after_bl));
    w.i8(0);
    w.i8(0);
}

void buildBitmaps(const Layout& L, std::vector<uint8_t>* eblc, std::vector<uint8_t>* ebdt) {
    const std::vector<IndexRun> runs = planRuns(L);
    BdfByteWriter data;
    data.u16(2);
    data.u16(0);
    BdfByteWriter index;  // the index subtable array and the subtables
    index.zeros(runs.size() * 8);
    std::vector<uint8_t> image;
    for (size_t r = 0; r < runs.size(); ++r) {
        const IndexRun& run = runs[r];
        index.patch16(r * 8, run.first);
        index.patch16(r * 8 + 2, run.last);
        index.patch32(r * 8 + 4, uint32_t(index.size()));
        const uint32_t image_start = uint32_t(data.size());
        if (run.constant) {
            index.u16(2);
            index.u16(5);
            index.u32(image_start);
            index.u32(L.form.bytes(run.box));
            const Box& b = run.box;
            index.u8(b.height);
            index.u8(b.width);
            index.i8(b.left);
            index.i8(b.top());
            index.u8(L.glyphs[run.first].advance);
            index.i8(-b.width / 2);  // vertical metrics: centred, unused here
            index.i8(0);
            index.u8(b.height);
            for (uint32_t g = run.first; g <= run.last; ++g) {
                image.clear();
                packImage(L.glyphs[g], b, L.form, &image);
                data.append(image);
            }
        } else {
            index.u16(3);
            index.u16(L.form.byte_aligned ? 1 : 2);  // small metrics
            index.u32(image_start);
            for (uint32_t g = run.first; g <= run.last; ++g) {
                index.u16(data.size() - image_start);
                const StrikeGlyph& sg = L.glyphs[g];
                smallMetrics(data, sg.ink, sg.advance);
                image.clear();
                packImage(sg, sg.ink, L.form, &image);
                data.append(image);
            }
            index.u16(data.size() - image_start);
            index.align(4);
        }
    }

    LineMetrics m{L.ascent, -L.descent, 0, 127, 127, -128, 127};
    for (const StrikeGlyph& sg : L.glyphs) {
        if (sg.ink.empty()) continue;
        m.width_max = std::max(m.width_max, sg.ink.width);
        m.min_origin_sb = std::min(m.min_origin_sb, sg.ink.left);
        m.min_advance_sb = std::min(m.min_advance_sb, sg.advance - sg.ink.right());
        m.max_before_bl = std::max(m.max_before_bl, sg.ink.top());
        m.min_after_bl = std::min(m.min_after_bl, sg.ink.bottom);
    }
    if (m.width_max == 0) m = LineMetrics{L.ascent, -L.descent, 0, 0, 0, 0, 0};

    BdfByteWriter w;
    w.u16(2);
    w.u16(0);
    w.u32(1);                       // one strike
    w.u32(8 + 48);                  // its index subtable array
    w.u32(uint32_t(index.size()));  // and the subtables
    w.u32(uint32_t(runs.size()));
    w.u32(0);  // colorRef
    lineMetrics(w, m);
    lineMetrics(w, m);
    w.u16(0);
    w.u16(uint32_t(L.glyphs.size() - 1));
    w.u8(L.ppem_x);
    w.u8(L.ppem_y);
    w.u8(L.form.bpp);
    w.i8(1);  // horizontal metrics
    w.append(index.bytes());
    *eblc = w.take();
    *ebdt = data.take();
}

// ---------------------------------------------------------------------------
// cmap

// Runs of consecutive codes, whose glyph indices are consecutive too (the
// glyphs are in code order): start code, end code, first glyph index.
struct CodeRun {
    uint32_t start, end, glyph;
};

std::vector<CodeRun> codeRuns(const Layout& L, uint32_t max_code) {
    std::vector<CodeRun> runs;
    for (uint32_t g = 1; g < L.glyphs.size(); ++g) {
        const uint32_t code = L.glyphs[g].code;
        if (code > max_code) break;
        if (!runs.empty() && runs.back().end + 1 == code)
            runs.back().end = code;
        else
            runs.push_back({code, code, g});
    }
    return runs;
}

// Format 4 of the codes up to U+FFFF; empty when it would pass its 64 KB.
std::vector<uint8_t> cmapFormat4(const Layout& L) {
    std::vector<CodeRun> runs = codeRuns(L, 0xFFFF);
    if (runs.empty() || runs.back().end != 0xFFFF) runs.push_back({0xFFFF, 0xFFFF, 0});
    const size_t segments = runs.size();
    const size_t length = 16 + 8 * segments;
    if (length > 0xFFFF) return {};
    int selector = 0;
    while ((size_t(2) << selector) <= segments) ++selector;
    const uint32_t search_range = 2u << selector;
    BdfByteWriter w;
    w.u16(4);
    w.u16(uint32_t(length));
    w.u16(0);
    w.u16(uint32_t(segments * 2));
    w.u16(search_range);
    w.u16(uint32_t(selector));
    w.u16(uint32_t(segments * 2 - search_range));
    for (const CodeRun& r : runs) w.u16(r.end);
    w.u16(0);
    for (const CodeRun& r : runs) w.u16(r.start);
    for (const CodeRun& r : runs) w.u16(r.glyph == 0 ? 1 : (r.glyph - r.start) & 0xFFFF);
    for (size_t i = 0; i < segments; ++i) w.u16(0);
    return w.take();
}

std::vector<uint8_t> cmapFormat12(const Layout& L) {
    const std::vector<CodeRun> runs = codeRuns(L, BDF_MAX_WIDE_CODE);
    BdfByteWriter w;
    w.u16(12);
    w.u16(0);
    w.u32(uint32_t(16 + 12 * runs.size()));
    w.u32(0);
    w.u32(uint32_t(runs.size()));
    for (const CodeRun& r : runs) {
        w.u32(r.start);
        w.u32(r.end);
        w.u32(r.glyph);
    }
    return w.take();
}

BdfResult<std::vector<uint8_t>> buildCmap(const Layout& L) {
    const std::vector<uint8_t> bmp = cmapFormat4(L);
    std::vector<uint8_t> full;
    if (L.kind != BdfCharsetKind::Symbol && (L.has_wide || bmp.empty())) full = cmapFormat12(L);
    if (bmp.empty() && full.empty())
        return bdfFailure("the codes are too scattered for a symbol character map");
    // Encoding records by platform and encoding; the records of one
    // format share its subtable.
    struct Record {
        uint16_t platform, encoding;
        bool full;
    };
    std::vector<Record> records;
    if (L.kind == BdfCharsetKind::Symbol) {
        records.push_back({3, 0, false});
    } else {
        if (!bmp.empty()) records.push_back({0, 3, false});
        if (!full.empty()) records.push_back({0, 4, true});
        if (!bmp.empty()) records.push_back({3, 1, false});
        if (!full.empty()) records.push_back({3, 10, true});
    }
    BdfByteWriter w;
    w.u16(0);
    w.u16(uint32_t(records.size()));
    const uint32_t bmp_offset = uint32_t(4 + 8 * records.size());
    const uint32_t full_offset = bmp_offset + uint32_t(bmp.size());
    for (const Record& r : records) {
        w.u16(r.platform);
        w.u16(r.encoding);
        w.u32(r.full ? full_offset : bmp_offset);
    }
    w.append(bmp);
    w.append(full);
    return w.take();
}

// ---------------------------------------------------------------------------
// name

std::vector<uint8_t> buildName(const BdfFont& font, int weight_class, bool italic, bool oblique) {
    std::string family = atomOf(font, "FAMILY_NAME");
    if (family.empty()) family = "Unnamed";
    std::string weight = atomOf(font, "WEIGHT_NAME");
    std::string style;
    if (weight_class >= 600 || weight_class < 400) {
        style = weight.empty() ? std::string(weight_class >= 600 ? "Bold" : "Light") : weight;
    }
    if (italic)
        style += style.empty() ? (oblique ? "Oblique" : "Italic")
                               : (oblique ? " Oblique" : " Italic");
    if (style.empty()) style = "Regular";
    std::string full = atomOf(font, "FULL_NAME");
    if (full.empty()) full = style == "Regular" ? family : family + " " + style;
    const std::string unique = font.name.empty() ? family + "-" + style : font.name;

    std::map<int, std::string> names;
    const std::string copyright = atomOf(font, "COPYRIGHT");
    if (!copyright.empty()) names[0] = copyright;
    names[1] = family;
    names[2] = style;
    names[3] = unique;
    names[4] = full;
    names[5] = "Version 1.0";
    names[6] = postScriptNameOf(family + "-" + style);
    const std::string foundry = atomOf(font, "FOUNDRY");
    if (!foundry.empty()) names[8] = foundry;

    BdfByteWriter records;
    std::vector<uint8_t> strings;
    for (const auto& [id, text] : names) {
        std::vector<uint8_t> s = utf16Of(text);
        if (s.size() > 0xFFFF) s.resize(0xFFFE);
        records.u16(3);
        records.u16(1);
        records.u16(0x409);
        records.u16(uint32_t(id));
        records.u16(uint32_t(s.size()));
        records.u16(uint32_t(strings.size()));
        strings.insert(strings.end(), s.begin(), s.end());
        if (strings.size() > 0xFFFF) break;  // later offsets could not reach
    }
    const uint32_t count = uint32_t(records.size() / 12);
    BdfByteWriter w;
    w.u16(0);
    w.u16(count);
    w.u16(6 + 12 * count);
    w.append(records.bytes());
    w.append(strings);
    return w.take();
}

// ---------------------------------------------------------------------------
// The file

uint32_t checksum(const std::vector<uint8_t>& table) {
    uint32_t sum = 0;
    for (size_t i = 0; i < table.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? table[i + k] : 0);
        sum += word;
    }
    return sum;
}

// Seconds from 1904 (the sfnt epoch) to now, or to $SOURCE_DATE_EPOCH
// for reproducible builds.
int64_t sfntTime() {
    int64_t unix_time = static_cast<int64_t>(std::time(nullptr));
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long value = std::strtoll(epoch, &end, 10);
        if (end != epoch && *end == '\0' && value >= 0) unix_time = value;
    }
    return unix_time + 2082844800LL;
}

}  // namespace

BdfResult<std::vector<uint8_t>> bdfMakeOtbFont(const BdfFont& font, BdfOtbReport* report) {
    BdfOtbReport local;
    BdfOtbReport& rep = report ? *report : local;
    rep = BdfOtbReport{};
    BdfCharsetMapper mapper(font);
    rep.charset = mapper.charset();

    Layout L;
    L.kind = rep.charset.kind;
    L.form.bpp = font.bpp == 2 || font.bpp == 4 ? font.bpp : 1;
    L.form.byte_aligned = L.form.bpp > 1;
    const int pixel_size = pixelSizeOf(font);
    rep.pixel_size = pixel_size;
    if (pixel_size < 1 || pixel_size > 255)
        return bdfFailure("its pixel size " + std::to_string(pixel_size) +
                          " is outside the 1 to 255 an OpenType bitmap strike holds");
    L.ppem_y = pixel_size;
    L.ppem_x = pixel_size;
    if (font.resolution_x > 0 && font.resolution_y > 0 && font.resolution_x != font.resolution_y)
        L.ppem_x = int(std::clamp<int64_t>(
            (int64_t(pixel_size) * font.resolution_x + font.resolution_y / 2) / font.resolution_y,
            1, 255));
    L.scale = std::min(64, 16384 / pixel_size);
    const bool box_metrics = font.logical_ascent == 0 && font.logical_descent == 0;
    const int64_t ascent = box_metrics ? font.bbx.ascent : font.logical_ascent;
    const int64_t descent = box_metrics ? font.bbx.descent : font.logical_descent;
    // The font's own numbers, in 64 bits (a property is any 32-bit number),
    // each checked against the narrowest field that holds it: a number the
    // font does not fit is refused, never written wrapped or cut.
    const FontNumbers numbers{ascent,
                              descent,
                              numberOf(font, "X_HEIGHT", 0),
                              numberOf(font, "CAP_HEIGHT", 0),
                              numberOf(font, "UNDERLINE_POSITION", 1),
                              std::max<int64_t>(numberOf(font, "UNDERLINE_THICKNESS", 1), 1),
                              numberOf(font, "ITALIC_ANGLE", 90 * 64)};
    const std::string unfit = unfitNumber(numbers, box_metrics, L.scale);
    if (!unfit.empty()) return bdfFailure(unfit);
    L.ascent = int(ascent);
    L.descent = int(descent);
    L.fixed_pitch = font.spacing != BDF_SPACING_PROPORTIONAL;
    const bool shared_width = bdfSharesMonowidth(&font);
    auto advanceOf = [&](const BdfGlyph& g) {
        return int(shared_width ? font.monowidth : g.dwidth);
    };

    // The glyphs with their characters, in character order; the first
    // glyph of a character keeps it.
    struct Coded {
        uint32_t code;
        const BdfGlyph* glyph;
    };
    std::vector<Coded> coded;
    coded.reserve(font.glyphs.size());
    for (const BdfGlyph& g : font.glyphs) {
        const int64_t code = mapper.map(uint32_t(g.encoding));
        if (code < 0 || (L.kind == BdfCharsetKind::Symbol && code > 0xFFFF)) {
            ++rep.unmapped;
            continue;
        }
        coded.push_back({uint32_t(code), &g});
    }
    for (const BdfGlyph& g : font.unencoded) {
        if (!bdfIsWideCode(g.wide_code)) {
            ++rep.nameless;
            continue;
        }
        // Codes past U+FFFF belong to Unicode fonts only.
        if (L.kind != BdfCharsetKind::Unicode) {
            ++rep.unmapped;
            continue;
        }
        coded.push_back({uint32_t(g.wide_code), &g});
    }
    std::stable_sort(coded.begin(), coded.end(),
                     [](const Coded& a, const Coded& b) { return a.code < b.code; });
    const size_t before = coded.size();
    coded.erase(std::unique(coded.begin(), coded.end(),
                            [](const Coded& a, const Coded& b) { return a.code == b.code; }),
                coded.end());
    rep.unmapped += long(before - coded.size());
    if (coded.empty()) return bdfFailure("no glyph has a character code");
    if (coded.size() + 1 > 0xFFFF)
        return bdfFailure("it has " + std::to_string(coded.size() + 1) +
                          " glyphs, more than the 65535 an OpenType font holds");

    StrikeGlyph notdef;
    notdef.advance = L.fixed_pitch && font.monowidth ? font.monowidth : font.bbx.width;
    if (font.default_code >= 0) {
        const BdfGlyph* d = bdfFindGlyph(const_cast<BdfFont*>(&font), font.default_code, false);
        if (d && d->encoding == font.default_code) {
            notdef.glyph = d;
            notdef.advance = advanceOf(*d);
            notdef.ink = inkOf(*d, L.form.bpp);
        }
    }
    L.glyphs.reserve(coded.size() + 1);
    L.glyphs.push_back(notdef);
    for (const Coded& c : coded) {
        StrikeGlyph sg;
        sg.glyph = c.glyph;
        sg.code = c.code;
        sg.advance = advanceOf(*c.glyph);
        sg.ink = inkOf(*c.glyph, L.form.bpp);
        if (!fitsMetrics(sg.ink, sg.advance))
            return bdfFailure("glyph " + std::to_string(c.glyph->encoding) +
                              " is too large for the 8-bit metrics of a bitmap strike");
        L.glyphs.push_back(sg);
        if (c.code > 0xFFFF) L.has_wide = true;
    }
    if (!fitsMetrics(L.glyphs[0].ink, L.glyphs[0].advance)) L.glyphs[0] = StrikeGlyph{};
    rep.glyphs = long(L.glyphs.size());

    const int S = L.scale;
    const int units_per_em = pixel_size * S;
    const uint32_t num_glyphs = uint32_t(L.glyphs.size());

    // Extents over the inked glyphs, in pixels.
    Box all;
    int min_lsb = 0, min_rsb = 0, max_extent = 0, max_advance = 0;
    bool any_ink = false;
    int64_t advance_sum = 0, advance_count = 0;
    for (const StrikeGlyph& sg : L.glyphs) {
        max_advance = std::max(max_advance, sg.advance);
        if (sg.advance > 0) {
            advance_sum += sg.advance;
            ++advance_count;
        }
        if (sg.ink.empty()) continue;
        all = unite(all, sg.ink);
        if (!any_ink) {
            min_lsb = sg.ink.left;
            min_rsb = sg.advance - sg.ink.right();
            max_extent = sg.ink.right();
            any_ink = true;
        }
        min_lsb = std::min(min_lsb, sg.ink.left);
        min_rsb = std::min(min_rsb, sg.advance - sg.ink.right());
        max_extent = std::max(max_extent, sg.ink.right());
    }
    const int average = advance_count ? int((advance_sum + advance_count / 2) / advance_count) : 0;

    const int weight_class = weightClassOf(atomOf(font, "WEIGHT_NAME"));
    const std::string slant = lower(atomOf(font, "SLANT"));
    const bool italic = slant == "i" || slant == "o" || slant == "ri" || slant == "ro";
    const bool oblique = slant == "o" || slant == "ro";
    const bool bold = weight_class >= 700;

    std::map<std::string, std::vector<uint8_t>> tables;
    buildBitmaps(L, &tables["EBLC"], &tables["EBDT"]);
    BdfResult<std::vector<uint8_t>> cmap = buildCmap(L);
    if (!cmap) return bdfFailure(cmap.error());
    tables["cmap"] = cmap.take();
    tables["name"] = buildName(font, weight_class, italic, oblique);

    {
        BdfByteWriter w;
        const int64_t now = sfntTime();
        w.u16(1);
        w.u16(0);
        w.u32(0x00010000);  // font revision 1.0
        w.u32(0);           // checkSumAdjustment, patched once the file is whole
        w.u32(0x5F0F3CF5);
        w.u16(0x0001 | 0x0008);  // baseline at y = 0, integer sizes
        w.u16(units_per_em);
        w.i64(now);
        w.i64(now);
        w.i16(all.left * S);
        w.i16(all.bottom * S);
        w.i16(all.right() * S);
        w.i16(all.top() * S);
        w.u16((bold ? 1 : 0) | (italic ? 2 : 0));
        w.u16(pixel_size);  // lowestRecPPEM
        w.i16(2);
        w.i16(0);
        w.i16(0);
        tables["head"] = w.take();
    }

    // Trailing glyphs of the last advance share it in hmtx.
    uint32_t h_metrics = num_glyphs;
    while (h_metrics > 1 && L.glyphs[h_metrics - 1].advance == L.glyphs[h_metrics - 2].advance)
        --h_metrics;
    {
        BdfByteWriter w;
        w.u16(1);
        w.u16(0);
        w.i16(L.ascent * S);
        w.i16(-L.descent * S);
        w.i16(0);
        w.u16(max_advance * S);
        w.i16(min_lsb * S);
        w.i16(min_rsb * S);
        w.i16(max_extent * S);
        w.i16(1);  // caret: upright
        w.i16(0);
        w.i16(0);
        w.zeros(8);
        w.i16(0);
        w.u16(h_metrics);
        tables["hhea"] = w.take();
    }
    {
        BdfByteWriter w;
        for (uint32_t g = 0; g < num_glyphs; ++g) {
            const StrikeGlyph& sg = L.glyphs[g];
            if (g < h_metrics) w.u16(sg.advance * S);
            w.i16(sg.ink.empty() ? 0 : sg.ink.left * S);
        }
        tables["hmtx"] = w.take();
    }
    {
        BdfByteWriter w;
        w.u32(0x00005000);  // version 0.5: no outlines
        w.u16(num_glyphs);
        tables["maxp"] = w.take();
    }
    {
        const int x_height = int(numbers.x_height);
        const int cap_height = int(numbers.cap_height);
        const int thickness = int(numbers.underline_thickness);
        const uint32_t first_code = L.glyphs.size() > 1 ? L.glyphs[1].code : 0;
        const uint32_t last_code = L.glyphs.back().code;
        BdfByteWriter w;
        w.u16(4);
        w.i16(average * S);
        w.u16(weight_class);
        w.u16(widthClassOf(atomOf(font, "SETWIDTH_NAME")));
        w.u16(0);  // installable embedding
        const int sub = units_per_em * 2 / 3;
        w.i16(sub);
        w.i16(sub);
        w.i16(0);
        w.i16(units_per_em / 7);
        w.i16(sub);
        w.i16(sub);
        w.i16(0);
        w.i16(units_per_em * 12 / 25);
        w.i16(thickness * S);
        w.i16((x_height > 0 ? x_height / 2 : L.ascent / 3) * S + thickness * S / 2);
        w.i16(0);
        // PANOSE: Latin text, monospaced when the font has one width.
        const uint8_t panose[10] = {
            uint8_t(L.fixed_pitch ? 2 : 0), 0, 0, uint8_t(L.fixed_pitch ? 9 : 0), 0, 0, 0, 0, 0, 0};
        for (uint8_t p : panose) w.u8(p);
        w.zeros(16);  // Unicode ranges: the character map tells
        w.tag("    ");
        w.u16((italic ? 0x0001 : 0) | (bold ? 0x0020 : 0) | (!italic && !bold ? 0x0040 : 0) |
              (oblique ? 0x0200 : 0));
        w.u16(std::min<uint32_t>(first_code, 0xFFFF));
        w.u16(std::min<uint32_t>(last_code, 0xFFFF));
        w.i16(L.ascent * S);
        w.i16(-L.descent * S);
        w.i16(0);
        w.u16(std::max(0, std::max(L.ascent, all.top())) * S);
        w.u16(std::max(0, std::max(L.descent, -all.bottom)) * S);
        w.u32(0);
        w.u32(0);
        w.i16(x_height * S);
        w.i16(cap_height * S);
        w.u16(0);
        w.u16(0x20);
        w.u16(1);
        tables["OS/2"] = w.take();
    }
    {
        const int64_t italic_angle = postItalicAngle(numbers.italic_angle);
        const int underline = int(numbers.underline_position);
        const int thickness = int(numbers.underline_thickness);
        BdfByteWriter w;
        w.u32(0x00030000);  // version 3: no glyph names
        w.u32(uint32_t(int32_t(italic_angle)));
        w.i16(-underline * S);
        w.i16(thickness * S);
        w.u32(L.fixed_pitch ? 1 : 0);
        w.zeros(16);
        tables["post"] = w.take();
    }

    // The directory, then the tables in tag order, each on 4 bytes.
    const uint32_t count = uint32_t(tables.size());
    int selector = 0;
    while ((2u << selector) <= count) ++selector;
    const uint32_t search_range = 16u << selector;
    BdfByteWriter file;
    file.u32(0x00010000);
    file.u16(count);
    file.u16(search_range);
    file.u16(uint32_t(selector));
    file.u16(count * 16 - search_range);
    uint32_t offset = 12 + 16 * count;
    size_t head_offset = 0;
    for (const auto& [tag, table] : tables) {
        file.tag(tag);
        file.u32(checksum(table));
        file.u32(offset);
        file.u32(uint32_t(table.size()));
        if (tag == "head") head_offset = offset;
        offset += uint32_t((table.size() + 3) & ~size_t(3));
    }
    for (const auto& entry : tables) {
        file.append(entry.second);
        file.align(4);
    }
    std::vector<uint8_t> bytes = file.take();
    const uint32_t adjustment = 0xB1B0AFBAu - checksum(bytes);
    for (int k = 0; k < 4; ++k) bytes[head_offset + 8 + k] = uint8_t(adjustment >> (24 - 8 * k));
    return bytes;
}

std::vector<std::string> bdfOtbReportNotes(const BdfOtbReport& report) {
    std::vector<std::string> notes;
    const std::string charset = report.charset.name.empty() ? "its charset" : report.charset.name;
    if (report.unmapped > 0)
        notes.push_back(std::to_string(report.unmapped) +
                        " glyphs were left out: their codes have no character of their own in " +
                        charset + ".");
    if (report.nameless > 0)
        notes.push_back(std::to_string(report.nameless) +
                        " unencoded glyphs without a code were left out.");
    if (report.charset.kind == BdfCharsetKind::Symbol)
        notes.push_back(
            "The codes of " + charset +
            " have no known Unicode meaning: they were kept as a symbol character map.");
    return notes;
}

namespace {

BdfStatus saveOtbFormat(std::FILE* file, BdfFont& font, const BdfFormatOptions&, BdfCallback, void*,
                        std::vector<std::string>* notes) {
    BdfOtbReport report;
    BdfResult<std::vector<uint8_t>> bytes = bdfMakeOtbFont(font, &report);
    if (!bytes) return bdfFailure("Unable to export as OpenType bitmap: " + bytes.error() + ".");
    BdfStatus status = bdfWriteFileBytes(file, bytes.value());
    if (!status) return status;
    if (notes)
        for (std::string& note : bdfOtbReportNotes(report)) notes->push_back(std::move(note));
    return status;
}

}  // namespace

const BdfFormat BDF_FORMAT_OTB = {
    .name = "OpenType bitmap",
    .description = "OpenType bitmap font",
    .save_extensions = {".otb"},
    .save_description = "OpenType bitmap font (one strike, gray for 2- and 4-bit fonts)",
    .save = saveOtbFormat,
    .export_entry = {.label = "OpenType Bitmap",
                     .mnemonic = 'O',
                     .rank = 3,
                     .dialog_title = "Export OpenType Bitmap Font",
                     .pattern = "*.[Oo][Tt][Bb]",
                     .extension = ".otb"},
};
