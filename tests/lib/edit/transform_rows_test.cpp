// Rotation and shear of whole fonts, as done now (row by row, through
// tables per box size), give exactly the glyphs, boxes, metrics, messages and
// modified sets of the per-pixel method they replaced, for every angle, on
// boxes of many shapes (one pixel, odd and even, wider than the tables go),
// dense and sparse ink and 1, 2 and 4 bits per pixel.
//
// The reference below is that per-pixel method, copied from the earlier
// lib/edit/transform.cpp with only its progress reports left out (the other
// transform tests check those).  It must stay as it is: it is what "the
// same output" means.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bdf.h"
#include "core/model.h"
#include "edit/trig.h"
#include "load_bdf.h"
#include "real_fonts.h"

namespace reference {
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
    for (uint32_t y = 0; y < g.bbx.height; ++y) {
        const uint8_t* row = g.bitmap.data() + size_t(y) * row_bytes;
        for (uint32_t b = 0; b < row_bytes; ++b) {
            uint8_t byte = row[b];
            if (!byte) continue;
            uint32_t x0 = b * per_byte;
            uint32_t x1 = std::min<uint32_t>(x0 + per_byte, g.bbx.width);
            if (bpp == 1) {
                // Set bits are taken one by one from the left: this loop is
                // the transforms' inner loop, and testing every bit
                // mispredicts on dense ink.  Bits past the width are padding.
                uint32_t bits = byte & (0xFF00u >> (x1 - x0));
                while (bits) {
                    uint32_t i =
                        static_cast<uint32_t>(std::countl_zero(static_cast<uint8_t>(bits)));
                    visit(long(x0 + i), long(y), 1);
                    bits &= ~(0x80u >> i);
                }
                continue;
            }
            for (uint32_t x = x0; x < x1; ++x) {
                int v = bdfGetPixel(g.bitmap.data(), row_bytes, bpp, x, y);
                if (v) visit(long(x), long(y), v);
            }
        }
    }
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

// Writes the scratch area (width x height) back into the glyph, moved by
// the recorded shifts.
void copyBack(BdfGlyph& g, const Scratch& scratch, long width, long height, long hshift,
              long vshift, uint32_t bpp) {
    uint32_t row_bytes = bdfRowBytes(uint32_t(width), bpp);
    g.bitmap.assign(size_t(row_bytes) * height, 0);
    if (hshift == 0 && vshift == 0) {
        std::copy(scratch.bytes.begin(), scratch.bytes.begin() + g.bitmap.size(), g.bitmap.begin());
        return;
    }
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            int v = bdfGetPixel(scratch.bytes.data(), row_bytes, bpp, uint32_t(x), uint32_t(y));
            if (!v) continue;
            long tx = wrapInto(x - hshift, width), ty = wrapInto(y - vshift, height);
            bdfSetPixel(g.bitmap.data(), row_bytes, bpp, uint32_t(tx), uint32_t(ty), v);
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

// What a rotation does to every glyph box of one size: the new size, the
// corner-pair extents that grow the font box, where the turned box lands
// and, for boxes of moderate size, the target of every pixel.  Fonts have
// few box sizes, so one layout serves many glyphs.
struct RotationLayout {
    static constexpr long kMaxTabled = 1 << 16;  // pixels

    long w = -1, h = -1, cx = 0, cy = 0;
    long nw = 0, nh = 0;
    long extent_x[2] = {0, 0}, extent_y[2] = {0, 0};
    long origin_x = 0, origin_y = 0;
    std::vector<std::pair<int32_t, int32_t>> target;  // row-major, empty when not tabled

    void compute(const Rotation& r, long width, long height, bool table) {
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
        target.clear();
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
        if (table && w * h <= kMaxTabled) {
            target.resize(size_t(w * h));
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x)
                    target[size_t(y * w + x)] = {int32_t(mapX(r, x, y)), int32_t(mapY(r, x, y))};
        }
    }
    long mapX(const Rotation& r, long x, long y) const { return r.mapX(x - cx, y - cy) + origin_x; }
    long mapY(const Rotation& r, long x, long y) const { return r.mapY(x - cx, y - cy) + origin_y; }
};

// The layouts of one rotation, one per glyph box size: a proportional font
// alternates between sizes from glyph to glyph, so a single layout would be
// rebuilt for nearly every glyph.  Pixel tables stop being kept once they
// hold kMaxTabledTotal pixels together; later sizes map pixel by pixel.
class RotationLayouts {
public:
    explicit RotationLayouts(const Rotation& r) : rotation_(r) {}

    const RotationLayout& of(long width, long height) {
        const uint32_t key = (uint32_t(width) << 16) | uint32_t(height);
        auto it = layouts_.find(key);
        if (it != layouts_.end()) return it->second;
        RotationLayout& layout = layouts_[key];
        layout.compute(rotation_, width, height, tabled_ < kMaxTabledTotal);
        tabled_ += layout.target.size();
        return layout;
    }

private:
    static constexpr size_t kMaxTabledTotal = size_t(1) << 22;  // 32 MB of targets
    Rotation rotation_;
    std::unordered_map<uint32_t, RotationLayout> layouts_;
    size_t tabled_ = 0;
};

int referenceRotate(BdfFont* font, int16_t degrees, long start, long end, bool unencoded) {
    std::vector<BdfGlyph>* glyphs = chosenArea(font, unencoded);
    if (!glyphs || degrees == 0) return 0;
    if (end < start) std::swap(start, end);
    int angle = degrees % 360;
    if (angle < 0) angle += 360;
    Rotation r{BDF_COS_TABLE[angle], BDF_SIN_TABLE[angle], angle % 90 == 0};
    uint32_t bpp = font->bpp;

    auto [lo, hi] = glyphRange(*glyphs, start, end, unencoded);
    Scratch scratch;
    RotationLayouts layouts(r);
    bool rotated = false;
    BdfBBX& f = font->bbx;
    for (size_t i = lo; i < hi; ++i) {
        BdfGlyph& g = (*glyphs)[i];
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
        scratch.prepare(uint32_t(nw), uint32_t(nh), bpp);
        long hshift = 0, vshift = 0;
        auto place = [&](long nx, long ny, int v) {
            nx = wrapAndRecord(nx, nw, &hshift);
            ny = wrapAndRecord(ny, nh, &vshift);
            orScratch(scratch, bpp, nx, ny, v);
        };
        if (nw > 0 && nh > 0) {
            if (!layout.target.empty())
                forEachInk(g, bpp, [&](long x, long y, int v) {
                    const auto& t = layout.target[size_t(y * w + x)];
                    place(t.first, t.second, v);
                });
            else
                forEachInk(g, bpp, [&](long x, long y, int v) {
                    place(layout.mapX(r, x, y), layout.mapY(r, x, y), v);
                });
        }
        if (nw != w || nh != h) {
            g.bbx.width = uint16_t(nw);
            g.bbx.height = uint16_t(nh);
            g.bbx.ascent = clampS16(nh - g.bbx.descent);
        }
        copyBack(g, scratch, nw, nh, hshift, vshift, bpp);
        encloseGlyph(font, g);
        markGlyph(font, g, unencoded);
        rotated = true;
    }
    if (!rotated) return 0;
    font->modified = 1;
    return 1;
}

int referenceShear(BdfFont* font, int16_t degrees, long start, long end, bool unencoded) {
    std::vector<BdfGlyph>* glyphs = chosenArea(font, unencoded);
    if (!glyphs || degrees == 0 || degrees < -45 || degrees > 45) return 0;
    if (end < start) std::swap(start, end);
    bool negative = degrees < 0;
    double t = BDF_TAN_TABLE[std::abs(degrees)];
    uint32_t bpp = font->bpp;

    auto [lo, hi] = glyphRange(*glyphs, start, end, unencoded);
    Scratch scratch;
    std::vector<long> row_offset;  // how far each row moves right
    bool sheared = false;
    BdfBBX& f = font->bbx;
    auto moved = [&](long y, long h) {
        return static_cast<long>((negative ? double(y) : double(h - y)) * t);
    };
    for (size_t i = lo; i < hi; ++i) {
        BdfGlyph& g = (*glyphs)[i];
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
        scratch.prepare(uint32_t(nw), uint32_t(nh), bpp);
        long hshift = 0;
        row_offset.resize(size_t(h));
        for (long y = 0; y < h; ++y) row_offset[size_t(y)] = moved(y, h);
        if (nw > 0)
            forEachInk(g, bpp, [&](long x, long y, int v) {
                long nx = wrapAndRecord(x + row_offset[size_t(y)], nw, &hshift);
                orScratch(scratch, bpp, nx, y, v);
            });
        if (nw != w) {
            g.bbx.width = uint16_t(nw);
            g.bbx.ascent = clampS16(long(g.bbx.height) - g.bbx.descent);
        }
        copyBack(g, scratch, nw, nh, hshift, 0, bpp);
        encloseGlyph(font, g);
        markGlyph(font, g, unencoded);
        sheared = true;
    }
    if (!sheared) return 0;
    font->modified = 1;
    return 1;
}

}  // namespace
}  // namespace reference

namespace {

// Deterministic pseudo-random numbers (xorshift).
struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
};

enum class Ink { kEmpty, kFull, kDense, kSparse, kBorder, kCorners, kDirtyPadding, kShortBitmap };

struct Box {
    uint16_t width, height;
};

// Odd and even sizes, one-pixel and one-row boxes, the sizes of real fonts
// and empty boxes each way: each with every ink.
const Box kBoxes[] = {
    {1, 1},   {1, 2},  {2, 1},   {2, 2},   {3, 3},   {1, 16}, {16, 1}, {3, 5},   {5, 3},
    {7, 8},   {8, 7},  {8, 8},   {8, 16},  {16, 16}, {9, 17}, {17, 9}, {15, 18}, {19, 18},
    {24, 24}, {31, 3}, {33, 65}, {64, 64}, {0, 5},   {5, 0},  {0, 0},
};

int maxValue(int bpp) { return (1 << bpp) - 1; }

// A glyph of the box with the given ink; its metrics vary with `serial`.
BdfGlyph makeInked(const Box& box, Ink ink, int bpp, int serial, Random& random) {
    BdfGlyph g;
    g.name = "g" + std::to_string(serial);
    g.bbx.width = box.width;
    g.bbx.height = box.height;
    g.bbx.x_offset = int16_t(serial % 5 - 2);
    g.bbx.y_offset = int16_t(-(serial % 7));
    bdfUpdateBBXDerived(&g.bbx);
    g.dwidth = uint16_t(box.width + 1);
    g.swidth = uint16_t(serial * 13 % 1000);
    const uint32_t w = box.width, h = box.height, row_bytes = bdfRowBytes(w, bpp);
    g.bitmap.assign(size_t(row_bytes) * h, 0);
    auto set = [&](uint32_t x, uint32_t y, int v) {
        bdfSetPixel(g.bitmap.data(), row_bytes, bpp, x, y, v);
    };
    auto randomValue = [&] { return int(random.next() % uint32_t(maxValue(bpp))) + 1; };
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            switch (ink) {
                case Ink::kFull:
                    set(x, y, maxValue(bpp));
                    break;
                case Ink::kDense:
                case Ink::kShortBitmap:
                    if (random.next() % 2) set(x, y, randomValue());
                    break;
                case Ink::kSparse:
                    if (random.next() % 29 == 0) set(x, y, randomValue());
                    break;
                case Ink::kBorder:
                    if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) set(x, y, randomValue());
                    break;
                case Ink::kCorners:
                    if ((x == 0 || x + 1 == w) && (y == 0 || y + 1 == h)) set(x, y, maxValue(bpp));
                    break;
                case Ink::kEmpty:
                case Ink::kDirtyPadding:
                    break;
            }
        }
    if (ink == Ink::kDirtyPadding) {
        // Every bit set, the padding past the width too (which is not ink).
        std::fill(g.bitmap.begin(), g.bitmap.end(), uint8_t(0xFF));
    }
    if (ink == Ink::kShortBitmap) {
        // A bitmap that disagrees with its box: one row too few, or one
        // byte too many.
        if (serial % 2 && g.bitmap.size() >= row_bytes)
            g.bitmap.resize(g.bitmap.size() - row_bytes);
        else
            g.bitmap.push_back(0xA5);
    }
    return g;
}

// One font per bit depth holding every box with every ink it is given,
// boxes alternating so that the layouts of several sizes are used in turn.
BdfFontPtr makeTestFont(int bpp) {
    auto font = std::make_unique<BdfFont>();
    font->bpp = uint16_t(bpp);
    font->point_size = 16;
    font->resolution_x = font->resolution_y = 75;
    font->bbx.width = 8;
    font->bbx.height = 10;
    font->bbx.y_offset = -2;
    bdfUpdateBBXDerived(&font->bbx);
    Random random{0x9E3779B97F4A7C15ULL ^ uint64_t(bpp)};
    const Ink all[] = {Ink::kEmpty,  Ink::kFull,    Ink::kDense,        Ink::kSparse,
                       Ink::kBorder, Ink::kCorners, Ink::kDirtyPadding, Ink::kShortBitmap};
    int serial = 0;
    auto add = [&](const Box& box, Ink ink) {
        BdfGlyph g = makeInked(box, ink, bpp, serial, random);
        g.encoding = serial++;
        font->glyphs.push_back(std::move(g));
    };
    // At one bit per pixel twice, so that each size comes back after the
    // others (deeper pixels take the same paths).
    for (int round = 0; round < (bpp == 1 ? 2 : 1); ++round)
        for (const Box& box : kBoxes)
            for (Ink ink : all) add(box, ink);
    // Boxes past the per-size tables (65536 pixels), mapped row by row as
    // they come, with the inks that keep the test quick.  The last is
    // refused near 45 degrees (its result would exceed the bitmap limit)
    // and fits at other angles.
    if (bpp == 1) add({257, 256}, Ink::kDense);
    add({257, 256}, Ink::kSparse);
    add({257, 256}, Ink::kBorder);
    add({1100, 60}, Ink::kCorners);
    return font;
}

void expectSameFont(const BdfFont& expected, const BdfFont& actual, const std::string& what) {
    ASSERT_EQ(expected.glyphs.size(), actual.glyphs.size()) << what;
    for (size_t i = 0; i < expected.glyphs.size(); ++i) {
        const BdfGlyph& e = expected.glyphs[i];
        const BdfGlyph& a = actual.glyphs[i];
        const std::string where = what + ", glyph " + std::to_string(i) + " (" +
                                  std::to_string(e.bbx.width) + " x " +
                                  std::to_string(e.bbx.height) + " after)";
        ASSERT_EQ(e.encoding, a.encoding) << where;
        ASSERT_EQ(e.name, a.name) << where;
        ASSERT_EQ(e.swidth, a.swidth) << where;
        ASSERT_EQ(e.dwidth, a.dwidth) << where;
        ASSERT_EQ(e.bbx.width, a.bbx.width) << where;
        ASSERT_EQ(e.bbx.height, a.bbx.height) << where;
        ASSERT_EQ(e.bbx.x_offset, a.bbx.x_offset) << where;
        ASSERT_EQ(e.bbx.y_offset, a.bbx.y_offset) << where;
        ASSERT_EQ(e.bbx.ascent, a.bbx.ascent) << where;
        ASSERT_EQ(e.bbx.descent, a.bbx.descent) << where;
        ASSERT_EQ(e.bitmap, a.bitmap) << where;
    }
    EXPECT_EQ(expected.bbx.width, actual.bbx.width) << what;
    EXPECT_EQ(expected.bbx.height, actual.bbx.height) << what;
    EXPECT_EQ(expected.bbx.x_offset, actual.bbx.x_offset) << what;
    EXPECT_EQ(expected.bbx.y_offset, actual.bbx.y_offset) << what;
    EXPECT_EQ(expected.bbx.ascent, actual.bbx.ascent) << what;
    EXPECT_EQ(expected.bbx.descent, actual.bbx.descent) << what;
    EXPECT_EQ(expected.messages, actual.messages) << what;
    EXPECT_EQ(expected.modified, actual.modified) << what;
    EXPECT_TRUE(expected.encoded_modified == actual.encoded_modified) << what;
    EXPECT_TRUE(expected.unencoded_modified == actual.unencoded_modified) << what;
}

class RowWise : public ::testing::TestWithParam<int> {};

TEST_P(RowWise, RotationMatchesThePerPixelMethodAtEveryAngle) {
    const int bpp = GetParam();
    const BdfFontPtr original = makeTestFont(bpp);
    int refused = 0;
    for (int degrees = -359; degrees <= 359; ++degrees) {
        BdfFont expected = *original, actual = *original;
        int expected_result = reference::referenceRotate(&expected, int16_t(degrees), 0, 65535,
                                                         false);
        int actual_result = bdfRotateGlyphs(&actual, int16_t(degrees), 0, 65535, nullptr, nullptr,
                                            false);
        const std::string what = "rotation by " + std::to_string(degrees);
        ASSERT_EQ(expected_result, actual_result) << what;
        ASSERT_NO_FATAL_FAILURE(expectSameFont(expected, actual, what));
        if (!expected.messages.empty()) ++refused;
    }
    // The limit case was met at some angles and not at others.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 719);
}

TEST_P(RowWise, ShearMatchesThePerPixelMethodAtEveryAngle) {
    const int bpp = GetParam();
    const BdfFontPtr original = makeTestFont(bpp);
    for (int degrees = -47; degrees <= 47; ++degrees) {
        BdfFont expected = *original, actual = *original;
        int expected_result = reference::referenceShear(&expected, int16_t(degrees), 0, 65535,
                                                        false);
        int actual_result = bdfShearGlyphs(&actual, int16_t(degrees), 0, 65535, nullptr, nullptr,
                                           false);
        const std::string what = "shear by " + std::to_string(degrees);
        ASSERT_EQ(expected_result, actual_result) << what;
        ASSERT_NO_FATAL_FAILURE(expectSameFont(expected, actual, what));
    }
}

INSTANTIATE_TEST_SUITE_P(BitsPerPixel, RowWise, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return std::to_string(info.param) + "bpp"; });

TEST(RowWise, PartialRangesAndTheUnencodedArea) {
    // Part of the range, then the unencoded area: only those glyphs turn,
    // and each layout cache starts afresh per call.
    const BdfFontPtr original = makeTestFont(1);
    BdfFont base = *original;
    for (size_t i = 0; i < 40; ++i) {
        BdfGlyph g = base.glyphs[i];
        g.encoding = int32_t(i);
        base.unencoded.push_back(std::move(g));
    }
    for (int degrees : {-270, -33, 7, 90, 135, 200}) {
        BdfFont expected = base, actual = base;
        ASSERT_EQ(reference::referenceRotate(&expected, int16_t(degrees), 10, 30, false),
                  bdfRotateGlyphs(&actual, int16_t(degrees), 10, 30, nullptr, nullptr, false));
        ASSERT_EQ(reference::referenceRotate(&expected, int16_t(degrees), 5, 25, true),
                  bdfRotateGlyphs(&actual, int16_t(degrees), 5, 25, nullptr, nullptr, true));
        ASSERT_EQ(reference::referenceShear(&expected, int16_t(degrees % 46), 3, 35, true),
                  bdfShearGlyphs(&actual, int16_t(degrees % 46), 3, 35, nullptr, nullptr, true));
        const std::string what = "angle " + std::to_string(degrees);
        ASSERT_NO_FATAL_FAILURE(expectSameFont(expected, actual, what));
        ASSERT_EQ(expected.unencoded.size(), actual.unencoded.size());
        for (size_t i = 0; i < expected.unencoded.size(); ++i) {
            EXPECT_EQ(expected.unencoded[i].bitmap, actual.unencoded[i].bitmap) << what << " " << i;
            EXPECT_EQ(expected.unencoded[i].bbx.width, actual.unencoded[i].bbx.width) << what;
            EXPECT_EQ(expected.unencoded[i].bbx.height, actual.unencoded[i].bbx.height) << what;
        }
    }
}

TEST(RowWise, RealFontsMatchThePerPixelMethod) {
    // Glyphs no one here drew: the gray DejaVu fixtures and X fonts (a
    // proportional one and a character cell) through pcf2bdf.
    std::vector<BdfFontPtr> fonts;
    for (const auto& path : grayFixtures())
        if (BdfFontPtr font = loadBdfFile(path)) fonts.push_back(std::move(font));
    for (const char* pcf : {"/usr/share/fonts/X11/100dpi/helvR12-ISO8859-1.pcf.gz",
                            "/usr/share/fonts/X11/misc/9x15.pcf.gz"})
        if (BdfFontPtr font = loadPcfFont(pcf, nullptr)) fonts.push_back(std::move(font));
    if (fonts.empty()) GTEST_SKIP() << "no real fonts (fixtures, or X fonts with pcf2bdf)";
    for (const BdfFontPtr& font : fonts) {
        for (int degrees : {-135, -30, 1, 17, 45, 90, 200, 333}) {
            BdfFont expected = *font, actual = *font;
            ASSERT_EQ(
                reference::referenceRotate(&expected, int16_t(degrees), 0, 65535, false),
                bdfRotateGlyphs(&actual, int16_t(degrees), 0, 65535, nullptr, nullptr, false));
            ASSERT_NO_FATAL_FAILURE(expectSameFont(
                expected, actual, font->name + " rotated by " + std::to_string(degrees)));
        }
        for (int degrees : {-45, -7, 20, 45}) {
            BdfFont expected = *font, actual = *font;
            ASSERT_EQ(reference::referenceShear(&expected, int16_t(degrees), 0, 65535, false),
                      bdfShearGlyphs(&actual, int16_t(degrees), 0, 65535, nullptr, nullptr, false));
            ASSERT_NO_FATAL_FAILURE(expectSameFont(
                expected, actual, font->name + " sheared by " + std::to_string(degrees)));
        }
    }
}

}  // namespace
