// Font-wide glyph transforms: translate, rotate, shear and embolden the
// glyphs of a code range, with progress reports, modified bits and the
// growth of the font bounding box.
//
// Rotation and shear go row by row.  A shear moves each row as a whole.  A
// rotation builds each byte of the new bitmap from gather steps made once
// per box size (the wrap-and-shift step then turns whole rows); boxes too
// large for those tables map their ink through one scratch bitmap per
// call, with the coordinates' products made once per row and column.  A
// glyph whose result would need more than the 65535 bitmap bytes a glyph
// can hold is left unchanged and named in the font's messages.
#include "edit/transform.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "core/model.h"
#include "edit/trig.h"

namespace {

int16_t clampS16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }
uint16_t clampU16(long v) { return static_cast<uint16_t>(std::clamp<long>(v, 0, UINT16_MAX)); }

// The glyphs of one area whose codes lie in start..end, as an index range.
std::pair<size_t, size_t> glyphRange(const std::vector<BdfGlyph>& glyphs, long start, long end,
                                     bool unencoded) {
    if (unencoded) {
        long n = static_cast<long>(glyphs.size());
        long lo = std::clamp(start, 0L, n);
        long hi = std::clamp(end < LONG_MAX ? end + 1 : end, lo, n);
        return {static_cast<size_t>(lo), static_cast<size_t>(hi)};
    }
    size_t lo = bdfLowerBound(glyphs, start);
    auto it = std::upper_bound(glyphs.begin() + lo, glyphs.end(), end,
                               [](long c, const BdfGlyph& g) { return c < g.encoding; });
    return {lo, static_cast<size_t>(it - glyphs.begin())};
}

// Progress reports: the start reason once, then the step reason before
// every glyph but the first, and a last step reaching the maximum.
class Progress {
public:
    Progress(BdfCallback callback, void* client_data, int32_t start_reason, int32_t step_reason,
             long start, long end)
        : callback_(callback), client_data_(client_data), step_reason_(step_reason), start_(start) {
        maximum_ = static_cast<int32_t>(std::clamp<long>(end - start + 1, 0, INT32_MAX));
        send(start_reason);
    }
    void beforeGlyph(long code) {
        if (!first_) {
            current_ = static_cast<int32_t>(std::clamp<long>(code - start_ + 1, 0, INT32_MAX));
            send(step_reason_);
        }
        first_ = false;
    }
    void finish() {
        if (current_ < maximum_) {
            current_ = maximum_;
            send(step_reason_);
        }
    }

private:
    void send(int32_t reason) { bdfReport(callback_, client_data_, reason, current_, maximum_); }
    BdfCallback callback_;
    void* client_data_;
    int32_t step_reason_;
    long start_;
    int32_t maximum_ = 0;
    int32_t current_ = 0;
    bool first_ = true;
};

// Common entry checks: the chosen area must hold glyphs.  (A font whose
// glyphs are all unencoded can still have those transformed.)
std::vector<BdfGlyph>* chosenArea(BdfFont* font, bool unencoded) {
    if (!font) return nullptr;
    std::vector<BdfGlyph>& glyphs = unencoded ? font->unencoded : font->glyphs;
    return glyphs.empty() ? nullptr : &glyphs;
}

void markGlyph(BdfFont* font, const BdfGlyph& g, bool unencoded) {
    long code = g.encoding;
    if (code < 0 || code > BDF_MAX_CODE) return;
    (unencoded ? font->unencoded_modified : font->encoded_modified).set(size_t(code));
}

// Grows the font box to enclose the glyph box; true when it grew.
bool encloseGlyph(BdfFont* font, const BdfGlyph& g) {
    BdfBBX& f = font->bbx;
    long left = std::min<long>(f.x_offset, g.bbx.x_offset);
    long right = std::max<long>(long(f.x_offset) + f.width, long(g.bbx.x_offset) + g.bbx.width);
    long ascent = std::max<long>(f.ascent, g.bbx.ascent);
    long descent = std::max<long>(f.descent, g.bbx.descent);
    if (left == f.x_offset && right == long(f.x_offset) + f.width && ascent == f.ascent &&
        descent == f.descent)
        return false;
    f.x_offset = clampS16(left);
    f.width = clampU16(right - left);
    f.ascent = clampS16(ascent);
    f.descent = clampS16(descent);
    f.y_offset = clampS16(-descent);
    f.height = clampU16(ascent + descent);
    return true;
}

size_t bitmapBytes(long width, long height, uint32_t bpp) {
    return size_t(bdfRowBytes(uint32_t(width), bpp)) * size_t(height);
}

bool fitsBitmap(long width, long height, uint32_t bpp) {
    return width >= 0 && height >= 0 && width <= UINT16_MAX && height <= UINT16_MAX &&
           bitmapBytes(width, height, bpp) <= BDF_MAX_BITMAP_SIZE;
}

void reportRefused(BdfFont* font, const BdfGlyph& g, bool unencoded, const char* operation,
                   long width, long height) {
    bdfAppendMessageF(font,
                      "%sglyph %ld not %s: the result (%ld x %ld pixels) would exceed %u "
                      "bitmap bytes",
                      unencoded ? "unencoded " : "", long(g.encoding), operation, width, height,
                      BDF_MAX_BITMAP_SIZE);
}

// The glyph's bitmap made to agree with its box, so that pixel access by
// the box never leaves the buffer.
void normaliseBitmap(BdfGlyph& g, uint32_t bpp) {
    g.bitmap.resize(bitmapBytes(g.bbx.width, g.bbx.height, bpp), 0);
}

// The scratch bitmap of one call: grown when a glyph needs more, cleared
// before each glyph.
struct Scratch {
    std::vector<uint8_t> bytes;
    uint32_t row_bytes = 0;
    void prepare(uint32_t width, uint32_t height, uint32_t bpp) {
        row_bytes = bdfRowBytes(width, bpp);
        size_t size = size_t(row_bytes) * height;
        if (bytes.size() < size) bytes.resize(size);
        std::fill(bytes.begin(), bytes.begin() + size, 0);
    }
};

// Calls visit(x, y, value) for every non-zero pixel of the glyph, rows from
// the top, each row from the left.
template <typename Visit>
void forEachInk(const BdfGlyph& g, uint32_t bpp, Visit visit) {
    uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    uint32_t per_byte = 8 / bpp;
    uint32_t value_mask = (1u << bpp) - 1;
    for (uint32_t y = 0; y < g.bbx.height; ++y) {
        const uint8_t* row = g.bitmap.data() + size_t(y) * row_bytes;
        for (uint32_t b = 0; b < row_bytes; ++b) {
            uint8_t byte = row[b];
            if (!byte) continue;
            uint32_t x0 = b * per_byte;
            uint32_t x1 = std::min<uint32_t>(x0 + per_byte, g.bbx.width);
            if (bpp == 1) {
                // Set bits are taken one by one from the left: testing every
                // bit mispredicts on dense ink.  Bits past the width are
                // padding.
                uint32_t bits = byte & (0xFF00u >> (x1 - x0));
                while (bits) {
                    uint32_t i =
                        static_cast<uint32_t>(std::countl_zero(static_cast<uint8_t>(bits)));
                    visit(long(x0 + i), long(y), 1);
                    bits &= ~(0x80u >> i);
                }
                continue;
            }
            for (uint32_t x = x0, shift = 8 - bpp; x < x1; ++x, shift -= bpp) {
                int v = int((byte >> shift) & value_mask);
                if (v) visit(long(x), long(y), v);
            }
        }
    }
}

// ORs `count` bits of src, from bit `from` on, into dst from bit `to` on
// (bits counted from the most significant bit of the first byte), a byte
// at a time; no byte outside the two ranges is touched.
void orBitRange(const uint8_t* src, uint32_t from, uint32_t count, uint8_t* dst, uint32_t to) {
    src += from / 8;
    dst += to / 8;
    const uint32_t in = from % 8, out = to % 8;
    // Eight bits from src[0] (and src[1] when not aligned) into dst[0]
    // (and dst[1]); `n` of them, the rest masked off.
    auto put = [&](uint32_t n) {
        uint32_t v = (uint32_t(src[0]) << in) & 0xFF;
        if (in + n > 8) v |= src[1] >> (8 - in);
        v &= (0xFF00u >> n) & 0xFF;
        dst[0] |= static_cast<uint8_t>(v >> out);
        if (out + n > 8) dst[1] |= static_cast<uint8_t>(v << (8 - out));
    };
    for (; count >= 8; count -= 8, ++src, ++dst) put(8);
    if (count) put(count);
}

// Brings a coordinate into 0..size-1 (size > 0).
long wrapInto(long v, long size) {
    if (v >= 0 && v < size) return v;
    v %= size;
    return v < 0 ? v + size : v;
}

// The shift of the wrap-and-shift step: records how far a mapped pixel lies
// outside 0..size-1 and wraps it once.
long wrapAndRecord(long v, long size, long* shift) {
    if (v < 0) {
        if (v < *shift) *shift = v;
        v += size;
    } else if (v >= size) {
        if (v - size + 1 > *shift) *shift = v - size + 1;
        v -= size;
    }
    return wrapInto(v, size);
}

// Writes the image (width x height, packed as the glyph's) back into the
// glyph, moved by the recorded shifts.
void copyBack(BdfGlyph& g, const uint8_t* image, long width, long height, long hshift, long vshift,
              uint32_t bpp) {
    uint32_t row_bytes = bdfRowBytes(uint32_t(width), bpp);
    g.bitmap.assign(size_t(row_bytes) * height, 0);
    if (hshift == 0 && vshift == 0) {
        std::copy_n(image, g.bitmap.size(), g.bitmap.begin());
        return;
    }
    // Pixel (x, y) goes to ((x - hshift) mod width, (y - vshift) mod
    // height): each row turns cyclically by k pixels as two bit ranges.
    const uint32_t k = uint32_t(wrapInto(-hshift, width)), rest = uint32_t(width) - k;
    for (long y = 0; y < height; ++y) {
        const uint8_t* from = image + size_t(y) * row_bytes;
        uint8_t* to = g.bitmap.data() + size_t(wrapInto(y - vshift, height)) * row_bytes;
        orBitRange(from, 0, rest * bpp, to, k * bpp);
        orBitRange(from, rest * bpp, k * bpp, to, 0);
    }
}

void orScratch(Scratch& scratch, uint32_t bpp, long x, long y, int v) {
    // One bit per pixel: setting is OR-ing, done in place (this runs for
    // every ink pixel of a transform).
    if (bpp == 1) {
        scratch.bytes[size_t(y) * scratch.row_bytes + size_t(x) / 8] |=
            static_cast<uint8_t>(0x80u >> (x % 8));
        return;
    }
    v |= bdfGetPixel(scratch.bytes.data(), scratch.row_bytes, bpp, uint32_t(x), uint32_t(y));
    bdfSetPixel(scratch.bytes.data(), scratch.row_bytes, bpp, uint32_t(x), uint32_t(y), v);
}

// ---------------------------------------------------------------------------
// Rotation

struct Rotation {
    double cos_a, sin_a;
    bool right_angle;
    long round(double v) const { return right_angle ? static_cast<long>(v) : bdfRoundPixel(v); }
    long mapX(long x, long y) const { return round(cos_a * x - sin_a * y); }
    long mapY(long x, long y) const { return round(cos_a * y + sin_a * x); }
};

// Rotation::mapX and mapY for the pixels of one box, a row at a time: the
// products with the column offsets are made once per column and those with
// the row offset once per row, leaving a subtraction, an addition and the
// rounding per pixel.  Every product and every sum has the operands of
// mapX and mapY (a + b and b + a are the same double), so each pixel
// rounds exactly as there.
class RowMapper {
public:
    explicit RowMapper(const Rotation& r) : r_(r) {}
    // Sets up the columns of a box `width` wide centred on column cx.
    void columns(long width, long cx) {
        cos_x_.resize(size_t(width));
        sin_x_.resize(size_t(width));
        for (long x = 0; x < width; ++x) {
            cos_x_[size_t(x)] = r_.cos_a * double(x - cx);
            sin_x_[size_t(x)] = r_.sin_a * double(x - cx);
        }
    }
    // Selects the row at offset dy from the centre.
    void row(long dy) {
        sin_y_ = r_.sin_a * double(dy);
        cos_y_ = r_.cos_a * double(dy);
    }
    long mapX(long x) const { return r_.round(cos_x_[size_t(x)] - sin_y_); }
    long mapY(long x) const { return r_.round(cos_y_ + sin_x_[size_t(x)]); }

private:
    Rotation r_;
    std::vector<double> cos_x_, sin_x_;
    double sin_y_ = 0, cos_y_ = 0;
};

// One step of a tabled rotation: the pixels of one source byte (`src_mask`)
// that land in one byte of the new bitmap, all moved by the same number of
// bits.  Their bits go to ((source byte & src_mask) << 8) >> shift.  `keep`
// is 0 for the first step of each new byte and 0xFF for the others.
struct GatherStep {
    uint16_t src_byte;
    uint16_t dst_byte;
    uint8_t src_mask;
    uint8_t shift;  // 8 + the move to the right within a byte, 1..15
    uint8_t keep;
};

// A source pixel whose target lies outside the new box: when it has ink,
// its target feeds the shifts of the wrap-and-shift step.
struct EdgePixel {
    uint32_t src_byte;
    uint8_t src_shift;
    int32_t x, y;  // the target before wrapping
};

// What a rotation does to every glyph box of one size: the new size, the
// corner-pair extents that grow the font box, where the turned box lands
// and, for boxes of moderate size, the steps that build the new bitmap.
// Fonts have few box sizes, so one layout serves many glyphs.
struct RotationLayout {
    static constexpr long kMaxTabled = 1 << 16;  // pixels

    long w = -1, h = -1, cx = 0, cy = 0;
    long nw = 0, nh = 0;
    long extent_x[2] = {0, 0}, extent_y[2] = {0, 0};
    long origin_x = 0, origin_y = 0;
    // A tabled box (one whose new bitmap fits a glyph): `gather` builds the
    // new bitmap before the shifts, `edge` lists, in the order the pixels
    // are visited, those that can set a shift (usually none).  Both are
    // empty for boxes mapped row by row as they come.
    std::vector<GatherStep> gather;
    std::vector<EdgePixel> edge;

    bool tabled() const { return !gather.empty(); }

    void compute(const Rotation& r, long width, long height, uint32_t bpp, bool table) {
        w = width;
        h = height;
        cx = w / 2;
        cy = h / 2;
        // The two diagonals give the new size.
        long pairs[2][4] = {{-cx, h - cy, w - cx, -cy}, {-cx, -cy, w - cx, h - cy}};
        for (int p = 0; p < 2; ++p) {
            long x1 = r.mapX(pairs[p][0], pairs[p][1]), y1 = r.mapY(pairs[p][0], pairs[p][1]);
            long x2 = r.mapX(pairs[p][2], pairs[p][3]), y2 = r.mapY(pairs[p][2], pairs[p][3]);
            extent_x[p] = std::labs(x2 - x1);
            extent_y[p] = std::labs(y2 - y1);
        }
        nw = std::max(extent_x[0], extent_x[1]);
        nh = std::max(extent_y[0], extent_y[1]);
        gather.clear();
        edge.clear();
        if (w <= 0 || h <= 0) {
            origin_x = origin_y = 0;
            return;
        }
        // Ink needs a place to go, however the corners round.
        nw = std::max(nw, 1L);
        nh = std::max(nh, 1L);
        // Place the turned box, not the ink, in the new box: its corner
        // pixels span the turned image, which is centred in nw x nh.
        // (Moving by the ink alone would put a lone stroke wherever it
        // happened to land, and four quarter turns would not give the
        // glyph back.)
        long min_x = LONG_MAX, max_x = LONG_MIN, min_y = LONG_MAX, max_y = LONG_MIN;
        for (long px : {0L, w - 1})
            for (long py : {0L, h - 1}) {
                long mx = r.mapX(px - cx, py - cy), my = r.mapY(px - cx, py - cy);
                min_x = std::min(min_x, mx);
                max_x = std::max(max_x, mx);
                min_y = std::min(min_y, my);
                max_y = std::max(max_y, my);
            }
        origin_x = -min_x + (nw - (max_x - min_x + 1)) / 2;
        origin_y = -min_y + (nh - (max_y - min_y + 1)) / 2;
        if (table && w * h <= kMaxTabled) tabulate(r, bpp);
    }

private:
    void tabulate(const Rotation& r, uint32_t bpp) {
        // A box whose result is refused needs no table.  Otherwise byte
        // positions fit 16 bits: the new bitmap has at most 65535 bytes,
        // the source at most one per pixel.
        const uint32_t src_row = bdfRowBytes(uint32_t(w), bpp);
        const uint32_t dst_row = bdfRowBytes(uint32_t(nw), bpp);
        if (!fitsBitmap(nw, nh, bpp) || size_t(src_row) * size_t(h) > 65536) return;
        std::vector<uint32_t> dst_bit(size_t(w * h));
        RowMapper mapper(r);
        mapper.columns(w, cx);
        for (long y = 0; y < h; ++y) {
            mapper.row(y - cy);
            for (long x = 0; x < w; ++x) {
                long tx = mapper.mapX(x) + origin_x, ty = mapper.mapY(x) + origin_y;
                uint32_t src_bit = uint32_t(y) * src_row * 8 + uint32_t(x) * bpp;
                if (tx < 0 || tx >= nw || ty < 0 || ty >= nh)
                    edge.push_back(
                        {src_bit / 8, uint8_t(8 - bpp - src_bit % 8), int32_t(tx), int32_t(ty)});
                // Where the pixel lands does not depend on the shifts.
                long unused = 0;
                tx = wrapAndRecord(tx, nw, &unused);
                ty = wrapAndRecord(ty, nh, &unused);
                dst_bit[size_t(y * w + x)] = uint32_t(ty) * dst_row * 8 + uint32_t(tx) * bpp;
            }
        }
        // The pixels in the order of the bytes they land in (a counting
        // sort), each byte's in source order.
        std::vector<uint32_t> first(size_t(dst_row) * size_t(nh) + 1, 0);
        for (uint32_t bit : dst_bit) ++first[bit / 8 + 1];
        for (size_t b = 1; b < first.size(); ++b) first[b] += first[b - 1];
        std::vector<std::pair<uint32_t, uint32_t>> moves(dst_bit.size());  // (source, new) bit
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                uint32_t bit = dst_bit[size_t(y * w + x)];
                moves[first[bit / 8]++] = {uint32_t(y) * src_row * 8 + uint32_t(x) * bpp, bit};
            }
        // Neighbours from one source byte into one new byte, moved alike,
        // share a step; the first step of each new byte starts it afresh.
        const uint32_t pixel_mask = 0xFF00u >> bpp;  // a pixel at the top of a byte
        for (const auto& [from, to] : moves) {
            uint8_t mask = uint8_t((pixel_mask & 0xFF) >> (from % 8));
            uint8_t shift = uint8_t(8 + to % 8 - from % 8);
            if (!gather.empty()) {
                GatherStep& last = gather.back();
                if (last.dst_byte == to / 8 && last.src_byte == from / 8 && last.shift == shift) {
                    last.src_mask |= mask;
                    continue;
                }
            }
            bool starts = gather.empty() || gather.back().dst_byte != to / 8;
            gather.push_back(
                {uint16_t(from / 8), uint16_t(to / 8), mask, shift, uint8_t(starts ? 0 : 0xFF)});
        }
    }
};

// The layouts of one rotation, one per glyph box size: a proportional font
// alternates between sizes from glyph to glyph, so a single layout would be
// rebuilt for nearly every glyph.  Tables stop being made once they cover
// kMaxTabledTotal pixels together; later sizes map row by row.
class RotationLayouts {
public:
    RotationLayouts(const Rotation& r, uint32_t bpp) : rotation_(r), bpp_(bpp) {}

    const RotationLayout& of(long width, long height) {
        const uint32_t key = (uint32_t(width) << 16) | uint32_t(height);
        if (last_ && last_key_ == key) return *last_;
        auto [it, added] = layouts_.try_emplace(key);
        if (added) {
            it->second.compute(rotation_, width, height, bpp_, tabled_ < kMaxTabledTotal);
            tabled_ += it->second.tabled() ? size_t(width * height) : 0;
        }
        last_key_ = key;
        last_ = &it->second;
        return *last_;
    }

private:
    static constexpr size_t kMaxTabledTotal = size_t(1) << 22;  // up to 32 MB of steps
    Rotation rotation_;
    uint32_t bpp_;
    std::unordered_map<uint32_t, RotationLayout> layouts_;  // references stay valid
    size_t tabled_ = 0;
    uint32_t last_key_ = 0;
    const RotationLayout* last_ = nullptr;
};

// Builds the image of a tabled rotation before the shifts in `out`
// (cleared), one byte at a time: each byte is the OR of the pixels landing
// in it, gathered in a register and stored as it grows (no byte is read
// back, and no branch depends on the ink).
void gatherRotated(const BdfGlyph& g, const RotationLayout& layout, uint8_t* out) {
    const uint8_t* src = g.bitmap.data();
    uint32_t byte = 0;
    for (const GatherStep& step : layout.gather) {
        uint32_t v = (uint32_t(src[step.src_byte] & step.src_mask) << 8) >> step.shift;
        byte = (byte & step.keep) | v;
        out[step.dst_byte] = static_cast<uint8_t>(byte);
    }
}

// The shifts of the wrap-and-shift step for the ink of g under a tabled
// layout: only pixels landing outside the new box set them, in the order
// the pixels are visited.
void edgeShifts(const BdfGlyph& g, const RotationLayout& layout, uint32_t bpp, long* hshift,
                long* vshift) {
    const uint32_t value_mask = (1u << bpp) - 1;
    for (const EdgePixel& e : layout.edge) {
        if (!((g.bitmap[e.src_byte] >> e.src_shift) & value_mask)) continue;
        wrapAndRecord(e.x, layout.nw, hshift);
        wrapAndRecord(e.y, layout.nh, vshift);
    }
}

}  // namespace

bool bdfTranslateGlyphs(BdfFont* font, int16_t dx, int16_t dy, long start, long end,
                        BdfCallback callback, void* client_data, bool unencoded) {
    std::vector<BdfGlyph>* glyphs = chosenArea(font, unencoded);
    if (!glyphs || (dx == 0 && dy == 0)) return false;
    if (end < start) std::swap(start, end);
    Progress progress(callback, client_data, BDF_TRANSLATE_START, BDF_TRANSLATING, start, end);
    auto [lo, hi] = glyphRange(*glyphs, start, end, unencoded);
    BdfBBX& f = font->bbx;
    for (size_t i = lo; i < hi; ++i) {
        BdfGlyph& g = (*glyphs)[i];
        progress.beforeGlyph(g.encoding);
        if (dx != 0) {
            g.bbx.x_offset = clampS16(long(g.bbx.x_offset) + dx);
            long d = long(g.bbx.x_offset) - f.x_offset;
            if (g.bbx.x_offset < f.x_offset) {
                f.x_offset = g.bbx.x_offset;
                f.width = clampU16(long(f.width) + std::labs(d));
            } else if (long(f.width) + f.x_offset < long(g.bbx.width) + g.bbx.x_offset) {
                f.width = clampU16(long(f.width) + std::labs(d));
            }
        }
        if (dy != 0) {
            g.bbx.y_offset = clampS16(long(g.bbx.y_offset) + dy);
            g.bbx.descent = clampS16(-long(g.bbx.y_offset));
            g.bbx.ascent = clampS16(long(g.bbx.height) - g.bbx.descent);
            long d = long(g.bbx.y_offset) - f.y_offset;
            if (g.bbx.y_offset < f.y_offset) {
                f.y_offset = g.bbx.y_offset;
                f.descent = clampS16(-long(f.y_offset));
                f.height = clampU16(long(f.height) + std::labs(d));
            } else if (g.bbx.ascent > f.ascent) {
                f.ascent = clampS16(long(f.ascent) + std::labs(d));
                f.height = clampU16(long(f.height) + std::labs(d));
            }
        }
        // The steps above can fall short of a glyph larger than the box.
        encloseGlyph(font, g);
        markGlyph(font, g, unencoded);
    }
    progress.finish();
    if (hi == lo) return false;
    font->modified = 1;
    return true;
}

bool bdfRotateGlyphs(BdfFont* font, int16_t degrees, long start, long end, BdfCallback callback,
                     void* client_data, bool unencoded) {
    std::vector<BdfGlyph>* glyphs = chosenArea(font, unencoded);
    if (!glyphs || degrees == 0) return false;
    if (end < start) std::swap(start, end);
    int angle = degrees % 360;
    if (angle < 0) angle += 360;
    Rotation r{BDF_COS_TABLE[angle], BDF_SIN_TABLE[angle], angle % 90 == 0};
    uint32_t bpp = font->bpp;

    Progress progress(callback, client_data, BDF_ROTATE_START, BDF_ROTATING, start, end);
    auto [lo, hi] = glyphRange(*glyphs, start, end, unencoded);
    Scratch scratch;
    BdfGlyphBytes spare;
    RotationLayouts layouts(r, bpp);
    RowMapper mapper(r);
    bool rotated = false;
    BdfBBX& f = font->bbx;
    for (size_t i = lo; i < hi; ++i) {
        BdfGlyph& g = (*glyphs)[i];
        progress.beforeGlyph(g.encoding);
        long w = g.bbx.width, h = g.bbx.height;
        const RotationLayout& layout = layouts.of(w, h);
        const long nw = layout.nw, nh = layout.nh;
        if (!fitsBitmap(nw, nh, bpp)) {
            reportRefused(font, g, unencoded, "rotated", nw, nh);
            continue;
        }
        for (int p = 0; p < 2; ++p) {
            if (f.width < layout.extent_x[p]) f.width = clampU16(layout.extent_x[p]);
            if (f.height < layout.extent_y[p]) {
                long grow = layout.extent_y[p] - f.height;
                f.ascent = clampS16(long(f.ascent) + grow);
                f.height = clampU16(long(f.height) + grow);
            }
        }
        normaliseBitmap(g, bpp);
        if (layout.tabled()) {
            spare.assign(bitmapBytes(nw, nh, bpp), 0);
            gatherRotated(g, layout, spare.data());
            long hshift = 0, vshift = 0;
            edgeShifts(g, layout, bpp, &hshift, &vshift);
            if (hshift == 0 && vshift == 0)
                g.bitmap.swap(spare);  // the old bitmap serves the next glyph
            else
                copyBack(g, spare.data(), nw, nh, hshift, vshift, bpp);
        } else {
            scratch.prepare(uint32_t(nw), uint32_t(nh), bpp);
            long hshift = 0, vshift = 0;
            auto place = [&](long nx, long ny, int v) {
                nx = wrapAndRecord(nx, nw, &hshift);
                ny = wrapAndRecord(ny, nh, &vshift);
                orScratch(scratch, bpp, nx, ny, v);
            };
            if (nw > 0 && nh > 0) {
                mapper.columns(w, layout.cx);
                long row = -1;
                forEachInk(g, bpp, [&](long x, long y, int v) {
                    if (y != row) {
                        mapper.row(y - layout.cy);
                        row = y;
                    }
                    place(mapper.mapX(x) + layout.origin_x, mapper.mapY(x) + layout.origin_y, v);
                });
            }
            copyBack(g, scratch.bytes.data(), nw, nh, hshift, vshift, bpp);
        }
        if (nw != w || nh != h) {
            g.bbx.width = uint16_t(nw);
            g.bbx.height = uint16_t(nh);
            g.bbx.ascent = clampS16(nh - g.bbx.descent);
        }
        encloseGlyph(font, g);
        markGlyph(font, g, unencoded);
        rotated = true;
    }
    progress.finish();
    if (!rotated) return false;
    font->modified = 1;
    return true;
}

bool bdfShearGlyphs(BdfFont* font, int16_t degrees, long start, long end, BdfCallback callback,
                    void* client_data, bool unencoded) {
    std::vector<BdfGlyph>* glyphs = chosenArea(font, unencoded);
    if (!glyphs || degrees == 0 || degrees < -45 || degrees > 45) return false;
    if (end < start) std::swap(start, end);
    bool negative = degrees < 0;
    double t = BDF_TAN_TABLE[std::abs(degrees)];
    uint32_t bpp = font->bpp;

    Progress progress(callback, client_data, BDF_SHEAR_START, BDF_SHEARING, start, end);
    auto [lo, hi] = glyphRange(*glyphs, start, end, unencoded);
    BdfGlyphBytes spare;  // the next glyph's new bitmap
    bool sheared = false;
    BdfBBX& f = font->bbx;
    auto moved = [&](long y, long h) {
        return static_cast<long>((negative ? double(y) : double(h - y)) * t);
    };
    for (size_t i = lo; i < hi; ++i) {
        BdfGlyph& g = (*glyphs)[i];
        progress.beforeGlyph(g.encoding);
        long w = g.bbx.width, h = g.bbx.height;
        // Corner pairs (0, h)-(w, 0) and (0, 0)-(w, h), each corner moved right.
        long extent[2] = {std::labs((w + moved(0, h)) - (0 + moved(h, h))),
                          std::labs((w + moved(h, h)) - (0 + moved(0, h)))};
        long nw = std::max(extent[0], extent[1]), nh = h;
        if (!fitsBitmap(nw, nh, bpp)) {
            reportRefused(font, g, unencoded, "sheared", nw, nh);
            continue;
        }
        for (long e : extent)
            if (f.width < e) f.width = clampU16(e);
        normaliseBitmap(g, bpp);
        // Row y moves right by moved(y, h), which lies in 0..nw - w: nw is w
        // plus the largest move (that of the top row for a positive angle,
        // of the bottom row for a negative one).  No pixel wraps, so each
        // row is one shifted copy.
        const uint32_t src_row = bdfRowBytes(uint32_t(w), bpp);
        const uint32_t dst_row = bdfRowBytes(uint32_t(nw), bpp);
        spare.assign(size_t(dst_row) * size_t(nh), 0);
        for (long y = 0; y < h; ++y)
            orBitRange(g.bitmap.data() + size_t(y) * src_row, 0, uint32_t(w) * bpp,
                       spare.data() + size_t(y) * dst_row, uint32_t(moved(y, h)) * bpp);
        g.bitmap.swap(spare);
        if (nw != w) {
            g.bbx.width = uint16_t(nw);
            g.bbx.ascent = clampS16(long(g.bbx.height) - g.bbx.descent);
        }
        encloseGlyph(font, g);
        markGlyph(font, g, unencoded);
        sheared = true;
    }
    progress.finish();
    if (!sheared) return false;
    font->modified = 1;
    return true;
}

namespace {

bool hasInk(const BdfGlyph& g) {
    return std::any_of(g.bitmap.begin(), g.bitmap.end(), [](uint8_t b) { return b != 0; });
}

// Rebuilds the bitmap one column wider; pixels keep their columns.
void widenByOneColumn(BdfGlyph& g, uint32_t bpp) {
    uint32_t w = g.bbx.width, h = g.bbx.height;
    uint32_t old_row = bdfRowBytes(w, bpp), new_row = bdfRowBytes(w + 1, bpp);
    if (new_row != old_row) {
        std::vector<uint8_t> wider(size_t(new_row) * h, 0);
        for (uint32_t y = 0; y < h; ++y)
            std::copy_n(g.bitmap.begin() + size_t(y) * old_row, old_row,
                        wider.begin() + size_t(y) * new_row);
        g.bitmap = std::move(wider);
    }
    g.bbx.width = uint16_t(w + 1);
}

// Spreads every run of ink one pixel to the right inside the row; returns
// whether a pixel was set.
bool spreadRight(BdfGlyph& g, uint32_t bpp) {
    uint32_t w = g.bbx.width, h = g.bbx.height, row_bytes = bdfRowBytes(w, bpp);
    bool set = false;
    if (bpp == 1) {
        // Pixel x takes pixel x - 1 when it is clear: for one bit an OR.
        uint8_t last_mask = w % 8 ? uint8_t(0xFF << (8 - w % 8)) : 0xFF;
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* row = g.bitmap.data() + size_t(y) * row_bytes;
            uint8_t carry = 0;
            for (uint32_t b = 0; b < row_bytes; ++b) {
                uint8_t old = row[b];
                uint8_t spread = uint8_t(old | (old >> 1) | (carry << 7));
                if (b + 1 == row_bytes) spread &= last_mask;
                carry = old & 1;
                if (spread != old) set = true;
                row[b] = spread;
            }
        }
        return set;
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = w - 1; x >= 1; --x) {
            if (bdfGetPixel(g.bitmap.data(), row_bytes, bpp, x, y) != 0) continue;
            int left = bdfGetPixel(g.bitmap.data(), row_bytes, bpp, x - 1, y);
            if (left) {
                bdfSetPixel(g.bitmap.data(), row_bytes, bpp, x, y, left);
                set = true;
            }
        }
    return set;
}

}  // namespace

bool bdfEmboldenGlyphs(BdfFont* font, long start, long end, BdfCallback callback, void* client_data,
                       bool unencoded, bool* resized) {
    if (resized) *resized = false;
    std::vector<BdfGlyph>* glyphs = chosenArea(font, unencoded);
    if (!glyphs) return false;
    if (end < start) std::swap(start, end);
    uint32_t bpp = font->bpp;
    Progress progress(callback, client_data, BDF_EMBOLDEN_START, BDF_EMBOLDENING, start, end);
    auto [lo, hi] = glyphRange(*glyphs, start, end, unencoded);
    bool changed = false, grew = false;
    BdfBBX& f = font->bbx;
    for (size_t i = lo; i < hi; ++i) {
        BdfGlyph& g = (*glyphs)[i];
        progress.beforeGlyph(g.encoding);
        if (g.bbx.width == 0 || g.bbx.height == 0) continue;
        normaliseBitmap(g, bpp);
        // A glyph without ink gains nothing, not even the extra column.
        if (!hasInk(g)) continue;
        bool widen = font->spacing == BDF_SPACING_PROPORTIONAL ||
                     (font->spacing == BDF_SPACING_MONOWIDTH && g.bbx.width < f.width);
        if (widen && !fitsBitmap(long(g.bbx.width) + 1, g.bbx.height, bpp)) {
            bdfAppendMessageF(font,
                              "%sglyph %ld emboldened without the extra column: it would "
                              "exceed %u bitmap bytes",
                              unencoded ? "unencoded " : "", long(g.encoding), BDF_MAX_BITMAP_SIZE);
            widen = false;
        }
        if (widen) {
            widenByOneColumn(g, bpp);
            if (f.width < g.bbx.width) {
                f.width = g.bbx.width;
                grew = true;
            }
        }
        if (spreadRight(g, bpp)) {
            changed = true;
            markGlyph(font, g, unencoded);
            if (encloseGlyph(font, g)) grew = true;
        }
    }
    progress.finish();
    if (resized) *resized = grew;
    if (changed || grew) font->modified = 1;
    return changed;
}
