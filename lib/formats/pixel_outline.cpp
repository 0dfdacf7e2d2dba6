// Tracing pixel outlines.  The sides between ink and blank pixels are the
// edges of the contours, directed so that the ink lies on their right; at
// each corner the four pixels round it decide where a contour goes on.
// Where two ink pixels meet diagonally the contour turns left, towards the
// other pixel, so that pixels touching at a corner belong to one contour
// and blank regions touching at one stay apart.
//
// The box's pixels are held as rows of bits (with a blank border, so that
// the pixels round any corner can be read), and a horizontal line is
// followed to its end a word at a time.  A contour is started at the
// leftmost top side not yet traced; every contour has one, and the line it
// starts on begins at a turn, so the start is one of the contour's points.
#include "formats/pixel_outline.h"

#include <algorithm>

namespace {

// The box's pixels with a blank border: pixel (i, j) of the box, row j top
// first, is bit i + 1 (from the most significant bit of word 0 on) of row
// j + 1.
struct Bits {
    const uint64_t* rows = nullptr;
    int words = 0;  // per row

    const uint64_t* row(int j) const { return rows + size_t(j + 1) * size_t(words); }
    bool ink(int i, int j) const {
        const int p = i + 1;
        return (row(j)[p >> 6] >> (63 - (p & 63))) & 1;
    }
};

// The first pixel at or after `i` (left to right) whose bit in `a & ~b`
// is clear; `limit` when there is none before it.
int firstClear(const uint64_t* a, const uint64_t* b, int i, int limit) {
    int p = i + 1;
    while (p < limit + 1) {
        const uint64_t word = ~(a[p >> 6] & ~b[p >> 6]) << (p & 63);
        if (word) return std::min(p + __builtin_clzll(word), limit + 1) - 1;
        p = (p | 63) + 1;
    }
    return limit;
}

// The last pixel before `i` (right to left) whose bit in `a & ~b` is
// clear, or -1.
int lastClearBefore(const uint64_t* a, const uint64_t* b, int i) {
    int p = i;  // the bit of pixel i - 1
    while (p >= 0) {
        const uint64_t word = ~(a[p >> 6] & ~b[p >> 6]) >> (63 - (p & 63));
        if (word) return p - __builtin_ctzll(word) - 1;
        p = (p & ~63) - 1;
    }
    return -1;
}

enum Direction { EAST, SOUTH, WEST, NORTH };

}  // namespace

void bdfTracePixelOutline(const BdfGlyph& g, uint32_t bpp, uint32_t threshold,
                          const BdfSfntBox& box, BdfOutlineScratch* scratch, BdfPixelOutline* out) {
    out->points.clear();
    out->contour_ends.clear();
    out->box = BdfSfntBox{};
    if (box.empty() || bpp == 0 || bpp > 8 || threshold == 0) return;
    const int w = box.width, h = box.height;
    const int words = (w + 2 + 63) / 64;
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    const int rows = int(bdfSfntHeldRows(g, bpp));
    std::vector<uint64_t>& ink = scratch->ink;
    ink.assign(size_t(h + 2) * size_t(words), 0);

    // The box's columns that the bitmap covers, and the pixels of each row.
    const int first = std::max(0, g.bbx.x_offset - box.left);
    const int last = std::min(w, g.bbx.x_offset + int(g.bbx.width) - box.left);
    bool any = false;
    for (int j = 0; j < h && first < last; ++j) {
        const int r = int(g.bbx.height) - 1 - (box.top() - 1 - j - g.bbx.y_offset);
        if (r < 0 || r >= rows) continue;
        const uint8_t* row = g.bitmap.data() + size_t(r) * row_bytes;
        uint64_t* bits = ink.data() + size_t(j + 1) * size_t(words);
        const int column = box.left - g.bbx.x_offset;  // of pixel 0 in the bitmap
        if (bpp == 1) {
            // Word k holds pixels 64k - 1 .. 64k + 62, from bitmap column
            // column + 64k - 1 on; the columns outside first..last are
            // masked off afterwards.
            for (int k = 0; k < words; ++k) {
                const int start = column + 64 * k - 1;
                const int byte0 = start >= 0 ? start / 8 : -((7 - start) / 8);
                const int skip = start - byte0 * 8;  // 0..7
                // Bytes byte0 .. byte0 + 8 of the row (none outside it),
                // the 64 bits from `skip` on.
                const int from = std::max(byte0, 0);
                const int to = std::min(byte0 + 8, int(row_bytes) - 1);
                uint64_t word = 0;
                for (int at = from; at <= to; ++at) {
                    const int q = at - byte0;
                    const uint64_t byte = row[at];
                    word |= q < 8 ? byte << (56 - 8 * q + skip) : (skip ? byte >> (8 - skip) : 0);
                }
                bits[k] = word;
            }
        } else {
            const uint32_t mask = (1u << bpp) - 1;
            for (int i = first; i < last; ++i) {
                const uint32_t bit = uint32_t(column + i) * bpp;
                if (((row[bit / 8] >> (8 - bpp - bit % 8)) & mask) >= threshold) {
                    const int p = i + 1;
                    bits[p >> 6] |= uint64_t(1) << (63 - (p & 63));
                }
            }
        }
        // Only the pixels first..last - 1 (bits first + 1 .. last).
        for (int k = 0; k < words; ++k) {
            const int lo = std::clamp(first + 1 - 64 * k, 0, 64);
            const int hi = std::clamp(last + 1 - 64 * k, 0, 64);
            const uint64_t keep =
                hi <= lo ? 0
                         : ((hi - lo == 64 ? ~uint64_t(0) : ((uint64_t(1) << (hi - lo)) - 1))
                            << (64 - hi));
            bits[k] &= keep;
        }
        for (int k = 0; k < words; ++k) any = any || bits[k];
    }
    if (!any) return;
    const Bits px{ink.data(), words};

    // Row by row: the top sides still to trace (ink with blank above), and
    // the right and left sides of ink pixels, for the vertical lines.
    std::vector<uint64_t>& tops = scratch->tops;
    std::vector<uint64_t>& rights = scratch->rights;
    std::vector<uint64_t>& lefts = scratch->lefts;
    const size_t cells = size_t(h + 2) * size_t(words);
    tops.resize(cells);
    rights.resize(cells);
    lefts.resize(cells);
    for (int k = 0; k < words; ++k) {  // the blank rows above and below
        for (std::vector<uint64_t>* mask : {&tops, &rights, &lefts}) {
            (*mask)[size_t(k)] = 0;
            (*mask)[size_t(h + 1) * words + k] = 0;
        }
    }
    for (int j = 0; j < h; ++j) {
        const uint64_t* a = px.row(j);
        const uint64_t* above = px.row(j - 1);
        const size_t at = size_t(j + 1) * words;
        for (int k = 0; k < words; ++k) {
            const uint64_t next = k + 1 < words ? a[k + 1] >> 63 : 0;
            const uint64_t before = k > 0 ? a[k - 1] << 63 : 0;
            tops[at + k] = a[k] & ~above[k];
            rights[at + k] = a[k] & ~((a[k] << 1) | next);
            lefts[at + k] = a[k] & ~((a[k] >> 1) | before);
        }
    }
    // Bit p of row j (-1..h) of a mask.
    auto bit = [words](const std::vector<uint64_t>& mask, int p, int j) {
        return (mask[size_t(j + 1) * words + size_t(p >> 6)] >> (63 - (p & 63))) & 1;
    };
    auto clearTops = [&](int j, int from, int to) {  // pixels from..to - 1 of row j
        uint64_t* t = tops.data() + size_t(j + 1) * words;
        for (int p = from + 1; p < to + 1;) {
            // Bits p .. end - 1 of word p / 64.
            const int end = std::min(to + 1, (p | 63) + 1);
            const int n = end - p;
            const uint64_t run = n == 64 ? ~uint64_t(0)
                                         : ((uint64_t(1) << n) - 1) << (64 - (p & 63) - n);
            t[p >> 6] &= ~run;
            p = end;
        }
    };

    const int left = box.left, top = box.top();
    std::vector<BdfOutlinePoint>& points = out->points;
    auto emit = [&points, left, top](int x, int y) { points.push_back({left + x, top - y}); };
    // A contour's points are corners; it has at most one per corner and
    // way through it, which bounds the walk.
    const size_t most = size_t(w + 1) * size_t(h + 1) * 2 + 4;
    for (int j0 = 0; j0 < h; ++j0) {
        const uint64_t* t = tops.data() + size_t(j0 + 1) * words;
        for (int k = 0; k < words; ++k) {
            while (t[k]) {
                const int x0 = k * 64 + __builtin_clzll(t[k]) - 1;
                // Corner (x, y) of the grid lies at the top left of pixel
                // (x, y); the walk goes from turn to turn.
                int x = x0, y = j0;
                Direction d = EAST;
                const size_t start = out->points.size();
                emit(x, y);
                for (size_t steps = 0; steps < most; ++steps) {
                    switch (d) {
                        case EAST: {
                            // Along top sides: ink below, blank above.
                            const int from = x;
                            x = firstClear(px.row(y), px.row(y - 1), x, w);
                            clearTops(y, from, x);
                            d = px.ink(x, y - 1) ? NORTH : SOUTH;
                            break;
                        }
                        case WEST:
                            // Along bottom sides: ink above, blank below.
                            x = lastClearBefore(px.row(y - 1), px.row(y), x) + 1;
                            d = px.ink(x - 1, y) ? SOUTH : NORTH;
                            break;
                        case SOUTH:
                            // Down right sides: ink left, blank right.
                            do ++y;
                            while (bit(rights, x, y));  // pixel x - 1 is bit x
                            d = px.ink(x, y) ? EAST : WEST;
                            break;
                        case NORTH:
                            // Up left sides: ink right, blank left.
                            do --y;
                            while (bit(lefts, x + 1, y - 1));  // pixel x is bit x + 1
                            d = px.ink(x - 1, y - 1) ? WEST : EAST;
                            break;
                    }
                    if (x == x0 && y == j0 && d == EAST) break;
                    emit(x, y);
                }
                if (out->points.size() - start < 4)
                    out->points.resize(start);  // cannot happen
                else
                    out->contour_ends.push_back(uint32_t(out->points.size() - 1));
            }
        }
    }
    int min_x = box.right(), min_y = box.top(), max_x = box.left, max_y = box.bottom;
    for (const BdfOutlinePoint& p : out->points) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    if (!out->points.empty()) out->box = BdfSfntBox{min_x, min_y, max_x - min_x, max_y - min_y};
}
