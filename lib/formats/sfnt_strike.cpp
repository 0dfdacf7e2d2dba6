// Building EBLC and EBDT: the glyphs are split into index subtables, then
// each image is packed from the glyph's bitmap.
#include "formats/sfnt_strike.h"

#include <algorithm>
#include <new>

#include "core/byte_writer.h"
#include "formats/sfnt_tasks.h"

namespace {

// `count` bits (at most 24) of a row from bit `bit` on, as a number.
uint32_t bitsAt(const uint8_t* row, uint32_t bit, uint32_t count) {
    const uint32_t first = bit / 8, last = (bit + count - 1) / 8;
    uint32_t word = 0;
    for (uint32_t b = first; b <= last; ++b) word = (word << 8) | row[b];
    const uint32_t spare = (last + 1) * 8 - (bit + count);
    return (word >> spare) & ((1u << count) - 1);
}

// Appends the pixels of `box` (rows top first), taken from the glyph where
// it has them, zero elsewhere.
void packImage(const BdfSfntGlyph& sg, const BdfSfntBox& box, const BdfSfntImageForm& form,
               std::vector<uint8_t>* out) {
    const uint32_t bpp = form.bpp;
    BdfBitPacker packer(out);
    const BdfGlyph* g = sg.glyph;
    const uint32_t row_bytes = g ? bdfRowBytes(g->bbx.width, bpp) : 0;
    const int rows = g ? int(bdfSfntHeldRows(*g, bpp)) : 0;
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

// One index subtable: a run of glyph indices with one image format.
struct IndexRun {
    uint32_t first = 0;
    uint32_t last = 0;
    bool constant = false;  // index format 2 / image format 5
    BdfSfntBox box;         // constant: the shared image box
};

// Height, width, bearings and advance, a byte each.
constexpr size_t kSmallMetricsSize = 5;

void smallMetrics(uint8_t* to, const BdfSfntBox& box, int advance) {
    to[0] = uint8_t(box.height);
    to[1] = uint8_t(box.width);
    to[2] = uint8_t(box.empty() ? 0 : box.left);
    to[3] = uint8_t(box.empty() ? 0 : box.top());
    to[4] = uint8_t(advance);
}

// Splits the glyphs into runs: each run of one advance is stored with
// constant metrics when that is smaller than separate metrics; runs of
// separate metrics next to each other are joined, and split again where
// 16-bit image offsets would overflow.
std::vector<IndexRun> planRuns(const BdfSfntLayout& L) {
    std::vector<IndexRun> plan;
    const uint32_t n = uint32_t(L.glyphs.size());
    for (uint32_t start = 0; start < n;) {
        uint32_t end = start;
        BdfSfntBox box;
        uint64_t separate = 0;
        while (end < n && L.glyphs[end].advance == L.glyphs[start].advance) {
            box = bdfSfntUnite(box, L.glyphs[end].ink);
            separate += 5 + 2 + L.form.bytes(L.glyphs[end].ink);
            ++end;
        }
        const uint64_t count = end - start;
        const bool can_share = !box.empty() && L.form.sharable(box) &&
                               bdfSfntFitsStrike(box, L.glyphs[start].advance);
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

// Where one glyph's image goes in EBDT, and the box it holds.
struct ImagePlace {
    uint32_t glyph = 0;
    size_t offset = 0;
    BdfSfntBox box;
    bool with_metrics = false;  // small metrics just before the image
};

// Images per worker below which more workers cost more than they save.
constexpr size_t kImagesPerWorker = 8192;

}  // namespace

void bdfSfntBuildStrike(const BdfSfntLayout& L, std::vector<uint8_t>* eblc,
                        std::vector<uint8_t>* ebdt) {
    const std::vector<IndexRun> runs = planRuns(L);
    BdfByteWriter index;  // the index subtable array and the subtables
    // Its size, for room made once: constant runs hold a 20-byte subtable,
    // the others an offset for each glyph (and one more, and padding).
    size_t index_size = runs.size() * 8;
    for (const IndexRun& run : runs)
        index_size += run.constant ? 20 : 8 + 2 * size_t(run.last - run.first + 2) + 3;
    index.reserve(index_size);
    index.zeros(runs.size() * 8);
    // The index first, with the place of each image in EBDT (its size
    // follows from its box); the images and their metrics are written into
    // their places afterwards, on several threads in large fonts.
    std::vector<ImagePlace> places;
    places.reserve(L.glyphs.size());
    size_t data_size = 4;  // the version
    for (size_t r = 0; r < runs.size(); ++r) {
        const IndexRun& run = runs[r];
        index.patch16(r * 8, run.first);
        index.patch16(r * 8 + 2, run.last);
        index.patch32(r * 8 + 4, uint32_t(index.size()));
        const uint32_t image_start = uint32_t(data_size);
        if (run.constant) {
            index.u16(2);
            index.u16(5);
            index.u32(image_start);
            index.u32(L.form.bytes(run.box));
            const BdfSfntBox& b = run.box;
            index.u8(b.height);
            index.u8(b.width);
            index.i8(b.left);
            index.i8(b.top());
            index.u8(L.glyphs[run.first].advance);
            index.i8(-b.width / 2);  // vertical metrics: centred, unused here
            index.i8(0);
            index.u8(b.height);
            for (uint32_t g = run.first; g <= run.last; ++g) {
                places.push_back({g, data_size, b, false});
                data_size += L.form.bytes(b);
            }
        } else {
            index.u16(3);
            index.u16(L.form.byte_aligned ? 1 : 2);  // small metrics
            index.u32(image_start);
            for (uint32_t g = run.first; g <= run.last; ++g) {
                index.u16(uint32_t(data_size - image_start));
                places.push_back({g, data_size + kSmallMetricsSize, L.glyphs[g].ink, true});
                data_size += kSmallMetricsSize + L.form.bytes(L.glyphs[g].ink);
            }
            index.u16(uint32_t(data_size - image_start));
            index.align(4);
        }
    }
    std::vector<uint8_t> images(data_size, 0);
    images[1] = 2;  // version 2.0
    const bool packed = bdfSfntForRanges(
        places.size(), kImagesPerWorker, 4, [&](size_t first, size_t last) {
            std::vector<uint8_t> image;
            for (size_t i = first; i < last; ++i) {
                const ImagePlace& place = places[i];
                if (place.with_metrics)
                    smallMetrics(images.data() + place.offset - kSmallMetricsSize, place.box,
                                 L.glyphs[place.glyph].advance);
                image.clear();
                packImage(L.glyphs[place.glyph], place.box, L.form, &image);
                const size_t size = std::min<size_t>(image.size(), L.form.bytes(place.box));
                std::copy_n(image.begin(), size, images.begin() + ptrdiff_t(place.offset));
            }
        });
    if (!packed) throw std::bad_alloc();

    LineMetrics m{L.ascent, -L.descent, 0, 127, 127, -128, 127};
    for (const BdfSfntGlyph& sg : L.glyphs) {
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
    *ebdt = std::move(images);
}
