// Glyph lists and range editing: copying a range of glyphs into a
// self-contained BdfGlyphList, deleting a range, and pasting a list back by
// replacing, inserting (shifting the following glyphs up) or merging
// (OR-ing the pasted ink into the glyphs already there).
//
// Invariants kept by every path: encoded glyphs sorted by strictly
// ascending code inside 0..65535, unencoded[i].encoding == i, and the
// modified bits follow the glyphs that the operation renumbers.  Range
// operations move every glyph at most once (block moves, or one pass that
// builds the new order); only glyphs pasted from a list are copies.
#include "edit/glyph_list.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "core/model.h"

namespace {

int16_t clampS16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }
uint16_t clampU16(long v) { return static_cast<uint16_t>(std::clamp<long>(v, 0, UINT16_MAX)); }
long clampCode(long v) { return std::clamp<long>(v, INT32_MIN, INT32_MAX); }

// First glyph whose encoding is greater than `code`.
size_t upperBound(const std::vector<BdfGlyph>& glyphs, long code) {
    auto it = std::upper_bound(glyphs.begin(), glyphs.end(), code,
                               [](long c, const BdfGlyph& g) { return c < g.encoding; });
    return static_cast<size_t>(it - glyphs.begin());
}

// Index range [lo, hi) of the glyphs of one area whose code lies in
// start..end.  Unencoded glyphs are addressed by index.
std::pair<size_t, size_t> areaRange(const std::vector<BdfGlyph>& glyphs, long start, long end,
                                    bool unencoded) {
    if (end < start) return {0, 0};
    if (unencoded) {
        long n = static_cast<long>(glyphs.size());
        long lo = std::clamp(start, 0L, n);
        long hi = std::clamp(end + 1, lo, n);
        return {static_cast<size_t>(lo), static_cast<size_t>(hi)};
    }
    size_t lo = bdfLowerBound(glyphs, start);
    size_t hi = std::max(lo, upperBound(glyphs, end));
    return {lo, hi};
}

void setBit(BdfModifiedSet& set, long code) {
    if (code >= 0 && code <= BDF_MAX_CODE) set.set(static_cast<size_t>(code));
}
bool testBit(const BdfModifiedSet& set, long code) {
    return code >= 0 && code <= BDF_MAX_CODE && set.test(static_cast<size_t>(code));
}

// ---------------------------------------------------------------------------
// Boxes

// The union of two boxes with the origin kept inside: largest ascent,
// descent and right edge (each at least 0) and the smallest x offset.
BdfBBX unionBox(const BdfBBX& a, const BdfBBX& b) {
    long ascent = std::max({0L, long(a.ascent), long(b.ascent)});
    long descent = std::max({0L, long(a.descent), long(b.descent)});
    long right = std::max({0L, long(a.width) + a.x_offset, long(b.width) + b.x_offset});
    long left = std::min(long(a.x_offset), long(b.x_offset));
    BdfBBX u;
    u.width = clampU16(right - left);
    u.height = clampU16(ascent + descent);
    u.x_offset = clampS16(left);
    u.y_offset = clampS16(-descent);
    u.ascent = clampS16(ascent);
    u.descent = clampS16(descent);
    return u;
}

// The font box after pasting a list with box `list_box`: taken only when it
// is wider or taller than the current one.
bool fontBoxGrowth(const BdfFont& font, const BdfBBX& list_box, BdfBBX* grown) {
    BdfBBX u = unionBox(font.bbx, list_box);
    if (u.width > font.bbx.width || u.height > font.bbx.height) {
        *grown = u;
        return true;
    }
    return false;
}

// The box enclosing `glyphs`, computed as a copy computes a list's box: the
// smallest x offset starts at the font box width.
BdfBBX enclosingBox(const BdfGlyph* first, const BdfGlyph* last, uint16_t font_width) {
    if (first == last) return BdfBBX{};
    long ascent = 0, descent = 0, right = 0, left = font_width;
    for (const BdfGlyph* g = first; g != last; ++g) {
        ascent = std::max(ascent, long(g->bbx.ascent));
        descent = std::max(descent, long(g->bbx.descent));
        right = std::max(right, long(g->bbx.width) + g->bbx.x_offset);
        left = std::min(left, long(g->bbx.x_offset));
    }
    BdfBBX box;
    box.width = clampU16(right - left);
    box.height = clampU16(ascent + descent);
    box.x_offset = clampS16(left);
    box.ascent = clampS16(ascent);
    box.descent = clampS16(descent);
    box.y_offset = clampS16(-descent);
    return box;
}

// ---------------------------------------------------------------------------
// Pixels

int pixelAt(const BdfGlyph& g, uint32_t row_bytes, uint32_t bpp, uint32_t x, uint32_t y) {
    if (size_t(y) * row_bytes + (size_t(x) * bpp) / 8 >= g.bitmap.size()) return 0;
    return bdfGetPixel(g.bitmap.data(), row_bytes, bpp, x, y);
}

int maxValue(uint32_t bpp) { return bpp >= 31 ? INT_MAX : int((1u << bpp) - 1); }

int convertValue(int v, uint32_t from, uint32_t to) {
    if (v == 0 || from == to) return v;
    if (from == 1) return maxValue(to);
    if (to == 1) return 1;
    if (from == 2 && to == 4) return 4 * v + 3;
    if (from == 4 && to == 2) return v / 4;
    // Depths that fonts never have: scale linearly.
    return int(long(v) * maxValue(to) / std::max(1, maxValue(from)));
}

bool validDepth(uint32_t bpp) { return bpp == 1 || bpp == 2 || bpp == 4; }

size_t bitmapBytes(uint32_t width, uint32_t height, uint32_t bpp) {
    return size_t(bdfRowBytes(width, bpp)) * height;
}

// Converts the list in place; returns the number of glyphs dropped because
// their bitmap would not fit the 16-bit bitmap size at the new depth.
size_t convertListDepth(BdfGlyphList* list, uint16_t bpp) {
    if (!list || list->bpp == bpp || !validDepth(bpp)) return 0;
    uint32_t from = list->bpp;
    if (from == 0 || from > 8) from = 1;  // not a depth: read as one bit per pixel
    size_t dropped = 0;
    std::vector<BdfGlyph> kept;
    kept.reserve(list->glyphs.size());
    for (BdfGlyph& g : list->glyphs) {
        uint32_t w = g.bbx.width, h = g.bbx.height;
        if (w == 0 || h == 0) {
            kept.push_back(std::move(g));
            continue;
        }
        size_t size = bitmapBytes(w, h, bpp);
        if (size > BDF_MAX_BITMAP_SIZE) {
            ++dropped;
            continue;
        }
        uint32_t old_row = bdfRowBytes(w, from), new_row = bdfRowBytes(w, bpp);
        std::vector<uint8_t> converted(size, 0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                int v = pixelAt(g, old_row, from, x, y);
                if (v)
                    bdfSetPixel(converted.data(), new_row, bpp, x, y, convertValue(v, from, bpp));
            }
        g.bitmap = std::move(converted);
        kept.push_back(std::move(g));
    }
    list->glyphs = std::move(kept);
    list->bpp = bpp;
    return dropped;
}

void reportDropped(BdfFont* font, size_t dropped, const char* what) {
    if (dropped)
        bdfAppendMessageF(font, "%zu glyph%s not %s: the bitmap would exceed %u bytes", dropped,
                          dropped == 1 ? "" : "s", what, BDF_MAX_BITMAP_SIZE);
}

// ---------------------------------------------------------------------------
// Pasted copies

// Whether a list glyph can be held by a font of depth `bpp`.
bool pastable(const BdfGlyph& source, uint16_t bpp) {
    return bitmapBytes(source.bbx.width, source.bbx.height, bpp) <= BDF_MAX_BITMAP_SIZE;
}

// SWIDTH from DWIDTH for one font, remembering the last width asked for.
class SwidthCache {
public:
    explicit SwidthCache(const BdfFont& font) : font_(font) {}
    uint16_t operator()(uint16_t dwidth) {
        if (dwidth != dwidth_) {
            dwidth_ = dwidth;
            swidth_ = bdfComputeSwidth(dwidth, font_.point_size, font_.resolution_x);
        }
        return swidth_;
    }

private:
    const BdfFont& font_;
    int32_t dwidth_ = -1;
    uint16_t swidth_ = 0;
};

// Makes `slot` a copy of a (pastable) list glyph for the font: its bitmap
// made to agree with its box (padded or cut), ascent and descent derived
// from the box, and the code.  The glyph keeps the SWIDTH it comes with
// (its advance is the same); one that comes without (0) gets the font's
// for its advance.
void fillPasted(BdfGlyph& slot, const BdfGlyph& source, uint16_t bpp, long code,
                SwidthCache& swidth) {
    slot = source;
    size_t size = bitmapBytes(source.bbx.width, source.bbx.height, bpp);
    if (slot.bitmap.size() != size) slot.bitmap.resize(size, 0);
    bdfUpdateBBXDerived(&slot.bbx);
    slot.encoding = static_cast<int32_t>(code);
    if (slot.swidth == 0) slot.swidth = swidth(slot.dwidth);
}

bool pastedCopy(const BdfGlyph& source, uint16_t bpp, const BdfFont& font, long code,
                BdfGlyph* out) {
    if (!pastable(source, bpp)) return false;
    SwidthCache swidth(font);
    fillPasted(*out, source, bpp, code, swidth);
    return true;
}

// The list glyphs that can be pasted into the encoded area, in ascending
// code order: codes inside the list's range, no code twice.  A list made by
// bdfCopyGlyphs or the clipboard decoder already is like this.
std::vector<const BdfGlyph*> orderedListGlyphs(const BdfGlyphList& list) {
    long lstart = std::min(list.start, list.end), lend = std::max(list.start, list.end);
    std::vector<const BdfGlyph*> out;
    out.reserve(list.glyphs.size());
    bool sorted = true;
    for (const BdfGlyph& g : list.glyphs) {
        if (g.encoding < lstart || g.encoding > lend) continue;
        if (!out.empty() && g.encoding <= out.back()->encoding) sorted = false;
        out.push_back(&g);
    }
    if (!sorted) {
        std::stable_sort(out.begin(), out.end(), [](const BdfGlyph* a, const BdfGlyph* b) {
            return a->encoding < b->encoding;
        });
        out.erase(std::unique(out.begin(), out.end(),
                              [](const BdfGlyph* a, const BdfGlyph* b) {
                                  return a->encoding == b->encoding;
                              }),
                  out.end());
    }
    return out;
}

// ---------------------------------------------------------------------------
// Block moves

// Replaces glyphs[lo, hi) by `count` new glyphs, each made by fill(j, slot)
// in its final place, moving the glyphs after hi once.
template <typename Fill>
void spliceGlyphs(std::vector<BdfGlyph>& glyphs, size_t lo, size_t hi, size_t count, Fill fill) {
    size_t n = glyphs.size(), removed = hi - lo;
    size_t new_size = n - removed + count;
    if (new_size > glyphs.capacity()) {
        std::vector<BdfGlyph> out;
        out.reserve(n ? std::max(new_size, n + n / 2) : new_size);
        std::move(glyphs.begin(), glyphs.begin() + lo, std::back_inserter(out));
        for (size_t j = 0; j < count; ++j) fill(j, out.emplace_back());
        std::move(glyphs.begin() + hi, glyphs.end(), std::back_inserter(out));
        glyphs.swap(out);
        return;
    }
    if (count > removed) {
        glyphs.resize(new_size);
        std::move_backward(glyphs.begin() + hi, glyphs.begin() + n, glyphs.begin() + new_size);
    } else if (count < removed) {
        std::move(glyphs.begin() + hi, glyphs.end(), glyphs.begin() + lo + count);
        glyphs.resize(new_size);
    }
    for (size_t j = 0; j < count; ++j) fill(j, glyphs[lo + j]);
}

// Inserts each item's glyph before glyphs[item.first] (positions ascending),
// moving every existing glyph once.
void insertGlyphsAt(std::vector<BdfGlyph>& glyphs,
                    std::vector<std::pair<size_t, BdfGlyph>>& items) {
    size_t n = glyphs.size(), k = items.size();
    if (k == 0) return;
    if (n + k > glyphs.capacity()) {
        std::vector<BdfGlyph> out;
        out.reserve(std::max(n + k, n + n / 2));
        size_t src = 0;
        for (auto& item : items) {
            while (src < item.first) out.push_back(std::move(glyphs[src++]));
            out.push_back(std::move(item.second));
        }
        while (src < n) out.push_back(std::move(glyphs[src++]));
        glyphs.swap(out);
        return;
    }
    glyphs.resize(n + k);
    size_t dst = n + k, src = n;
    for (size_t j = k; j-- > 0;) {
        while (src > items[j].first) glyphs[--dst] = std::move(glyphs[--src]);
        glyphs[--dst] = std::move(items[j].second);
    }
}

// After unencoded glyphs [lo, hi) of an array of `old_size` glyphs were
// replaced by `pasted` new ones: renumbers from lo on and moves the
// modified bits with the glyphs.  The positions that the removed glyphs
// held stay marked; pasted glyphs are marked.
void renumberUnencoded(BdfFont* font, size_t lo, size_t hi, size_t pasted, size_t old_size) {
    std::vector<BdfGlyph>& u = font->unencoded;
    for (size_t i = lo; i < u.size(); ++i) u[i].encoding = static_cast<int32_t>(i);
    BdfModifiedSet& bits = font->unencoded_modified;
    const BdfModifiedSet old = bits;
    size_t new_size = u.size();
    size_t limit = std::min<size_t>(std::max(new_size, old_size), BDF_CODE_COUNT);
    for (size_t i = lo; i < limit; ++i) {
        bool was_removed = i < hi;
        bool mark;
        if (i < lo + pasted)
            mark = true;
        else if (i < new_size)
            mark = testBit(old, long(i - (lo + pasted) + hi)) || was_removed;
        else
            mark = was_removed;
        bits.set(i, mark);
    }
}

// ---------------------------------------------------------------------------
// Replace

bool replaceGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded) {
    reportDropped(font, convertListDepth(list, font->bpp), "pasted");
    start = clampCode(start);
    long lstart = std::min(list->start, list->end), lend = std::max(list->start, list->end);
    long span = lend - lstart;

    BdfBBX grown;
    bool grows = !list->glyphs.empty() && fontBoxGrowth(*font, list->bbx, &grown);
    size_t too_large = 0;
    std::vector<BdfGlyph>& glyphs = unencoded ? font->unencoded : font->glyphs;
    auto [lo, hi] = areaRange(glyphs, start, start + span, unencoded);
    size_t old_size = glyphs.size();

    // The glyphs to paste and their codes, in the order they go in.
    std::vector<std::pair<const BdfGlyph*, long>> pasting;
    if (unencoded) {
        // Codes are positions here: the list's glyphs go in, in list order,
        // where the removed ones were, and are renumbered below.
        pasting.reserve(list->glyphs.size());
        for (const BdfGlyph& g : list->glyphs) {
            if (pastable(g, font->bpp))
                pasting.emplace_back(&g, 0);
            else
                ++too_large;
        }
    } else {
        for (size_t i = lo; i < hi; ++i) setBit(font->encoded_modified, glyphs[i].encoding);
        std::vector<const BdfGlyph*> ordered = orderedListGlyphs(*list);
        pasting.reserve(ordered.size());
        for (const BdfGlyph* g : ordered) {
            long code = long(g->encoding) - lstart + start;
            if (code < 0 || code > BDF_MAX_CODE) continue;  // callers keep pastes inside
            if (!pastable(*g, font->bpp)) {
                ++too_large;
                continue;
            }
            setBit(font->encoded_modified, code);
            pasting.emplace_back(g, code);
        }
    }
    size_t pasted = pasting.size();
    bool changed = pasted > 0 || hi > lo;
    SwidthCache swidth(*font);
    uint16_t bpp = font->bpp;
    spliceGlyphs(glyphs, lo, hi, pasted, [&](size_t j, BdfGlyph& slot) {
        fillPasted(slot, *pasting[j].first, bpp, pasting[j].second, swidth);
        // Codes past the grid and alternate codes belong to unencoded
        // glyphs only.
        if (!unencoded) slot.wide_code = slot.alternate_code = -1;
    });
    if (unencoded) renumberUnencoded(font, lo, hi, pasted, old_size);
    reportDropped(font, too_large, "pasted");

    if (grows) font->bbx = grown;
    if (changed || grows) font->modified = 1;
    return grows;
}

// ---------------------------------------------------------------------------
// Merge of one glyph

bool boxEqual(const BdfBBX& a, const BdfBBX& b) {
    return a.width == b.width && a.height == b.height && a.x_offset == b.x_offset &&
           a.y_offset == b.y_offset && a.ascent == b.ascent && a.descent == b.descent;
}

// ORs the ink of `from` into `to` (a bitmap of box `to_box`) with `from`'s
// top-left pixel at (column, row).  Pixels falling outside are skipped.
void orInto(BdfGlyphBytes& to, const BdfBBX& to_box, const BdfGlyph& from, long column, long row,
            uint32_t bpp) {
    uint32_t to_row = bdfRowBytes(to_box.width, bpp), from_row = bdfRowBytes(from.bbx.width, bpp);
    if (to.size() < size_t(to_row) * to_box.height) return;
    for (uint32_t y = 0; y < from.bbx.height; ++y) {
        long ty = row + y;
        if (ty < 0 || ty >= to_box.height) continue;
        for (uint32_t x = 0; x < from.bbx.width; ++x) {
            long tx = column + x;
            if (tx < 0 || tx >= to_box.width) continue;
            int v = pixelAt(from, from_row, bpp, x, y);
            if (!v) continue;
            int old = bdfGetPixel(to.data(), to_row, bpp, uint32_t(tx), uint32_t(ty));
            bdfSetPixel(to.data(), to_row, bpp, uint32_t(tx), uint32_t(ty), old | v);
        }
    }
}

// Merges the list glyph `l` into the font glyph `f`; the list glyph itself
// is not changed.  False (f unchanged) when the joint box would need a
// bitmap beyond the 16-bit size.  The SWIDTH goes with the advance: f keeps
// its own, takes l's with l's advance, and a new advance gets the font's.
bool mergeGlyph(const BdfFont& font, BdfGlyph& f, const BdfGlyph& l) {
    uint32_t bpp = font.bpp;
    BdfBBX u = unionBox(f.bbx, l.bbx);
    // Font glyphs agree with their boxes; make sure of it before OR-ing.
    f.bitmap.resize(bitmapBytes(f.bbx.width, f.bbx.height, bpp), 0);
    if (boxEqual(u, f.bbx)) {
        orInto(f.bitmap, f.bbx, l, long(l.bbx.x_offset) - f.bbx.x_offset,
               long(f.bbx.ascent) - l.bbx.ascent, bpp);
    } else if (boxEqual(u, l.bbx)) {
        BdfGlyphBytes bitmap = l.bitmap;
        bitmap.resize(bitmapBytes(l.bbx.width, l.bbx.height, bpp), 0);
        orInto(bitmap, l.bbx, f, long(f.bbx.x_offset) - l.bbx.x_offset,
               long(l.bbx.ascent) - f.bbx.ascent, bpp);
        f.swidth = l.swidth ? l.swidth
                            : bdfComputeSwidth(l.dwidth, font.point_size, font.resolution_x);
        f.dwidth = l.dwidth;
        f.bbx = l.bbx;
        f.bitmap = std::move(bitmap);
    } else {
        size_t size = bitmapBytes(u.width, u.height, bpp);
        if (size > BDF_MAX_BITMAP_SIZE) return false;
        BdfGlyphBytes bitmap(size, 0);
        orInto(bitmap, u, f, std::labs(long(u.x_offset) - f.bbx.x_offset),
               long(u.ascent) - f.bbx.ascent, bpp);
        orInto(bitmap, u, l, std::labs(long(u.x_offset) - l.bbx.x_offset),
               long(u.ascent) - l.bbx.ascent, bpp);
        f.bitmap = std::move(bitmap);
        f.bbx = u;
        const uint16_t dwidth = bdfSharesMonowidth(&font) ? font.monowidth
                                                          : std::max(f.dwidth, l.dwidth);
        if (dwidth != f.dwidth)
            f.swidth = bdfComputeSwidth(dwidth, font.point_size, font.resolution_x);
        f.dwidth = dwidth;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

void bdfConvertGlyphListDepth(BdfGlyphList* list, uint16_t bpp) { convertListDepth(list, bpp); }

void bdfCopyGlyphs(const BdfFont* font, long start, long end, BdfGlyphList* list, bool unencoded) {
    if (!font || !list) return;
    if (end < start) std::swap(start, end);
    start = clampCode(start);
    end = clampCode(end);
    list->bpp = font->bpp;
    list->start = static_cast<int32_t>(start);
    list->end = static_cast<int32_t>(end);
    const std::vector<BdfGlyph>& glyphs = unencoded ? font->unencoded : font->glyphs;
    auto [lo, hi] = areaRange(glyphs, start, end, unencoded);
    list->glyphs.assign(glyphs.begin() + lo, glyphs.begin() + hi);
    list->bbx = enclosingBox(list->glyphs.data(), list->glyphs.data() + list->glyphs.size(),
                             font->bbx.width);
}

void bdfDeleteGlyphs(BdfFont* font, long start, long end, bool unencoded) {
    if (!font) return;
    if (end < start) std::swap(start, end);
    std::vector<BdfGlyph>& glyphs = unencoded ? font->unencoded : font->glyphs;
    auto [lo, hi] = areaRange(glyphs, start, end, unencoded);
    if (lo == hi) return;
    size_t old_size = glyphs.size();
    if (!unencoded)
        for (size_t i = lo; i < hi; ++i) setBit(font->encoded_modified, glyphs[i].encoding);
    glyphs.erase(glyphs.begin() + lo, glyphs.begin() + hi);
    if (unencoded) renumberUnencoded(font, lo, hi, 0, old_size);
    font->modified = 1;
}

bool bdfReplaceGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded) {
    if (!font || !list) return false;
    return replaceGlyphs(font, start, list, unencoded);
}

bool bdfInsertGlyphs(BdfFont* font, long start, BdfGlyphList* list) {
    if (!font || !list) return false;
    reportDropped(font, convertListDepth(list, font->bpp), "pasted");
    start = clampCode(start);
    std::vector<BdfGlyph>& glyphs = font->glyphs;
    size_t first = bdfLowerBound(glyphs, start);
    if (first == glyphs.size()) return replaceGlyphs(font, start, list, false);

    long n = std::labs(long(list->end) - list->start) + 1;  // the copied range, gaps included
    bool grown = false;
    // Glyphs that the shift would push past 65535 move to the end of the
    // unencoded area, in code order.
    size_t overflow = std::max(first, bdfLowerBound(glyphs, BDF_MAX_CODE - n + 1));
    if (overflow < glyphs.size()) {
        BdfBBX box = enclosingBox(glyphs.data() + overflow, glyphs.data() + glyphs.size(),
                                  font->bbx.width);
        BdfBBX union_box;
        if (fontBoxGrowth(*font, box, &union_box)) {
            font->bbx = union_box;
            grown = true;
        }
        std::vector<BdfGlyph>& u = font->unencoded;
        u.reserve(u.size() + (glyphs.size() - overflow));
        for (size_t i = overflow; i < glyphs.size(); ++i) {
            BdfGlyph& g = glyphs[i];
            setBit(font->encoded_modified, g.encoding);
            g.encoding = static_cast<int32_t>(u.size());
            setBit(font->unencoded_modified, g.encoding);
            u.push_back(std::move(g));
        }
        glyphs.erase(glyphs.begin() + overflow, glyphs.end());
    }
    for (size_t i = first; i < glyphs.size(); ++i) {
        glyphs[i].encoding = static_cast<int32_t>(glyphs[i].encoding + n);
        setBit(font->encoded_modified, glyphs[i].encoding);
    }
    font->modified = 1;
    const bool grown_by_list = replaceGlyphs(font, start, list, false);
    return grown || grown_by_list;
}

bool bdfMergeGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded) {
    if (!font || !list) return false;
    if (unencoded) return replaceGlyphs(font, long(font->unencoded.size()), list, true);
    reportDropped(font, convertListDepth(list, font->bpp), "pasted");
    start = clampCode(start);
    std::vector<BdfGlyph>& glyphs = font->glyphs;
    size_t first = bdfLowerBound(glyphs, start);
    if (first == glyphs.size()) return bdfInsertGlyphs(font, start, list);

    BdfBBX grown;
    bool grows = !list->glyphs.empty() && fontBoxGrowth(*font, list->bbx, &grown);
    long lstart = std::min(list->start, list->end);
    std::vector<std::pair<size_t, BdfGlyph>> inserts;
    size_t i = first, refused = 0;
    bool changed = false;
    for (const BdfGlyph* l : orderedListGlyphs(*list)) {
        long code = long(l->encoding) - lstart + start;
        if (code < 0 || code > BDF_MAX_CODE) continue;
        while (i < glyphs.size() && glyphs[i].encoding < code) ++i;
        if (i < glyphs.size() && glyphs[i].encoding == code) {
            if (!mergeGlyph(*font, glyphs[i], *l)) {
                ++refused;
                continue;
            }
        } else {
            BdfGlyph copy;
            if (!pastedCopy(*l, font->bpp, *font, code, &copy)) {
                ++refused;
                continue;
            }
            copy.wide_code = copy.alternate_code = -1;
            inserts.emplace_back(i, std::move(copy));
        }
        setBit(font->encoded_modified, code);
        changed = true;
    }
    insertGlyphsAt(glyphs, inserts);
    reportDropped(font, refused, "merged");
    if (grows) font->bbx = grown;
    if (changed || grows) font->modified = 1;
    return grows;
}
