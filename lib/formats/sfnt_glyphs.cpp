// Collecting the glyphs of an sfnt: characters through the charset, ink
// boxes from the bitmaps, and the font's numbers checked before any table
// is built.
#include "formats/sfnt_glyphs.h"

#include <algorithm>

#include "core/properties.h"
#include "formats/sfnt_tasks.h"

BdfSfntBox bdfSfntUnite(const BdfSfntBox& a, const BdfSfntBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    BdfSfntBox u;
    u.left = std::min(a.left, b.left);
    u.bottom = std::min(a.bottom, b.bottom);
    u.width = std::max(a.right(), b.right()) - u.left;
    u.height = std::max(a.top(), b.top()) - u.bottom;
    return u;
}

uint32_t bdfSfntHeldRows(const BdfGlyph& g, uint32_t bpp) {
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    if (row_bytes == 0) return 0;
    return std::min<uint32_t>(g.bbx.height, static_cast<uint32_t>(g.bitmap.size() / row_bytes));
}

namespace {

// Byte `b` of a row with the bits past the row's `bits` cleared (the pad
// bits of a row are zero in a well-formed bitmap, but need not be).
uint8_t rowByte(const uint8_t* row, uint32_t b, uint32_t bits) {
    const uint32_t end = (b + 1) * 8;
    if (end <= bits) return row[b];
    return static_cast<uint8_t>(row[b] & (0xFF00u >> (bits - b * 8)));
}

}  // namespace

BdfSfntBox bdfSfntInkOf(const BdfGlyph& g, uint32_t bpp) {
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
    const uint32_t row_bits = g.bbx.width * bpp;
    const uint32_t rows = bdfSfntHeldRows(g, bpp);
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
    BdfSfntBox box;
    if (max_x < 0) return box;
    box.left = g.bbx.x_offset + min_x;
    box.width = max_x - min_x + 1;
    box.height = max_y - min_y + 1;
    // Row y of the bitmap lies at height - 1 - y + y_offset above the baseline.
    box.bottom = g.bbx.y_offset + int(g.bbx.height) - 1 - max_y;
    return box;
}

bool bdfSfntFitsStrike(const BdfSfntBox& box, int advance) {
    if (advance < 0 || advance > 255) return false;
    if (box.empty()) return true;
    return box.width <= 255 && box.height <= 255 && box.left >= -128 && box.left <= 127 &&
           box.top() >= -128 && box.top() <= 127;
}

std::string bdfSfntAtom(const BdfFont& font, const char* name) {
    const BdfProperty* p = bdfGetFontProperty(const_cast<BdfFont*>(&font), name);
    return p && p->format == BDF_PROPERTY_ATOM ? bdfAtomTextOfValue(p->value.atom) : std::string();
}

int64_t bdfSfntNumber(const BdfFont& font, const char* name, int64_t fallback) {
    const BdfProperty* p = bdfGetFontProperty(const_cast<BdfFont*>(&font), name);
    return p && p->format != BDF_PROPERTY_ATOM ? bdfPropertyNumber(*p) : fallback;
}

namespace {

// Glyphs per worker below which more workers cost more than they save.
constexpr size_t kGlyphsPerInkWorker = 8192;

int pixelSizeOf(const BdfFont& font) {
    int64_t size = bdfSfntNumber(font, "PIXEL_SIZE", 0);
    if (size <= 0 && font.point_size > 0 && font.resolution_y > 0)
        size = bdfComputePixelSize(font.point_size, font.resolution_y);
    if (size <= 0) size = int64_t(font.bbx.ascent) + font.bbx.descent;
    return int(std::clamp<int64_t>(size, -1, 100000));
}

// Why a number of the font does not fit the field that holds it, or empty
// when all of them fit.  The strike's line metrics hold the ascent and
// descent in 8 bits; the other tables hold pixels times `scale` font units
// in 16 bits, the italic angle as a 16.16 number of degrees.
std::string unfitNumber(const BdfSfntNumbers& n, bool box_metrics, int scale, const char* holder) {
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
                   std::to_string(l.highest) + " " + l.unit + " " + holder + " holds";
    return std::string();
}

}  // namespace

BdfResult<BdfSfntLayout> bdfSfntLayoutOf(const BdfFont& font, const char* holder,
                                         int min_units_per_em, BdfSfntReport* report) {
    BdfSfntReport local;
    BdfSfntReport& rep = report ? *report : local;
    rep = BdfSfntReport{};
    BdfCharsetMapper mapper(font);
    rep.charset = mapper.charset();

    BdfSfntLayout L;
    L.kind = rep.charset.kind;
    L.form.bpp = font.bpp == 2 || font.bpp == 4 ? font.bpp : 1;
    L.form.byte_aligned = L.form.bpp > 1;
    const int pixel_size = pixelSizeOf(font);
    rep.pixel_size = pixel_size;
    if (pixel_size < 1 || pixel_size > 255)
        return bdfFailure("its pixel size " + std::to_string(pixel_size) +
                          " is outside the 1 to 255 an OpenType bitmap strike holds");
    L.pixel_size = pixel_size;
    L.ppem_y = pixel_size;
    L.ppem_x = pixel_size;
    if (font.resolution_x > 0 && font.resolution_y > 0 && font.resolution_x != font.resolution_y)
        L.ppem_x = int(std::clamp<int64_t>(
            (int64_t(pixel_size) * font.resolution_x + font.resolution_y / 2) / font.resolution_y,
            1, 255));
    L.scale = 64;
    while (L.scale > 1 && pixel_size * (L.scale / 2) >= min_units_per_em) L.scale /= 2;
    const bool box_metrics = font.logical_ascent == 0 && font.logical_descent == 0;
    const int64_t ascent = box_metrics ? font.bbx.ascent : font.logical_ascent;
    const int64_t descent = box_metrics ? font.bbx.descent : font.logical_descent;
    // The font's own numbers, in 64 bits (a property is any 32-bit number),
    // each checked against the narrowest field that holds it: a number the
    // font does not fit is refused, never written wrapped or cut.
    L.numbers = BdfSfntNumbers{ascent,
                               descent,
                               bdfSfntNumber(font, "X_HEIGHT", 0),
                               bdfSfntNumber(font, "CAP_HEIGHT", 0),
                               bdfSfntNumber(font, "UNDERLINE_POSITION", 1),
                               std::max<int64_t>(bdfSfntNumber(font, "UNDERLINE_THICKNESS", 1), 1),
                               bdfSfntNumber(font, "ITALIC_ANGLE", 90 * 64)};
    const std::string unfit = unfitNumber(L.numbers, box_metrics, L.scale, holder);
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
    // Most fonts come in character order already.
    auto byCode = [](const Coded& a, const Coded& b) { return a.code < b.code; };
    if (!std::is_sorted(coded.begin(), coded.end(), byCode))
        std::stable_sort(coded.begin(), coded.end(), byCode);
    const size_t before = coded.size();
    coded.erase(std::unique(coded.begin(), coded.end(),
                            [](const Coded& a, const Coded& b) { return a.code == b.code; }),
                coded.end());
    rep.unmapped += long(before - coded.size());
    if (coded.empty()) {
        if (rep.unmapped == 0) return bdfFailure("no glyph has a character code");
        const std::string charset = rep.charset.name.empty() ? "its charset" : rep.charset.name;
        return bdfFailure("no glyph has a character code: none of its " +
                          std::to_string(rep.unmapped) + " codes is a character of " + charset);
    }
    if (coded.size() + 1 > 0xFFFF)
        return bdfFailure("it has " + std::to_string(coded.size() + 1) +
                          " glyphs, more than the 65535 an OpenType font holds");

    BdfSfntGlyph notdef;
    notdef.advance = L.fixed_pitch && font.monowidth ? font.monowidth : font.bbx.width;
    if (font.default_code >= 0) {
        const BdfGlyph* d = bdfFindGlyph(const_cast<BdfFont*>(&font), font.default_code, false);
        if (d && d->encoding == font.default_code) {
            notdef.glyph = d;
            notdef.advance = advanceOf(*d);
            notdef.ink = bdfSfntInkOf(*d, L.form.bpp);
        }
    }
    // The ink boxes, the most of the work, on several threads in large
    // fonts; each box goes to its own place.
    std::vector<BdfSfntBox> inks(coded.size());
    if (!bdfSfntForRanges(coded.size(), kGlyphsPerInkWorker, 8, [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i)
                inks[i] = bdfSfntInkOf(*coded[i].glyph, L.form.bpp);
        }))
        return bdfFailure("there is not enough memory for its glyphs");
    L.glyphs.reserve(coded.size() + 1);
    L.glyphs.push_back(notdef);
    for (size_t i = 0; i < coded.size(); ++i) {
        const Coded& c = coded[i];
        BdfSfntGlyph sg;
        sg.glyph = c.glyph;
        sg.code = c.code;
        sg.advance = advanceOf(*c.glyph);
        sg.ink = inks[i];
        if (!bdfSfntFitsStrike(sg.ink, sg.advance))
            return bdfFailure("glyph " + std::to_string(c.glyph->encoding) +
                              " is too large for the 8-bit metrics of a bitmap strike");
        L.glyphs.push_back(sg);
        if (c.code > 0xFFFF) L.has_wide = true;
    }
    if (!bdfSfntFitsStrike(L.glyphs[0].ink, L.glyphs[0].advance)) L.glyphs[0] = BdfSfntGlyph{};
    rep.glyphs = long(L.glyphs.size());
    return L;
}

std::vector<std::string> bdfSfntReportNotes(const BdfSfntReport& report) {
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
